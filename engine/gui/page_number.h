// The page-number widget: a previous and a next button around a row of dots
// that shows the current page. Its button clicks move the dots and tell the
// owner through the page-changed callback; setting the page from code never
// calls it, so pages that follow the widget and a widget that follows the
// pages cannot drive each other round in a loop.
//
// KCPageDots is also used on its own by screens, made with a sprite file name.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <pugixml.hpp>

#include "engine/base/types.h"
#include "engine/render/sprite.h"
#include "gui_object.h"

namespace KSM {

class KC_GUI_BUTTON5;

// Called with its context after each move of the dots by a button click.
using KCPageChangedFunc = void (*)(void* context);

// A row of dots, one per page, centred on its transform's world position.
// The sprite holds two frames side by side: 0 the current page's dot, 1 any
// other. Nothing is drawn with fewer than two pages.
class KCPageDots {
public:
    KCPageDots();
    explicit KCPageDots(const std::string& spriteFile);
    ~KCPageDots();
    KCPageDots(const KCPageDots&) = delete;
    KCPageDots& operator=(const KCPageDots&) = delete;

    // The dots a window's settings ask for: key/value children, "page_number"
    // the sprite file and "pos" ("x y") the place. Null when the settings
    // name no sprite.
    static std::unique_ptr<KCPageDots> FromSettings(const pugi::xml_node& settings);

    void SetFile(const std::string& spriteFile);
    void SetParent(const KS_TRANSFORM* parent) { m_transform.parent = parent; }
    void SetPosition(float x, float y) { m_transform.SetPosition(x, y, 0.0f); }
    void SetCount(uint32_t count) { m_count = count; }
    // Taken only when 0 <= page < count; Next and Previous move by one under
    // the same rule.
    void SetCurrent(int32_t page);
    int32_t GetCurrent() const { return m_current; }
    uint32_t GetCount() const { return m_count; }
    void Next() { SetCurrent(m_current + 1); }
    void Previous() { SetCurrent(m_current - 1); }

    // Takes the texture; a dot is half its width wide, anchored middle-left.
    void LoadResources();
    void UnloadResources();
    void Draw();

    G_SPRITE& GetSprite() { return m_sprite; }
    KS_TRANSFORM& GetTransform() { return m_transform; }

    // The widget's buttons (not owned here) and its callback.
    KC_GUI_BUTTON5* previousButton = nullptr;
    KC_GUI_BUTTON5* nextButton = nullptr;
    void* changedContext = nullptr;
    KCPageChangedFunc changedFunction = nullptr;

private:
    G_SPRITE m_sprite;
    KS_TRANSFORM m_transform;
    uint32_t m_count = 0;
    int32_t m_current = 0;
};

// The widget of the "PAGE_NUMBER" element: "ID", "FILE" (the dots' sprite)
// and a "BUTTONS" child whose first two child elements are the previous and
// the next button ("ID", "TEXTURE", a "TRANSFORM" child), both hanging on the
// widget's transform. The buttons are walked by the widget itself, not as
// children of the tree.
class KCGUI_PageNumber : public KC_GUI_OBJECT {
public:
    explicit KCGUI_PageNumber(int32_t id);
    // Reads "FILE" and "BUTTONS" (not "ID" or the common keys).
    KCGUI_PageNumber(int32_t id, const pugi::xml_node& element);
    ~KCGUI_PageNumber() override;  // deletes both buttons and the dots

    int32_t GetPage() const;
    // Moves the dots without calling the page-changed callback.
    void SetPage(int32_t page);
    void SetPageCount(uint32_t count);
    uint32_t GetPageCount() const;
    void SetPageChangedCallback(void* context, KCPageChangedFunc function);
    // Takes ownership of the buttons (null leaves one out); both hang on the
    // widget's transform.
    void SetButtons(KC_GUI_BUTTON5* previous, KC_GUI_BUTTON5* next);

    KCPageDots* GetDots() const { return m_dots; }
    KC_GUI_BUTTON5* GetPreviousButton() const;
    KC_GUI_BUTTON5* GetNextButton() const;

    KS_GUI_EVENT* Update() override;
    void Draw() override;
    // A click on a button moves the dots one page, updates the buttons and
    // calls the page-changed callback; the widget's own record comes back
    // with whatever code it holds. Null without a click.
    KS_GUI_EVENT* OnButtonUp() override;
    KS_GUI_EVENT* OnButtonDown() override;
    KS_GUI_EVENT* OnMouseMove() override;
    void OnLoadResources() override;
    void OnUnloadResources() override;

private:
    // Greys out the button that has no page to go to and refreshes both
    // buttons' hover look.
    void UpdateButtons();
    // The press, move or update walk of each button in turn.
    KS_GUI_EVENT* PassToButtons(KS_GUI_EVENT* (KC_GUI_OBJECT::*walk)());

    KCPageDots* m_dots = nullptr;  // owned
};

// The reader of the "PAGE_NUMBER" element (needs "ID"; common keys applied).
KC_GUI_OBJECT* ReadGuiPageNumber(const pugi::xml_node& element);

}  // namespace KSM

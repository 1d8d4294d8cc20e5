// Bots that show or hide a GUI object, and the window-bot factories that need
// the GUI ("show", "hide", and the dispatch of a window's bot description by
// its type text).
#pragma once

#include "engine/base/property_map.h"
#include "engine/fx/bot.h"
#include "gui_object.h"

namespace KSM {

// Makes the object's subtree visible when its delay has passed (or at
// Finish), then ends.
class KCBot_GuiShow : public KCBot {
public:
    KCBot_GuiShow(KC_GUI_OBJECT* object, float delay);

    void OnStart() override;
    int32_t Step(float dt) override;
    void Finish() override;

    KC_GUI_OBJECT* GetObject() const { return m_object; }

private:
    KC_GUI_OBJECT* m_object;  // not owned
};

// The same, making the subtree invisible.
class KCBot_GuiHide : public KCBot {
public:
    KCBot_GuiHide(KC_GUI_OBJECT* object, float delay);

    void OnStart() override;
    int32_t Step(float dt) override;
    void Finish() override;

    KC_GUI_OBJECT* GetObject() const { return m_object; }

private:
    KC_GUI_OBJECT* m_object;  // not owned
};

// "show" and "hide": the key "delay" (0 when missing). Null when memory runs out.
KCBot_GuiShow* CreateBotGuiShow(const KCPropertyMap& description, KC_GUI_OBJECT* object);
KCBot_GuiHide* CreateBotGuiHide(const KCPropertyMap& description, KC_GUI_OBJECT* object);

// One bot of a window's bot description for the GUI object it drives, by the
// exact type text: "move" and "move_loop" move the object's transform,
// "animation" plays the object's animation (an image's; none for any other
// widget), "show" and "hide" the object itself. Null for any other type or a
// null object.
KCBot* CreateWindowBot(const KCPropertyMap& description, KC_GUI_OBJECT* object);

}  // namespace KSM

// Windows: one screen or panel of the game each.
//
// A window is a GUI tree read from a window file, an optional full-screen
// background sprite, three bot lists (the window bots built from the file at
// each show, the general bots added by code, and the show and hide effects),
// click sounds, and an animated show and hide. Positions are relative screen
// coordinates (KS_TRANSFORM3_AUTO): (0.5, 0.5) is the middle of the screen;
// the GUI root hangs on the window's current transform, so moving it moves
// the whole GUI.
//
// While a show or hide runs, a press is swallowed (-109) and releases and
// pointer moves pass on to the windows below; a window with locked input lets
// everything pass. The window manager (window_manager.h) loads, opens,
// closes, ticks, draws and feeds input to windows.
//
// The window file: the root element carries _name, _type (read by the
// manager), _typeOpen, _typeClose, _typePos, _timeShow, _timeHide,
// _delayShow, _delayHide, _modal, layer / _layer and _position; its children
// GUI, background, bots, sounds and settings (or SETTINGS).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/app/core/callback.h"
#include "engine/base/property_map.h"
#include "engine/base/types.h"
#include "engine/fx/bot_list.h"
#include "gui_object.h"

namespace KSM {

class G_SPRITE;
class KC_BASE;
class KC_GUI_BUTTON5;
class KC_GUI_LINEBOX;
class KC_GUI_WLABEL;
class KCWindowManager;

// How a window comes in and goes out (_typeOpen, _typeClose); any other text
// gives 0, an instant change.
enum : int32_t {
    SH_INSTANT = 0,
    SH_FADE = 1,       // no movement: the window shows where it stands
    SH_MOVE_UP = 2,    // comes from below, leaves upward
    SH_MOVE_DOWN = 3,  // comes from above, leaves downward (the default)
    SH_MOVE_LEFT = 4,  // comes from the right, leaves to the left
    SH_MOVE_RIGHT = 5, // comes from the left, leaves to the right
    SH_MOMENTAL = 6,
};

// How _position is read (_typePos).
enum : int32_t {
    POS_MIDDLE_SCREEN = 0,  // always the middle, _position ignored
    POS_IN_PIX = 1,         // pixels
    POS_RELATIVE = 2,       // fractions of the reference screen (any other text)
};

// The eight transition callbacks, by index.
enum : int32_t {
    KW_SHOW_BEGIN = 0,
    KW_SHOW_STARTED = 1,
    KW_SHOWN = 2,
    KW_HIDE_BEGIN = 3,
    KW_HIDE_STARTED = 4,
    KW_HIDDEN = 5,
    KW_DEACTIVATED = 6,
    KW_ACTIVATED = 7,
};

class KCWindow {
public:
    using TransitionFunc = void (*)(void* context);
    using GuiEventFunc = void (*)(void* context, int32_t guiId);
    using SoundFunc = void (*)(void* context, const std::string& soundName);

    KCWindow();
    // Deletes the GUI, the background and every object of the three bot lists.
    virtual ~KCWindow();
    KCWindow(const KCWindow&) = delete;
    KCWindow& operator=(const KCWindow&) = delete;

    // --- loading ---
    // LoadXml, then LayoutTransforms.
    void Load(const pugi::xml_node& window);
    // Attributes, OnLoadXml, GUI (then OnGuiLoaded), background, bots,
    // sounds, settings (then ReadSettings). A null element does nothing.
    void LoadXml(const pugi::xml_node& window);
    // Rest, open-from and close-to points from the position and the two
    // transition types; the window then stands at its open-from point.
    void LayoutTransforms();

    // --- show and hide ---
    // Nothing when already open. Instant (or open type 0): out of sight for
    // the show delay, then at rest.
    void Show(bool instant = false);
    // Nothing when not open. Drops whatever the show still had pending, so a
    // show cut short by a hide never reports itself done. A window whose show
    // has not yet passed its delay never appeared: it is hidden at once, with
    // the hide's hooks and callbacks and no effect.
    void Hide(bool instant = false);

    // --- per-frame work, called by the manager ---
    // 0 when hidden (the manager then drops the window), else 2.
    virtual int32_t Update();
    // Background, GUI, general bots, then OnDraw.
    virtual void Draw();

    // --- input ---
    // -109 during a transition (the press is swallowed), 0 when locked or
    // when nothing took it, otherwise the address of the GUI event record.
    virtual intptr_t OnButtonDown(int32_t code);
    // Null during a transition or when locked; otherwise the GUI event (a
    // click plays its sound, calls OnGuiEvent, then the GUI event callback).
    virtual KS_GUI_EVENT* OnButtonUp(int32_t code);
    // Null during a transition or when locked; otherwise the general bots
    // hear of it first, then the GUI; the GUI's event.
    virtual KS_GUI_EVENT* OnMouseMove();

    // --- hooks for window classes (empty in the base) ---
    virtual void OnLoadXml(const pugi::xml_node& window);
    virtual void OnGuiLoaded(const pugi::xml_node& gui);
    virtual void ReadSettings(const pugi::xml_node& settings);
    virtual void OnShowBegin();
    virtual void OnShowStarted();
    virtual void OnShown();
    virtual void OnHideBegin();
    virtual void OnHideStarted();
    virtual void OnHidden();
    virtual void OnDeactivate();
    virtual void OnActivate();
    virtual void Refresh();
    virtual void OnLoadResources();
    virtual void OnUnloadResources();
    virtual void OnDraw();
    virtual void OnUpdate();
    // Once a second of frame time while the window is updated.
    virtual void OnSecond();
    virtual void SetParameter(const std::string& name, const std::string& value);
    // A click (event code 8) on the GUI object with this id.
    virtual void OnGuiEvent(int32_t guiId) = 0;

    // --- resources ---
    // Once: GUI, background, message 50 to the general bots, OnLoadResources.
    void LoadResources();
    // While a transition runs and force is false, only remembers the request
    // (carried out when the hide ends).
    void UnloadResources(bool force = false);

    // --- activation ---
    // Follows the pointer at once (a pointer move), OnActivate, callback 7.
    void Activate();
    // OnDeactivate, callback 6.
    void Deactivate();

    // --- general bots (owned once added) ---
    void AddBot(KC_BASE* bot);
    // Takes the bot out without deleting it; false when it is not there.
    bool RemoveBot(KC_BASE* bot);

    // --- callbacks ---
    // Index 0-7 (KW_SHOW_BEGIN ... KW_ACTIVATED); other indices are ignored.
    void SetCallback(int32_t index, void* context, TransitionFunc function);
    // Stored only for event code 8 (click).
    void SetGuiEventCallback(int32_t eventCode, void* context, GuiEventFunc function);
    void SetSoundCallback(void* context, SoundFunc function);
    void SetInputLocked(bool locked) { m_inputLocked = locked; }
    void SetManager(KCWindowManager* manager) { m_manager = manager; }

    // --- queries ---
    const std::string& GetName() const { return m_name; }
    KCGuiRoot* GetGuiRoot() { return &m_gui; }
    bool IsModal() const { return m_modal; }
    bool IsOpen() const { return m_open; }
    bool IsLoaded() const { return m_loaded; }
    bool IsHidden() const { return m_hidden; }
    bool IsActive() const { return m_active; }
    bool IsInTransition() const { return m_inTransition; }
    // Its hide runs (it is still open until the hide ends).
    bool IsHiding() const { return m_hiding; }
    bool IsInputLocked() const { return m_inputLocked; }
    bool IsUnloadDeferred() const { return m_deferredUnload; }
    uint32_t GetLayer() const { return m_layer; }
    KCWindowManager* GetManager() const { return m_manager; }
    KS_GUI_EVENT* GetLastEvent() const { return m_lastEvent; }
    G_SPRITE* GetBackground() const { return m_background.get(); }
    KS_TRANSFORM3_AUTO* GetTransform() { return &m_current; }
    const KS_TRANSFORM3_AUTO& GetOpenFrom() const { return m_openFrom; }
    const KS_TRANSFORM3_AUTO& GetRest() const { return m_rest; }
    const KS_TRANSFORM3_AUTO& GetCloseTo() const { return m_closeTo; }
    int32_t GetOpenType() const { return m_openType; }
    int32_t GetCloseType() const { return m_closeType; }
    int32_t GetPositionType() const { return m_positionType; }
    float GetShowTime() const { return m_showTime; }
    float GetHideTime() const { return m_hideTime; }
    float GetShowDelay() const { return m_showDelay; }
    float GetHideDelay() const { return m_hideDelay; }
    KS_COLOR GetStartColor() const { return m_startColor; }
    KS_COLOR GetEndColor() const { return m_endColor; }
    // The click sound of a GUI id (empty when it has none).
    std::string GetClickSound(int32_t guiId) const;
    const std::vector<KCPropertyMap>& GetBotDescriptions() const { return m_botDescriptions; }
    KCBotList& GetWindowBots() { return m_windowBots; }
    KCBotList& GetGeneralBots() { return m_generalBots; }
    KCBotList& GetEffectBots() { return m_effectBots; }

    // A transition type name ("SH_FADE" ...) as its code; other text 0.
    static int32_t TransitionTypeFromName(const std::string& name);

protected:
    // The end of the show and of the hide, fired by the effects' last bot.
    void OnShowDone();
    void OnHideDone();
    // The window bots of the descriptions, into the window-bot list.
    void CreateWindowBots();
    // Closes this window through its manager (animated); without a manager,
    // hides it directly.
    void CloseSelf();

    KCWindowManager* m_manager = nullptr;
    KCGuiRoot m_gui;
    KS_GUI_EVENT* m_lastEvent = nullptr;
    std::unique_ptr<G_SPRITE> m_background;
    std::string m_name = "gWidnow";
    KS_TRANSFORM3_AUTO m_current;
    KS_TRANSFORM3_AUTO m_openFrom;
    KS_TRANSFORM3_AUTO m_rest;
    KS_TRANSFORM3_AUTO m_closeTo;
    KCBotList m_windowBots;
    KCBotList m_generalBots;
    int32_t m_openType = SH_MOVE_DOWN;
    int32_t m_closeType = SH_MOVE_DOWN;
    int32_t m_positionType = POS_MIDDLE_SCREEN;
    bool m_hidden = false;
    bool m_modal = false;
    bool m_open = false;
    bool m_loaded = false;
    bool m_active = false;
    bool m_inTransition = false;
    bool m_deferredUnload = false;
    bool m_inputLocked = false;
    uint32_t m_layer = 0;
    float m_showTime = 0.5f;
    float m_hideTime = 0.5f;
    float m_showDelay = 0.0f;
    float m_hideDelay = 0.0f;
    KS_COLOR m_startColor;
    KS_COLOR m_endColor;
    std::vector<KCPropertyMap> m_botDescriptions;
    KCBotList m_effectBots;
    KCCallback m_hideDone;
    KCCallback m_showDone;
    std::map<int32_t, std::string> m_sounds;
    float m_secondAccumulator = 0.0f;

private:
    struct Transition {
        void* context = nullptr;
        TransitionFunc function = nullptr;
    };

    void Fire(int32_t index);
    // Empties the effect list. Inside the list's own pass the bot that is
    // running (the one whose record brought us here) is left to end by
    // itself and only the others go.
    void DropEffects();

    static int32_t ShowDoneThunk(uintptr_t window);
    static int32_t HideDoneThunk(uintptr_t window);
    static int32_t AppearedThunk(uintptr_t window);

    // The show has passed its delay: the window is (or is coming) into sight.
    KCCallback m_appearedRecord;
    bool m_appeared = false;
    bool m_hiding = false;

    void* m_guiEventContext = nullptr;
    GuiEventFunc m_guiEventFunction = nullptr;
    Transition m_transitions[8];
    void* m_soundContext = nullptr;
    SoundFunc m_soundFunction = nullptr;
    bool m_effectPassRunning = false;
};

// A plain screen: clicks do nothing beyond the window's own handling.
class KCWindow_Simple : public KCWindow {
public:
    void OnGuiEvent(int32_t guiId) override;
};

// A text-entry dialog: edit line (GUI id 2), OK (3), cancel (4), error hint
// (5). OK is offered only for valid text: empty text is invalid; without a
// validator anything else is valid, with one its answer decides.
class KCWindow_Editbox : public KCWindow {
public:
    using ResultFunc = void (*)(void* context, int32_t accepted, const std::wstring& text);
    using ValidatorFunc = bool (*)(void* context, const std::wstring& text);

    // The characters typing may not insert into the edit line, blank first.
    static const wchar_t* const kExcludedChars;

    // Binds the edit line, OK and the hint by id and class, and gives the
    // edit line the excluded characters.
    void OnGuiLoaded(const pugi::xml_node& gui) override;
    // "text_color" and "text_color_error" (hexadecimal AARRGGBB).
    void ReadSettings(const pugi::xml_node& settings) override;
    // Empties the edit line in the text colour; the text is invalid.
    void OnShowBegin() override;
    // Focuses the edit line.
    void OnShown() override;
    // The window's release handling, then the text is validated again.
    KS_GUI_EVENT* OnButtonUp(int32_t code) override;
    // 3: the result callback with 1 (only for valid text), 4: with 0; either
    // then closes the window. Other ids do nothing.
    void OnGuiEvent(int32_t guiId) override;

    void SetResultCallback(void* context, ResultFunc function);
    void SetValidator(void* context, ValidatorFunc function);
    // The edit line's character limit (0: none).
    void SetMaxLength(int32_t length);
    // Empty when there is no edit line.
    std::wstring GetText() const;

    // The current text against the rules above; colours the edit line.
    bool Validate();
    // Hides the hint; valid enables OK; invalid disables it and shows the
    // hint when the text is not empty.
    void ShowValidity(bool valid);
    bool IsTextValid() const { return m_valid; }

    KC_GUI_LINEBOX* GetEditLine() const { return m_edit; }
    KC_GUI_BUTTON5* GetOkButton() const { return m_ok; }
    KC_GUI_WLABEL* GetErrorHint() const { return m_hint; }
    KS_COLOR GetTextColor() const { return m_textColor; }
    KS_COLOR GetErrorColor() const { return m_errorColor; }

private:
    KC_GUI_LINEBOX* m_edit = nullptr;
    KC_GUI_BUTTON5* m_ok = nullptr;
    KC_GUI_WLABEL* m_hint = nullptr;
    KS_COLOR m_textColor{0xFFFFFFFFu};
    KS_COLOR m_errorColor{0xFFFF0000u};
    void* m_resultContext = nullptr;
    ResultFunc m_resultFunction = nullptr;
    void* m_validatorContext = nullptr;
    ValidatorFunc m_validatorFunction = nullptr;
    bool m_valid = false;
};

// A yes / no / cancel dialog (registered as "G_WINDOW_CONFIRM"): the message
// label is GUI id 2; 3 yes, 4 no, 5 cancel.
class KCWindow_Confirm : public KCWindow {
public:
    using ResultFunc = void (*)(void* context, bool yes);
    using ChoiceFunc = void (*)(void* context, int32_t choice);
    using Creator = KCWindow* (*)();

    // Binds the message label.
    void OnGuiLoaded(const pugi::xml_node& gui) override;
    // 3: result true, choice 1; 4: false, -1; 5: false, 0 (each callback when
    // set, the result first), then the window closes itself. Other ids do
    // nothing.
    void OnGuiEvent(int32_t guiId) override;

    void SetResultCallback(void* context, ResultFunc function);
    void SetChoiceCallback(void* context, ChoiceFunc function);
    KC_GUI_WLABEL* GetMessageLabel() const { return m_message; }

    // Enters the confirm window's creator in the window-type registry under
    // the name (replacing an earlier entry) and returns the creator.
    static Creator Register(const std::string& typeName);
    static KCWindow* Create();

private:
    void* m_resultContext = nullptr;
    ResultFunc m_resultFunction = nullptr;
    void* m_choiceContext = nullptr;
    ChoiceFunc m_choiceFunction = nullptr;
    KC_GUI_WLABEL* m_message = nullptr;
};

}  // namespace KSM

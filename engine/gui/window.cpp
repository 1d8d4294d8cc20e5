/*
 * Runs a window from its XML description through show, hide and input to the release of its
 * resources. Loading fills the members and derives a rest, an open-from and a close-to place; the
 * GUI hangs on m_current, which moves between them. Show and Hide only queue effect bots, and
 * Update drives these until a last sleep bot calls back through a thunk to end the transition.
 * Until then m_inTransition blocks input and puts off an unforced unload. Derived windows join in
 * through the hooks, while outside code is told through Fire and the callbacks.
 */
#include "window.h"

#include <cstring>

#include "engine/app/core/globals.h"
#include "engine/app/core/status.h"
#include "engine/files/resource_repository.h"
#include "engine/fx/engine_bots.h"
#include "engine/fx/live_object.h"
#include "engine/render/sprite.h"
#include "gui_bots.h"
#include "window_manager.h"

namespace KSM {

namespace {

// The window element's attributes, in the order in which they are read.
int32_t ReadTransitionType(const pugi::xml_node& window, const char* name, int32_t fallback) {
    const pugi::xml_attribute attribute = window.attribute(name);
    // The fallback serves only a missing attribute; a name that is present but unknown becomes
    // SH_INSTANT.
    if (!attribute) return fallback;
    return KCWindow::TransitionTypeFromName(attribute.as_string());
}

KS_COLOR ReadColor(const pugi::xml_node& node, const char* name) {
    // A missing attribute gives 0xFFFFFFFF. With both colours missing they are equal, and Show and
    // Hide then add no colour bot.
    KS_COLOR color(0xFFFFFFFFu);
    const pugi::xml_attribute attribute = node.attribute(name);
    if (attribute) color.Parse(attribute.as_string());
    return color;
}

}  // namespace

// ---------------------------------------------------------------- life

KCWindow::KCWindow() {
    // Moving m_current alone carries the whole GUI. The records below hold this window's address
    // and are handed to bots by pointer, so the window must stay at the same address while they
    // are in use.
    m_gui.GetRoot()->GetTransform()->parent = &m_current;
    m_showDone.user = reinterpret_cast<uintptr_t>(this);
    m_showDone.name = "window_show_done";
    m_showDone.function = &KCWindow::ShowDoneThunk;
    m_hideDone.user = reinterpret_cast<uintptr_t>(this);
    m_hideDone.name = "window_hide_done";
    m_hideDone.function = &KCWindow::HideDoneThunk;
    m_appearedRecord.user = reinterpret_cast<uintptr_t>(this);
    m_appearedRecord.name = "window_appeared";
    m_appearedRecord.function = &KCWindow::AppearedThunk;
}

KCWindow::~KCWindow() {
    // Bots never outlive what they drive: they go before the GUI does.
    m_effectBots.Clear();
    m_windowBots.Clear();
    m_generalBots.Clear();
    // The colour bot in the effect list points at this sprite, so the sprite goes after that list
    // is cleared.
    m_background.reset();
}

int32_t KCWindow::TransitionTypeFromName(const std::string& name) {
    static const char* const kNames[] = {"SH_FADE",       "SH_MOVE_UP",    "SH_MOVE_DOWN",
                                         "SH_MOVE_LEFT",  "SH_MOVE_RIGHT", "SH_MOMENTAL"};
    // The result is the table index plus one, e.g. SH_MOVE_UP at index 1 gives 2, so the table
    // must keep the order of the enumerators.
    for (int32_t i = 0; i < 6; ++i)
        if (name == kNames[i]) return i + 1;
    return SH_INSTANT;
}

// ---------------------------------------------------------------- loading

void KCWindow::Load(const pugi::xml_node& window) {
    LoadXml(window);
    // Needs the types and the position just read, so it comes second. With an empty node it still
    // lays the window out from the values the members already have.
    LayoutTransforms();
}

void KCWindow::LoadXml(const pugi::xml_node& window) {
    if (!window) return;

    if (const pugi::xml_attribute a = window.attribute("_name")) m_name = a.as_string();
    m_openType = ReadTransitionType(window, "_typeOpen", m_openType);
    m_closeType = ReadTransitionType(window, "_typeClose", m_closeType);
    if (const pugi::xml_attribute a = window.attribute("_typePos")) {
        const std::string text = a.as_string();
        m_positionType = text == "POS_MIDDLE_SCREEN" ? POS_MIDDLE_SCREEN
                         : text == "POS_IN_PIX"      ? POS_IN_PIX
                                                     : POS_RELATIVE;
    }
    // The show time also sets the hide time, which _timeHide may override.
    if (m_openType != SH_INSTANT)
        if (const pugi::xml_attribute a = window.attribute("_timeShow")) {
            m_showTime = a.as_float();
            m_hideTime = m_showTime;
        }
    if (m_closeType != SH_INSTANT)
        if (const pugi::xml_attribute a = window.attribute("_timeHide")) m_hideTime = a.as_float();
    if (const pugi::xml_attribute a = window.attribute("_delayShow")) m_showDelay = a.as_float();
    if (const pugi::xml_attribute a = window.attribute("_delayHide")) m_hideDelay = a.as_float();
    if (const pugi::xml_attribute a = window.attribute("_modal")) m_modal = a.as_bool();
    if (const pugi::xml_attribute a = window.attribute("layer")) m_layer = a.as_uint();
    // Read after "layer", so "_layer" wins when both are present.
    if (const pugi::xml_attribute a = window.attribute("_layer")) m_layer = a.as_uint();
    // Ignored for POS_MIDDLE_SCREEN, whose place LayoutTransforms sets to 0.5, 0.5.
    if (const pugi::xml_attribute a = window.attribute("_position")) {
        KS_VECTOR2 position;
        position.Parse(a.as_string());
        if (m_positionType == POS_IN_PIX) {
            // Kept as relative coordinates too, so that the open-from and
            // close-to points and the place after a hide follow the pixel
            // position instead of falling to the screen origin.
            m_rest.SetPosition(position.x, position.y, 0.0f);
            const float w = static_cast<float>(KS_TRANSFORM3_AUTO::GetReferenceWidth());
            const float h = static_cast<float>(KS_TRANSFORM3_AUTO::GetReferenceHeight());
            // With a reference width of 1024, x = 256 gives 0.25. A reference size of zero gives 0
            // instead of a division by zero.
            m_rest.relativeX = w != 0.0f ? position.x / w : 0.0f;
            m_rest.relativeY = h != 0.0f ? position.y / h : 0.0f;
        } else if (m_positionType == POS_RELATIVE) {
            m_rest.SetRelative(position.x, position.y);
        }
    }

    OnLoadXml(window);

    const pugi::xml_node gui = window.child("GUI");
    if (gui) m_gui.LoadXml(gui);
    // Runs even without a GUI element, so an override must cope with an empty node.
    OnGuiLoaded(gui);

    if (const pugi::xml_node background = window.child("background")) {
        m_startColor = ReadColor(background, "START_COLOR");
        m_endColor = ReadColor(background, "END_COLOR");
        m_background.reset(new G_SPRITE(std::string(background.text().as_string())));
        if (const pugi::xml_attribute size = background.attribute("SIZE")) {
            KS_VECTOR2 value(-1.0f, -1.0f);
            value.Parse(size.as_string());
            m_background->SetSize(value);
        }
        m_background->SetHotSpot(HS_MID);
        m_background->SetPosition(
            static_cast<float>(KS_TRANSFORM3_AUTO::GetReferenceWidth()) * 0.5f,
            static_cast<float>(KS_TRANSFORM3_AUTO::GetReferenceHeight()) * 0.5f, 0.0f);
        m_background->SetColor(m_startColor);
    }

    if (const pugi::xml_node bots = window.child("bots")) {
        // A second load replaces the descriptions instead of adding to them. The bots themselves
        // are made anew at each show.
        m_botDescriptions.clear();
        for (pugi::xml_node bot = bots.first_child(); bot; bot = bot.next_sibling()) {
            // Skips text and comments between the elements; the name of an element does not
            // matter.
            if (bot.type() != pugi::node_element) continue;
            m_botDescriptions.emplace_back();
            m_botDescriptions.back().LoadXml(bot);
        }
    }

    if (const pugi::xml_node sounds = window.child("sounds")) {
        m_sounds.clear();
        for (pugi::xml_node item = sounds.child("item"); item; item = item.next_sibling()) {
            if (item.type() != pugi::node_element) continue;
            // When an id occurs twice the later sound wins, and a missing id counts as 0.
            m_sounds[item.attribute("id").as_int()] = item.attribute("sound").as_string();
        }
    }

    // Lower case is tried first. With neither spelling present ReadSettings gets an empty node.
    pugi::xml_node settings = window.child("settings");
    if (!settings) settings = window.child("SETTINGS");
    ReadSettings(settings);
}

void KCWindow::LayoutTransforms() {
    if (m_positionType == POS_MIDDLE_SCREEN) m_rest.SetRelative(0.5f, 0.5f);
    const float rx = m_rest.relativeX;
    const float ry = m_rest.relativeY;

    switch (m_openType) {
        // For a rest at 0.5 a move up starts at 1.5 and a move down at -0.5, one reference height
        // away on either side. The distance is twice the rest coordinate, so it shrinks as the
        // rest nears 0.
        case SH_MOVE_UP: m_openFrom.SetRelative(rx, 3.0f * ry); break;
        case SH_MOVE_DOWN: m_openFrom.SetRelative(rx, -ry); break;
        case SH_MOVE_LEFT: m_openFrom.SetRelative(3.0f * rx, ry); break;
        case SH_MOVE_RIGHT: m_openFrom.SetRelative(-rx, ry); break;
        default: m_openFrom = m_rest; break;
    }
    switch (m_closeType) {
        // The signs are swapped against the opening, so the window keeps its direction: with
        // SH_MOVE_UP for both it goes from 1.5 to 0.5 and leaves to -0.5.
        case SH_MOVE_UP: m_closeTo.SetRelative(rx, -ry); break;
        case SH_MOVE_DOWN: m_closeTo.SetRelative(rx, 3.0f * ry); break;
        case SH_MOVE_LEFT: m_closeTo.SetRelative(-rx, ry); break;
        case SH_MOVE_RIGHT: m_closeTo.SetRelative(3.0f * rx, ry); break;
        default: m_closeTo = m_rest; break;
    }
    // The first show starts its move from here; OnHideDone puts the window back for the later
    // ones.
    m_current.SetRelative(m_openFrom.relativeX, m_openFrom.relativeY);
}

// ---------------------------------------------------------------- show and hide

void KCWindow::Show(bool instant) {
    // m_open stays true until a hide has finished, so a Show during a hide is ignored as well.
    if (m_open) return;
    DropEffects();
    OnShowBegin();
    Fire(KW_SHOW_BEGIN);

    m_hidden = false;
    m_open = true;
    m_inTransition = true;
    m_hiding = false;
    m_appeared = false;
    // First in the list, so it fires in the tick in which the effects below
    // leave their delay.
    m_effectBots.Add(KC_BOT_SLEEP::Create(nullptr, &m_appearedRecord, m_showDelay, 0));
    float t = m_showTime;
    if (m_openType == SH_INSTANT || instant) {
        t = 0.0f;
        // Keeps the window out of sight during the delay; the sleep bot below carries m_rest to
        // bring it to its place.
        m_current.SetPosition(-1000.0f, -1000.0f);
        m_effectBots.Add(
            KT_BOT_SLEEP<KS_TRANSFORM3_AUTO>::Create(&m_current, nullptr, m_showDelay, m_rest));
    } else if (m_openType != SH_FADE) {
        // SH_FADE gets no move because its open-from place is already the rest place; only the
        // background colour changes.
        m_effectBots.Add(KC_BOT_MOVE::Create(&m_current, t, 0.0f, m_rest.position.x,
                                             m_rest.position.y, 0.0f, m_showDelay));
    }
    if (m_background && m_startColor != m_endColor) {
        m_background->SetColor(m_startColor);
        m_effectBots.Add(KC_BOT_COLOR::Create(m_background.get(), t, m_endColor.value, m_showDelay));
    }
    // Ends the transition once delay and effect are over: a delay of 0.5 and a show time of 0.3
    // give 0.8. For an instant show t is 0 and only the delay counts.
    m_effectBots.Add(KC_BOT_SLEEP::Create(nullptr, &m_showDone, m_showDelay + t, 0));
    CreateWindowBots();

    OnShowStarted();
    Fire(KW_SHOW_STARTED);
}

void KCWindow::Hide(bool instant) {
    if (!m_open) return;
    // A show still running must not report itself done in the middle of the
    // hide, and its move would fight the hide's.
    DropEffects();
    OnHideBegin();
    Fire(KW_HIDE_BEGIN);

    m_inTransition = true;
    m_hiding = true;
    if (!m_appeared) {
        // Parked out of sight or at its open-from point: a hide effect would
        // carry it across the screen.
        OnHideStarted();
        // The hooks and callbacks keep their usual order but all run inside this call, without the
        // hide delay, and no m_hideDone bot is queued.
        Fire(KW_HIDE_STARTED);
        OnHideDone();
        return;
    }
    float t = m_hideTime;
    if (m_closeType == SH_INSTANT || instant) {
        t = 0.0f;
        // For SH_INSTANT m_closeTo equals the rest place, so the window stays put through the
        // delay and then disappears through m_hidden. A moving type hidden instantly jumps to its
        // close-to place.
        m_effectBots.Add(
            KT_BOT_SLEEP<KS_TRANSFORM3_AUTO>::Create(&m_current, nullptr, m_hideDelay, m_closeTo));
    } else if (m_closeType != SH_FADE) {
        m_effectBots.Add(KC_BOT_MOVE::Create(&m_current, t, 0.0f, m_closeTo.position.x,
                                             m_closeTo.position.y, 0.0f, m_hideDelay));
    }
    if (m_background && m_startColor != m_endColor) {
        // A show cut short may have left the sprite between the two colours, so the way back
        // starts from the full end colour.
        m_background->SetColor(m_endColor);
        m_effectBots.Add(KC_BOT_COLOR::Create(m_background.get(), t, m_startColor.value, m_hideDelay));
    }
    m_effectBots.Add(KC_BOT_SLEEP::Create(nullptr, &m_hideDone, m_hideDelay + t, 0));

    OnHideStarted();
    Fire(KW_HIDE_STARTED);
}

void KCWindow::OnShowDone() {
    // Cleared before the hook and the callback, so both find the window already taking input.
    m_inTransition = false;
    OnShown();
    Fire(KW_SHOWN);
}

void KCWindow::OnHideDone() {
    // All state is settled before OnHidden and KW_HIDDEN, so a handler may call Show again at
    // once; with m_open still true that call would be ignored.
    m_hidden = true;
    m_inTransition = false;
    m_hiding = false;
    m_open = false;
    m_current.SetRelative(m_openFrom.relativeX, m_openFrom.relativeY);
    OnHidden();
    Fire(KW_HIDDEN);
    // If a handler has reopened the window, m_inTransition is set again and the unload is put off
    // once more. The end of a show does not run a deferred unload.
    if (m_deferredUnload) UnloadResources(false);
}

int32_t KCWindow::ShowDoneThunk(uintptr_t window) {
    // The argument is the address that the constructor stored in the record's user field.
    reinterpret_cast<KCWindow*>(window)->OnShowDone();
    return 0;
}

int32_t KCWindow::HideDoneThunk(uintptr_t window) {
    reinterpret_cast<KCWindow*>(window)->OnHideDone();
    return 0;
}

int32_t KCWindow::AppearedThunk(uintptr_t window) {
    reinterpret_cast<KCWindow*>(window)->m_appeared = true;
    return 0;
}

void KCWindow::DropEffects() {
    // Outside an update of the effect list no effect bot is executing, so all can go at once.
    if (!m_effectPassRunning) {
        m_effectBots.Clear();
        return;
    }
    // A hook or callback run by an effect bot can call Show or Hide, which lands here while that
    // bot is still executing. It must survive until its call returns, so only the others are
    // deleted.
    KC_BASE* running = m_effectBots.GetCurrent();
    std::vector<KC_BASE*> others;
    for (size_t i = 0; i < m_effectBots.Size(); ++i) {
        KC_BASE* bot = m_effectBots.At(i);
        // Collected first because removing bots while walking the list by index would shift the
        // entries and skip some.
        if (bot && bot != running) others.push_back(bot);
    }
    for (KC_BASE* bot : others) {
        m_effectBots.Remove(bot);
        delete bot;
    }
}

void KCWindow::CreateWindowBots() {
    // Bots of an earlier show (a move loop never ends by itself) would
    // otherwise run beside the new ones and fight over the same objects.
    m_windowBots.Clear();
    for (const KCPropertyMap& description : m_botDescriptions) {
        KC_GUI_OBJECT* object = m_gui.FindById(description.Get("gui").GetInt());
        // A description whose "gui" id matches no object is passed over, and the remaining ones
        // still get their bots.
        if (!object) continue;
        m_windowBots.Add(CreateWindowBot(description, object));
    }
}

void KCWindow::CloseSelf() {
    // A managed window is closed by name through its manager, so that the manager takes part in
    // the closing; one without a manager hides itself.
    if (m_manager)
        m_manager->Close(m_name, false);
    else
        Hide(false);
}

// ---------------------------------------------------------------- per frame

int32_t KCWindow::Update() {
    if (m_hidden) return 0;
    m_windowBots.Update();
    // Tells DropEffects that a bot of this list may be on the call stack.
    m_effectPassRunning = true;
    m_effectBots.Update();
    m_effectPassRunning = false;
    m_gui.Update();
    // The effects or a widget may have finished a hide during this frame; the hooks and general
    // bots must then not run for a closed window.
    if (m_hidden) return 0;
    OnUpdate();
    m_generalBots.Update();
    m_secondAccumulator += gFrameTime;
    if (m_secondAccumulator >= 1.0f) {
        OnSecond();
        // The excess is dropped: with frames of 0.3 the call comes after 1.2, and the next count
        // starts at 0. A long frame gives one call, and a hidden window does not count.
        m_secondAccumulator = 0.0f;
    }
    return 2;
}

void KCWindow::Draw() {
    // Drawn from back to front: the background lies under the widgets, and what OnDraw adds comes
    // out on top.
    if (m_background) m_background->DrawWorld();
    m_gui.Draw();
    m_generalBots.Draw();
    OnDraw();
}

// ---------------------------------------------------------------- input

intptr_t KCWindow::OnButtonDown(int32_t code) {
    // The result is KS_STOP, 0 or an event pointer cast to an integer, so callers must test for
    // KS_STOP before using it as a pointer. A locked window returns 0 instead of KS_STOP.
    if (m_inTransition) return KS_STOP;
    if (m_inputLocked) return 0;
    KS_GUI_EVENT* event = m_gui.OnButtonDown();
    m_lastEvent = event;
    m_generalBots.Send(KM_PRESS, 0.0f, 0.0f, 0.0f, code);
    // A click reported on the press reaches only OnGuiEvent; the sound and the outside callback
    // belong to the release.
    if (event && event->code == KS_GUI_CLICK) OnGuiEvent(event->id);
    return reinterpret_cast<intptr_t>(event);
}

KS_GUI_EVENT* KCWindow::OnButtonUp(int32_t code) {
    if (m_inTransition || m_inputLocked) return nullptr;
    KS_GUI_EVENT* event = m_gui.OnButtonUp();
    m_lastEvent = event;
    m_generalBots.Send(KM_RELEASE, 0.0f, 0.0f, 0.0f, code);
    if (event && event->code == KS_GUI_CLICK) {
        // Copied so that the sound function and the handlers all work with the same id, even if
        // one of them changes the event.
        const int32_t id = event->id;
        // Called for every click on release, with an empty name when the widget has no sound of
        // its own.
        if (m_soundFunction) m_soundFunction(m_soundContext, GetClickSound(id));
        OnGuiEvent(id);
        if (m_guiEventFunction) m_guiEventFunction(m_guiEventContext, id);
    }
    return event;
}

KS_GUI_EVENT* KCWindow::OnMouseMove() {
    if (m_inTransition || m_inputLocked) return nullptr;
    // The bots hear of the move before the widgets do; on a press or release the widgets come
    // first.
    m_generalBots.Send(KM_POINTER_MOVE);
    KS_GUI_EVENT* event = m_gui.OnMouseMove();
    m_lastEvent = event;
    return event;
}

// ---------------------------------------------------------------- hooks

void KCWindow::OnLoadXml(const pugi::xml_node&) {}
void KCWindow::OnGuiLoaded(const pugi::xml_node&) {}
void KCWindow::ReadSettings(const pugi::xml_node&) {}
void KCWindow::OnShowBegin() {}
void KCWindow::OnShowStarted() {}
void KCWindow::OnShown() {}
void KCWindow::OnHideBegin() {}
void KCWindow::OnHideStarted() {}
void KCWindow::OnHidden() {}
void KCWindow::OnDeactivate() {}
void KCWindow::OnActivate() {}
void KCWindow::Refresh() {}
void KCWindow::OnLoadResources() {}
void KCWindow::OnUnloadResources() {}
void KCWindow::OnDraw() {}
void KCWindow::OnUpdate() {}
void KCWindow::OnSecond() {}
void KCWindow::SetParameter(const std::string&, const std::string&) {}

// ---------------------------------------------------------------- resources

void KCWindow::LoadResources() {
    if (m_loaded) return;
    // Set before the work, so a nested call from a hook returns at once.
    m_loaded = true;
    m_gui.LoadResources();
    if (m_background) m_background->Reload();
    m_generalBots.Send(KM_LOAD_RESOURCES);
    OnLoadResources();
}

void KCWindow::UnloadResources(bool force) {
    if (!m_loaded) return;
    // Widgets keep their textures while an effect still shows them. OnHideDone makes up for the
    // unload, and force skips the wait.
    if (m_inTransition && !force) {
        m_deferredUnload = true;
        return;
    }
    m_deferredUnload = false;
    m_loaded = false;
    m_gui.UnloadResources();
    if (m_background) m_background->Release();
    m_generalBots.Send(KM_UNLOAD_RESOURCES);
    OnUnloadResources();
    // Comes last, when the GUI, the background, the bots and the derived window have had their
    // turn to give back what they held.
    if (gResourceRepository) gResourceRepository->CollectGarbage();
}

// ---------------------------------------------------------------- activation

void KCWindow::Activate() {
    m_active = true;
    // Brings the hover states up to date with the pointer without waiting for it to move. During a
    // transition or an input lock this does nothing.
    OnMouseMove();
    OnActivate();
    Fire(KW_ACTIVATED);
}

void KCWindow::Deactivate() {
    m_active = false;
    OnDeactivate();
    Fire(KW_DEACTIVATED);
}

// ---------------------------------------------------------------- bots and callbacks

void KCWindow::AddBot(KC_BASE* bot) { m_generalBots.Add(bot); }

bool KCWindow::RemoveBot(KC_BASE* bot) { return m_generalBots.Remove(bot); }

void KCWindow::SetCallback(int32_t index, void* context, TransitionFunc function) {
    // There are eight slots, 0 to 7, and any other index is ignored. A second call for the same
    // index replaces the first, and a null function switches the callback off.
    if (index < 0 || index >= 8) return;
    m_transitions[index].context = context;
    m_transitions[index].function = function;
}

void KCWindow::SetGuiEventCallback(int32_t eventCode, void* context, GuiEventFunc function) {
    // Only clicks can be subscribed to; other codes leave the present callback as it is.
    if (eventCode != KS_GUI_CLICK) return;
    m_guiEventContext = context;
    m_guiEventFunction = function;
}

void KCWindow::SetSoundCallback(void* context, SoundFunc function) {
    m_soundContext = context;
    m_soundFunction = function;
}

void KCWindow::Fire(int32_t index) {
    // The index is not checked here as it is in SetCallback, so callers must pass one of the KW_
    // values.
    const Transition& transition = m_transitions[index];
    if (transition.function) transition.function(transition.context);
}

std::string KCWindow::GetClickSound(int32_t guiId) const {
    const auto it = m_sounds.find(guiId);
    // An id without an entry gives an empty string, and looking it up adds nothing to the map.
    return it != m_sounds.end() ? it->second : std::string();
}

// ---------------------------------------------------------------- KCWindow_Simple

void KCWindow_Simple::OnGuiEvent(int32_t) {}

}  // namespace KSM

/*
 * Drives HUD windows from their settings: each element entry ties a widget to the variables that
 * set its text, enabled state or visibility, and to the command it sends. A changed variable
 * arrives over the event bus, is applied to the elements, and then goes to OnVariable, where the
 * derived windows react. The counter queues a text for each gain and plays the texts one after
 * another; the multiplier window adds an animation whose frame follows a fraction. The GUI must be
 * loaded before the settings are read, because the counter takes its start position from a label
 * found while loading.
 */
#include "hud_base.h"

#include <typeinfo>

#include "engine/base/text.h"
#include "engine/data/localization.h"
#include "engine/data/plist.h"
#include "engine/fx/bot.h"
#include "engine/gui/image.h"
#include "engine/gui/label.h"
#include "game/core/app.h"
#include "game/core/game.h"
#include "game/core/game_events.h"
#include "game/core/player.h"
#include "hud_layer.h"

namespace {

bool IsListed(const std::vector<std::string>& names, const std::string& key) {
    for (const std::string& name : names)
        if (name == key)
            return true;
    return false;
}

// A variable's value as a number. The level's statistics hold texts and a
// fraction beside their counts: a HUD file that lists one of those where a
// count belongs reads 0 (a fraction its whole part) instead of failing.
template <typename T>
T NumberOf(const KSM::gPlist* list, const char* key) {
    const KSM::gAny* value = list ? list->getValue(key) : nullptr;
    if (!value || value->empty())
        return T(0);
    // The stored type is tested before each cast, because any_cast throws when the type does not
    // match exactly.
    if (value->type() == typeid(int))
        return T(boost::any_cast<int>(*value));
    if (value->type() == typeid(float))
        return T(boost::any_cast<float>(*value));
    return T(0);
}

int32_t IntOf(const KSM::gPlist* list, const char* key) { return NumberOf<int32_t>(list, key); }
float FloatOf(const KSM::gPlist* list, const char* key) { return NumberOf<float>(list, key); }

// A setting can name several variables, as in "a|b". An absent setting gives an empty list, so its
// rule never applies.
std::vector<std::string> NamesOf(const KSM::KCPropertyMap& settings, const char* key) {
    if (!settings.Has(key))
        return {};
    return KSM::SplitString(settings.Get(key).GetString(), '|');
}

}  // namespace

// ---------------------------------------------------------------- gcHUD_Base

gcHUD_Base::gcHUD_Base() {
    BindGameEvent<GameEvent::VariableChanged, &gcHUD_Base::OnVariableChanged>(this);
    if (KSM::gEventBus* bus = gcApp::Instance()->GetEventBus())
        bus->Subscribe(this);
}

gcHUD_Base::~gcHUD_Base() = default;

void gcHUD_Base::ReadSettings(const pugi::xml_node& settings) {
    // Entries are added to those already held, in file order. An entry without an id reads as id
    // 0.
    for (pugi::xml_node child : settings.child("elements").children()) {
        if (child.type() != pugi::node_element)
            continue;
        Element element;
        element.id = child.attribute("id").as_int();
        element.settings.LoadXml(child);
        m_elements.push_back(std::move(element));
    }
    ShowInitialLinks();
    m_properties.LoadXml(settings.child("properties"));
}

// Change events report only later changes, so linked labels get their first text here. A label
// whose link does not resolve keeps the text of its layout.
void gcHUD_Base::ShowInitialLinks() {
    gcGame* game = gcApp::Instance()->GetGame();
    if (!game)
        return;
    for (const Element& element : m_elements) {
        if (!element.settings.Has("link"))
            continue;
        KSM::KC_GUI_WLABEL* label = FindLabel(element.id);
        const KSM::KCPropertyValue* value = game->ResolveStoreLink(element.settings.Get("link").GetString());
        if (label && value)
            label->SetText(value->GetString());
    }
}

void gcHUD_Base::OnCommand(int32_t guiId) {
    gcGame* game = gcApp::Instance()->GetGame();
    if (!game)
        return;
    // A copy: the command may load or drop windows, this one among them.
    const std::vector<Element> elements = m_elements;
    // Several entries may share one id; their actions then run in file order.
    for (const Element& element : elements)
        if (element.id == guiId && element.settings.Has("action"))
            game->OnCommand(element.settings.Get("action").GetString().c_str());
}

void gcHUD_Base::OnVariable(const char*, const KSM::gPlist*) {}

// The element rules run before OnVariable, so a derived window has the last word on a widget that
// both of them set.
void gcHUD_Base::OnVariableChanged(const char* key, const KSM::gPlist* list) {
    if (!key || !list)
        return;
    const std::string changed = key;
    for (const Element& element : m_elements)
        ApplyElement(element, changed, list);
    OnVariable(key, list);
}

void gcHUD_Base::ApplyElement(const Element& element, const std::string& key, const KSM::gPlist* list) {
    KSM::KC_GUI_OBJECT* widget = m_gui.FindById(element.id);
    if (!widget)
        return;
    const KSM::KCPropertyMap& settings = element.settings;

    // The link is compared as a whole and names one variable; it is not split at '|' as the lists
    // below are.
    if (settings.Has("link") && settings.Get("link").GetString() == key) {
        if (auto* label = dynamic_cast<KSM::KC_GUI_WLABEL*>(widget))
            if (const KSM::gAny* value = list->getValue(key.c_str()))
                label->SetText(value->ToText());
    }

    // Each listed variable must be above 0. With "a|b", a change of b reads a again as well, and
    // the widget stays disabled while either is 0 or less. The values come from ReadVariable
    // because the list in hand may hold only the one that changed.
    const std::vector<std::string> enable = NamesOf(settings, "enable");
    if (IsListed(enable, key)) {
        bool all = true;
        for (const std::string& name : enable)
            all = all && ReadVariable(name) > 0;
        widget->SetEnable(all);
    }

    // The other three follow the changed value alone.
    auto changedValue = [&] { return IntOf(list, key.c_str()); };
    // These rules run in a fixed order, so a key listed under both "enable" and "disable" is
    // decided by "disable", and one under both "show" and "hide" by "hide". They test for 0 alone:
    // -1 shows a "show" widget, while a fraction of 0.5 reads 0 and hides it.
    for (const std::string& name : NamesOf(settings, "disable"))
        if (name == key)
            widget->SetEnable(changedValue() == 0);
    for (const std::string& name : NamesOf(settings, "show"))
        if (name == key)
            widget->SetVisible(changedValue() != 0);
    for (const std::string& name : NamesOf(settings, "hide"))
        if (name == key)
            widget->SetVisible(changedValue() == 0);
}

// The prefix chooses between the player's properties and the level's statistics. Without a player
// or a HUD layer the value reads 0, which leaves an "enable" widget disabled.
int32_t gcHUD_Base::ReadVariable(const std::string& name) const {
    if (name.compare(0, 7, "player_") == 0) {
        const gPlayer_Solitaire* player = gcApp::Instance()->GetPlayer();
        return player ? IntOf(player->GetProperties(), name.c_str()) : 0;
    }
    const gcHUD_Layer* layer = gcHUD_Layer::FromManager(GetManager());
    const KSM::gPlist* stats = layer ? layer->GetLevelStats() : nullptr;
    return IntOf(stats, name.c_str());
}

// Gives null both for an unknown id and for a widget of another kind, so callers test the result.
KSM::KC_GUI_WLABEL* gcHUD_Base::FindLabel(int32_t id) {
    return dynamic_cast<KSM::KC_GUI_WLABEL*>(m_gui.FindById(id));
}

KSM::G_ANIMATION* gcHUD_Base::FindAnimation(int32_t id) {
    auto* image = dynamic_cast<KSM::KC_GUI_IMAGE*>(m_gui.FindById(id));
    return image ? image->GetAnimation() : nullptr;
}

// ---------------------------------------------------------------- gcHUD_Counter

gcHUD_Counter::~gcHUD_Counter() = default;

void gcHUD_Counter::OnGuiLoaded(const pugi::xml_node& gui) {
    gcHUD_Base::OnGuiLoaded(gui);
    // ReadSettings relies on this lookup: without the label it skips the effect's settings, and no
    // effect ever starts.
    m_label = FindLabel(4);
}

void gcHUD_Counter::ReadSettings(const pugi::xml_node& settings) {
    gcHUD_Base::ReadSettings(settings);
    if (!m_label)
        return;
    m_start = m_label->GetTransform()->GetPosition3();
    m_effectTime = m_properties.Get("effect_time").GetFloat();
    m_startColor = KSM::KS_COLORf(KSM::KS_COLOR::FromHex(m_properties.Get("effect_color_start").GetString()));
    m_endColor = KSM::KS_COLORf(KSM::KS_COLOR::FromHex(m_properties.Get("effect_color_end").GetString()));
    if (KCLocalization* strings = gcApp::Instance()->GetStrings())
        m_effectText = strings->GetTextW(m_properties.Get("effect_text").GetString());
    else
        m_effectText = KSM::Utf8ToWide(m_properties.Get("effect_text").GetString());
    const KSM::KS_VECTOR2 shift(m_properties.Get("effect_shift").GetString());
    // The shift is relative to the label's place in the layout: a start of (100, 50) with a shift
    // of (0, -30) ends at (100, 20). The depth stays the same.
    m_end = KSM::KS_VECTOR3(m_start.x + shift.x, m_start.y + shift.y, m_start.z);
    m_label->SetVisible(false);
}

// Only a rise between two nonzero values shows a text: 0 to 100 just sets the base, 100 to 150
// shows 50, and 150 to 120 shows nothing but becomes the new base. While the window is closed the
// base stays put, so the next change after opening is measured from the old one.
void gcHUD_Counter::OnVariable(const char* key, const KSM::gPlist* list) {
    if (!IsOpen() || !m_properties.Has("effect_link") || m_properties.Get("effect_link").GetString() != key)
        return;
    const int32_t value = IntOf(list, key);
    const int64_t gain = int64_t(value) - int64_t(m_lastValue);
    if (gain >= 1 && m_label && m_lastValue != 0 && value != 0) {
        std::wstring text;
        KSM::FormatWString(text, m_effectText, int32_t(gain));
        m_pending.push_back(std::move(text));
        // The text being played stays at the front of the queue until it ends, so a size of 1
        // means that nothing was running. A longer queue is carried on by EndEffect.
        if (m_pending.size() == 1)
            StartEffect();
    }
    m_lastValue = value;
}

void gcHUD_Counter::StartEffect() {
    if (m_pending.empty() || !m_label)
        return;
    // The last run left the label hidden, moved and faded, so visibility, colour and position are
    // all set again. Both bots carry this counter as a bare integer and must not outlive it.
    m_label->SetVisible(true);
    m_label->SetColor(m_startColor.ToU32());
    m_label->SetTextW(m_pending.front());
    m_label->GetTransform()->SetPosition(m_start);
    auto* move = new KSM::KCBot_Move(m_label->GetTransform(), m_start, m_end, m_effectTime, 0.0f);
    move->SetFinishCallback(reinterpret_cast<intptr_t>(this), &gcHUD_Counter::OnMoveDone);
    AddBot(move);
    auto* fade = new KSM::KCBot_LerpTick<KSM::KS_COLORf>(m_effectTime, m_startColor, m_endColor,
                                                         reinterpret_cast<intptr_t>(this),
                                                         &gcHUD_Counter::OnColorStep);
    fade->SetFinishCallback(reinterpret_cast<intptr_t>(this), &gcHUD_Counter::OnColorDone);
    // Kept so that EndEffect can stop the fade early; OnColorDone clears it.
    m_colorBot = fade;
    AddBot(fade);
}

void gcHUD_Counter::EndEffect() {
    // The fade ends with the move: its last colour must not land on the next
    // text, which starts in this same pass.
    if (m_colorBot)
        m_colorBot->Finish();
    if (m_label)
        m_label->SetVisible(false);
    // The finished text leaves the queue before StartEffect reads the front; the other way round
    // the same text would play again.
    if (!m_pending.empty())
        m_pending.pop_front();
    StartEffect();
}

void gcHUD_Counter::OnMoveDone(intptr_t counter) { reinterpret_cast<gcHUD_Counter*>(counter)->EndEffect(); }

void gcHUD_Counter::OnColorStep(intptr_t counter, KSM::KS_COLORf* color) {
    auto* self = reinterpret_cast<gcHUD_Counter*>(counter);
    if (self->m_label && color)
        self->m_label->SetColor(color->ToU32());
}

// Forgets the fade once it is done, so that EndEffect does not call Finish through a stale pointer
// when the fade ends before the move.
void gcHUD_Counter::OnColorDone(intptr_t counter) { reinterpret_cast<gcHUD_Counter*>(counter)->m_colorBot = nullptr; }

// ---------------------------------------------------------------- gcHUD_Multipler

gcHUD_Multipler::~gcHUD_Multipler() = default;

void gcHUD_Multipler::OnLoadResources() {
    gcHUD_Counter::OnLoadResources();
    m_animation = FindAnimation(1);
    if (m_animation)
        m_animation->SetFrame(0);
}

void gcHUD_Multipler::OnVariable(const char* key, const KSM::gPlist* list) {
    // The base class runs first for every key, so the gain text works here too, whatever variable
    // it is linked to.
    gcHUD_Counter::OnVariable(key, list);
    if (!m_animation || std::string(key) != "multipler_percent")
        return;
    const int32_t count = m_animation->GetFrameCount();
    // The cast drops the decimals: 10 frames at 0.37 give frame 3. At 1.0 the result would be 10,
    // one past the last frame, hence the range test.
    const int32_t frame = int32_t(float(count) * FloatOf(list, key));
    // 1.0 and above keep the frame shown; so does a value below 0.
    if (frame >= 0 && frame < count)
        m_animation->SetFrame(frame);
}

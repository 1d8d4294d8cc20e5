// HUD windows bound to game variables.
//
// gcHUD_Base reads, from its settings, element records that tie GUI objects
// to variables: a label shows one ("link"), a widget is enabled, disabled,
// shown or hidden by some ("enable", "disable", "show", "hide"), a click
// sends a command to the game ("action"). Every change of a variable arrives
// as VariableChanged with its key and the list that holds it; the window
// listens from construction on, also while it is closed. Names that begin
// with "player_" are the current player's counters, all others the level
// statistics of the HUD layer.
//
// gcHUD_Counter floats the amount gained over its label 4 each time its
// variable grows; gcHUD_Multipler turns the multiplier's progress into a
// frame of its image 1.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "engine/base/property_map.h"
#include "engine/base/types.h"
#include "engine/gui/window.h"
#include "engine/services/event_bus.h"

namespace KSM {
class G_ANIMATION;
class KCBot;
class KC_GUI_WLABEL;
class gPlist;
}  // namespace KSM

class gcHUD_Base : public KSM::KCWindow, public KSM::gListener {
public:
    struct Element {
        int32_t id = 0;
        KSM::KCPropertyMap settings;
    };

    // Subscribed to the game's bus at once.
    gcHUD_Base();
    ~gcHUD_Base() override;

    // "elements" (each child: "id" and key/value children), the initial
    // store links, then "properties".
    void ReadSettings(const pugi::xml_node& settings) override;
    // A click: the command of every element of that id that has "action".
    void OnGuiEvent(int32_t guiId) final { OnCommand(guiId); }
    virtual void OnCommand(int32_t guiId);
    // After the elements have followed a change; empty here.
    virtual void OnVariable(const char* key, const KSM::gPlist* list);

    // The handler of VariableChanged: link, enable, disable, show and hide of
    // every element in turn, then OnVariable.
    void OnVariableChanged(const char* key, const KSM::gPlist* list);

    const std::vector<Element>& GetElements() const { return m_elements; }
    const KSM::KCPropertyMap& GetProperties() const { return m_properties; }

protected:
    // A variable's value now: "player_" names from the current player's
    // counters, others from the level statistics; 0 without either.
    int32_t ReadVariable(const std::string& name) const;
    // The GUI object of an id as a wide label, or null.
    KSM::KC_GUI_WLABEL* FindLabel(int32_t id);
    // The animation of the image with that id, or null.
    KSM::G_ANIMATION* FindAnimation(int32_t id);

    std::vector<Element> m_elements;
    KSM::KCPropertyMap m_properties;

private:
    void ApplyElement(const Element& element, const std::string& key, const KSM::gPlist* list);
    void ShowInitialLinks();
};

class gcHUD_Counter : public gcHUD_Base {
public:
    ~gcHUD_Counter() override;

    // Label 4, when it is a wide label.
    void OnGuiLoaded(const pugi::xml_node& gui) override;
    // The base reading, then the effect's settings; the label starts hidden.
    void ReadSettings(const pugi::xml_node& settings) override;
    // A rise of "effect_link" while open queues "+d"; the first change only
    // records the value.
    void OnVariable(const char* key, const KSM::gPlist* list) override;

    KSM::KC_GUI_WLABEL* GetLabel() const { return m_label; }
    const std::deque<std::wstring>& GetPending() const { return m_pending; }
    int32_t GetLastValue() const { return m_lastValue; }
    float GetEffectTime() const { return m_effectTime; }
    const KSM::KS_VECTOR3& GetStart() const { return m_start; }
    const KSM::KS_VECTOR3& GetEnd() const { return m_end; }

private:
    void StartEffect();
    void EndEffect();
    static void OnMoveDone(intptr_t counter);
    static void OnColorStep(intptr_t counter, KSM::KS_COLORf* color);
    static void OnColorDone(intptr_t counter);

    KSM::KS_VECTOR3 m_start;
    KSM::KS_VECTOR3 m_end;
    float m_effectTime = 1.0f;
    KSM::KS_COLORf m_startColor;
    KSM::KS_COLORf m_endColor;
    int32_t m_lastValue = 0;
    std::wstring m_effectText;
    KSM::KC_GUI_WLABEL* m_label = nullptr;  // in the GUI
    std::deque<std::wstring> m_pending;
    KSM::KCBot* m_colorBot = nullptr;  // in the general bots while it runs
};

class gcHUD_Multipler : public gcHUD_Counter {
public:
    ~gcHUD_Multipler() override;

    // The animation of image 1, at frame 0.
    void OnLoadResources() override;
    // The counter's handling, then "multipler_percent" picks the frame.
    void OnVariable(const char* key, const KSM::gPlist* list) override;

    KSM::G_ANIMATION* GetAnimation() const { return m_animation; }

private:
    KSM::G_ANIMATION* m_animation = nullptr;  // the image's
};

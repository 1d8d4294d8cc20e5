// The tutorial: steps read from the edition's tutorial file, each opened by a
// named trigger, shown as an overlay GUI and completed or cancelled by other
// triggers. KCTutorial keeps the steps and the position; gcTutorialObject
// turns bus events and window reports into triggers and the tutorial's
// callbacks into bus events.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/gui/gui_object.h"
#include "engine/services/event_bus.h"

namespace KSM {
class KCLocalization;
}
class KCPlayer;
class gcCard;
class KCTutorial;

class KCTutorialStep {
public:
    KCTutorialStep(uint32_t index, const KSM::KCLocalization* table, const pugi::xml_node& node);
    KCTutorialStep(const KCTutorialStep&) = delete;
    KCTutorialStep& operator=(const KCTutorialStep&) = delete;

    // Exact comparisons; the caller applies the "any" rule.
    bool MatchesOpen(const std::string& trigger) const { return m_open == trigger; }
    bool MatchesComplete(const std::string& trigger) const { return m_complete == trigger; }
    bool MatchesHide(const std::string& trigger) const;

    uint32_t GetIndex() const { return m_index; }
    bool IsCheckpoint() const { return m_checkpoint; }
    const std::string& GetOpen() const { return m_open; }
    const std::string& GetComplete() const { return m_complete; }
    const std::vector<std::string>& GetHide() const { return m_hide; }
    const std::vector<std::string>& GetDisabledGui() const { return m_disabledGui; }
    const std::vector<std::string>& GetEnabledElements() const { return m_enabledElements; }
    KSM::KCGuiRoot* GetGui() { return &m_gui; }

    KSM::KS_GUI_EVENT* OnButtonDown() { return m_gui.OnButtonDown(); }
    KSM::KS_GUI_EVENT* OnButtonUp() { return m_gui.OnButtonUp(); }
    KSM::KS_GUI_EVENT* OnMouseMove() { return m_gui.OnMouseMove(); }
    void Draw() { m_gui.Draw(); }
    void LoadResources() { m_gui.LoadResources(); }
    void UnloadResources() { m_gui.UnloadResources(); }

private:
    std::vector<std::string> m_disabledGui;
    std::vector<std::string> m_enabledElements;
    std::string m_open;
    std::string m_complete;
    std::vector<std::string> m_hide;
    KSM::KCGuiRoot m_gui;
    uint32_t m_index = 0;
    bool m_checkpoint = false;
};

class KITutorialDelegate {
public:
    virtual ~KITutorialDelegate() = default;
    virtual void OnStepStarted(KCTutorialStep* step) = 0;
    virtual void OnStepCancelled(KCTutorialStep* step) = 0;
    virtual void OnStepCompleted(KCTutorialStep* step) = 0;
    // True ends the tutorial at once.
    virtual bool OnSkipRequested() = 0;
    virtual void OnTutorialFinished() = 0;
};

class KCTutorial {
public:
    // GUI id of the skip button of a step's overlay.
    static constexpr int32_t kSkipButtonId = 3;

    KCTutorial() = default;
    ~KCTutorial();
    KCTutorial(const KCTutorial&) = delete;
    KCTutorial& operator=(const KCTutorial&) = delete;

    // False for an empty node; otherwise one step per child element.
    bool Load(const pugi::xml_node& root, const KSM::KCLocalization* table);
    void SetDelegate(KITutorialDelegate* delegate) { m_delegate = delegate; }
    // Also forgets the current and the last completed step.
    void SetPlayer(KCPlayer* player);
    KCPlayer* GetPlayer() const { return m_player; }

    void StartStep(int index);
    void CompleteStep();
    // Rewinds to the nearest checkpoint at or before the last completed step.
    void CancelStep();
    void FinishAll();
    KCTutorialStep* GetNextStep() const;
    KCTutorialStep* GetCurrentStep() const;
    KCTutorialStep* GetStep(int index) const;
    int GetStepCount() const { return static_cast<int>(m_steps.size()); }
    int GetCurrentIndex() const { return m_current; }
    int GetLastCompleted() const { return m_lastCompleted; }

    void Pause() { m_paused = true; }
    void Resume() { m_paused = false; }
    bool IsPaused() const { return m_paused; }

    // True when the current step's overlay consumed the input.
    bool OnPress();
    bool OnRelease();
    bool OnMouseMove();
    void Draw();
    void LoadResources();
    void UnloadResources();

private:
    void Finish();

    std::vector<KCTutorialStep*> m_steps;  // owned
    int m_current = -1;
    int m_lastCompleted = -1;
    KITutorialDelegate* m_delegate = nullptr;
    KCPlayer* m_player = nullptr;
    bool m_paused = false;
};

// The bridge between the game and the tutorial. Its constructor subscribes it
// to the facade's bus (it is made before anything else listens) and makes it
// the main window manager's report callback.
class gcTutorialObject : public KSM::gListener, public KITutorialDelegate {
public:
    gcTutorialObject();
    gcTutorialObject(const gcTutorialObject&) = delete;
    gcTutorialObject& operator=(const gcTutorialObject&) = delete;

    // Completes or cancels the current step, then opens the next one when
    // the trigger opens it.
    void Trigger(const std::string& name);

    void OnStepStarted(KCTutorialStep* step) override;
    void OnStepCancelled(KCTutorialStep* step) override;
    void OnStepCompleted(KCTutorialStep* step) override;
    bool OnSkipRequested() override { return AskSkip(); }
    void OnTutorialFinished() override { OnFinished(); }
    bool AskSkip();
    void OnFinished();

    KCTutorialStep* GetCurrentStep() const { return m_state.current; }

    // The window manager's report callback.
    static void OnWindowReport(void* context, const std::string& report);

private:
    struct State {
        KCTutorialStep* current = nullptr;
        KCTutorial* tutorial = nullptr;
    };

    static void OnSkipAnswer(void* context, bool yes);

    void OnLevelShown();
    void OnCardsLanded() { Trigger("level.show"); }
    void OnCardSelected(gcCard*) { Trigger("level.cards.select"); }
    void OnPairRemoved(gcCard*, gcCard*) { Trigger("level.cards.compare"); }
    void OnChainCardRemoved(gcCard*) { Trigger("level.cards.compare"); }
    void OnDealDone() { Trigger("level.use.add_deck"); }
    void OnShuffleRedeal(std::vector<int>*) { Trigger("level.use.shuffle"); }
    void OnJokerUsed() { Trigger("level.use.joker"); }
    void OnTableClicked() { Trigger("level.click"); }

    State m_state;
};

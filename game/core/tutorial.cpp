/*
 * Drives a linear tutorial by named triggers. gcTutorialObject turns bus events and window reports
 * into strings for Trigger, which has KCTutorial complete or cancel the current step and then
 * start the one after the last completed. KCTutorial reports back through its delegate, and
 * gcTutorialObject passes that on over the bus. The position is the pair m_current and
 * m_lastCompleted, where -1 means none. SetPlayer and SetDelegate have to come first: without a
 * player no step starts, and without a delegate no report goes out.
 */
#include "tutorial.h"

#include <algorithm>

#include "engine/base/text.h"
#include "engine/gui/gui_reader.h"
#include "engine/gui/window_manager.h"
#include "game/core/app.h"
#include "game/core/game_events.h"
#include "game/core/packs.h"
#include "game/core/player.h"

// ---- KCTutorialStep ---------------------------------------------------------

KCTutorialStep::KCTutorialStep(uint32_t index, const KSM::KCLocalization* table, const pugi::xml_node& node)
    : m_index(index) {
    if (!node)
        return;
    m_open = node.attribute("open").as_string();
    m_complete = node.attribute("compleat").as_string();
    const std::string hide = node.attribute("hide").as_string();
    // Several triggers may be given, split by '|'. Empty pieces are dropped, so "a||b" gives a and
    // b.
    if (!hide.empty()) {
        for (const std::string& piece : KSM::SplitString(hide, '|'))
            if (!piece.empty())
                m_hide.push_back(piece);
    }
    m_checkpoint = node.attribute("checkpoint").as_bool(false);
    for (pugi::xml_node e : node.child("enabled_elements").children())
        if (e.type() == pugi::node_element)
            m_enabledElements.push_back(e.attribute("name").as_string());
    for (pugi::xml_node e : node.child("disable_gui").children())
        if (e.type() == pugi::node_element)
            m_disabledGui.push_back(e.attribute("value").as_string());
    m_gui.LoadXml(node.child("GUI"));
    KSM::LocalizeGuiTree(m_gui.GetRoot(), table);
}

bool KCTutorialStep::MatchesHide(const std::string& trigger) const {
    return std::find(m_hide.begin(), m_hide.end(), trigger) != m_hide.end();
}

// ---- KCTutorial -------------------------------------------------------------

KCTutorial::~KCTutorial() {
    for (KCTutorialStep* step : m_steps)
        delete step;
}

// A step's index is the list size before it is added, so it equals the step's position; Trigger
// relies on that when it passes GetIndex to StartStep. Text and comment nodes take no number.
// Steps are appended, so a second call extends the list.
bool KCTutorial::Load(const pugi::xml_node& root, const KSM::KCLocalization* table) {
    if (!root)
        return false;
    for (pugi::xml_node child : root.children()) {
        if (child.type() != pugi::node_element)
            continue;
        m_steps.push_back(new KCTutorialStep(static_cast<uint32_t>(m_steps.size()), table, child));
    }
    return true;
}

void KCTutorial::SetPlayer(KCPlayer* player) {
    m_player = player;
    m_current = -1;
    m_lastCompleted = -1;
}

KCTutorialStep* KCTutorial::GetStep(int index) const {
    if (index < 0 || index >= GetStepCount())
        return nullptr;
    return m_steps[static_cast<size_t>(index)];
}

KCTutorialStep* KCTutorial::GetCurrentStep() const { return GetStep(m_current); }

void KCTutorial::Finish() {
    if (m_player)
        m_player->SetPassedTutorial(true);
    if (m_delegate)
        m_delegate->OnTutorialFinished();
}

void KCTutorial::StartStep(int index) {
    // Without a player there is no flag to keep the tutorial's end in, so no
    // step starts.
    if (!m_player || m_player->HasPassedTutorial())
        return;
    if (index >= GetStepCount()) {
        Finish();
        return;
    }
    if (index < 0)
        return;
    m_current = index;
    if (m_delegate)
        m_delegate->OnStepStarted(m_steps[static_cast<size_t>(index)]);
}

// The delegate is told while m_current still names the step, and for the last step the finish
// follows before the position moves. Afterwards GetNextStep gives the following step, or null
// after the last one.
void KCTutorial::CompleteStep() {
    KCTutorialStep* step = GetCurrentStep();
    if (!step)
        return;
    if (m_delegate)
        m_delegate->OnStepCompleted(step);
    if (m_current == GetStepCount() - 1)
        Finish();
    m_lastCompleted = m_current;
    m_current = -1;
}

void KCTutorial::CancelStep() {
    KCTutorialStep* step = GetCurrentStep();
    if (!step)
        return;
    if (m_delegate)
        m_delegate->OnStepCancelled(step);
    m_current = -1;
    if (m_lastCompleted >= 0) {
        // Goes back until step k + 1 is a checkpoint, so that GetNextStep offers that checkpoint
        // again. With step 4 last completed and step 3 a checkpoint, k goes to 3, then 2, and step
        // 3 is next. Without a checkpoint k ends at -1 and step 0 is next.
        int k = m_lastCompleted;
        do {
            --k;
        } while (k >= 0 && !m_steps[static_cast<size_t>(k + 1)]->IsCheckpoint());
        m_lastCompleted = k;
    }
}

KCTutorialStep* KCTutorial::GetNextStep() const { return GetStep(m_lastCompleted + 1); }

void KCTutorial::FinishAll() {
    if (GetCurrentStep())
        CompleteStep();
    // CompleteStep has already finished the tutorial if the current step was the last; the flag
    // keeps Finish from running twice.
    if (m_player && !m_player->HasPassedTutorial())
        Finish();
}

bool KCTutorial::OnPress() {
    KCTutorialStep* step = GetCurrentStep();
    return step && !m_paused && step->OnButtonDown() != nullptr;
}

// Unlike a press, a release counts as consumed only on the skip button, and then whatever the
// delegate answers. Other widgets still get the release, but the caller sees false.
bool KCTutorial::OnRelease() {
    KCTutorialStep* step = GetCurrentStep();
    if (!step || m_paused)
        return false;
    KSM::KS_GUI_EVENT* event = step->OnButtonUp();
    if (!event || event->id != kSkipButtonId)
        return false;
    if (m_delegate && m_delegate->OnSkipRequested())
        FinishAll();
    return true;
}

bool KCTutorial::OnMouseMove() {
    KCTutorialStep* step = GetCurrentStep();
    return step && !m_paused && step->OnMouseMove() != nullptr;
}

// A paused tutorial keeps its current step but neither draws it nor passes it input.
void KCTutorial::Draw() {
    KCTutorialStep* step = GetCurrentStep();
    if (step && !m_paused)
        step->Draw();
}

void KCTutorial::LoadResources() {
    for (KCTutorialStep* step : m_steps)
        step->LoadResources();
}

void KCTutorial::UnloadResources() {
    for (KCTutorialStep* step : m_steps)
        step->UnloadResources();
}

// ---- gcTutorialObject -------------------------------------------------------

gcTutorialObject::gcTutorialObject() {
    gcApp* app = gcApp::Instance();
    // Looked up once, so the application must have its tutorial by now; with null, Trigger does
    // nothing.
    m_state.tutorial = app->GetTutorial();
    BindGameEvent<GameEvent::LevelShown, &gcTutorialObject::OnLevelShown>(this);
    BindGameEvent<GameEvent::CardsLanded, &gcTutorialObject::OnCardsLanded>(this);
    BindGameEvent<GameEvent::CardSelected, &gcTutorialObject::OnCardSelected>(this);
    BindGameEvent<GameEvent::PairRemoved, &gcTutorialObject::OnPairRemoved>(this);
    BindGameEvent<GameEvent::ChainCardRemoved, &gcTutorialObject::OnChainCardRemoved>(this);
    BindGameEvent<GameEvent::DealDone, &gcTutorialObject::OnDealDone>(this);
    BindGameEvent<GameEvent::ShuffleRedeal, &gcTutorialObject::OnShuffleRedeal>(this);
    BindGameEvent<GameEvent::JokerUsed, &gcTutorialObject::OnJokerUsed>(this);
    BindGameEvent<GameEvent::TableClicked, &gcTutorialObject::OnTableClicked>(this);
    if (KSM::gEventBus* bus = app->GetEventBus())
        bus->Subscribe(this);
    if (KSM::KCWindowManager* windows = app->GetWindows())
        windows->SetEventCallback(this, &gcTutorialObject::OnWindowReport);
}

void gcTutorialObject::OnWindowReport(void* context, const std::string& report) {
    static_cast<gcTutorialObject*>(context)->Trigger(report);
}

void gcTutorialObject::OnLevelShown() {
    const gcPacks* packs = gcApp::Instance()->GetPacks();
    const int level = packs ? packs->GetCurrentLevel() : -1;
    const int pack = packs ? packs->GetCurrentPackIndex() : -1;
    Trigger("open.pack." + std::to_string(level) + ".level." + std::to_string(pack));
}

// One trigger can both end the current step and open the next, because the next is looked up after
// the current one has ended. Completing wins over cancelling when both match. The word "any"
// accepts every trigger: it must be the whole value of open or complete, but may be one piece
// among several in hide.
void gcTutorialObject::Trigger(const std::string& name) {
    KCTutorial* tutorial = m_state.tutorial;
    if (!tutorial)
        return;
    if (KCTutorialStep* current = tutorial->GetCurrentStep()) {
        if (current->MatchesComplete(name) || current->GetComplete() == "any")
            tutorial->CompleteStep();
        else if (current->MatchesHide(name) || current->MatchesHide("any"))
            tutorial->CancelStep();
    }
    KCTutorialStep* next = tutorial->GetNextStep();
    if (next && (next->MatchesOpen(name) || next->GetOpen() == "any"))
        tutorial->StartStep(static_cast<int>(next->GetIndex()));
}

void gcTutorialObject::OnStepStarted(KCTutorialStep* step) {
    m_state.current = step;
    SendGameEvent<GameEvent::TutorialStepStarted>(gcApp::Instance()->GetEventBus(), step);
}

// A cancelled step ends like a completed one for the screens: the widgets it
// disabled come back, or they would stay off until the step ran again.
void gcTutorialObject::OnStepCancelled(KCTutorialStep* step) {
    m_state.current = nullptr;
    SendGameEvent<GameEvent::TutorialStepCompleted>(gcApp::Instance()->GetEventBus(), step);
}

// The current step is cleared before the event goes out, so a listener that calls GetCurrentStep
// gets null; the event carries the step that ended.
void gcTutorialObject::OnStepCompleted(KCTutorialStep* step) {
    m_state.current = nullptr;
    SendGameEvent<GameEvent::TutorialStepCompleted>(gcApp::Instance()->GetEventBus(), step);
}

// The answer comes later through OnSkipAnswer, so false is returned to keep OnRelease from ending
// the tutorial at once. Meanwhile the pause hides the overlay and keeps input from it.
bool gcTutorialObject::AskSkip() {
    if (KSM::KCWindowManager* windows = gcApp::Instance()->GetWindows())
        windows->OpenConfirm("tutorial_skip", this, &gcTutorialObject::OnSkipAnswer);
    if (m_state.tutorial)
        m_state.tutorial->Pause();
    return false;
}

void gcTutorialObject::OnSkipAnswer(void* context, bool yes) {
    KCTutorial* tutorial = static_cast<gcTutorialObject*>(context)->m_state.tutorial;
    if (!tutorial)
        return;
    if (yes)
        tutorial->FinishAll();
    // Either answer lifts the pause set by AskSkip; after a yes, the passed flag keeps further
    // steps from starting.
    tutorial->Resume();
}

void gcTutorialObject::OnFinished() {
    m_state.current = nullptr;
    SendGameEvent<GameEvent::TutorialFinished>(gcApp::Instance()->GetEventBus());
}

// The end of a level: an empty stock, the goal reached, another ball of a
// bowling frame, the stored result, the score popup and the finish panel,
// and going on to the next level.
#include <string>

#include "game/core/app.h"
#include "game/core/game.h"
#include "game/core/packs.h"
#include "game/core/player.h"
#include "game/core/progress.h"
#include "game/play/gameplay.h"
#include "game/play/play_env.h"
#include "game/play/player_counters.h"
#include "game/play/result_windows.h"

namespace {

gcGame* Game() { return gcApp::Instance()->GetGame(); }

gLevelInfo* CurrentRecord() {
    const gcPacks* packs = gcApp::Instance()->GetPacks();
    return packs ? packs->GetCurrentLevelInfo() : nullptr;
}

}  // namespace

void gcGameplay::OnAddDeckEmpty() {
    // A bowling frame that has all its balls ends here, even with a try left:
    // after a spare in the tenth frame the third ball's table deals anew with
    // fresh tries, and another try would make a fourth ball.
    const bool frameOver = play_env::EditionFlag("bowling") && !IsAnotherBall();
    if (!frameOver && m_board.GetAddDeck().NewTry())
        ShowScorePopup(nullptr, nullptr);
    else
        OnFrameEnd();
}

void gcGameplay::OnFrameEnd() {
    if (IsAnotherBall()) {
        m_board.NextBall();
        ShowScorePopup(nullptr, nullptr);
        return;
    }
    if (m_board.GetLevelResult() == 0) {
        AddPlayerCounter("player_strike_counter", 1);
        const int strikes = play_env::PlayerCounter("player_strike_counter");
        if (strikes > play_env::PlayerCounter("player_strike_counter_max"))
            SetPlayerCounter("player_strike_counter_max", strikes);
    } else {
        SetPlayerCounter("player_strike_counter", 0);
    }
    StoreLevelResult();
    if (gcGame* game = Game())
        game->UpdateScoreCounters();
    m_finishPending = true;
    ShowScorePopup(this, KSM::MakeClosure<&gcGameplay::OnFinish>(this).function);
}

bool gcGameplay::IsAnotherBall() const {
    return NeedsAnotherBall(play_env::EditionFlag("bowling"), m_board.IsTenthFrame(), m_board.GetBalls());
}

void gcGameplay::StoreLevelResult() {
    gLevelInfo* record = CurrentRecord();
    if (!record)
        return;
    const std::vector<int32_t>& balls = m_board.GetBalls();
    const int32_t s = m_board.SumBalls();
    const int32_t t = SumInts(record->GetValues());
    // Fewer balls for the same total is the better result.
    if (s > t || (s == t && record->GetValues().size() > balls.size()))
        record->GetValues() = balls;
    if (gcGame* game = Game()) {
        game->AdvanceProgress();
        game->SaveAll();
    }
    CheckPackTrophies();
}

void gcGameplay::ShowScorePopup(void* context, KSM::KCWindow::TransitionFunc function) {
    KCWindowManager* windows = gcApp::Instance()->GetWindows();
    KSM::KCWindow* window = windows ? windows->Find("gameplay_score") : nullptr;
    if (!window) {
        if (function)
            function(context);
        return;
    }
    window->SetCallback(KSM::KW_HIDDEN, context, function);
    if (auto* popup = dynamic_cast<KILevelScoreWindow*>(window))
        popup->SetResult(m_board.GetLevelResult(), m_board.CountRemovedSpecials());
    windows->Queue("gameplay_score");
}

void gcGameplay::OnFinish() {
    if (!m_finishPending)
        return;
    m_finishPending = false;
    KCWindowManager* windows = gcApp::Instance()->GetWindows();
    KSM::KCWindow* window = windows ? windows->Queue("gameplay_finish") : nullptr;
    auto* panel = dynamic_cast<KIFinishPanel*>(window);
    const gLevelInfo* record = CurrentRecord();
    if (!panel || !record)
        return;
    panel->SetResultWord(m_board.GetLevelResult(), m_board.CountRemovedSpecials());
    const std::wstring separator = play_env::EditionFlag("bowling") ? L" " : L"/";
    const int32_t total = m_board.GetSpecialCount();
    panel->FillLabels(FormatBowlingLine(record->GetValues(), total, separator),
                      FormatBowlingLine(m_board.GetBalls(), total, separator));
}

void gcGameplay::NextLevel() {
    const gcPacks* packs = gcApp::Instance()->GetPacks();
    const gcPack* pack = packs ? packs->GetCurrentPack() : nullptr;
    if (!pack)
        return;
    if (packs->GetCurrentLevel() + 1 >= pack->GetLevelCount()) {
        Leave(KSM::MakeClosure<&gcGameplay::ShowLevels>(this).function);
        return;
    }
    Resume();
    m_board.LeaveLevel(this, KSM::MakeClosure<&gcGameplay::RequestNextLevel>(this).function);
}

void gcGameplay::RequestNextLevel() { SendGameEvent<GameEvent::NextLevel>(gcApp::Instance()->GetEventBus()); }

void gcGameplay::OpenNextLevel() {
    const gcPacks* packs = gcApp::Instance()->GetPacks();
    if (gcGame* game = Game(); game && packs)
        game->StartLevel(packs->GetCurrentLevel() + 1, "");
}

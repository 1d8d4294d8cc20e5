#pragma once
// What must hold after any flow, whatever it did: the level is not left
// paused, no input of the level is left blocked, and no window is open twice
// (on the main stack or on the HUD's).
//
//   flow_checks::ExpectSettled(game);   // at the end of a flow, game running

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/gui/window.h"
#include "engine/gui/window_manager.h"
#include "game/core/app.h"
#include "game/core/game.h"
#include "game/play/gameplay.h"
#include "harness.h"

namespace flow_checks {

// The names open more than once on the manager's stack.
inline std::vector<std::string> OpenTwice(KSM::KCWindowManager* windows) {
    std::vector<std::string> twice;
    if (!windows) return twice;
    std::set<std::string> seen;
    std::set<const KSM::KCWindow*> seenWindows;
    for (KSM::KCWindow* window : windows->GetOpenWindows())
        if (!seen.insert(window->GetName()).second || !seenWindows.insert(window).second)
            twice.push_back(window->GetName());
    return twice;
}

inline gcGameplay* Controller() {
    gcGame* game = gcApp::Instance()->GetGame();
    return game ? dynamic_cast<gcGameplay*>(game->GetGameplayController()) : nullptr;
}

// The window stacks settled first (a window queued or on its way counts
// once it has arrived), then the checks; `where` names the moment.
inline void ExpectSettled(flow::KCGameHarness& game, const std::string& where = std::string()) {
    SCOPED_TRACE("settled " + where);
    ASSERT_TRUE(game.IsRunning());
    EXPECT_TRUE(game.WaitForTableAtRest());
    EXPECT_EQ(OpenTwice(game.Windows()), std::vector<std::string>()) << "open twice";
    gcGameplay* level = Controller();
    if (!level) return;
    EXPECT_EQ(level->GetPauseCount(), 0) << "the level is left paused";
    EXPECT_EQ(OpenTwice(&level->GetHUD()), std::vector<std::string>()) << "HUD window open twice";
    if (!level->IsLevelLoaded()) return;
    // Blocked input is only right while something moves or the tutorial leads.
    gcCardsBoard& board = level->GetBoard();
    EXPECT_FALSE(board.IsInputBlocked()) << "the cards are left blocked";
    EXPECT_FALSE(board.GetAddDeck().IsInputBlocked()) << "the stock is left blocked";
    for (KSM::KCWindow* hud : level->GetHUD().GetOpenWindows())
        EXPECT_FALSE(hud->IsInputLocked()) << hud->GetName() << " is left locked";
}

}  // namespace flow_checks

// The harness itself: frames of a player's length, what it records, and a
// game that ends when its window is closed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "engine/app/core/globals.h"
#include "game/core/app.h"
#include "game/core/game.h"
#include "game/core/game_events.h"
#include "game/core/player.h"
#include "harness.h"

namespace {

using flow::KCGameHarness;

// Every test gets a game of its own, started and loaded in SetUp and closed by the harness
// destructor. Between frames the game thread is parked, which lets the tests read its globals and
// call into it directly.
class HarnessTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(game.Start());
        ASSERT_TRUE(game.WaitForLoading());
    }
    KCGameHarness game;
};

TEST_F(HarnessTest, EachFrameIsASixtiethOfASecondOfGameTime) {
    float total = 0.0f;
    for (int i = 0; i < 120; ++i) {
        ASSERT_TRUE(game.Frames(1));
        EXPECT_GE(KSM::gFrameTime, 0.016f) << i;
        EXPECT_LE(KSM::gFrameTime, 0.017f) << i;
        total += KSM::gFrameTime;
    }
    // 120 frames of 1/60 s make 2.0 s. This is tighter than the bounds on single frames, which
    // would let the sum lie anywhere from 1.92 to 2.04.
    EXPECT_NEAR(total, 2.0f, 0.02f);
}

TEST_F(HarnessTest, RecordsReportsCommandsAndEvents) {
    EXPECT_TRUE(game.Reported("open.window_background"));
    EXPECT_TRUE(game.Reported("open.title"));

    // Drops what the start recorded, since the commands are compared as a whole list below.
    game.ClearRecords();
    gcApp::Instance()->GetGame()->OnCommand("level_pause");
    gPlayer_Solitaire* player = gcApp::Instance()->GetPlayer();
    ASSERT_NE(player, nullptr);
    player->AddCounter("player_money", 5);
    ASSERT_TRUE(game.Frames(1));

    EXPECT_EQ(game.GetCommands(), std::vector<std::string>{"level_pause"});
    const std::vector<flow::KSBusRecord> events = game.GetEvents();
    // Searched for rather than compared whole, so other events in the same frame do no harm.
    const auto money = std::find_if(events.begin(), events.end(), [](const flow::KSBusRecord& e) {
        return e.id == GameEvent::VariableChanged && e.key == "player_money";
    });
    EXPECT_NE(money, events.end());
}

TEST_F(HarnessTest, ClosingTheWindowEndsTheRunAsAPlayerWould) {
    const std::string saved = gcApp::Instance()->GetUserDataPath() + "players.save";
    // With the old file gone, one found after the exit must have been written since; a missing
    // file is no error here.
    std::filesystem::remove(saved);
    game.CloseWindow();
    ASSERT_TRUE(game.WaitForExit());
    EXPECT_EQ(game.GetExitCode(), 100500);
    EXPECT_TRUE(std::filesystem::exists(saved)) << "the shutdown saves";
    EXPECT_FALSE(game.Frames(1));
}

}  // namespace

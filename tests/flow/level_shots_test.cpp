// A laid-out level with its HUD in each edition, as a player sees it after
// the first deal from the stock; written to build/screenshots/flow/.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/core/app.h"
#include "game/core/game.h"
#include "game/core/packs.h"
#include "game/core/player.h"
#include "game/play/gameplay.h"
#include "harness.h"
#include "scripted_player.h"

namespace {


using flow::KCGameHarness;
using flow::KCScriptedPlayer;

class LevelShots : public ::testing::TestWithParam<const char*> {
protected:
    KCGameHarness game;
};

TEST_P(LevelShots, ALaidOutLevel) {
    const std::string edition = GetParam();
    flow::UseEdition(edition);
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.WaitForLoading());
    ASSERT_TRUE(game.WaitUntil([this] { return game.IsShown("title"); }));
    gPlayer_Solitaire* player = gcApp::Instance()->GetPlayer();
    ASSERT_NE(player, nullptr);
    player->SetPassedTutorial(true);
    ASSERT_TRUE(gcApp::Instance()->GetGame()->StartLevel(0, gcApp::Instance()->GetPacks()->GetPack(0)->GetName()));
    ASSERT_TRUE(game.WaitUntil(KCScriptedPlayer::TableAtRest));
    gcCardsBoard& board = KCScriptedPlayer::Gameplay()->GetBoard();
    // Under the pair rules the slots start empty: one deal fills them.
    if (board.GetDeck().GetMode() == 0) {
        const gcCard* top = board.GetAddDeck().GetStock().GetTop();
        ASSERT_NE(top, nullptr);
        ASSERT_TRUE(game.ClickAt(KSM::KS_POINT(int32_t(top->GetTransform().position.x), int32_t(top->GetTransform().position.y))));
        ASSERT_TRUE(game.WaitUntil(KCScriptedPlayer::TableAtRest));
    }
    // The pointer off the cards, so that none is lit.
    game.MoveTo(KSM::KS_POINT(1010, 600));
    ASSERT_TRUE(game.Flush());
    KSM::KS_IMAGE shot;
    ASSERT_TRUE(game.Screenshot("level_" + edition + ".png", &shot));
    ASSERT_EQ(shot.width, 1024);
    ASSERT_EQ(shot.height, 768);
    std::set<uint32_t> colours(shot.pixels.begin(), shot.pixels.end());
    EXPECT_GT(colours.size(), 200u) << "a table of cards, not a blank screen";
    // Every card lies on the table, clear of the HUD bar and of the stock row.
    for (const gcCard* card : board.GetLevelCards()) {
        const KSM::KS_VECTOR3& p = card->GetTransform().position;
        EXPECT_GE(p.x - 40, 0) << card->GetId();
        EXPECT_LE(p.x + 40, 1024) << card->GetId();
        EXPECT_GE(p.y - 56, 62) << card->GetId();
        EXPECT_LE(p.y + 56, 640) << card->GetId();
    }
}

INSTANTIATE_TEST_SUITE_P(Edition, LevelShots, ::testing::Values("pair", "chain", "bowling"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace

// The sample packs played to their end in each edition by a simple player
// that clicks the first move it sees and takes from the stock when it sees
// none, through the pointer and the finish panel's commands. A picture of
// each edition's first level goes to the build's "screenshots" folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/gui/label.h"
#include "engine/render/render.h"
#include "gameplay_fixture.h"
#include "support/table_names.h"

namespace {

using namespace gameplay_test;

class SamplePlayer : public GameplayFixture {
protected:
    std::vector<gcCard*> Playable() {
        std::vector<gcCard*> cards;
        for (gcCard* card : Board().GetBoardCards())
            if (card->IsFaceUp() && !card->IsRemoved()) cards.push_back(card);
        for (gcCard* top : Board().GetAddDeck().GetSlotTops()) cards.push_back(top);
        return cards;
    }
    // One move: a pair, a chain card, or a take. False once the finish panel
    // shows.
    bool Move() {
        if (windows->FindOpen("gameplay_finish")) return false;
        gcDeck& deck = Board().GetDeck();
        const std::vector<gcCard*> cards = Playable();
        if (deck.GetMode() == 1) {
            for (gcCard* card : cards) {
                if (card != deck.GetCurrentCard() && deck.CanChain(deck.GetCurrentCard(), card)) {
                    ClickCard(card);
                    Settle();
                    return true;
                }
            }
        } else {
            for (size_t i = 0; i < cards.size(); ++i)
                for (size_t j = i + 1; j < cards.size(); ++j)
                    if (deck.CanPair(cards[i], cards[j])) {
                        ClickCard(cards[i]);
                        ClickCard(cards[j]);
                        Settle();
                        return true;
                    }
        }
        ClickStock();
        return true;
    }
    // Plays the level in play to its finish panel; the moves made.
    // What the player sees: the level in play as the controller draws it.
    void Screenshot(const std::string& name) {
        const std::string folder = std::string(std::getenv("KSM_BINARY_DIR")) + "/screenshots/";
        std::filesystem::create_directories(folder);
        ASSERT_EQ(KSM::gRender->BeginFrame(), 1);
        game->Render();
        EXPECT_TRUE(KSM::gRender->SaveScreenshot(folder + name + ".png"));
        KSM::gRender->EndFrame();
    }
    int PlayLevel() {
        int moves = 0;
        while (Move() && moves < 400) ++moves;
        EXPECT_LT(moves, 400) << "the level never ended";
        return moves;
    }
};

class SamplePackTest : public SamplePlayer, public ::testing::WithParamInterface<const char*> {};

TEST_P(SamplePackTest, EveryLevelOfTheFirstPackIsPlayedToItsEnd) {
    // The screens' own score popup and finish panel.
    Start(GetParam(), true, false);
    player->OpenPack("pack_01", gPlayer_Solitaire::kCurrent);
    Open(0);
    // A few moves into the first level.
    for (int move = 0; move < 6; ++move) Move();
    Screenshot(std::string("level_") + GetParam());
    const int levels = App()->GetPacks()->GetCurrentPack()->GetLevelCount();
    ASSERT_EQ(levels, 10);
    int earned = 0;
    for (int level = 0; level < levels; ++level) {
        ASSERT_EQ(App()->GetPacks()->GetCurrentLevel(), level);
        SCOPED_TRACE("level " + std::to_string(level));
        // (A clearing bonus may have ended it already.)
        PlayLevel();
        KSM::KCWindow* panel = windows->FindOpen("gameplay_finish");
        ASSERT_NE(panel, nullptr);
        // The panel shows this run's balls as the score line.
        auto* run = dynamic_cast<KSM::KC_GUI_WLABEL*>(panel->GetGuiRoot()->FindById(7));
        ASSERT_NE(run, nullptr);
        const std::wstring separator = std::string(GetParam()) == "bowling" ? L" " : L"/";
        EXPECT_EQ(run->GetText(), L"This game: " + FormatBowlingLine(Balls(), Board().GetSpecialCount(), separator));
        earned += Stat("score_earned");
        ASSERT_NE(Record(level), nullptr) << level;
        EXPECT_EQ(Record(level)->GetValues(), Balls()) << level;
        Command("level_next_level");
        Settle();
    }
    // The last level's next leads to the level list.
    EXPECT_NE(windows->FindOpen("levels"), nullptr);
    EXPECT_GT(earned, 0);
    EXPECT_EQ(Counter("player_money_counter") >= earned, true);
    gPackProgress* record = player->FindPackProgress("pack_01", gPlayer_Solitaire::kCurrent);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetLevels().size(), 10u);
}

INSTANTIATE_TEST_SUITE_P(Editions, SamplePackTest, ::testing::Values("pair", "chain", "bowling"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace

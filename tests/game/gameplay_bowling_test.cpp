// The bowling edition in play: every try through the stock is a ball, a
// frame ends after a strike or two balls (the tenth after up to three), the
// best balls are stored with the progress, and the finish panel gets the
// score lines. And a level played again against its stored result, in this
// edition and under the plain pair rules: only a better result replaces it,
// as the finish panel and the levels screen show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/progress.h"
#include "game/screens/pack_screens.h"
#include "gameplay_fixture.h"
#include "recording_scores.h"
#include "support/table_names.h"

namespace {

using namespace gameplay_test;

// Ten special cards in five pairs (ids 2k-1 and 2k), a stock of two cards
// that match none of them.
Level FrameLevel(int number) {
    Level level;
    for (int k = 0; k < 5; ++k) {
        level.cards.push_back({2 * k + 1, 80.0f + 180.0f * float(k), 260.0f, k, true, {}, {}});
        level.cards.push_back({2 * k + 2, 170.0f + 180.0f * float(k), 420.0f, k + 13, true, {}, {}});
    }
    level.stock = 2;
    level.deck = "11 12";
    level.number = number;
    return level;
}

class BowlingTest : public GameplayFixture {
protected:
    void SetUp() override {
        GameplayFixture::SetUp();
        std::vector<Level> frames;
        for (int i = 0; i < 10; ++i) frames.push_back(FrameLevel(i));
        WritePack(frames, 60);
        Start("bowling");
        player->OpenPack("pack_01", gPlayer_Solitaire::kCurrent);
        player->SetCounter("player_undo_amount", 5);
    }

    // Pairs k .. k + n - 1 of the table.
    void RemovePairs(int first, int n) {
        for (int k = first; k < first + n; ++k) Pair(2 * k + 1, 2 * k + 2);
    }
    // Takes until the stock is empty, then one take more.
    void EndTry() {
        while (Board().GetAddDeck().GetStock().GetCount() > 0) ClickStock();
        ClickStock();
    }
    // The frame's finish panel sends the player on.
    void NextFrame() {
        Command("level_next_level");
        Settle();
    }
    // The player has reached the tenth frame.
    void OpenTenthFrame() {
        for (int i = 0; i < 9; ++i) player->OpenNextLevel("pack_01", gPlayer_Solitaire::kCurrent);
        Open(9);
    }
    std::vector<int32_t> Stored(int level) {
        gLevelInfo* record = Record(level);
        return record ? record->GetValues() : std::vector<int32_t>{};
    }
};

TEST_F(BowlingTest, AStrikeEndsTheFrameAndCountsTowardsTheStrikeRecord) {
    Open(0);
    RemovePairs(0, 5);
    EXPECT_EQ(Balls(), (std::vector<int32_t>{10}));
    EXPECT_EQ(Stored(0), (std::vector<int32_t>{10}));
    EXPECT_EQ(Counter("player_strike_counter"), 1);
    EXPECT_EQ(Counter("player_strike_counter_max"), 1);
    EXPECT_EQ(ScorePopup::Calls(), (Log{"result 0 10"}));
    EXPECT_EQ(FinishPanel::Calls(), (Log{"word 0 10", "lines X | X"}));
    // The next frame is open.
    ASSERT_NE(Record(1), nullptr);
    EXPECT_TRUE(Record(1)->IsOpen());
}

TEST_F(BowlingTest, ASpareTakesTwoBallsAndEndsTheStrikeRun) {
    player->SetCounter("player_strike_counter", 3);
    player->SetCounter("player_strike_counter_max", 5);
    Open(0);
    RemovePairs(0, 3);
    EndTry();
    // The first ball: a new try, the popup shows the state so far.
    EXPECT_EQ(Balls(), (std::vector<int32_t>{6}));
    EXPECT_EQ(Board().GetAddDeck().GetTries(), 2);
    RemovePairs(3, 2);
    EXPECT_EQ(Balls(), (std::vector<int32_t>{6, 4}));
    EXPECT_EQ(Stored(0), (std::vector<int32_t>{6, 4}));
    EXPECT_EQ(Counter("player_strike_counter"), 0);
    EXPECT_EQ(Counter("player_strike_counter_max"), 5);
    EXPECT_EQ(ScorePopup::Calls(), (Log{"result 2 6", "result 1 10"}));
    EXPECT_EQ(FinishPanel::Calls(), (Log{"word 1 10", "lines 6 / | 6 /"}));
}

TEST_F(BowlingTest, AnOpenFrameEndsAfterTwoBallsWithPinsLeft) {
    Open(0);
    RemovePairs(0, 2);
    EndTry();
    RemovePairs(2, 1);
    EndTry();
    EXPECT_EQ(Balls(), (std::vector<int32_t>{4, 2}));
    EXPECT_EQ(Stored(0), (std::vector<int32_t>{4, 2}));
    EXPECT_EQ(FinishPanel::Calls(), (Log{"word 2 6", "lines 4 2 | 4 2"}));
    // A later run of the frame with fewer pins keeps the stored balls.
    NextFrame();
    EXPECT_EQ(App()->GetPacks()->GetCurrentLevel(), 1);
    ASSERT_TRUE(game->StartLevel(0, ""));
    Settle();
    FinishPanel::Calls().clear();
    RemovePairs(0, 1);
    EndTry();
    EndTry();
    EXPECT_EQ(Balls(), (std::vector<int32_t>{2, 0}));
    EXPECT_EQ(Stored(0), (std::vector<int32_t>{4, 2}));
    EXPECT_EQ(FinishPanel::Calls(), (Log{"word 2 2", "lines 4 2 | 2 0"}));
}

TEST_F(BowlingTest, AnUndoneEmptyTakeLeavesTheBallsAsTheyWere) {
    Open(0);
    RemovePairs(0, 2);
    EndTry();
    EXPECT_EQ(Balls(), (std::vector<int32_t>{4}));
    Command("level_undo");
    Settle();
    EXPECT_TRUE(Balls().empty());
    EXPECT_EQ(Board().GetAddDeck().GetTries(), 1);
    // Taken again: the same ball, and the second ball counts from it.
    ClickStock();
    EXPECT_EQ(Balls(), (std::vector<int32_t>{4}));
    RemovePairs(2, 3);
    EXPECT_EQ(Balls(), (std::vector<int32_t>{4, 6}));
    EXPECT_EQ(FinishPanel::Calls(), (Log{"word 1 10", "lines 4 / | 4 /"}));
}

TEST_F(BowlingTest, TheTenthFrameTakesThreeStrikes) {
    OpenTenthFrame();
    EXPECT_TRUE(Board().IsTenthFrame());
    for (int ball = 1; ball <= 3; ++ball) {
        RemovePairs(0, 5);
        EXPECT_EQ(Balls().size(), size_t(ball));
        // A strike before the third ball deals the table again.
        if (ball < 3) {
            EXPECT_TRUE(FinishPanel::Calls().empty()) << ball;
        }
    }
    EXPECT_EQ(Balls(), (std::vector<int32_t>{10, 10, 10}));
    EXPECT_EQ(Stored(9), (std::vector<int32_t>{10, 10, 10}));
    EXPECT_EQ(FinishPanel::Calls(), (Log{"word 0 10", "lines X X X | X X X"}));
    EXPECT_EQ(Counter("player_strike_counter"), 1);
}

TEST_F(BowlingTest, TheTenthFrameEndsAfterTwoOpenBalls) {
    OpenTenthFrame();
    RemovePairs(0, 2);
    EndTry();
    RemovePairs(2, 2);
    EndTry();
    EXPECT_EQ(Balls(), (std::vector<int32_t>{4, 4}));
    EXPECT_EQ(Stored(9), (std::vector<int32_t>{4, 4}));
    EXPECT_EQ(FinishPanel::Calls(), (Log{"word 2 8", "lines 4 4 | 4 4"}));
}

// After a spare the tenth frame's third ball gets a table of its own, with
// the first of its tries: when that try's stock runs out, the frame has its
// three balls and ends there instead of starting another try.
TEST_F(BowlingTest, TheTenthFrameEndsWithItsThirdBallThoughATryIsLeft) {
    OpenTenthFrame();
    RemovePairs(0, 3);
    EndTry();
    RemovePairs(3, 2);
    ASSERT_EQ(Balls(), (std::vector<int32_t>{6, 4}));
    EXPECT_TRUE(FinishPanel::Calls().empty());
    EXPECT_EQ(Board().GetAddDeck().GetTries(), 1) << "the third ball's table deals anew";
    RemovePairs(0, 1);
    EndTry();
    EXPECT_EQ(Balls(), (std::vector<int32_t>{6, 4, 2}));
    EXPECT_EQ(Board().GetAddDeck().GetTries(), 1);
    EXPECT_EQ(Stored(9), (std::vector<int32_t>{6, 4, 2}));
    EXPECT_EQ(FinishPanel::Calls(), (Log{"word 2 2", "lines 6 / 2 | 6 / 2"}));
}

// The whole pack, strike after strike, through the finish panel's next-level
// command: ten frames, twelve strikes, the perfect game.
TEST_F(BowlingTest, APerfectGameIsPlayedThroughTheWholePack) {
    Open(0);
    for (int frame = 0; frame < 10; ++frame) {
        ASSERT_EQ(App()->GetPacks()->GetCurrentLevel(), frame);
        const int balls = frame == 9 ? 3 : 1;
        for (int ball = 0; ball < balls; ++ball) RemovePairs(0, 5);
        ASSERT_NE(windows->FindOpen("gameplay_finish"), nullptr) << frame;
        if (frame < 9) NextFrame();
    }
    gPackProgress* record = player->FindPackProgress("pack_01", gPlayer_Solitaire::kCurrent);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->GetLevels().size(), 10u);
    EXPECT_EQ(record->GetTotalScore(), 300);
    EXPECT_EQ(Counter("player_strike_counter"), 10);
    EXPECT_EQ(Counter("player_strike_counter_max"), 10);
    // The last frame's next-level leaves for the levels screen.
    Command("level_next_level");
    Settle();
    EXPECT_NE(windows->FindOpen("levels"), nullptr);
    EXPECT_FALSE(Board().IsActive());
    EXPECT_EQ(App()->GetPacks()->GetCurrentLevel(), 9);
}

// ---------------------------------------------------------------- a stored result

struct StoredCase {
    const char* name;
    const char* edition;
    std::vector<int32_t> stored;  // the level's record before the run
    std::vector<int> tries;       // pairs of specials removed in each try of the run
    std::vector<int32_t> kept;    // the record after it
    const wchar_t* best;          // the finish panel's stored line
    const wchar_t* run;           // its line of this run
    const wchar_t* tile;          // the level's score line on its tile
};
void PrintTo(const StoredCase& c, std::ostream* os) { *os << c.name; }

// The first level of a pack of ten-special levels, played with the screens'
// own score popup, finish panel and levels screen.
class StoredResultTest : public BowlingTest, public ::testing::WithParamInterface<StoredCase> {
protected:
    // The pack and the edition are the case's own (Begin), not the frames'.
    void SetUp() override { GameplayFixture::SetUp(); }

    void Begin(const StoredCase& c) {
        WritePack(std::vector<Level>(2, FrameLevel(0)), 60, true);
        Start(c.edition, true, false);
        Record(0)->GetValues() = c.stored;
        Open(0);
    }
    // Each try removes its pairs; a try that leaves specials on the table
    // runs its stock out.
    void Play(const std::vector<int>& tries) {
        int next = 0;
        for (int pairs : tries) {
            RemovePairs(next, pairs);
            next += pairs;
            if (next < 5) EndTry();
        }
    }
    KSM::KCGuiRoot* Panel() {
        KSM::KCWindow* panel = windows->FindOpen("gameplay_finish");
        return panel ? panel->GetGuiRoot() : nullptr;
    }
    KSM::KCGuiRoot* FirstTile() {
        auto* levels = dynamic_cast<SG_WINDOW_LEVEL*>(windows->FindOpen("levels"));
        gPages_Level* pages = levels ? levels->GetLevelPages() : nullptr;
        return pages && !pages->GetItems().empty() ? pages->GetItems().front()->GetGui() : nullptr;
    }
};

TEST_P(StoredResultTest, OnlyABetterResultReplacesTheStoredOne) {
    const StoredCase& c = GetParam();
    Begin(c);
    game_test::RecordingScores scores;
    Play(c.tries);
    ASSERT_NE(Panel(), nullptr) << "the level has ended";
    EXPECT_EQ(Record(0)->GetValues(), c.kept);
    EXPECT_EQ(LabelText(Panel(), 6), std::wstring(L"Best: ") + c.best);
    EXPECT_EQ(LabelText(Panel(), 7), std::wstring(L"This game: ") + c.run);
    // The level's end reports the total with the result it keeps: ten pins.
    ASSERT_FALSE(scores.reports.empty());
    EXPECT_EQ(scores.reports.back(), (game_test::ScoreReports::value_type{"", 10}));

    // Back to the levels: the tile shows the record kept.
    ASSERT_TRUE(ClickWidget(Panel(), 3));
    Settle();
    ASSERT_NE(FirstTile(), nullptr) << "the levels screen is up";
    EXPECT_EQ(LabelText(FirstTile(), 3), c.tile);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoredResultTest,
    ::testing::Values(
        StoredCase{"AHigherTotalReplacesIt", "pair", {4}, {5}, {10}, L"10/10", L"10/10", L"10/10"},
        StoredCase{"ALowerTotalNeverDoes", "pair", {10}, {2, 0, 0}, {10}, L"10/10", L"4/10", L"10/10"},
        StoredCase{"AStrikeReplacesASpareOfAsManyPins", "bowling", {6, 4}, {5}, {10}, L"X", L"X", L"X"},
        StoredCase{"ASpareNeverReplacesAStrike", "bowling", {10}, {3, 2}, {10}, L"X", L"6 /", L"X"},
        StoredCase{"AsManyPinsInAsManyBallsKeepTheFirst", "bowling", {4, 6}, {3, 2}, {4, 6}, L"4 /", L"6 /",
                   L"4 /"},
        StoredCase{"MorePinsReplaceAnOpenFrame", "bowling", {4, 2}, {3, 2}, {6, 4}, L"6 /", L"6 /", L"6 /"}),
    table_names::ByPrint());

}  // namespace

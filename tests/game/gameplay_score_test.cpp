// Points in play: the score table times the multiplier level, the level
// that quick moves build up and time runs down, the statistics the HUD
// reads, and settings that make no sense.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "gameplay_fixture.h"
#include "support/table_names.h"

namespace {

using namespace gameplay_test;

// Six plain pairs (1-2 ... 11-12), then a special card 13 and a plain card
// 14 of one rank, and a special pair 15-16 that keeps the level going.
Level ManyPairs() {
    Level level;
    for (int k = 0; k < 6; ++k) {
        level.cards.push_back({2 * k + 1, 70.0f + 150.0f * float(k), 200.0f, k, false, {}, {}});
        level.cards.push_back({2 * k + 2, 70.0f + 150.0f * float(k), 340.0f, k + 13, false, {}, {}});
    }
    level.cards.push_back({13, 100, 500, 7, true, {}, {}});
    level.cards.push_back({14, 250, 500, 20, false, {}, {}});
    level.cards.push_back({15, 400, 500, 8, true, {}, {}});
    level.cards.push_back({16, 550, 500, 21, true, {}, {}});
    return level;
}

class ScoreTest : public GameplayFixture {
protected:
    // Removed cards leave the table at once, so that moves can come quickly.
    void Begin(const std::string& multiplier, const std::string& score = "") {
        ReplaceSetting("pair", "fly_pair", "<fly_pair time='0.02' turnover='0 0 0' delayminmax='0 0'/>");
        ReplaceSetting("pair", "multipler", multiplier);
        if (!score.empty()) ReplaceSetting("pair", "score", score);
        WritePack({ManyPairs()});
        Start("pair");
        player->SetCounter("player_money", 0);
        player->SetCounter("player_undo_amount", 5);
        Open(0);
        tap->Take();
    }
    // A pair clicked and landed, as quickly as the table allows.
    void QuickPair(int a, int b) {
        ClickCard(a);
        ClickCard(b);
        while (Board().IsAnimating()) {
            DismissTrophy();
            Frame();
        }
    }
    int32_t LastPoints() { return gameplay->GetScoreHistory().back().points; }
    float Percent() { return gameplay->GetStats().getFloat("multipler_percent"); }
};

// c = 3, g = 2.0, s = 0.5: levels 1 to 4 need 6, 10.5, 13.5 and 15 seconds.
TEST_F(ScoreTest, QuickMovesRaiseTheMultiplierAndTimeBringsItBack) {
    Begin("<multipler time_reduction='0.5' time_decrease='2.0' action_to_multipler='3'/>");
    EXPECT_EQ(Stat("multipler_value"), 1);
    QuickPair(1, 2);
    QuickPair(3, 4);
    QuickPair(5, 6);
    // Three moves leave the credit just below 6.
    Frame();
    EXPECT_EQ(Stat("multipler_value"), 1);
    EXPECT_GT(Percent(), 0.9f);
    QuickPair(7, 8);
    Frame();
    EXPECT_EQ(Stat("multipler_value"), 2);
    const float credit = gameplay->GetTimer().GetTime();
    EXPECT_GT(credit, 7.5f);
    EXPECT_NEAR(Percent(), (credit - 6.0f) / 4.5f, 1e-4f);
    const Log heard = tap->Take();
    EXPECT_NE(std::find(heard.begin(), heard.end(), "var:multipler_value"), heard.end());
    // Every point of a move at level 2 counts twice.
    EXPECT_EQ(LastPoints(), 10);
    QuickPair(9, 10);
    EXPECT_EQ(LastPoints(), 20);
    EXPECT_EQ(Stat("score_earned"), 60);
    // Without moves the credit runs down to level 1 and then to nothing.
    Frames(60 * 4);
    EXPECT_EQ(Stat("multipler_value"), 1);
    Frames(60 * 8);
    EXPECT_EQ(gameplay->GetTimer().GetTime(), 0.0f);
    EXPECT_EQ(Percent(), 0.0f);
    EXPECT_EQ(Stat("multipler_value"), 1);
}

// With one move per level and a gain of 2 seconds, each quick move raises
// the level by one once the next frame has passed: at level 3 a special and
// a plain card earn 20 x 3.
TEST_F(ScoreTest, APairOfOneSpecialCardAtLevelThreeEarnsSixtyAndItsUndoTakesThemBack) {
    Begin("<multipler time_reduction='0' time_decrease='2.0' action_to_multipler='1'/>",
          "<score no_special='10' special_one='20' special_two='50'/>");
    QuickPair(1, 2);
    QuickPair(3, 4);
    QuickPair(5, 6);
    Frame();
    ASSERT_EQ(Stat("multipler_value"), 3);
    QuickPair(13, 14);
    std::vector<int32_t> points;
    for (const ScoreRecord& record : gameplay->GetScoreHistory()) points.push_back(record.points);
    EXPECT_EQ(points, (std::vector<int32_t>{10, 10, 20, 60}));
    EXPECT_EQ(Stat("score_earned"), 100);
    EXPECT_EQ(Counter("player_money"), 100);
    // Money spent meanwhile: the undo takes it to 0, the score by 60. The
    // multiplier stays.
    player->SetCounter("player_money", 40);
    const int level = Stat("multipler_value");
    Command("level_undo");
    Settle();
    EXPECT_EQ(Counter("player_money"), 0);
    EXPECT_EQ(Stat("score_earned"), 40);
    EXPECT_GE(Stat("multipler_value"), 1);
    EXPECT_LE(Stat("multipler_value"), level);
    EXPECT_FALSE(CardById(13)->IsRemoved());
}

struct SettingsCase {
    const char* name;
    const char* multiplier;
    const char* score;
    int32_t firstPoints;  // the first plain pair
};
void PrintTo(const SettingsCase& c, std::ostream* os) { *os << c.name; }

class BadSettingsTest : public ScoreTest, public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(BadSettingsTest, PlayOnWithADefinedResult) {
    const SettingsCase& c = GetParam();
    Begin(c.multiplier, c.score);
    QuickPair(1, 2);
    EXPECT_EQ(LastPoints(), c.firstPoints);
    for (int k = 1; k < 6; ++k) QuickPair(2 * k + 1, 2 * k + 2);
    Frames(10);
    const int level = Stat("multipler_value");
    EXPECT_GE(level, 1);
    const float percent = Percent();
    EXPECT_TRUE(percent >= 0.0f && percent <= 1.0f) << percent;
    Command("level_undo");
    Settle();
    EXPECT_EQ(gameplay->GetScoreHistory().size(), 5u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadSettingsTest,
    ::testing::Values(
        SettingsCase{"NoMovesPerLevel", "<multipler time_reduction='0.5' time_decrease='2' action_to_multipler='0'/>",
                     "", 10},
        SettingsCase{"NegativeMovesPerLevel",
                     "<multipler time_reduction='0.5' time_decrease='2' action_to_multipler='-4'/>", "", 10},
        SettingsCase{"NoGain", "<multipler time_reduction='0.5' time_decrease='0' action_to_multipler='3'/>", "", 10},
        SettingsCase{"GainsRunOutAtOnce",
                     "<multipler time_reduction='5' time_decrease='1' action_to_multipler='1'/>", "", 10},
        SettingsCase{"NoMultiplierAttributes", "<multipler/>", "", 10},
        SettingsCase{"NegativeScore", "<multipler/>", "<score no_special='-5' special_one='x' special_two=''/>", -5},
        SettingsCase{"HugeScore", "<multipler time_reduction='0' time_decrease='2' action_to_multipler='1'/>",
                     "<score no_special='2000000000'/>", 2000000000}),
    table_names::ByPrint());

}  // namespace

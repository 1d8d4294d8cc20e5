// Score records, score lines and the balls of a bowling frame.
#include "game/play/score_line.h"

#include "game/core/app.h"
#include "game/core/packs.h"
#include "game/core/progress.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The total is what a whole frame adds up to: the number after the separator in a plain line, and
// the mark to reach for a strike or spare in a bowling line.
struct LineCase {
    std::string name;
    bool bowling;
    std::vector<int32_t> balls;
    int32_t total;
    std::wstring separator;
    std::wstring expected;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class ScoreLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(ScoreLine, Formats) {
    const LineCase& c = GetParam();
    // The flag is passed in, so these cases do not depend on the loaded edition.
    EXPECT_EQ(FormatBowlingLine(c.balls, c.total, c.separator, c.bowling), c.expected);
}

// A plain line sums the balls, so 3 and 4 of 10 give "7/10". In a bowling line the place of a ball
// matters: 10 as the first ball is "X", but 10 after a gutter ball completes a spare and gives
// "/". After a strike or spare the count starts afresh, so 4, 6, 10 reads "4 / X".
INSTANTIATE_TEST_SUITE_P(
    Table, ScoreLine,
    ::testing::Values(LineCase{"PlainOneBall", false, {8}, 10, L"/", L"8/10"},
                      LineCase{"PlainSumsTheBalls", false, {3, 4}, 10, L"/", L"7/10"},
                      LineCase{"PlainNoBalls", false, {}, 5, L"/", L"0/5"},
                      LineCase{"PlainOtherSeparator", false, {10}, 10, L" ", L"10 10"},
                      LineCase{"Strike", true, {10}, 10, L" ", L"X"},
                      LineCase{"Spare", true, {7, 3}, 10, L" ", L"7 /"},
                      LineCase{"OpenFrame", true, {7, 2}, 10, L" ", L"7 2"},
                      LineCase{"GutterThenSpare", true, {0, 10}, 10, L" ", L"0 /"},
                      LineCase{"Gutters", true, {0, 0}, 10, L" ", L"0 0"},
                      LineCase{"TenthFrameThreeStrikes", true, {10, 10, 10}, 10, L" ", L"X X X"},
                      LineCase{"TenthFrameStrikeThenSpare", true, {10, 7, 3}, 10, L" ", L"X 7 /"},
                      LineCase{"TenthFrameSpareThenBall", true, {4, 6, 5}, 10, L" ", L"4 / 5"},
                      LineCase{"TenthFrameSpareThenStrike", true, {4, 6, 10}, 10, L" ", L"4 / X"},
                      LineCase{"BowlingSlashSeparator", true, {7, 3}, 10, L"/", L"7//"},
                      LineCase{"BowlingNoBalls", true, {}, 10, L" ", L""}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return info.param.name; });

// The balls thrown so far in one frame, and whether the frame goes on.
struct BallCase {
    std::string name;
    bool bowling;
    bool tenthFrame;
    std::vector<int32_t> balls;
    bool another;
};

void PrintTo(const BallCase& c, std::ostream* os) { *os << c.name; }

class AnotherBall : public ::testing::TestWithParam<BallCase> {};

TEST_P(AnotherBall, Decides) {
    const BallCase& c = GetParam();
    EXPECT_EQ(NeedsAnotherBall(c.bowling, c.tenthFrame, c.balls), c.another);
}

// Outside the tenth frame a strike or a second ball ends it. In the tenth a strike or spare earns
// a third ball, even when a gutter ball follows the strike, and the third ball ends the frame
// whatever it was.
INSTANTIATE_TEST_SUITE_P(
    Table, AnotherBall,
    ::testing::Values(BallCase{"StrikeEndsTheFrame", true, false, {10}, false},
                      BallCase{"TwoBallsEndTheFrame", true, false, {6, 3}, false},
                      BallCase{"SpareEndsTheFrame", true, false, {6, 4}, false},
                      BallCase{"FirstBallBringsASecond", true, false, {4}, true},
                      BallCase{"GutterBringsASecond", true, false, {0}, true},
                      BallCase{"TenthSpareBringsAThird", true, true, {4, 6}, true},
                      BallCase{"TenthOpenEnds", true, true, {4, 5}, false},
                      BallCase{"TenthStrikeBringsASecond", true, true, {10}, true},
                      BallCase{"TenthStrikeAndGutterBringAThird", true, true, {10, 0}, true},
                      BallCase{"TenthThreeStrikesEnd", true, true, {10, 10, 10}, false},
                      BallCase{"TenthThirdBallEnds", true, true, {4, 6, 2}, false},
                      BallCase{"NeverWithoutBowling", false, false, {4}, false},
                      BallCase{"NeverWithoutBowlingInTheTenth", false, true, {4, 6}, false}),
    [](const ::testing::TestParamInfo<BallCase>& info) { return info.param.name; });

TEST(ScoreLineSum, SumsAndStaysWithinRange) {
    EXPECT_EQ(SumInts({}), 0);
    EXPECT_EQ(SumInts({10, 7, 3}), 20);
    EXPECT_EQ(SumInts({-4, 6}), 2);
    const int32_t top = std::numeric_limits<int32_t>::max();
    const int32_t bottom = std::numeric_limits<int32_t>::min();
    // A sum beyond the range of int32_t stops at the nearest limit and does not wrap.
    EXPECT_EQ(SumInts({top, 1}), top);
    EXPECT_EQ(SumInts({bottom, -1}), bottom);
    // The limit applies to the final sum only. Stopping after the second number would give top +
    // bottom = -1 instead of top - 1.
    EXPECT_EQ(SumInts({top, top, bottom}), top - 1);  // no overflow on the way
    // A damaged record still gives a line.
    EXPECT_EQ(FormatBowlingLine({top, top}, 10, L"/", false), std::to_wstring(top) + L"/10");
    // The first ball is not exactly 10, so it is written as a number. The two then add up to 10,
    // which makes the second a spare.
    EXPECT_EQ(FormatBowlingLine({top, -top + 10}, 10, L" ", true), std::to_wstring(top) + L" /");
}

// The edition's flag decides the form of a level's line.
TEST(ScoreLineEdition, LevelLineFollowsTheBowlingFlag) {
    // The edition is shared through the app, so a copy is taken before the flag is changed and put
    // back at the end for the tests that follow.
    KSM::gPlist* edition = gcApp::Instance()->GetEdition();
    const KSM::gPlist saved = *edition;
    gLevelInfo record(true);
    record.GetValues() = {7, 3};
    const gcPackLevel level("level_01.xml", 10);

    edition->setBool("bowling", false);
    // The same record, 7 and 3 against the level's total of 10, is read here as a plain sum and
    // below as a spare.
    EXPECT_EQ(FormatLevelScoreLine(record, level, L"/"), L"10/10");
    edition->setBool("bowling", true);
    EXPECT_TRUE(IsBowlingEdition());
    EXPECT_EQ(FormatLevelScoreLine(record, level, L" "), L"7 /");
    // Without the last argument the form follows the edition's flag, which is still set here.
    EXPECT_EQ(FormatBowlingLine({10}, 10, L" "), L"X");
    *edition = saved;
}

}  // namespace

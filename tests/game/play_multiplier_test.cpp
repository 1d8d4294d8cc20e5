// The score multiplier driven by moves and player frames.
#include "game/play/multiplier_timer.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The level by its definition: the smallest n with T < S(n), walked level by
// level, never past the last level whose gain is positive.
uint32_t LevelByWalking(const gcMultiplierTimer& timer) {
    uint32_t n = 1;
    // The limit of 1000 ends the walk for settings whose gains never run out.
    while (n < 1000 && !(timer.GetTime() < timer.Threshold(n)) && timer.Gain(n + 1) > 0.0f)
        ++n;
    return n;
}

void Frames(gcMultiplierTimer& timer, int count) {
    for (int i = 0; i < count; ++i) {
        timer.Update(kFrame);
        // ASSERT in a helper returns from the helper only, so a failing frame ends this loop but
        // not the calling test.
        ASSERT_EQ(timer.GetLevel(), LevelByWalking(timer)) << "after frame " << i;
    }
}

TEST(MultiplierTimer, GainsAndThresholdsOfTheExample) {
    gcMultiplierTimer timer;
    // The gain starts at 2.0 and falls by 0.5 a level. Each threshold adds three times the gain: 3
    // * 2 = 6, then 4.5 more makes 10.5, 3 more 13.5 and 1.5 more 15.
    timer.Init(3, 2.0f, 0.5f);
    const float gains[] = {2.0f, 1.5f, 1.0f, 0.5f};
    const float sums[] = {6.0f, 10.5f, 13.5f, 15.0f};
    for (uint32_t k = 1; k <= 4; ++k) {
        EXPECT_FLOAT_EQ(timer.Gain(k), gains[k - 1]) << k;
        EXPECT_FLOAT_EQ(timer.Threshold(k), sums[k - 1]) << k;
    }
    EXPECT_FLOAT_EQ(timer.Threshold(0), 0.0f);
    // The fifth gain would be 2.0 - 4 * 0.5 = 0, and a level needs a positive gain.
    EXPECT_EQ(timer.LastLevel(), 4u);
}

TEST(MultiplierTimer, QuickMovesRaiseTheLevelAndTimeBringsItBack) {
    gcMultiplierTimer timer;
    timer.Init(3, 2.0f, 0.5f);
    timer.Reset();
    EXPECT_FALSE(timer.Update(kFrame));  // no credit: nothing happens

    // A move at level 1 earns 2.0 and each update takes off one frame, so three moves leave 6 -
    // 3/60 = 5.95, just short of the threshold at 6.
    for (int move = 0; move < 3; ++move) {
        timer.AddTime();
        EXPECT_TRUE(timer.Update(kFrame));
    }
    EXPECT_LT(timer.GetTime(), 6.0f);
    EXPECT_EQ(timer.GetLevel(), 1u);
    EXPECT_NEAR(timer.GetFraction(), (6.0f - 3 * kFrame) / 6.0f, 1e-5f);

    timer.AddTime();  // the fourth quick move
    EXPECT_TRUE(timer.Update(kFrame));
    EXPECT_EQ(timer.GetLevel(), 2u);
    // Four moves less four frames leave about 7.93. Passing a threshold does not use up the time
    // below it.
    EXPECT_NEAR(timer.GetTime(), 8.0f - 4 * kFrame, 1e-4f);
    // A frame that changes the level reports that; the fraction follows on the next.
    EXPECT_TRUE(timer.Update(kFrame));
    EXPECT_EQ(timer.GetLevel(), 2u);
    // Within level 2 the fraction runs from 6 to 10.5, a span of 4.5: (7.917 - 6) / 4.5 is about
    // 0.43.
    EXPECT_NEAR(timer.GetFraction(), (8.0f - 5 * kFrame - 6.0f) / 4.5f, 1e-4f);
    EXPECT_NEAR(timer.GetFraction(), 0.44f, 0.02f);

    // Run down: the level falls to 1 on the first frame that takes T below 6.
    int frames = 0;
    while (timer.GetLevel() == 2 && frames < 1000) {
        timer.Update(kFrame);
        ++frames;
    }
    EXPECT_EQ(timer.GetLevel(), 1u);
    EXPECT_LT(timer.GetTime(), 6.0f);
    // One frame earlier the time was still 6 or more, so the level fell on the first possible
    // frame.
    EXPECT_GE(timer.GetTime() + kFrame, 6.0f);
    // About 1.917 seconds remain above the threshold, which is 115 frames.
    EXPECT_NEAR(frames, (8.0f - 5 * kFrame - 6.0f) / kFrame, 1.5f);

    // Then down to nothing, where updates stop reporting.
    Frames(timer, 400);
    EXPECT_EQ(timer.GetTime(), 0.0f);
    EXPECT_EQ(timer.GetLevel(), 1u);
    EXPECT_EQ(timer.GetFraction(), 0.0f);
    EXPECT_FALSE(timer.Update(kFrame));
}

TEST(MultiplierTimer, LevelFollowsItsDefinitionThroughALongRun) {
    gcMultiplierTimer timer;
    timer.Init(2, 3.0f, 0.4f);
    timer.Reset();
    for (int move = 0; move < 40; ++move) {
        timer.AddTime();
        // Between 0 and 6 frames follow a move. With 0, the credit of the next move is added
        // before any update runs.
        Frames(timer, move % 7);
        EXPECT_GE(timer.GetFraction(), 0.0f);
        EXPECT_LE(timer.GetFraction(), 1.0f);
    }
    EXPECT_EQ(timer.GetLevel(), timer.LastLevel());  // 8: d(8) = 0.2, d(9) = -0.2
    EXPECT_EQ(timer.LastLevel(), 8u);
    timer.Reset();
    EXPECT_EQ(timer.GetLevel(), 1u);
    EXPECT_EQ(timer.GetFraction(), 0.0f);
    EXPECT_EQ(timer.GetTime(), 0.0f);
}

// One set of awkward settings with the range its level must end in. A range is enough where
// rounding or endless gains make the exact level unimportant.
struct DegenerateCase {
    std::string name;
    uint32_t count;
    float gain;
    float step;
    uint32_t minLevel;  // after 30 quick moves
    uint32_t maxLevel;
};

// GoogleTest finds this by argument type and prints the name of a failing case instead of its raw
// bytes.
void PrintTo(const DegenerateCase& c, std::ostream* os) { *os << c.name; }

class MultiplierDegenerate : public ::testing::TestWithParam<DegenerateCase> {};

TEST_P(MultiplierDegenerate, EndsWithALevelAndAFractionInRange) {
    const DegenerateCase& c = GetParam();
    gcMultiplierTimer timer;
    timer.Init(c.count, c.gain, c.step);
    timer.Reset();
    for (int move = 0; move < 30; ++move) {
        timer.AddTime();
        timer.Update(kFrame);
        // Level and fraction are checked after each move, so a bad value on the way cannot be
        // hidden by a good one at the end.
        ASSERT_GE(timer.GetLevel(), 1u);
        ASSERT_GE(timer.GetFraction(), 0.0f);
        ASSERT_LE(timer.GetFraction(), 1.0f);
    }
    EXPECT_GE(timer.GetLevel(), c.minLevel);
    EXPECT_LE(timer.GetLevel(), c.maxLevel);
    if (c.count == 0) {
        EXPECT_EQ(timer.GetFraction(), 0.0f);
    }
    // Ten seconds of frames without a move, to show that running down also keeps the fraction in
    // range.
    for (int i = 0; i < 600; ++i)
        timer.Update(kFrame);
    EXPECT_GE(timer.GetFraction(), 0.0f);
    EXPECT_LE(timer.GetFraction(), 1.0f);
}

// The cases where gains end show the rule: gains of 2, 1, 0 stop at level 2, and gains of 1, -1
// stop at level 1. A count of zero, a gain that is not positive and settings that are not finite
// stay at level 1.
INSTANTIATE_TEST_SUITE_P(
    Settings, MultiplierDegenerate,
    ::testing::Values(DegenerateCase{"NoCount", 0, 2.0f, 0.5f, 1, 1},
                      DegenerateCase{"ZeroGain", 3, 0.0f, 0.5f, 1, 1},
                      DegenerateCase{"NegativeGain", 3, -1.0f, 0.5f, 1, 1},
                      DegenerateCase{"OnlyTheFirstGainPositive", 1, 1.0f, 2.0f, 1, 1},
                      DegenerateCase{"ThirdGainZero", 1, 2.0f, 1.0f, 2, 2},
                      DegenerateCase{"GainsNeverRunOut", 3, 1.0f, 0.0f, 2, 30},
                      DegenerateCase{"GainsGrow", 1, 1.0f, -1.0f, 5, 30},
                      DegenerateCase{"TinyGain", 1, 1e-30f, 0.0f, 1, 30},
                      DegenerateCase{"TinyStep", 1, 1.0f, 1e-30f, 2, 30},
                      DegenerateCase{"HugeGain", 2000000000u, 3e38f, 0.5f, 1, 1},
                      DegenerateCase{"HugeCountAndGain", 1, 3e38f, -3e38f, 1, 0x7fffffffu},
                      DegenerateCase{"GainNotANumber", 3, std::numeric_limits<float>::quiet_NaN(), 0.5f, 1, 1},
                      DegenerateCase{"StepNotANumber", 3, 2.0f, std::numeric_limits<float>::quiet_NaN(), 1, 1},
                      DegenerateCase{"InfiniteGain", 3, std::numeric_limits<float>::infinity(), 0.5f, 1, 1}),
    [](const ::testing::TestParamInfo<DegenerateCase>& info) { return info.param.name; });

}  // namespace

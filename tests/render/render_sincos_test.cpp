// The renderer's sine and cosine: the nearest float to the true value, the
// right signs and swaps in every quadrant, the four-lane form lane by lane
// the one-angle form, and the library for angles out of its range.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "engine/render/sincos.h"

using namespace KSM;

namespace {

// The float nearest the true value, worked out in long double.
float NearestSin(float a) { return static_cast<float>(std::sin(static_cast<long double>(a))); }
float NearestCos(float a) { return static_cast<float>(std::cos(static_cast<long double>(a))); }

uint32_t Bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

struct KS_ANGLE_CASE {
    const char* name;
    float angle;
};

class SinCosAngles : public ::testing::TestWithParam<KS_ANGLE_CASE> {};

TEST_P(SinCosAngles, AreTheNearestFloats) {
    const float a = GetParam().angle;
    float s = 2.0f, c = 2.0f;
    SinCos(a, s, c);
    EXPECT_EQ(s, NearestSin(a));
    EXPECT_EQ(c, NearestCos(a));
    EXPECT_EQ(std::signbit(s), std::signbit(NearestSin(a))) << "the sign of the sine";
}

// The quadrant edges (the float nearest each multiple of pi/2, where the
// cosine or the sine nearly vanishes), both signs, tiny and large angles.
INSTANTIATE_TEST_SUITE_P(Render, SinCosAngles,
                         ::testing::Values(KS_ANGLE_CASE{"Tiny", 1.0e-20f}, KS_ANGLE_CASE{"MinusTiny", -3.0e-8f},
                                           KS_ANGLE_CASE{"QuarterTurn", 1.5707964f},
                                           KS_ANGLE_CASE{"MinusQuarterTurn", -1.5707964f},
                                           KS_ANGLE_CASE{"HalfTurn", 3.1415927f},
                                           KS_ANGLE_CASE{"ThreeQuarters", 4.712389f},
                                           KS_ANGLE_CASE{"FullTurn", 6.2831855f},
                                           KS_ANGLE_CASE{"EighthTurn", 0.7853982f},
                                           KS_ANGLE_CASE{"ManyTurns", -1234.5678f},
                                           KS_ANGLE_CASE{"NearTheLimit", 99999.99f}),
                         [](const ::testing::TestParamInfo<KS_ANGLE_CASE>& info) { return std::string(info.param.name); });

TEST(RenderSinCos, ZeroGivesOneAndPositiveZero) {
    for (float zero : {0.0f, -0.0f}) {
        float s = 2.0f, c = 2.0f;
        SinCos(zero, s, c);
        EXPECT_EQ(Bits(s), 0u) << zero;
        EXPECT_EQ(c, 1.0f) << zero;
    }
}

TEST(RenderSinCos, OutOfRangeAnglesGoToTheLibrary) {
    for (float a : {1.0e6f, -3.0e7f, std::numeric_limits<float>::infinity()}) {
        float s, c;
        SinCos(a, s, c);
        const float ls = std::sin(a), lc = std::cos(a);
        EXPECT_EQ(Bits(s), Bits(ls)) << a;
        EXPECT_EQ(Bits(c), Bits(lc)) << a;
    }
    float s, c;
    SinCos(std::numeric_limits<float>::quiet_NaN(), s, c);
    EXPECT_TRUE(std::isnan(s));
    EXPECT_TRUE(std::isnan(c));
}

// Angles such as particles and sprites turn through: nearly all of them the
// nearest floats (the rare exception lies a hair from halfway between two),
// and the four-lane form the same as the one-angle form, lane by lane.
TEST(RenderSinCos, SweepIsNearestAndFourLanesAgree) {
    std::mt19937 generator(5u);
    std::uniform_real_distribution<float> angles(-200.0f, 200.0f);
    int off = 0;
    constexpr int kAngles = 200000;
    for (int i = 0; i < kAngles; i += 4) {
        float a[4];
        for (float& x : a) x = angles(generator);
        a[i % 16 == 0 ? 1 : 3] = 0.0f;  // a zero lane now and then
#if defined(__SSE2__)
        __m128 fourS, fourC;
        ASSERT_TRUE(SinCosFour(_mm_loadu_ps(a), fourS, fourC));
        float s4[4], c4[4];
        _mm_storeu_ps(s4, fourS);
        _mm_storeu_ps(c4, fourC);
#endif
        for (int k = 0; k < 4; ++k) {
            float s, c;
            SinCos(a[k], s, c);
            if (s != NearestSin(a[k])) ++off;
            if (c != NearestCos(a[k])) ++off;
            ASSERT_LE(std::fabs(s - NearestSin(a[k])), 6.0e-8f) << a[k];
            ASSERT_LE(std::fabs(c - NearestCos(a[k])), 6.0e-8f) << a[k];
#if defined(__SSE2__)
            ASSERT_EQ(Bits(s4[k]), Bits(s)) << a[k];
            ASSERT_EQ(Bits(c4[k]), Bits(c)) << a[k];
#endif
        }
    }
    EXPECT_LE(off, kAngles * 2 / 10000) << "not the nearest float";
}

}  // namespace

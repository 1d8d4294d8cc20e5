/*
 * Exercises the vector, colour and transform types together with the random generator. Text forms
 * are parsed over non-default values to show when a value is left alone, and transforms are linked
 * through raw parent pointers to check how position, scale and rotation combine down a chain. Two
 * tests touch state shared by the whole process, the reference size and the generator's single
 * instance, so they depend on what ran before them or must restore it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/random.h"
#include "engine/base/types.h"

using namespace KSM;

namespace {
constexpr float kPi = 3.14159265f;
}

TEST(TextForms, TooFewNumbersLeaveTheValue) {
    // Starts away from zero, so that an untouched value can be told from one reset to zero.
    KS_VECTOR2 v(7.0f, 8.0f);
    v.Parse("3");
    EXPECT_EQ(v, KS_VECTOR2(7.0f, 8.0f));
    EXPECT_EQ(KS_VECTOR2(std::string("3")), KS_VECTOR2(0.0f, 0.0f));
    v.Parse("1.5 2 7");
    EXPECT_EQ(v, KS_VECTOR2(1.5f, 2.0f));

    KS_POINT p(1, 1);
    p.Parse("4");
    EXPECT_EQ(p, KS_POINT(1, 1));
    p.Parse("4 -5");
    EXPECT_EQ(p, KS_POINT(4, -5));

    KS_VECTOR3 v3(1, 2, 3);
    v3.Parse("4 5");
    EXPECT_EQ(v3, KS_VECTOR3(1, 2, 3));
    // Words are counted, not valid numbers: "x" makes up the third and reads as 0.
    v3.Parse("4 5 x");
    EXPECT_EQ(v3, KS_VECTOR3(4, 5, 0));

    KS_TRANSFORM t;
    // Eleven numbers are one short, so even those present are not applied and the defaults remain.
    t.Parse("1 2 3 4 5 6 7 8 9 10 11");
    EXPECT_EQ(t.position, KS_VECTOR3(0, 0, 0));
    EXPECT_EQ(t.scale, KS_VECTOR3(1, 1, 1));
    // Twelve numbers fill position, pivot, rotation and scale in that order; the thirteenth is
    // ignored.
    t.Parse("1 2 3 4 5 6 7 8 9 10 11 12 13");
    EXPECT_EQ(t.position, KS_VECTOR3(1, 2, 3));
    EXPECT_EQ(t.pivot, KS_VECTOR3(4, 5, 6));
    EXPECT_EQ(t.rotation, KS_VECTOR3(7, 8, 9));
    EXPECT_EQ(t.scale, KS_VECTOR3(10, 11, 12));
}

TEST(TextForms, VectorToString) {
    EXPECT_EQ(KS_VECTOR2(1.5f, -2.0f).ToString(), "1.500 -2.000");
    // Each call gives its own text.
    const std::string a = KS_VECTOR2(1, 2).ToString();
    // If both calls shared one static buffer, the second would change what the first returned.
    const std::string b = KS_VECTOR2(3, 4).ToString();
    EXPECT_EQ(a, "1.000 2.000");
    EXPECT_EQ(b, "3.000 4.000");
}

TEST(Colors, DecimalAndHex) {
    KS_COLOR c;
    EXPECT_EQ(c.ToU32(), 0xFFFFFFFFu);
    c.Parse("128 255 0");
    EXPECT_EQ(c.ToU32(), 0xFFFFFFFFu);
    // Text gives alpha first, then red, green and blue: 128 becomes the top byte 0x80.
    c.Parse("128 255 0 0");
    EXPECT_EQ(c.ToU32(), 0x80FF0000u);
    // 256 becomes 0x00, 300 (0x12C) becomes 0x2C, and -1 becomes 0xFF.
    c.Parse("256 300 -1 1");  // low 8 bits of each
    EXPECT_EQ(c.ToU32(), 0x002CFF01u);

    EXPECT_EQ(KS_COLOR::FromHex("FF00FF00").ToU32(), 0xFF00FF00u);
    EXPECT_EQ(KS_COLOR::FromHex("ff0000").ToU32(), 0x00FF0000u);
    EXPECT_EQ(KS_COLOR::FromHex("nothing").ToU32(), 0u);
    EXPECT_EQ(KS_COLOR(1, 2, 3, 4).ToU32(), 0x01020304u);
}

TEST(Colors, FloatConversions) {
    // The float constructor takes red, green, blue, alpha, unlike the text form. Red is 0.5 * 255
    // = 127.5, rounded up to 0x80, while 1.2 and -1 are clamped to 0xFF and 0.
    EXPECT_EQ(KS_COLORf(0.5f, 1.2f, -1.0f, 1.0f).ToU32(), 0xFF80FF00u);
    EXPECT_EQ(KS_COLORf(1.2f, 0.5f, -1.0f, 1.0f).ToU32(), 0xFFFF8000u);
    EXPECT_EQ(KS_COLORf(0.5f, 0.0f, 1.0f, 2.0f).ToU32(), 0xFF8000FFu);
    // NaN fails every ordered comparison, so a plain clamp could let it through to an integer
    // conversion with undefined behaviour; it has to come out as 0.
    EXPECT_EQ(KS_COLORf(NAN, 0.0f, 0.0f, 1.0f).ToU32(), 0xFF000000u);

    const KS_COLORf f(0x80FF4000u);
    EXPECT_FLOAT_EQ(f.a, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(f.r, 1.0f);
    EXPECT_FLOAT_EQ(f.g, 64.0f / 255.0f);
    EXPECT_FLOAT_EQ(f.b, 0.0f);
    EXPECT_EQ(f.ToU32(), 0x80FF4000u);
}

TEST(Vectors, NormalizeAngleLerp) {
    KS_VECTOR2 zero;
    // A zero vector has no direction, so it stays as it is instead of being divided by its length.
    EXPECT_EQ(zero.Normalize(), 0.0f);
    EXPECT_EQ(zero, KS_VECTOR2(0, 0));
    KS_VECTOR2 v(3, 4);
    // Returns the length from before the scaling: 5 for (3, 4), which leaves (3/5, 4/5).
    EXPECT_FLOAT_EQ(v.Normalize(), 5.0f);
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.y, 0.8f);

    // The angle is directed, so swapping the arguments gives the rest of the full turn: pi/2
    // becomes 3pi/2.
    EXPECT_NEAR(AngleBetween(KS_VECTOR2(1, 0), KS_VECTOR2(0, 1)), kPi / 2, 1e-5);
    EXPECT_NEAR(AngleBetween(KS_VECTOR2(0, 1), KS_VECTOR2(1, 0)), 3 * kPi / 2, 1e-5);
    EXPECT_FLOAT_EQ(AngleBetween(KS_VECTOR2(0, 0), KS_VECTOR2(1, 0)), 6.2831855f);
    // Parallel vectors whose cosine rounds past 1 still give a number.
    const float same = AngleBetween(KS_VECTOR2(0.1f, 0.7f), KS_VECTOR2(0.1f, 0.7f));
    EXPECT_FALSE(std::isnan(same));
    EXPECT_NEAR(same, 6.2831855f, 1e-3);
    // Opposite vectors try the other end, where rounding could take the cosine below -1.
    EXPECT_FALSE(std::isnan(AngleBetween(KS_VECTOR2(0.3f, 0.7f), KS_VECTOR2(-0.3f, -0.7f))));

    const KS_VECTOR3 a(0, 0, 0), b(2, 4, 6);
    // This interpolation clamps its factor to 0..1, so 2 ends at b and -1 at a.
    EXPECT_EQ(KS_VECTOR3::Lerp(a, b, 2.0f), b);
    EXPECT_EQ(KS_VECTOR3::Lerp(a, b, -1.0f), a);
    EXPECT_EQ(KS_VECTOR3::Lerp(a, b, 0.5f), KS_VECTOR3(1, 2, 3));

    KS_VECTOR2 r(1, 0);
    r.Rotate(kPi / 2);
    EXPECT_NEAR(r.x, 0.0f, 1e-6);
    EXPECT_NEAR(r.y, 1.0f, 1e-6);
}

TEST(Transform, GetWorldOnAParentChain) {
    KS_TRANSFORM parent;
    parent.SetPosition(100, 50, 0);
    parent.SetScale(3, 3, 1);
    parent.SetAngle(kPi / 2);
    KS_TRANSFORM child;
    child.SetPosition(10, 0, 5);
    child.SetScale(2, 2, 1);
    child.parent = &parent;

    // The parent scales the offset (10, 0) to (30, 0), a quarter turn makes it (0, 30), and adding
    // (100, 50) gives (100, 80). The child's own scale does not move it; it only multiplies the
    // parent's, 2 * 3 = 6.
    const KS_TRANSFORM w = child.GetWorld();
    EXPECT_NEAR(w.position.x, 100.0f, 1e-4);
    EXPECT_NEAR(w.position.y, 80.0f, 1e-4);
    EXPECT_EQ(w.position.z, 5.0f);
    EXPECT_EQ(w.scale, KS_VECTOR3(6, 6, 1));
    EXPECT_FLOAT_EQ(w.rotation.z, kPi / 2);

    // Three levels: the grandparent moves and scales everything below it.
    KS_TRANSFORM root;
    root.SetPosition(1000, 0, 0);
    root.SetScale(0.5f, 0.5f, 1);
    parent.parent = &root;
    // The previous result (100, 80) is halved to (50, 40) and then moved by 1000 in x; the scale
    // becomes 6 * 0.5 = 3.
    const KS_TRANSFORM w3 = child.GetWorld();
    EXPECT_NEAR(w3.position.x, 1050.0f, 1e-3);
    EXPECT_NEAR(w3.position.y, 40.0f, 1e-3);
    EXPECT_EQ(w3.scale, KS_VECTOR3(3, 3, 1));

    // Flags.
    parent.parent = nullptr;
    // The first flag, when true, leaves out the parent's position, while the second and third,
    // when true, include its scale and rotation. Here the unscaled offset (10, 0) turns to (0, 10)
    // and lands at (100, 60).
    const KS_TRANSFORM noScale = child.GetWorld(false, false, true);
    EXPECT_EQ(noScale.scale, KS_VECTOR3(2, 2, 1));
    EXPECT_NEAR(noScale.position.x, 100.0f, 1e-4);
    EXPECT_NEAR(noScale.position.y, 60.0f, 1e-4);
    const KS_TRANSFORM noRot = child.GetWorld(false, true, false);
    EXPECT_NEAR(noRot.position.x, 130.0f, 1e-4);
    EXPECT_NEAR(noRot.position.y, 50.0f, 1e-4);
    EXPECT_EQ(noRot.rotation.z, 0.0f);
    // Only the scaled offset remains, 10 * 3 = 30, without the parent's 100.
    const KS_TRANSFORM noPos = child.GetWorld(true, true, false);
    EXPECT_NEAR(noPos.position.x, 30.0f, 1e-4);
}

TEST(Transform, WorldToLocalAndToLocalScaled) {
    KS_TRANSFORM parent;
    parent.SetPosition(100, 100, 0);
    parent.SetScale(2, 2, 1);
    KS_TRANSFORM button;
    button.SetPosition(10, 0, 0);
    button.SetPivot(5, 5, 0);
    button.SetAngle(kPi / 2);
    button.parent = &parent;

    // World position (120, 100), angle pi/2: a point just below it lies to
    // its local right.
    float x = 120, y = 110;
    // The offset from the world position is (0, 10). Undoing the quarter turn gives (10, 0), and
    // adding the pivot (5, 5) gives (15, 5). The inherited scale of 2 is not divided out.
    button.WorldToLocal(x, y);
    EXPECT_NEAR(x, 15.0f, 1e-4);
    EXPECT_NEAR(y, 5.0f, 1e-4);

    KS_TRANSFORM area;
    area.SetPosition(50, 50, 0);
    area.SetPivot(1, 2, 0);
    area.SetScale(2, 3, 1);
    float ax = 40, ay = 45;
    // Works from position minus point, adds the pivot and multiplies by the scale, giving 22 and
    // 21.
    KS_TRANSFORM::ToLocalScaled(ax, ay, area);
    EXPECT_FLOAT_EQ(ax, (50 - 40 + 1) * 2.0f);
    EXPECT_FLOAT_EQ(ay, (50 - 45 + 2) * 3.0f);
}

TEST(Transform, AssignmentKeepsTheReservedWord) {
    KS_TRANSFORM a, b;
    a.reserved = 7;
    b.SetPosition(1, 2, 3);
    // Copies the transform's data but skips the reserved field, so a plain memberwise copy would
    // fail here.
    a = b;
    EXPECT_EQ(a.reserved, 7u);
    EXPECT_EQ(a.position, KS_VECTOR3(1, 2, 3));
}

TEST(Transform, AutoPositionFollowsTheReferenceSize) {
    KS_TRANSFORM3_AUTO t;
    t.position.z = 4;
    // With the reference size at 1024 by 768 this gives 512 and 192; z is not touched.
    t.SetRelative(0.5f, 0.25f);
    EXPECT_EQ(t.position, KS_VECTOR3(512, 192, 4));
    // Positions already computed stay put; the new size takes effect at the next SetRelative.
    KS_TRANSFORM3_AUTO::SetReferenceSize(800, 600);
    EXPECT_EQ(t.position, KS_VECTOR3(512, 192, 4));
    t.SetRelative(0.5f, 0.5f);
    EXPECT_EQ(t.position, KS_VECTOR3(400, 300, 4));
    // The size is static, so it is put back for the tests that run later in this process.
    KS_TRANSFORM3_AUTO::SetReferenceSize(1024, 768);
}

TEST(HotSpots, Names) {
    const char* names[] = {"HS_UL", "HS_MU", "HS_UR", "HS_ML", "HS_MID", "HS_MR", "HS_DL", "HS_MD", "HS_DR"};
    // The list follows the numeric order of the constants, so each index is also the expected
    // value.
    for (int32_t i = 0; i < 9; ++i) EXPECT_EQ(hotSpotFromName(names[i]), i);
    // Matching is case-sensitive, and an unknown name falls back to HS_MID.
    EXPECT_EQ(hotSpotFromName("hs_ul"), HS_MID);
    EXPECT_EQ(hotSpotFromName(""), HS_MID);
}

TEST(Random, SharedSequenceIsFixed) {
    KCRandom& r = KCRandom::Instance();
    // Holds only if nothing in the process has used the shared generator yet; a repeated run in
    // the same process would stop here.
    ASSERT_EQ(r.GetState(), 0u);  // never seeded
    // From state 0 the next state is just the increment, and 1013904223 % 52 = 7.
    EXPECT_EQ(r.GetInt(0, 52), 7u);
    EXPECT_EQ(r.GetState(), 1013904223u);

    // Equal bounds draw nothing.
    KCRandom a(0), b(0);
    // Equal bounds return before the state advances, which also avoids a remainder by zero; the
    // next draws of a and b therefore still agree.
    EXPECT_EQ(a.GetInt(5, 5), 5u);
    EXPECT_EQ(a.GetInt(0, 1000), b.GetInt(0, 1000));
    EXPECT_EQ(a.GetState(), b.GetState());

    KCRandom c(1013904223u);
    const uint32_t next = 1013904223u * 1664525u + 1013904223u;
    // The upper bound is exclusive: the remainder by 10 gives 10 to 19. The state wraps modulo
    // 2^32.
    EXPECT_EQ(c.GetInt(10, 20), 10u + next % 10u);

    KCRandom f(0);
    // Only the top 16 bits are used, and the factor is about 1/65535, so the float range includes
    // its upper bound.
    const float expected = static_cast<float>(1013904223u >> 16) * 1.5259022e-5f * 2.0f + 1.0f;
    EXPECT_EQ(f.GetFloat(1.0f, 3.0f), expected);
    // The seed whose next state is 0xFFFF0000 reaches the upper bound.
    uint32_t inverse = 1664525u;
    // Newton's iteration for the inverse modulo 2^32. An odd number is its own inverse modulo 8,
    // and each pass doubles the correct low bits: 3, 6, 12, 24, then more than 32.
    for (int i = 0; i < 5; ++i) inverse *= 2u - 1664525u * inverse;
    // Runs the generator's step backwards, so that the first draw has 65535 in its top 16 bits.
    KCRandom top((0xFFFF0000u - 1013904223u) * inverse);
    EXPECT_FLOAT_EQ(top.GetFloat(0.0f, 1.0f), 1.0f);
}

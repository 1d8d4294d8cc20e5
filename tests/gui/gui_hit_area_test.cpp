// Hit areas: circle, centred rectangle, edges outside, the world transform.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/gui/hit_area.h"
#include "support/table_names.h"

using namespace KSM;

namespace {

// One row of the table: the shape and its placement, then a point in world coordinates and the
// expected answer. Type 2 is the rectangle and 1 the circle, whose width is its radius; the other
// types contain nothing.
struct HitCase {
    const char* what;
    int32_t type;
    float width, height;
    float scale;  // both axes
    float angle;  // about z
    float x, y;
    bool inside;
};
// gtest finds this overload by argument-dependent lookup, so it has to stay in the namespace of
// HitCase.
void PrintTo(const HitCase& c, std::ostream* os) { *os << c.what; }

// Every area sits at (100, 100) with its pivot at the centre of the frame,
// as the widgets place it; the position comes half from a parent.
class GuiHitAreaCases : public ::testing::TestWithParam<HitCase> {};

TEST_P(GuiHitAreaCases, Contains) {
    const HitCase& c = GetParam();
    KS_TRANSFORM parent;
    // The parent's (40, 30) plus the own (60, 70) gives (100, 100). An area that ignored the
    // parent would sit at (60, 70) and fail the centre rows.
    parent.SetPosition(40, 30, 0);
    KS_TRANSFORM own;
    own.parent = &parent;
    own.SetPosition(60, 70, 0);
    own.SetPivot(c.width / 2, c.height / 2, 0);
    // The rows expect the size to ignore this scale: a 40 wide frame at scale 2 still ends at x
    // 120, so x 125 is outside.
    own.SetScale(c.scale, c.scale, 1);
    own.SetAngle(c.angle);
    KCHitArea area;
    area.Init(c.type, &own, c.width, c.height);
    EXPECT_EQ(area.Contains(c.x, c.y), c.inside) << c.what;
}

// A quarter turn in radians. It lays the 40 wide side along y, so y reaches from 80 to 120 and x
// just from 90 to 110.
constexpr float kQuarter = 1.5707964f;

// Edges count as outside, hence the pairs such as 119.9 and 120. The circle rows compare squared
// distances with 100: (107, 107) gives 98 and is inside, (108, 108) gives 128 and is outside.
INSTANTIATE_TEST_SUITE_P(
    Shapes, GuiHitAreaCases,
    ::testing::Values(
        HitCase{"rect centre", 2, 40, 20, 1, 0, 100, 100, true},
        HitCase{"rect near right edge", 2, 40, 20, 1, 0, 119.9f, 100, true},
        HitCase{"rect right edge", 2, 40, 20, 1, 0, 120, 100, false},
        HitCase{"rect left edge", 2, 40, 20, 1, 0, 80, 100, false},
        HitCase{"rect near left edge", 2, 40, 20, 1, 0, 80.1f, 100, true},
        HitCase{"rect bottom edge", 2, 40, 20, 1, 0, 100, 110, false},
        HitCase{"rect top edge", 2, 40, 20, 1, 0, 100, 90, false},
        HitCase{"rect inside the quick square only", 2, 40, 20, 1, 0, 100, 115, false},
        HitCase{"rect far away", 2, 40, 20, 1, 0, 500, 500, false},
        // The exact test measures the unscaled frame about the position.
        HitCase{"scaled rect, inside the unscaled frame", 2, 40, 20, 2, 0, 115, 100, true},
        HitCase{"scaled rect, only inside the scaled frame", 2, 40, 20, 2, 0, 125, 100, false},
        HitCase{"turned rect, along its long side", 2, 40, 20, 1, kQuarter, 100, 115, true},
        HitCase{"turned rect, beyond its short side", 2, 40, 20, 1, kQuarter, 115, 100, false},
        HitCase{"circle centre", 1, 10, 0, 1, 0, 100, 100, true},
        HitCase{"circle near edge", 1, 10, 0, 1, 0, 109.9f, 100, true},
        HitCase{"circle edge", 1, 10, 0, 1, 0, 110, 100, false},
        HitCase{"circle diagonal inside", 1, 10, 0, 1, 0, 107, 107, true},
        HitCase{"circle corner of its box", 1, 10, 0, 1, 0, 108, 108, false},
        HitCase{"circle radius not scaled", 1, 10, 0, 3, 0, 115, 100, false},
        HitCase{"none", 0, 40, 20, 1, 0, 100, 100, false},
        HitCase{"unknown type", 3, 40, 20, 1, 0, 100, 100, false},
        HitCase{"negative type", -1, 40, 20, 1, 0, 100, 100, false}),
    table_names::ByPrint());

// Covers both ways to lack a transform: Init with null, and an area on which Init was not called.
TEST(GuiHitArea, WithoutATransformNothingIsInside) {
    KCHitArea area;
    area.Init(KCHitArea::kRectangle, nullptr, 40, 20);
    EXPECT_FALSE(area.Contains(0, 0));
    KCHitArea blank;
    EXPECT_FALSE(blank.Contains(0, 0));
}

TEST(GuiHitArea, SizeSettersChangeTheShape) {
    KS_TRANSFORM t;
    t.SetPosition(50, 50, 0);
    KCHitArea area;
    area.Init(KCHitArea::kCircle, &t, 5, 0);
    EXPECT_FALSE(area.Contains(58, 50));
    // The point lies 8 from the centre, outside radius 5 and inside radius 10.
    area.SetWidth(10);
    EXPECT_TRUE(area.Contains(58, 50));

    t.SetPivot(10, 10, 0);
    area.Init(KCHitArea::kRectangle, &t, 20, 20);
    EXPECT_TRUE(area.Contains(50, 58));
    area.SetHeight(10);
    // The pivot follows the new height to keep the frame centred: y now runs from 45 to 55 instead
    // of 40 to 60, which leaves 58 outside.
    t.SetPivot(10, 5, 0);
    EXPECT_FALSE(area.Contains(50, 58));
}

}  // namespace

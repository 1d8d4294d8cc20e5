// Progress bars: the fraction set from a percent, the filled record's rule,
// the bar's growth over its back and the frames of the animation bar.
#include <gtest/gtest.h>

#include <cmath>

#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/gui/gui_reader.h"
#include "engine/gui/progress_bar.h"
#include "widget_fixture.h"
#include "support/table_names.h"

using namespace KSM;
using widget_test::Name;

namespace {

// The callback is a plain function, so its results go into globals. They have to be reset before
// each bar, or one bar's count would run into the next.
int gFilled = 0;
uintptr_t gFilledWith = 0;
int32_t OnFilled(uintptr_t bar) {
    ++gFilled;
    gFilledWith = bar;
    return 0;
}

// One series of percents is fed to both kinds of bar. They must agree on the fraction and on being
// full, but may differ in how often the record runs.
struct PercentCase {
    std::vector<float> percents;
    float fraction;  // after the last one
    bool full;
    int filledProgressBar;  // times the record ran
    int filledAnimationBar;
};

void PrintTo(const PercentCase& c, std::ostream* os) {
    *os << "percents";
    for (float p : c.percents) {
        // NaN is caught first because it has no useful sign or size to print. A negative number is
        // written as a word and its absolute value, so -20 prints as "minus 20".
        if (std::isnan(p)) *os << " nan";
        else *os << " " << (p < 0.0f ? "minus " : "") << std::fabs(p);
    }
}

class WidgetPercent : public ::testing::TestWithParam<PercentCase> {};

// The progress bar is armed only once it has been below full; the animation
// bar starts armed.
TEST_P(WidgetPercent, FractionFullAndTheFilledRecord) {
    // Neither bar is given a texture, so the rules for percents are tested without any resource.
    const PercentCase& c = GetParam();
    KC_GUI_PROGRESS_BAR progress(1);
    KC_GUI_ANIMATION_BAR animation(2, nullptr, 4, 2, 8);
    progress.SetFilledCallback(KCCallback::Create(&OnFilled));
    animation.SetFilledCallback(KCCallback::Create(&OnFilled));
    struct Bar {
        KC_BASEPROGRESS* bar;
        int expected;
    };
    // Both bars go through the same checks by way of their common base; only the expected number
    // of calls is their own.
    for (Bar b : {Bar{&progress, c.filledProgressBar}, Bar{&animation, c.filledAnimationBar}}) {
        gFilled = 0;
        gFilledWith = 0;
        for (float p : c.percents) b.bar->SetPercent(p);
        EXPECT_FLOAT_EQ(b.bar->GetFraction(), c.fraction);
        EXPECT_FLOAT_EQ(b.bar->GetPercent(), c.fraction * 100.0f);
        EXPECT_FLOAT_EQ(b.bar->GetValue(), c.fraction * 100.0f) << "value over the default range 0..100";
        EXPECT_EQ(b.bar->IsFull(), c.full);
        EXPECT_EQ(gFilled, b.expected);
        // The argument is checked only if the record ran, since gFilledWith otherwise still holds
        // the 0 set above. The record must receive the address of the bar that became full.
        if (b.expected > 0) {
            EXPECT_EQ(gFilledWith, reinterpret_cast<uintptr_t>(b.bar));
        }
    }
}

// Percents are held to 0..100, and NaN counts as 0. The record runs on reaching full and is armed
// again only by dropping below it. In {100, 0, 100} the first 100 fires the animation bar alone,
// the 0 arms both, and the last 100 fires both, giving 1 and 2. A 250 after 100 stays full and
// fires nothing.
INSTANTIATE_TEST_SUITE_P(Table, WidgetPercent,
                         ::testing::Values(PercentCase{{150.0f}, 1.0f, true, 0, 1},
                                           PercentCase{{-20.0f}, 0.0f, false, 0, 0},
                                           PercentCase{{42.0f}, 0.42f, false, 0, 0},
                                           PercentCase{{99.0f, 100.0f}, 1.0f, true, 1, 1},
                                           PercentCase{{99.0f, 100.0f, 100.0f}, 1.0f, true, 1, 1},
                                           PercentCase{{99.0f, 100.0f, 100.0f, 250.0f}, 1.0f, true, 1, 1},
                                           PercentCase{{99.0f, 100.0f, 30.0f, 100.0f}, 1.0f, true, 2, 2},
                                           PercentCase{{100.0f, 0.0f, 100.0f}, 1.0f, true, 1, 2},
                                           PercentCase{{std::nanf("")}, 0.0f, false, 0, 0}),
    table_names::ByPrint());

// The grid, the frame count and the percent go in, and the frame index counted from 0 comes out.
struct FrameCase {
    int32_t columns, rows, frames;
    float percent;
    int32_t frame;
};

void PrintTo(const FrameCase& c, std::ostream* os) {
    *os << c.columns << " by " << c.rows << " grid of " << c.frames << " frames at " << c.percent << " percent";
}

class WidgetAnimationFrames : public ::testing::TestWithParam<FrameCase> {};

TEST_P(WidgetAnimationFrames, TheFrameFollowsTheFraction) {
    const FrameCase& c = GetParam();
    KC_GUI_ANIMATION_BAR bar(1, nullptr, c.columns, c.rows, c.frames);
    bar.SetPercent(c.percent);
    EXPECT_EQ(bar.GetFrame(), c.frame);
    // Columns and rows are raised to at least 1, so a frame's place in the grid can be worked out
    // without dividing by zero.
    EXPECT_GE(bar.GetColumns(), 1);
    EXPECT_GE(bar.GetRows(), 1);
}

// The frame is the fraction times the last index, rounded down: at 50 percent 0.5 * 7 = 3.5 gives
// 3, and at 99 percent 6.93 gives 6, so the last frame appears only at full. A frame count of 0 or
// less acts as 1 and leaves frame 0 alone. The grid does not affect the index, so a wrong column
// count still reaches frame 7.
INSTANTIATE_TEST_SUITE_P(Table, WidgetAnimationFrames,
                         ::testing::Values(FrameCase{4, 2, 8, 50.0f, 3}, FrameCase{4, 2, 8, 100.0f, 7},
                                           FrameCase{4, 2, 8, 0.0f, 0}, FrameCase{4, 2, 8, 99.0f, 6},
                                           // Counts of 0 or less from data count as 1.
                                           FrameCase{0, 2, 8, 100.0f, 7}, FrameCase{4, -3, 8, 100.0f, 7},
                                           FrameCase{4, 2, 0, 100.0f, 0}, FrameCase{4, 2, -5, 100.0f, 0},
                                           FrameCase{0, 0, 0, 60.0f, 0}),
    table_names::ByPrint());

// --- with textures ---------------------------------------------------------------

class WidgetProgressTest : public widget_test::WidgetFixture {};

TEST_F(WidgetProgressTest, TheBarGrowsFromTheLeftEdgeOfItsBack) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(("<PROGRESS_BAR ID='4' TEXTURE='" + Name("bar.png") + "'><POS>300 200</POS></PROGRESS_BAR>")
                                    .c_str()));
    auto* bar = dynamic_cast<KC_GUI_PROGRESS_BAR*>(CreateGuiObject(doc.first_child()));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetId(), 4);
    Add(bar, false);
    // The texture holds the empty bar in its left half and the full bar in its right half, so the
    // widget is as wide as one half.
    EXPECT_EQ(bar->GetSize(), KS_VECTOR2(100.0f, 20.0f)) << "half the texture";

    struct Case {
        float percent;
        float right;  // of the bar
        float uRight;
    };
    // The right edge is 250 + 100 * fraction and its u is 0.5 + 0.5 * fraction, so 25 percent
    // gives 275 and 0.625. Both must grow together, or the picture would be squeezed instead of
    // uncovered.
    for (const Case& c : {Case{0.0f, 250.0f, 0.5f}, Case{25.0f, 275.0f, 0.625f}, Case{100.0f, 350.0f, 1.0f}}) {
        bar->SetPercent(c.percent);
        gui->Draw();
        const std::vector<KS_VERTEX> v = VerticesOf("bar.png");
        // The back is drawn first and the fill over it, four vertices each. At 0 percent the fill
        // is still drawn, with no width.
        ASSERT_EQ(v.size(), 8u) << c.percent;
        const widget_test::KS_BOX back = widget_test::BoxOf(v, 0);
        const widget_test::KS_BOX fill = widget_test::BoxOf(v, 4);
        EXPECT_FLOAT_EQ(back.left, 250.0f);
        EXPECT_FLOAT_EQ(back.right, 350.0f);
        EXPECT_FLOAT_EQ(v[0].u, 0.0f) << "the empty left half";
        EXPECT_FLOAT_EQ(v[1].u, 0.5f);
        EXPECT_FLOAT_EQ(fill.left, 250.0f) << c.percent;
        EXPECT_FLOAT_EQ(fill.right, c.right) << c.percent;
        EXPECT_FLOAT_EQ(fill.top, back.top);
        EXPECT_FLOAT_EQ(fill.bottom, back.bottom);
        EXPECT_FLOAT_EQ(v[4].u, 0.5f) << "the full right half";
        EXPECT_FLOAT_EQ(v[5].u, c.uRight) << c.percent;
    }
}

TEST_F(WidgetProgressTest, AProgressBarWithoutIdIsNoWidget) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string("<PROGRESS_BAR TEXTURE='x.png'/>"));
    // The missing ID alone must make the reader return null, so callers have to check its result.
    EXPECT_EQ(CreateGuiObject(doc.first_child()), nullptr);
}

TEST_F(WidgetProgressTest, TheAnimationBarKeepsItsTextureForLifeAndGivesItBack) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(("<ANIMATION_BAR ID='5' TEXTURE='" + Name("anim.png") +
                                 "' COLUMNS='4' ROWS='2' FRAMES='8'><SCRIPTS><S EVENT='filled'>full</S></SCRIPTS>"
                                 "</ANIMATION_BAR>")
                                    .c_str()));
    // The widget is never given to the gui, so the unique_ptr owns it and its destruction can be
    // timed below.
    std::unique_ptr<KC_GUI_OBJECT> widget(CreateGuiObject(doc.first_child()));
    auto* bar = dynamic_cast<KC_GUI_ANIMATION_BAR*>(widget.get());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(Refs("anim.png"), 1) << "taken when the element is read";
    // The frame size is the texture's size divided by the grid of 4 columns and 2 rows.
    EXPECT_FLOAT_EQ(bar->GetFrameWidth(), 32.0f);
    EXPECT_FLOAT_EQ(bar->GetFrameHeight(), 32.0f);
    // The event name is written in lower case in the description and must still be matched.
    ASSERT_NE(bar->GetFilledCallback(), nullptr) << "FILLED in any case";
    EXPECT_EQ(bar->GetFilledCallback()->name, "full");
    // Unlike a panel's grab callback, this one carries no widget address as its user value.
    EXPECT_EQ(bar->GetFilledCallback()->user, 0u);

    // Resource loads of the tree leave the texture alone.
    bar->UnloadResources();
    // The count stays at 1 after the unload above, because the bar took its texture when it was
    // created and not in a load.
    EXPECT_EQ(Refs("anim.png"), 1);

    // Frame 3 in rows of 4 is column 3, row 0, so the left edge lies at u = 3 / 4 and the top at v
    // = 0.
    bar->SetPercent(50.0f);  // frame 3: column 3 of row 0
    bar->Draw();
    const std::vector<KS_VERTEX> v = VerticesOf("anim.png");
    ASSERT_EQ(v.size(), 4u);
    EXPECT_FLOAT_EQ(v[0].u, 0.75f);
    EXPECT_FLOAT_EQ(v[0].v, 0.0f);
    EXPECT_FLOAT_EQ(widget_test::BoxOf(v).right - widget_test::BoxOf(v).left, 32.0f);

    // Destroying the widget is what releases the texture. From here on bar points to a deleted
    // object and must not be used.
    widget.reset();
    EXPECT_EQ(Refs("anim.png"), 0);
}

}  // namespace

// Sliders driven by real SDL pointer events, with the GUI's update walk run
// after every step as a window runs it: steps by the buttons, the knob's
// drag and snapping, the area round the track, the pieces' angles, and the
// simple slider's runner.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/gui/gui_reader.h"
#include "engine/gui/slider.h"
#include "widget_fixture.h"
#include "support/table_names.h"

using namespace KSM;
using widget_test::Name;

namespace {

// Drives sliders with pointer events and reads back the value, the world positions of the pieces
// and the strings the GUI reports. Track sliders come from XML through the reader, simple sliders
// from their constructor; both are then added to the fixture's GUI. The input tests place the
// pointer first and press afterwards, because what lies under the press decides what happens.
// Reports() hands over what has gathered since its last call, so an early call drops entries a
// test does not check.
constexpr float kPi = 3.14159265358979323846f;

class WidgetSliderTest : public widget_test::WidgetFixture {
protected:
    // A slider from its description; the reader takes the SLIDER12 texture.
    template <typename S>
    S* Read(const std::string& element, const std::string& texture, const std::string& extra) {
        pugi::xml_document doc;
        const std::string xml = "<" + element + " ID='11' TEXTURE='" + Name(texture) + "' " + extra + "/>";
        EXPECT_TRUE(doc.load_string(xml.c_str())) << xml;
        auto* slider = dynamic_cast<S*>(CreateGuiObject(doc.first_child()));
        // ASSERT macros need a function returning void, so a failure here is only noted and a null
        // goes back; callers stop on it with ASSERT_NE.
        EXPECT_NE(slider, nullptr) << xml;
        return slider ? Add(slider, false) : nullptr;
    }
    // A 12-frame slider (frames of 20) from (100, 300) to (500, 300): the
    // buttons sit at x 110 and 490, the knob travels from 140 to 460, 3.2
    // pixels per unit of 0..100.
    KC_GUI_SLIDER12* Horizontal(const std::string& extra = "") {
        return Read<KC_GUI_SLIDER12>("SLIDER12", "slider12.png", "START='100 300' END='500 300' " + extra);
    }

    // Each input step is followed by a frame of the update walk.
    void MoveAndFrame(int x, int y) {
        MoveTo(x, y);
        Frame();
    }
    void ButtonAndFrame(bool down) {
        Button(down);
        Frame();
    }
    // Two frames per click, so the update walk also runs while the button is down.
    void ClickAndFrame() {
        ButtonAndFrame(true);
        ButtonAndFrame(false);
    }
    float WorldX(const KS_TRANSFORM& t) { return t.GetWorld().position.x; }
};

TEST_F(WidgetSliderTest, TheButtonsStepTheValueOncePerClickWithinTheRange) {
    KC_GUI_SLIDER12* slider = Horizontal();
    ASSERT_NE(slider, nullptr);
    EXPECT_FLOAT_EQ(slider->GetFrameSize(), 20.0f);
    EXPECT_FLOAT_EQ(slider->GetMaximum(), 100.0f) << "defaults without MIN, MAX, STEP";
    EXPECT_FLOAT_EQ(slider->GetStep(), 5.0f);
    EXPECT_FLOAT_EQ(WorldX(slider->GetDecreaseTransform()), 110.0f);
    EXPECT_FLOAT_EQ(WorldX(slider->GetIncreaseTransform()), 490.0f);

    MoveAndFrame(490, 300);
    Reports();
    for (int i = 0; i < 4; ++i) ClickAndFrame();
    EXPECT_FLOAT_EQ(slider->GetValue(), 20.0f);
    // Four clicks of 5 make 20, and 20 times 3.2 pixels is 64 past the start of the travel.
    EXPECT_FLOAT_EQ(WorldX(slider->GetKnobTransform()), 140.0f + 64.0f);
    const std::vector<std::string> reports = Reports();
    ASSERT_EQ(reports.size(), 8u);
    EXPECT_EQ(reports[0], "down:11:7");
    EXPECT_EQ(reports[1], "up:11:10");

    // Twenty more steps would reach 120; the value stops at 100.
    for (int i = 0; i < 20; ++i) ClickAndFrame();
    EXPECT_FLOAT_EQ(slider->GetValue(), 100.0f);
    EXPECT_FLOAT_EQ(WorldX(slider->GetKnobTransform()), 460.0f);

    MoveAndFrame(110, 300);
    // Twenty clicks bring 100 down to 0, and the other five must not pass the minimum.
    for (int i = 0; i < 25; ++i) ClickAndFrame();
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.0f);

    // A button pressed and released after the pointer slid off still steps.
    ButtonAndFrame(true);
    MoveAndFrame(112, 330);
    MoveTo(490, 300);
    Button(false);
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.0f) << "the decrease button stops at the minimum";
    EXPECT_EQ(slider->GetDecreaseState(), KC_BASESLIDER::kHover);
}

// The knob has two expected positions: during a drag it follows the pointer within its travel, and
// on release it moves to the place of the snapped value.
struct DragCase {
    const char* extra;  // more attributes of the slider
    int x, y;           // where the knob is dragged
    float value;
    float knobWhileDragged;
    float knobAfterRelease;
};

void PrintTo(const DragCase& c, std::ostream* os) {
    *os << (*c.extra ? c.extra : "defaults") << " dragged to " << c.x << " " << c.y;
}

// WithParamInterface adds the parameter alone; TestWithParam would bring in a second testing::Test
// base beside the fixture's.
class WidgetSliderDrag : public WidgetSliderTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(WidgetSliderDrag, TheKnobSnapsTheValueToWholeSteps) {
    const DragCase& c = GetParam();
    KC_GUI_SLIDER12* slider = Horizontal(c.extra);
    ASSERT_NE(slider, nullptr);
    const float start = WorldX(slider->GetKnobTransform());
    MoveAndFrame(static_cast<int>(start), 300);
    // Makes sure the pointer is over the knob before the press, so a miss ends the case here
    // rather than showing up as a wrong value.
    ASSERT_EQ(slider->GetKnobState(), KC_BASESLIDER::kHover);
    ButtonAndFrame(true);
    MoveAndFrame(c.x, c.y);
    EXPECT_FLOAT_EQ(slider->GetValue(), c.value) << c.x;
    EXPECT_FLOAT_EQ(WorldX(slider->GetKnobTransform()), c.knobWhileDragged) << c.x;
    ButtonAndFrame(false);
    EXPECT_FLOAT_EQ(slider->GetValue(), c.value) << c.x;
    EXPECT_FLOAT_EQ(WorldX(slider->GetKnobTransform()), c.knobAfterRelease) << c.x;
    EXPECT_FALSE(slider->IsDragging());
}

// The value is the pointer's share of the travel, taken down to a whole step: at 274, (274 - 140)
// / 3.2 = 41.875, so 40 with steps of 5, and the release puts the knob at 140 + 40 times 3.2 =
// 268. With STEP 0.5 the expected value is 41, not 41.5. At 149 the share is 2.8, less than one
// step, and the knob goes to the start during the drag already. Equal MIN and MAX leave no range
// to divide by.
INSTANTIATE_TEST_SUITE_P(
    Table, WidgetSliderDrag,
    ::testing::Values(DragCase{"", 149, 300, 0.0f, 140.0f, 140.0f},  // 3 %: below minimum + step
                      DragCase{"", 274, 300, 40.0f, 274.0f, 268.0f},  // 42 %
                      DragCase{"", 450, 300, 95.0f, 450.0f, 444.0f},  // 97 %
                      DragCase{"", 460, 300, 100.0f, 460.0f, 460.0f},  // the end of the travel
                      DragCase{"", 480, 325, 100.0f, 460.0f, 460.0f},  // past it
                      DragCase{"", 90, 300, 0.0f, 140.0f, 140.0f},    // before the start
                      DragCase{"STEP='0.5'", 274, 300, 41.0f, 274.0f, 271.2f},  // no snapping
                      DragCase{"STEP='10'", 274, 300, 40.0f, 274.0f, 268.0f},
                      // Equal minimum and maximum: the knob stays at the start.
                      DragCase{"MIN='50' MAX='50' VALUE='70'", 300, 300, 50.0f, 140.0f, 140.0f}),
    table_names::ByPrint());

TEST_F(WidgetSliderTest, LeavingTheAreaEndsTheDrag) {
    KC_GUI_SLIDER12* slider = Horizontal("VALUE='50'");
    ASSERT_NE(slider, nullptr);
    // VALUE 50 puts the knob at 140 + 50 times 3.2 = 300, so this move lands on it.
    MoveAndFrame(300, 300);
    ButtonAndFrame(true);
    // (330 - 140) / 3.2 = 59.375, taken down to 55 rather than up to the nearer 60.
    MoveAndFrame(330, 300);
    Reports();
    // The area is an ellipse round the track: (300, 364) lies just outside it.
    MoveAndFrame(300, 365);
    // The move out of the area is still reported once, but it no longer drags: x 300 would have
    // meant 50, and the value stays 55.
    EXPECT_EQ(Reports(), std::vector<std::string>{"move:11:10"});
    EXPECT_FALSE(slider->IsDragging());
    EXPECT_EQ(slider->GetKnobState(), KC_BASESLIDER::kHover);
    EXPECT_FLOAT_EQ(slider->GetValue(), 55.0f);
    ButtonAndFrame(false);
    EXPECT_EQ(Reports(), std::vector<std::string>()) << "the release outside changes nothing";
    EXPECT_FLOAT_EQ(slider->GetValue(), 55.0f);

    // Points on both sides of the edge: the ellipse is centred on the track at (300, 300) and
    // reaches about 210 pixels along it and 64 across.
    EXPECT_TRUE(slider->IsPointerInArea(KS_VECTOR2(300.0f, 363.0f)));
    EXPECT_FALSE(slider->IsPointerInArea(KS_VECTOR2(511.0f, 300.0f)));
    EXPECT_TRUE(slider->IsPointerInArea(KS_VECTOR2(509.0f, 300.0f)));
}

TEST_F(WidgetSliderTest, ThePiecesTurnWithTheTrack) {
    struct Case {
        const char* ends;
        float angle;
    };
    // Screen y grows downward, so a track running down the screen has the angle pi / 2. Left to
    // right is expected as 2 pi, not 0: EXPECT_NEAR compares plain numbers, so the same direction
    // a full turn away would fail.
    for (const Case& c : {Case{"START='100 300' END='500 300'", 2.0f * kPi}, Case{"START='500 300' END='100 300'", kPi},
                          Case{"START='100 100' END='100 300'", kPi / 2.0f},
                          Case{"START='100 300' END='100 100'", 3.0f * kPi / 2.0f}}) {
        auto* slider = Read<KC_GUI_SLIDER12>("SLIDER12", "slider12.png", c.ends);
        ASSERT_NE(slider, nullptr);
        EXPECT_NEAR(slider->GetDecreaseTransform().rotation.z, c.angle, 1e-5) << c.ends;
        EXPECT_NEAR(slider->GetPieceTransform(KS_SLIDER_PIECES::kStartCap).rotation.z, c.angle, 1e-5) << c.ends;
        // The body's length is the height of its quad, so it needs a quarter turn less than the
        // start cap to lie along the track.
        EXPECT_NEAR(slider->GetPieceTransform(KS_SLIDER_PIECES::kBody).rotation.z, c.angle - kPi / 2.0f, 1e-5)
            << c.ends;
    }
}

TEST_F(WidgetSliderTest, AnUpwardTrackStartsAtTheBottom) {
    auto* slider = Read<KC_GUI_SLIDER12>("SLIDER12", "slider12.png", "START='100 300' END='100 100' VALUE='25'");
    ASSERT_NE(slider, nullptr);
    const KS_VECTOR3 knob = slider->GetKnobTransform().GetWorld().position;
    EXPECT_FLOAT_EQ(knob.x, 100.0f);
    EXPECT_FLOAT_EQ(knob.y, 260.0f - 25.0f * 1.2f) << "(180 - 60) / 100 pixels per unit upwards";
    // The body spans the travel and 2 pixels more, between the caps.
    gui->Draw();
    // The travel from 260 to 140 is 120 pixels, hence 122. The quad is read after Draw(), and each
    // cap sits 30 pixels inside its end of the track.
    EXPECT_FLOAT_EQ(slider->GetQuad(KS_SLIDER_PIECES::kBody)->GetHeight(), 122.0f);
    EXPECT_FLOAT_EQ(slider->GetPieceTransform(KS_SLIDER_PIECES::kStartCap).GetWorld().position.y, 270.0f);
    EXPECT_FLOAT_EQ(slider->GetPieceTransform(KS_SLIDER_PIECES::kEndCap).GetWorld().position.y, 130.0f);
}

TEST_F(WidgetSliderTest, TheThirteenFrameSliderMeasuresItselfAtItsFirstLoad) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(("<SLIDER13 ID='13' TEXTURE='" + Name("slider13.png") +
                                 "' START='100 300' END='500 300' VALUE='10'><SCRIPTS><S EVENT='value_changed'>x</S>"
                                 "<S EVENT='VALUE_CHANGED'>moved</S></SCRIPTS></SLIDER13>")
                                    .c_str()));
    // Built without Read(), which would add the slider at once; the checks before Add() need it
    // with no texture loaded.
    auto* slider = dynamic_cast<KC_GUI_SLIDER13*>(CreateGuiObject(doc.first_child()));
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->GetType(), 11);
    EXPECT_FLOAT_EQ(slider->GetFrameSize(), 0.0f) << "unknown before the texture loads";
    // With a frame size of 0 the button stands on START itself; after the load it moves half a
    // frame in, to 100 + 20 / 2 = 110.
    EXPECT_FLOAT_EQ(WorldX(slider->GetDecreaseTransform()), 100.0f);
    KCCallback* record = slider->GetValueChangedCallback();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->name, "moved") << "VALUE_CHANGED in exact case only";
    EXPECT_EQ(record->user, reinterpret_cast<uintptr_t>(slider));
    // The XML gives the record only a name; the function is set here so that a change of value can
    // be seen in Hooks().
    record->function = &widget_test::HookOther;

    Add(slider, false);
    EXPECT_TRUE(slider->IsLoaded());
    EXPECT_FLOAT_EQ(slider->GetFrameSize(), 20.0f);
    EXPECT_FLOAT_EQ(WorldX(slider->GetDecreaseTransform()), 110.0f);
    // The load places the knob at 140 + 10 times 3.2 = 172, and the fill is the 32 pixels behind
    // it.
    EXPECT_FLOAT_EQ(WorldX(slider->GetKnobTransform()), 172.0f);
    EXPECT_FLOAT_EQ(slider->GetFillLength(), 32.0f);
    EXPECT_FLOAT_EQ(slider->GetQuad(KS_SLIDER_PIECES::kFill)->GetHeight(), 32.0f);
    // Forgets any calls made so far, so the entry checked below comes from the click.
    widget_test::Hooks().clear();

    MoveTo(490, 300);
    Click();
    EXPECT_FLOAT_EQ(slider->GetValue(), 15.0f);
    EXPECT_FLOAT_EQ(slider->GetQuad(KS_SLIDER_PIECES::kFill)->GetHeight(), 48.0f) << "the fill follows the knob";
    ASSERT_FALSE(widget_test::Hooks().empty());
    EXPECT_EQ(widget_test::Hooks().back().widget, reinterpret_cast<uintptr_t>(slider));
    // The increase button shows its hover frame (3 + 1 of 13).
    EXPECT_FLOAT_EQ(slider->GetQuad(KS_SLIDER_PIECES::kIncrease)->vertices[0].u, 4.0f / 13.0f);
    EXPECT_EQ(Frame(), nullptr) << "its update reports nothing";

    // This slider takes its texture at load and gives it back at unload, unlike the 12-frame one
    // in the next test.
    gui->UnloadResources();
    EXPECT_EQ(Refs("slider13.png"), 0);
    gui->LoadResources();
    EXPECT_EQ(Refs("slider13.png"), 1);
}

TEST_F(WidgetSliderTest, TheTwelveFrameSliderGivesItsTextureBackWhenDestroyed) {
    // The returned pointer is not kept, because gui.reset() below destroys the slider along with
    // the GUI.
    Horizontal();
    EXPECT_EQ(Refs("slider12.png"), 1) << "taken by the reader";
    gui->UnloadResources();
    EXPECT_EQ(Refs("slider12.png"), 1) << "kept while the slider lives";
    gui.reset();
    EXPECT_EQ(Refs("slider12.png"), 0);
}

// --- the simple slider --------------------------------------------------------------

// Track 200 x 20 at (300, 200), runner 20 x 20: the runner's centre travels
// from 210 to 390.
class WidgetSimpleSliderTest : public widget_test::WidgetFixture {
protected:
    // The position is the track's centre, so the track spans 200 to 400, and the runner, held
    // inside it, has 200 - 20 = 180 pixels of travel.
    KC_GUI_SIMPLE_SLIDER* AddSlider(const char* runner = "runner.png") {
        auto* s = new KC_GUI_SIMPLE_SLIDER(10, Name("track.png"), Name(runner));
        s->SetPosition(300, 200, 0);
        return Add(s, false);
    }
    float RunnerX(const KC_GUI_SIMPLE_SLIDER* s) { return s->GetRunnerTransform().GetWorld().position.x; }
};

struct RunnerCase {
    int x;
    float value;
    float runner;
};

void PrintTo(const RunnerCase& c, std::ostream* os) { *os << "pointer at " << c.x; }

class WidgetSimpleSliderDrag : public WidgetSimpleSliderTest, public ::testing::WithParamInterface<RunnerCase> {};

TEST_P(WidgetSimpleSliderDrag, TheRunnerFollowsThePointerWithinItsTravel) {
    const RunnerCase& c = GetParam();
    KC_GUI_SIMPLE_SLIDER* s = AddSlider();
    EXPECT_FLOAT_EQ(s->GetTravel(), 180.0f);
    // The runner is taken 2 pixels right of its centre, yet dragging to 300 puts the centre at
    // exactly 300: the offset of the grip is not kept. The drag also goes on at y 260, below the
    // track, since only x counts.
    MoveTo(212, 205);
    Button(true, SDL_BUTTON_RIGHT);  // any button takes the runner
    MoveTo(c.x, 260);
    Button(false, SDL_BUTTON_RIGHT);
    EXPECT_FLOAT_EQ(s->GetValue(), c.value) << c.x;
    EXPECT_FLOAT_EQ(RunnerX(s), c.runner) << c.x;
    EXPECT_EQ(Reports(), (std::vector<std::string>{"down:10:7", "move:10:9", "up:10:8"}));
}

// The value is (x - 210) / 180, held to 0..1: 255 gives 45 / 180 = 0.25, while 100 and 999 end at
// the two limits.
INSTANTIATE_TEST_SUITE_P(Table, WidgetSimpleSliderDrag,
                         ::testing::Values(RunnerCase{300, 0.5f, 300.0f}, RunnerCase{255, 0.25f, 255.0f},
                                           RunnerCase{100, 0.0f, 210.0f}, RunnerCase{999, 1.0f, 390.0f},
                                           RunnerCase{390, 1.0f, 390.0f}),
    table_names::ByPrint());

TEST_F(WidgetSimpleSliderTest, APressOnTheTrackBesideTheRunnerDoesNotDrag) {
    KC_GUI_SIMPLE_SLIDER* s = AddSlider();
    // At value 0 the runner covers x 200 to 220, so this press hits bare track, and neither the
    // press nor the move is reported.
    MoveTo(300, 200);
    Button(true);
    MoveTo(350, 200);
    Button(false);
    EXPECT_FLOAT_EQ(s->GetValue(), 0.0f);
    EXPECT_EQ(Reports(), std::vector<std::string>());
}

TEST_F(WidgetSimpleSliderTest, SetValueClampsOnceLoaded) {
    // Added in separate steps, since AddSlider() would load at once and the first SetValue() has
    // to come before the load.
    auto* s = new KC_GUI_SIMPLE_SLIDER(10, Name("track.png"), Name("runner.png"));
    s->SetPosition(300, 200, 0);
    s->SetValue(0.75f);
    gui->AddObject(s);
    gui->Rebuild();
    EXPECT_FLOAT_EQ(s->GetValue(), 0.75f);
    gui->LoadResources();
    // 210 + 0.75 times 180 = 345.
    EXPECT_FLOAT_EQ(RunnerX(s), 345.0f) << "placed for the value given before the load";
    s->SetValue(1.5f);
    EXPECT_FLOAT_EQ(s->GetValue(), 1.0f);
    EXPECT_FLOAT_EQ(RunnerX(s), 390.0f);
    s->SetValue(-2.0f);
    EXPECT_FLOAT_EQ(s->GetValue(), 0.0f);
    s->SetValue(0.5f);
    EXPECT_FLOAT_EQ(RunnerX(s), 300.0f);

    gui->Draw();
    const std::vector<KS_VERTEX> track = VerticesOf("track.png");
    // Two quads of four vertices: the whole track first, then the filled part from index 4.
    ASSERT_EQ(track.size(), 8u);
    const widget_test::KS_BOX empty = widget_test::BoxOf(track, 0);
    const widget_test::KS_BOX filled = widget_test::BoxOf(track, 4);
    EXPECT_FLOAT_EQ(empty.left, 200.0f);
    EXPECT_FLOAT_EQ(empty.right, 400.0f);
    EXPECT_FLOAT_EQ(track[1].u, 0.5f);
    EXPECT_FLOAT_EQ(filled.left, 200.0f);
    EXPECT_FLOAT_EQ(filled.right, 300.0f) << "filled up to the runner's centre";
    // The texture holds the empty track in its left half and the filled one in its right half. At
    // value 0.5 the fill shows half of the right part, so u runs from 0.5 to 0.5 + 0.25 = 0.75.
    EXPECT_FLOAT_EQ(track[4].u, 0.5f);
    EXPECT_FLOAT_EQ(track[5].u, 0.75f);
}

TEST_F(WidgetSimpleSliderTest, WithoutTravelTheValueReadsZero) {
    // With no travel, dividing by it would give 0 / 0, which is NaN. The slider has to report 0
    // and leave the runner at the track's centre, even after SetValue(0.7) and a drag.
    KC_GUI_SIMPLE_SLIDER* s = AddSlider("wide_runner.png");
    EXPECT_FLOAT_EQ(s->GetTravel(), 0.0f);
    s->SetValue(0.7f);
    EXPECT_FLOAT_EQ(s->GetValue(), 0.0f);
    MoveTo(300, 200);
    Button(true);
    MoveTo(350, 200);
    Button(false);
    EXPECT_FALSE(std::isnan(s->GetValue()));
    EXPECT_FLOAT_EQ(s->GetValue(), 0.0f);
    EXPECT_FLOAT_EQ(RunnerX(s), 300.0f);
}

}  // namespace

// Check boxes driven by real SDL pointer events through the platform's
// message pump: the five-frame box's states and the switch's slide.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gui/checkbox.h"
#include "widget_fixture.h"
#include "support/table_names.h"

using namespace KSM;
using widget_test::HookNames;
using widget_test::Name;

namespace {

// The box sits at (200, 100): its frame (and hit area) spans x 190..210 and
// y 90..110, edges outside.
class WidgetCheckboxTest : public widget_test::WidgetFixture {
protected:
    KC_GUI_CHECKBOX5* AddBox(bool load = true) {
        auto* box = new KC_GUI_CHECKBOX5(7, Name("box.png"));
        box->SetPosition(200, 100, 0);
        // Skips Add, so the box gets no callbacks and no resources, and a test can look at it
        // before its first load.
        if (!load) {
            gui->AddObject(box);
            return box;
        }
        return Add(box);
    }
};

enum class Act { Move, Down, Up };
struct Action {
    Act act;
    int x = 0, y = 0;  // Move: where; Down/Up: 0 left button, 1 right button
};
Action In() { return {Act::Move, 200, 100}; }
Action Out() { return {Act::Move, 400, 400}; }
// The button choice travels in x, which the script reads back as a flag. Down(1) is therefore a
// right press, not a press at x 1.
Action Down(int right = 0) { return {Act::Down, right, 0}; }
Action Up(int right = 0) { return {Act::Up, right, 0}; }

// Expected results after all steps. In the table state 0 is plain, 1 hovered and 3 checked. A
// report reads walk, widget id and code, and set beside the hooks the codes are 3 enter, 4 leave,
// 7 press and 8 click.
struct BoxCase {
    const char* name;
    bool startChecked;
    std::vector<Action> steps;
    bool checked;
    int32_t state;
    std::vector<std::string> reports;
    std::vector<std::string> hooks;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of BoxCase.
// Without it a case would be printed as raw bytes.
void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

// The fixture already derives from testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class WidgetCheckboxScript : public WidgetCheckboxTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(WidgetCheckboxScript, StatesEventsAndCallbacks) {
    const BoxCase& c = GetParam();
    KC_GUI_CHECKBOX5* box = AddBox();
    box->SetChecked(c.startChecked, true);
    // Drops the walks recorded so far, so the comparison holds only those of the script. The hooks
    // are not cleared, so a callback fired by SetChecked would show up as an extra name.
    Reports();
    for (const Action& s : c.steps) {
        const Uint8 button = s.x ? SDL_BUTTON_RIGHT : SDL_BUTTON_LEFT;
        if (s.act == Act::Move) MoveTo(s.x, s.y);
        if (s.act == Act::Down) Button(true, button);
        if (s.act == Act::Up) Button(false, button);
    }
    EXPECT_EQ(box->IsChecked(), c.checked) << c.name;
    EXPECT_EQ(box->GetState(), c.state) << c.name;
    EXPECT_EQ(Reports(), c.reports) << c.name;
    EXPECT_EQ(HookNames(), c.hooks) << c.name;
    for (const auto& hook : widget_test::Hooks()) EXPECT_EQ(hook.widget, reinterpret_cast<uintptr_t>(box)) << c.name;
}

// Walks that return nothing leave no report, which is why moving off a checked box adds no entry.
// The drag cases differ by starting state: an unchecked box released outside is still checked,
// while a checked box released outside stays as it was.
INSTANTIATE_TEST_SUITE_P(
    Table, WidgetCheckboxScript,
    ::testing::Values(
        BoxCase{"a left click checks", false, {In(), Down(), Up()}, true, 3,
                {"move:7:3", "down:7:7", "up:7:8"}, {"enter", "press", "click"}},
        BoxCase{"any button presses", false, {In(), Down(1), Up(1)}, true, 3,
                {"move:7:3", "down:7:7", "up:7:8"}, {"enter", "press", "click"}},
        BoxCase{"dragged off while pressed it still checks, without a leave", false,
                {In(), Down(), Out(), Up()}, true, 3, {"move:7:3", "down:7:7", "up:7:8"},
                {"enter", "press", "click"}},
        BoxCase{"a click on a checked box unchecks it and leaves it hovered", true, {In(), Down(), Up()}, false,
                1, {"move:7:3", "down:7:7", "up:7:8"}, {"enter", "press", "click"}},
        BoxCase{"every move over a checked box reports enter", true, {In(), In(), Out()}, true, 3,
                {"move:7:3", "move:7:3"}, {"enter", "enter"}},
        BoxCase{"a checked box dragged off before release stays checked", true, {In(), Down(), Out(), Up()}, true,
                3, {"move:7:3", "down:7:7"}, {"enter", "press"}},
        BoxCase{"hover and leave", false, {In(), Out()}, false, 0, {"move:7:3", "move:7:4"}, {"enter", "leave"}},
        BoxCase{"a release without a press", false, {In(), Up()}, false, 1, {"move:7:3"}, {"enter"}},
        BoxCase{"a press beside the box", false, {Out(), Down(), Up()}, false, 0, {}, {}},
        BoxCase{"the edge of the frame is outside", false, {{Act::Move, 210, 100}, Down(), Up()}, false, 0, {},
                {}}),
    table_names::ByPrint());

TEST_F(WidgetCheckboxTest, TakesNoInputAndNoSizeBeforeItsFirstLoad) {
    KC_GUI_CHECKBOX5* box = AddBox(false);
    // Must be dropped: after the load the hit area is 20 wide, the width of one frame, and not 50.
    box->SetSize(50, 50);
    MoveTo(200, 100);
    Click();
    EXPECT_FALSE(box->IsChecked());
    EXPECT_EQ(Reports(), std::vector<std::string>());

    gui->LoadResources();
    EXPECT_EQ(box->GetHitArea().width, 20.0f) << "the size given before the load had no effect";
    box->SetSize(40, 30);
    EXPECT_EQ(box->GetQuad()->GetWidth(), 40.0f);
    EXPECT_EQ(box->GetHitArea().width, 40.0f);
    EXPECT_EQ(box->GetHitArea().height, 30.0f);
    // At 40 wide the box spans x 180 to 220, so 218 hits it. The original frame ended at 210, so
    // this click proves that the hit area grew with the quad.
    MoveTo(218, 100);  // inside the larger frame only
    Click();
    EXPECT_TRUE(box->IsChecked());
}

TEST_F(WidgetCheckboxTest, TheCheckMarkIsDrawnOverTheFrameBeneathIt) {
    KC_GUI_CHECKBOX5* box = AddBox();
    // Draws once and gives the u of a quad's first vertex, or -1 if that quad was not drawn, a
    // value no frame has. The strip holds five frames, so frame n starts at n * 0.2: 0 plain, 0.2
    // hovered, 0.4 pressed and 0.6 the mark.
    auto firstU = [&](size_t quad) {
        gui->Draw();
        const std::vector<KS_VERTEX> v = VerticesOf("box.png");
        return v.size() > quad * 4 ? v[quad * 4].u : -1.0f;
    };
    EXPECT_FLOAT_EQ(firstU(0), 0.0f);  // normal
    box->SetChecked(true, false);
    gui->Draw();
    const std::vector<KS_VERTEX> checked = VerticesOf("box.png");
    // Eight vertices are two quads. The later one covers the earlier, so their order is part of
    // what is tested.
    ASSERT_EQ(checked.size(), 8u);
    EXPECT_FLOAT_EQ(checked[0].u, 0.0f) << "the plain box beneath";
    EXPECT_FLOAT_EQ(checked[4].u, 0.6f) << "then the mark";
    MoveTo(200, 100);
    EXPECT_FLOAT_EQ(firstU(0), 0.2f) << "hovered while checked";
    Button(true);
    EXPECT_FLOAT_EQ(firstU(0), 0.4f) << "pressed while checked";
    // The press changes only the frame beneath, and the mark stays in place.
    EXPECT_FLOAT_EQ(firstU(1), 0.6f);
}

// --- the switch ----------------------------------------------------------------

// The switch sits at (500, 400): panel 60 x 30, knob 20 wide, so the knob
// rests at -20 (checked) or +20 (unchecked).
class WidgetSwitchTest : public widget_test::WidgetFixture {
protected:
    KC_GUI_CHECKBOX_IOS* AddSwitch(bool load = true) {
        auto* s = new KC_GUI_CHECKBOX_IOS(9, Name("switch.png"), Name("knob.png"));
        s->SetPosition(500, 400, 0);
        if (!load) {
            gui->AddObject(s);
            return s;
        }
        return Add(s);
    }
    // The position is relative to the switch, so a resting knob reads -20 or 20 and not 480 or
    // 520. The ends follow from the free room on each side: (60 - 20) / 2 = 20.
    float KnobX(const KC_GUI_CHECKBOX_IOS* s) { return s->GetKnobTransform().position.x; }
    // Runs update frames of 0.1 s until the slide has ended (at most 20).
    void FinishSlide(const KC_GUI_CHECKBOX_IOS* s) {
        // The limit allows 2 seconds of slide time. A slide that does not end then fails the check
        // below and does not hang the test.
        for (int i = 0; i < 20 && !s->IsReady(); ++i) Frame(0.1f);
        EXPECT_TRUE(s->IsReady());
    }
};

TEST_F(WidgetSwitchTest, APressClicksAtOnceAndSlidesTheKnob) {
    KC_GUI_CHECKBOX_IOS* s = AddSwitch();
    EXPECT_TRUE(s->IsChecked());
    EXPECT_EQ(s->GetLeftEnd(), -20);
    EXPECT_EQ(s->GetRightEnd(), 20);
    EXPECT_EQ(KnobX(s), -20.0f);

    MoveTo(520, 400);
    Reports();
    Button(true);
    // The switch gives code 8 on the press itself, where the check box gives 7 on the press and 8
    // on the release.
    EXPECT_EQ(Reports(), std::vector<std::string>{"down:9:8"}) << "the click comes with the press";
    // The checked value flips at once, ahead of the knob, which is still on its way. IsReady tells
    // whether it has arrived.
    EXPECT_FALSE(s->IsChecked());
    EXPECT_FALSE(s->IsReady());
    Button(false);
    EXPECT_EQ(Reports(), std::vector<std::string>()) << "the release reports nothing";

    Frame(0.1f);
    Frame(0.1f);
    EXPECT_GT(KnobX(s), -20.0f);
    EXPECT_LT(KnobX(s), 20.0f);
    // A press during the slide is reported but changes nothing.
    Button(true, SDL_BUTTON_RIGHT);
    EXPECT_EQ(Reports(), std::vector<std::string>{"down:9:8"});
    EXPECT_FALSE(s->IsChecked());
    // Releases the button so that the click after the slide begins with a fresh press.
    Button(false, SDL_BUTTON_RIGHT);

    FinishSlide(s);
    EXPECT_FLOAT_EQ(KnobX(s), 20.0f);
    EXPECT_FALSE(s->IsChecked());

    // Any button turns it back once the knob rests.
    Click(SDL_BUTTON_RIGHT);
    EXPECT_TRUE(s->IsChecked());
    FinishSlide(s);
    EXPECT_FLOAT_EQ(KnobX(s), -20.0f);
}

TEST_F(WidgetSwitchTest, APressBesideThePanelDoesNothing) {
    KC_GUI_CHECKBOX_IOS* s = AddSwitch();
    // The panel spans x 470 to 530, so this point lies one pixel beyond its right edge.
    MoveTo(531, 400);
    Reports();
    Click();
    EXPECT_EQ(Reports(), std::vector<std::string>());
    EXPECT_TRUE(s->IsChecked());
    EXPECT_TRUE(s->IsReady());
}

TEST_F(WidgetSwitchTest, SetCheckedIsIgnoredBeforeTheFirstLoadAndCanJump) {
    KC_GUI_CHECKBOX_IOS* s = AddSwitch(false);
    s->SetChecked(false, true);
    EXPECT_TRUE(s->IsChecked()) << "the switch starts checked";
    gui->LoadResources();
    EXPECT_TRUE(s->IsChecked());

    s->SetChecked(false, true);
    EXPECT_FALSE(s->IsChecked());
    EXPECT_TRUE(s->IsReady());
    EXPECT_EQ(KnobX(s), 20.0f) << "immediate: no slide";

    s->SetChecked(true, false);
    EXPECT_FALSE(s->IsReady());
    // Even an immediate change is refused during a slide. The running slide keeps its target, so
    // the knob ends at -20, checked.
    s->SetChecked(false, true);
    EXPECT_TRUE(s->IsChecked()) << "ignored while the knob slides";
    FinishSlide(s);
    EXPECT_FLOAT_EQ(KnobX(s), -20.0f);
}

TEST_F(WidgetSwitchTest, ADestroyedSwitchTakesItsRunningSlideWithIt) {
    KC_GUI_CHECKBOX_IOS* s = AddSwitch();
    s->SetChecked(false, false);
    ASSERT_FALSE(s->IsReady());
    // Unloads while the slide is still running, so the switch is destroyed in the middle of a
    // move.
    gui->UnloadResources();
    gui.reset();  // the slide's bot goes with the switch, its target with it
    // Refs gives -1 for a file the repository does not know, so 0 means the item is still listed
    // and its references were all given back.
    EXPECT_EQ(Refs("switch.png"), 0);
    EXPECT_EQ(Refs("knob.png"), 0);
}

}  // namespace

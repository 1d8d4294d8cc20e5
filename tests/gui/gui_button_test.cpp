// The two push buttons driven by real SDL pointer and key events through the
// platform's message pump, the way the game's callbacks feed a window's GUI.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/core/callback.h"
#include "engine/files/resource_repository.h"
#include "engine/gui/button.h"
#include "engine/render/mesh.h"
#include "gui_fixture.h"
#include "support/table_names.h"

using namespace KSM;
using sprite_test::Name;

namespace {

// What the widgets' callback records received, in order.
std::vector<std::pair<std::string, uintptr_t>>& Hooks() {
    // The callbacks are plain functions without a capture, so they need a list that they can reach
    // from anywhere. It outlives each test, which is why SetUp clears it.
    static std::vector<std::pair<std::string, uintptr_t>> hooks;
    return hooks;
}
// The argument is the address of the widget as an integer; the BUTTON5 scenarios compare it with
// the button itself.
int32_t OnEnter(uintptr_t w) { Hooks().emplace_back("enter", w); return 0; }
int32_t OnLeave(uintptr_t w) { Hooks().emplace_back("leave", w); return 0; }
int32_t OnPressHook(uintptr_t w) { Hooks().emplace_back("press", w); return 0; }
int32_t OnClickHook(uintptr_t w) { Hooks().emplace_back("click", w); return 0; }

// A five-frame strip of 100 x 40 (frames 20 x 40) and a two-frame strip of
// 101 x 30 (frames 50 x 30).
class GuiButtonTest : public gui_test::GuiInputFixture {
protected:
    void WriteFiles() override {
        sprite_test::WritePng("b5.png", 100, 40, 0xFF3366AA);
        // The odd width matters: 101 / 2 gives 50 in integers, where a division in floating point
        // would give 50.5.
        sprite_test::WritePng("b2.png", 101, 30, 0xFFAA6633);
    }

    void SetUp() override {
        gui_test::GuiInputFixture::SetUp();
        Hooks().clear();
        // The records must exist before AddButton5 or AddButton2 runs, since Hook hands these
        // pointers to the button.
        enter = KCCallback::Create(&OnEnter);
        leave = KCCallback::Create(&OnLeave);
        press = KCCallback::Create(&OnPressHook);
        click = KCCallback::Create(&OnClickHook);
    }
    // The base goes first, while the records that the buttons point to are still there. The
    // fixture owns the four records, and buttons share them, so each is deleted once, here and not
    // by a widget.
    void TearDown() override {
        gui_test::GuiInputFixture::TearDown();
        for (KCCallback* r : {enter, leave, press, click}) delete r;
    }

    // Frame x in (190, 210), y in (80, 120).
    KC_GUI_BUTTON5* AddButton5(int32_t id = 5) {
        auto* b = new KC_GUI_BUTTON5(id, Name("b5.png"));
        // The position is the middle of the frame: 200 plus or minus 10 across and 100 plus or
        // minus 20 down.
        b->SetPosition(200, 100, 0);
        Hook(b);
        gui->AddObject(b);
        gui->Rebuild();
        // This gives the button its quad, without which it ignores input. It runs over the whole
        // GUI, so a second button loads the first one again, which must not add a reference.
        gui->LoadResources();
        return b;
    }
    // Hit area x in (475, 525), y in (285, 315).
    KC_GUI_BUTTON2* AddButton2(int32_t id = 2) {
        auto* b = new KC_GUI_BUTTON2(id, Name("b2.png"));
        b->SetPosition(500, 300, 0);
        Hook(b);
        gui->AddObject(b);
        gui->Rebuild();
        gui->LoadResources();
        return b;
    }
    // Every hooked button gets the same four records, so only the widget argument tells which
    // button a call came from.
    void Hook(KC_GUI_OBJECT* b) {
        b->SetEnterCallback(enter);
        b->SetLeaveCallback(leave);
        b->SetPressCallback(press);
        b->SetClickCallback(click);
    }

    // The code of the last walk of the given kind since the last call (0 for
    // none or a walk that returned nothing); checks the id on the way.
    int32_t LastCode(const char* walk, int32_t id) {
        // Stays -1 when no walk of this kind was recorded at all. An expected 0 therefore means
        // that the event did reach the GUI and no widget answered, not that nothing happened.
        int32_t code = -1;
        for (const gui_test::KS_WALK& w : walks) {
            if (w.walk != walk) continue;
            code = w.id < 0 ? 0 : w.code;
            if (w.id >= 0) {
                EXPECT_EQ(w.id, id);
            }
        }
        // Drops the walks of the other kinds as well, so a test has to ask about one event before
        // it sends the next.
        walks.clear();
        return code;
    }

    KCCallback* enter = nullptr;
    KCCallback* leave = nullptr;
    KCCallback* press = nullptr;
    KCCallback* click = nullptr;
};

// One input step of a scenario and what it must give.
struct Act {
    // In the tables below code 3 goes with enter, 4 with leave, 7 with press and 8 with click.
    // State 0 is normal, 1 hovered and 2 pressed.
    enum Kind { Move, LeftDown, LeftUp, RightDown, RightUp, SpaceDown, SpaceUp } kind;
    int x = 0, y = 0;
    int32_t code = 0;   // the code of the walk (or of the update, for BUTTON2)
    int32_t state = 0;  // the button's state afterwards
};

// Only builds a table row. Inside the fixture classes the name MoveTo means the member with two
// arguments, which sends the real event.
Act MoveTo(int x, int y, int32_t code, int32_t state) { return Act{Act::Move, x, y, code, state}; }
Act Do(Act::Kind kind, int32_t code, int32_t state) { return Act{kind, 0, 0, code, state}; }

// The hooks are the calls of the whole run in order, compared once after the last act; codes and
// states are compared after each act.
struct Scenario {
    const char* name;
    std::vector<Act> acts;
    std::vector<std::string> hooks;
};
// gtest finds this by the argument's type and prints the name instead of the raw bytes of the
// struct.
void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

class GuiButton5Scenarios : public GuiButtonTest, public ::testing::WithParamInterface<Scenario> {
protected:
    // Turns a row into a real event. The BUTTON2 scenarios inherit it, so both kinds of button get
    // the same input.
    void Perform(const Act& a) {
        switch (a.kind) {
            case Act::Move: MoveTo(a.x, a.y); break;
            case Act::LeftDown: Button(true); break;
            case Act::LeftUp: Button(false); break;
            case Act::RightDown: Button(true, SDL_BUTTON_RIGHT); break;
            case Act::RightUp: Button(false, SDL_BUTTON_RIGHT); break;
            case Act::SpaceDown: Key(true, SDLK_SPACE, SDL_SCANCODE_SPACE); break;
            case Act::SpaceUp: Key(false, SDLK_SPACE, SDL_SCANCODE_SPACE); break;
        }
    }
    static const char* WalkOf(const Act& a) {
        switch (a.kind) {
            case Act::Move: return "move";
            case Act::LeftDown:
            case Act::RightDown:
            case Act::SpaceDown: return "down";
            // Takes the three releases. A new kind of act would also land here and be looked up as
            // "up" unless it gets its own case.
            default: return "up";
        }
    }
};

TEST_P(GuiButton5Scenarios, StateMachine) {
    const Scenario& s = GetParam();
    KC_GUI_BUTTON5* b = AddButton5();
    for (size_t i = 0; i < s.acts.size(); ++i) {
        const Act& a = s.acts[i];
        Perform(a);
        // The code is read before the state because LastCode empties the record, which leaves the
        // next step with only its own walks.
        EXPECT_EQ(LastCode(WalkOf(a), 5), a.code) << s.name << ", step " << i;
        EXPECT_EQ(b->GetState(), a.state) << s.name << ", step " << i;
    }
    std::vector<std::string> hooks;
    for (const auto& h : Hooks()) {
        hooks.push_back(h.first);
        EXPECT_EQ(h.second, reinterpret_cast<uintptr_t>(b)) << "hooks get the widget";
    }
    EXPECT_EQ(hooks, s.hooks) << s.name;
}

// A press counts only on a hovered button, and a click only on a pressed one. In the drag case the
// move to x = 300 gives leave (4) and state 0, so the release finds nothing to click. Moving in
// with the button already held gives enter, but the release is then no click either. The borders
// are strict: 190 and 210 are outside, 191 and 209 inside.
INSTANTIATE_TEST_SUITE_P(
    Input, GuiButton5Scenarios,
    ::testing::Values(
        Scenario{"hover, press, click",
                 {MoveTo(200, 100, 3, 1), Do(Act::LeftDown, 7, 2), Do(Act::LeftUp, 8, 1)},
                 {"enter", "press", "click"}},
        Scenario{"press and drag off cancels",
                 {MoveTo(200, 100, 3, 1), Do(Act::LeftDown, 7, 2), MoveTo(300, 100, 4, 0), Do(Act::LeftUp, 0, 0)},
                 {"enter", "press", "leave"}},
        Scenario{"press without an earlier move",
                 {Do(Act::LeftDown, 0, 0), Do(Act::LeftUp, 0, 0)},
                 {}},
        Scenario{"right button and keys never press",
                 {MoveTo(200, 100, 3, 1), Do(Act::RightDown, 0, 1), Do(Act::RightUp, 0, 1), Do(Act::SpaceDown, 0, 1),
                  Do(Act::SpaceUp, 0, 1), Do(Act::LeftDown, 7, 2), Do(Act::RightUp, 0, 2), Do(Act::LeftUp, 8, 1)},
                 {"enter", "press", "click"}},
        Scenario{"moves inside report once",
                 {MoveTo(200, 100, 3, 1), MoveTo(205, 110, 0, 1), MoveTo(500, 500, 4, 0), MoveTo(600, 500, 0, 0)},
                 {"enter", "leave"}},
        Scenario{"edges are outside",
                 {MoveTo(190, 100, 0, 0), MoveTo(210, 100, 0, 0), MoveTo(200, 80, 0, 0), MoveTo(200, 120, 0, 0),
                  MoveTo(191, 81, 3, 1), MoveTo(209, 119, 0, 1), MoveTo(210, 119, 4, 0)},
                 {"enter", "leave"}},
        Scenario{"release while only hovered does nothing",
                 {MoveTo(200, 100, 3, 1), Do(Act::LeftUp, 0, 1), Do(Act::LeftDown, 7, 2), MoveTo(201, 101, 0, 2),
                  Do(Act::LeftUp, 8, 1)},
                 {"enter", "press", "click"}},
        Scenario{"press outside, move in, release",
                 {MoveTo(400, 400, 0, 0), Do(Act::LeftDown, 0, 0), MoveTo(200, 100, 3, 1), Do(Act::LeftUp, 0, 1)},
                 {"enter"}}),
    table_names::ByPrint());

TEST_F(GuiButtonTest, FiveFrameStripShowsTheFrameOfTheState) {
    KC_GUI_BUTTON5* b = AddButton5();
    KS_QUAD* quad = b->GetQuad();
    ASSERT_NE(quad, nullptr);
    EXPECT_FLOAT_EQ(quad->GetWidth(), 20);
    EXPECT_FLOAT_EQ(quad->GetHeight(), 40);
    EXPECT_FLOAT_EQ(b->GetTransform()->pivot.x, 10) << "the pivot is the frame's centre";
    EXPECT_FLOAT_EQ(b->GetTransform()->pivot.y, 20);
    // Reads through the quad on each call, so it gives the present frame. The left edge is the
    // state divided by five: 1 gives 0.2, 2 gives 0.4 and 4 gives 0.8.
    auto frameLeft = [&] { return quad->vertices[0].u; };
    EXPECT_FLOAT_EQ(frameLeft(), 0.0f);
    MoveTo(200, 100);
    EXPECT_FLOAT_EQ(frameLeft(), 0.2f);
    Button(true);
    EXPECT_FLOAT_EQ(frameLeft(), 0.4f);
    b->Disable();
    EXPECT_FLOAT_EQ(frameLeft(), 0.8f);
    EXPECT_TRUE(b->IsEnabled()) << "the look only";
    // Enable goes back to the normal frame although the pointer still lies over the button; hover
    // returns only with a later move.
    b->Enable();
    EXPECT_FLOAT_EQ(frameLeft(), 0.0f);
}

TEST_F(GuiButtonTest, DisabledButtonsReportNothingAndReEnablingUnderThePointerReportsEnter) {
    KC_GUI_BUTTON5* b = AddButton5();
    MoveTo(200, 100);
    ASSERT_EQ(b->GetState(), KC_GUI_BUTTON5::kHover);

    // The look of Disable: state 4, still enabled, matches no rule.
    b->Disable();
    // Without this the enter reported by the first move would still be in the record and fail the
    // loop below.
    walks.clear();
    MoveTo(201, 100);
    Button(true);
    Button(false);
    MoveTo(500, 500);
    MoveTo(200, 100);
    for (const auto& w : walks) EXPECT_EQ(w.id, -1) << w.walk;
    EXPECT_EQ(b->GetState(), KC_GUI_BUTTON5::kDisabled);

    // SetEnable(false): no input reaches it at all.
    b->SetEnable(false);
    walks.clear();
    MoveTo(202, 100);
    // Zero rather than -1: the walk took place, but it passed the button by.
    EXPECT_EQ(LastCode("move", 5), 0);

    // Enabled under the pointer: normal, and the next move reports enter.
    EnableGuiButton(gui.get(), 5);
    EXPECT_EQ(b->GetState(), KC_GUI_BUTTON5::kNormal);
    MoveTo(203, 100);
    EXPECT_EQ(LastCode("move", 5), KS_GUI_ENTER);
}

TEST_F(GuiButtonTest, InsideTestIgnoresScale) {
    KC_GUI_BUTTON5* b = AddButton5();
    b->GetTransform()->SetScale(2, 2, 1);
    // Doubled, the frame spans x from 180 to 220, and unscaled from 190 to 210; 215 lies between
    // the two borders.
    MoveTo(215, 100);  // on the drawn, doubled frame, off the unscaled one
    EXPECT_EQ(LastCode("move", 5), 0);
    MoveTo(205, 100);
    EXPECT_EQ(LastCode("move", 5), KS_GUI_ENTER);
}

TEST_F(GuiButtonTest, InsideTestFollowsTheParentChain) {
    auto* panel = new gui_test::KCProbe(1);
    panel->SetPosition(100, 50, 0);
    auto* b = new KC_GUI_BUTTON5(5, Name("b5.png"));
    // The positions add up along the parents: 100 + 100 across and 50 + 50 down.
    b->SetPosition(100, 50, 0);  // (200, 100) on the screen
    panel->AddChild(b);
    gui->AddObject(panel);
    gui->LoadResources();
    MoveTo(200, 100);
    EXPECT_EQ(LastCode("move", 5), KS_GUI_ENTER);
    Button(true);
    EXPECT_EQ(LastCode("down", 5), KS_GUI_PRESS);
    EXPECT_TRUE(panel->IsFocused()) << "a press focuses the path to the button";
}

TEST_F(GuiButtonTest, OnlyTheHoveredSiblingPresses) {
    KC_GUI_BUTTON5* left = AddButton5(5);
    auto* right = new KC_GUI_BUTTON5(6, Name("b5.png"));
    // Spans x from 250 to 270, clear of the left button, which ends at 210. It gets no hooks, so
    // it also shows that a button works without callbacks.
    right->SetPosition(260, 100, 0);
    gui->AddObject(right);
    gui->LoadResources();
    MoveTo(200, 100);
    // The left button's leave ends this walk: the right one sees the pointer
    // from the next move on.
    MoveTo(260, 100);
    EXPECT_EQ(left->GetState(), KC_GUI_BUTTON5::kNormal);
    EXPECT_FALSE(left->IsFocused());
    EXPECT_EQ(right->GetState(), KC_GUI_BUTTON5::kNormal);
    // Still inside the right button, but the leave is already done, so this walk gets as far as
    // the right one.
    MoveTo(261, 100);
    EXPECT_EQ(right->GetState(), KC_GUI_BUTTON5::kHover);
    walks.clear();
    Button(true);
    // One press makes one walk, and its single result must name the right button, though the left
    // one comes earlier in the GUI.
    ASSERT_EQ(walks.size(), 1u);
    EXPECT_EQ(walks[0].id, 6);
    EXPECT_EQ(walks[0].code, KS_GUI_PRESS);
    EXPECT_EQ(right->GetState(), KC_GUI_BUTTON5::kPressed);
    EXPECT_EQ(left->GetState(), KC_GUI_BUTTON5::kNormal);
}

// A button left hovered while a sibling's click took the focus (a window
// closed under the pointer and opened again): the next move over it gives the
// focus back, so its press works without leaving it first.
TEST_F(GuiButtonTest, AHoveredButtonThatLostTheFocusTakesItBackOnTheNextMove) {
    KC_GUI_BUTTON5* b = AddButton5();
    MoveTo(200, 100);
    ASSERT_EQ(b->GetState(), KC_GUI_BUTTON5::kHover);
    // Takes the focus away from the whole tree but leaves the button's state at hover, the
    // mismatch that this test is about.
    gui->GetRoot()->SetFocusTree(false);
    // A move inside a hovered button reports no second enter, yet it must restore the focus, or
    // the press below would not reach the button.
    MoveTo(201, 100);
    EXPECT_TRUE(b->IsFocused());
    walks.clear();
    Button(true);
    EXPECT_EQ(LastCode("down", 5), KS_GUI_PRESS);
    Button(false);
    EXPECT_EQ(LastCode("up", 5), KS_GUI_CLICK);
}

TEST_F(GuiButtonTest, WithoutItsQuadAButtonIgnoresInput) {
    auto* b = new KC_GUI_BUTTON5(5, Name("b5.png"));
    b->SetPosition(200, 100, 0);
    gui->AddObject(b);  // resources never loaded
    MoveTo(200, 100);
    Button(true);
    Button(false);
    for (const auto& w : walks) EXPECT_EQ(w.id, -1) << w.walk;
    EXPECT_EQ(b->GetQuad(), nullptr);
    // Called directly, past the GUI's own drawing, to show that the button itself copes with a
    // null quad.
    b->Draw();
    EXPECT_TRUE(TakeDraws().empty());
}

TEST_F(GuiButtonTest, TexturesComeAndGoWithTheResources) {
    KC_GUI_BUTTON5* five = AddButton5();
    KC_GUI_BUTTON2* two = AddButton2();
    KCResourceItem* item5 = Item("b5.png");
    KCResourceItem* item2 = Item("b2.png");
    ASSERT_NE(item5, nullptr);
    ASSERT_NE(item2, nullptr);
    EXPECT_EQ(item5->refCount, 1);
    EXPECT_EQ(item2->refCount, 1);
    // Kept for the comparison after the reload, when the quad must show the same texture object
    // again and not the default one.
    KS_TEXTURE* texture5 = five->GetQuad()->GetTexture();

    gui->LoadResources();  // loading twice holds no second reference
    EXPECT_EQ(item5->refCount, 1);
    EXPECT_EQ(item2->refCount, 1);

    gui->UnloadResources();
    EXPECT_EQ(item5->refCount, 0);
    EXPECT_EQ(item2->refCount, 0);
    EXPECT_EQ(five->GetQuad()->GetTexture(), DefaultTexture());
    EXPECT_EQ(two->GetQuad()->GetTexture(), DefaultTexture());
    // A second unload must not release again, or the count would fall below zero.
    gui->UnloadResources();
    EXPECT_EQ(item5->refCount, 0);

    gui->LoadResources();
    EXPECT_EQ(item5->refCount, 1);
    EXPECT_EQ(item2->refCount, 1);
    EXPECT_EQ(five->GetQuad()->GetTexture(), texture5);
    EXPECT_FLOAT_EQ(five->GetQuad()->GetWidth(), 20) << "the frame keeps its size";
    EXPECT_FLOAT_EQ(two->GetQuad()->GetWidth(), 50);
}

TEST_F(GuiButtonTest, HiddenButtonsDrawNothing) {
    KC_GUI_BUTTON5* five = AddButton5();
    KC_GUI_BUTTON2* two = AddButton2();
    // Empties the record, so that only the draws of the next call are counted.
    TakeDraws();
    gui->Draw();
    auto draws = TakeDraws();
    size_t vertices = 0;
    // Adds up vertices and not draws, because the two quads may come as one batch or as two. Four
    // vertices each make 8.
    for (const auto& d : draws) vertices += d.vertices.size();
    EXPECT_EQ(vertices, 8u) << "two quads";

    five->SetVisible(false);
    two->SetVisible(false);
    gui->Draw();
    EXPECT_TRUE(TakeDraws().empty());
}

// --- BUTTON2 -------------------------------------------------------------------

class GuiButton2Scenarios : public GuiButton5Scenarios {};

TEST_P(GuiButton2Scenarios, StateMachine) {
    const Scenario& s = GetParam();
    KC_GUI_BUTTON2* b = AddButton2();
    for (size_t i = 0; i < s.acts.size(); ++i) {
        const Act& a = s.acts[i];
        Perform(a);
        // This button reports through Update and not through the walks, so the walks are dropped
        // unread.
        walks.clear();
        // One update follows each act, as one frame would. It returns null when there is nothing
        // to report, which counts as code 0.
        KS_GUI_EVENT* e = gui->Update();  // the frame's update after the pump
        EXPECT_EQ(e ? e->code : 0, a.code) << s.name << ", step " << i;
        if (e) {
            EXPECT_EQ(e->id, 2);
        }
        EXPECT_EQ(b->GetState(), a.state) << s.name << ", step " << i;
    }
    std::vector<std::string> hooks;
    for (const auto& h : Hooks()) hooks.push_back(h.first);
    EXPECT_EQ(hooks, s.hooks) << s.name;
}

// There is no hover state here, so the first move over the button gives 0 and no enter hook.
// Unlike the five-frame button, this one clicks when the pointer slides off: the move to x = 600
// gives 8 and state 0, and the later release gives nothing. A press made outside doesn't take hold
// when the pointer moves in. The borders are outside again: 475 and 315 miss, while (524, 314)
// hits.
INSTANTIATE_TEST_SUITE_P(
    Input, GuiButton2Scenarios,
    ::testing::Values(
        Scenario{"press and release",
                 {MoveTo(500, 300, 0, 0), Do(Act::LeftDown, 7, 2), MoveTo(505, 305, 0, 2), Do(Act::LeftUp, 8, 0)},
                 {"press", "click"}},
        Scenario{"sliding off clicks",
                 {MoveTo(500, 300, 0, 0), Do(Act::LeftDown, 7, 2), MoveTo(600, 300, 8, 0), Do(Act::LeftUp, 0, 0)},
                 {"press", "click"}},
        Scenario{"press outside",
                 {MoveTo(600, 300, 0, 0), Do(Act::LeftDown, 0, 0), MoveTo(500, 300, 0, 0), Do(Act::LeftUp, 0, 0)},
                 {}},
        Scenario{"other buttons and keys",
                 {MoveTo(500, 300, 0, 0), Do(Act::RightDown, 0, 0), Do(Act::RightUp, 0, 0), Do(Act::SpaceDown, 0, 0),
                  Do(Act::SpaceUp, 0, 0)},
                 {}},
        Scenario{"edges are outside",
                 {MoveTo(475, 300, 0, 0), Do(Act::LeftDown, 0, 0), Do(Act::LeftUp, 0, 0), MoveTo(500, 315, 0, 0),
                  Do(Act::LeftDown, 0, 0), Do(Act::LeftUp, 0, 0), MoveTo(524, 314, 0, 0), Do(Act::LeftDown, 7, 2)},
                 {"press"}}),
    table_names::ByPrint());

TEST_F(GuiButtonTest, TwoFrameStripHalvesTheWidthInIntegers) {
    KC_GUI_BUTTON2* b = AddButton2();
    ASSERT_NE(b->GetQuad(), nullptr);
    EXPECT_FLOAT_EQ(b->GetQuad()->GetWidth(), 50);
    EXPECT_FLOAT_EQ(b->GetQuad()->GetHeight(), 30);
    EXPECT_EQ(b->GetHitArea().Type, KCHitArea::kRectangle);
    // The hit area takes the width of one frame, not of the strip; with 101 the neighbouring space
    // would react too.
    EXPECT_FLOAT_EQ(b->GetHitArea().width, 50);
    EXPECT_FLOAT_EQ(b->GetQuad()->vertices[0].u, 0.0f);
    MoveTo(500, 300);
    Button(true);
    // The update comes before the look at the quad, as in the scenarios. Frame 1 of 2 starts at u
    // = 0.5.
    gui->Update();
    EXPECT_FLOAT_EQ(b->GetQuad()->vertices[0].u, 0.5f) << "frame 1 while down";
}

}  // namespace

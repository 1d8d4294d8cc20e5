// Panels driven by real SDL pointer events: hover, press, drag with its
// grab offset, release; the plain panel's size and the nine-piece panel's
// minimum size, layout and texture addressing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/gui/gui_reader.h"
#include "engine/gui/panel.h"
#include "widget_fixture.h"

using namespace KSM;
using widget_test::BoxOf;
using widget_test::HookNames;
using widget_test::Name;

namespace {

// Panels are added with the fixture's recording hooks, so tests can compare both the reports and
// the order of the callbacks.
class WidgetPanelTest : public widget_test::WidgetFixture {
protected:
    // The shared files come first, then the nine pieces, each in its own opaque grey. This reads
    // kPieces, a member of the derived class, so it may run only after construction and never from
    // the base's constructor.
    void WriteFiles() override {
        widget_test::WidgetFixture::WriteFiles();
        for (size_t i = 0; i < kPieces.size(); ++i)
            sprite_test::WritePng(kPieces[i].file, kPieces[i].w, kPieces[i].h, 0xFF000000u + uint32_t(i) * 0x111111u);
    }

    // The panel (200 x 100) at (300, 300): x 200..400, y 250..350.
    KC_GUI_PANEL* AddPanel(bool movable) {
        // The panel has id 3. Its grab callback is recorded as "other", which sets drag steps
        // apart from the enter, press, leave and click hooks.
        auto* panel = new KC_GUI_PANEL(3, Name("panel.png"));
        panel->SetPosition(300, 300, 0);
        panel->SetMovable(movable);
        panel->SetGrabCallback(KCCallback::Create(&widget_test::HookOther, "grab"));
        return Add(panel);
    }

    // No size is given, so the panel starts at its minimum. The names are filled in the order of
    // kPieces, which must match the piece indices of KC_GUI_PANEL9.
    KC_GUI_PANEL9* AddPanel9() {
        KC_GUI_PANEL9::KS_TEXTURE_NAMES names;
        for (size_t i = 0; i < names.size(); ++i) names[i] = Name(kPieces[i].file);
        auto* panel = new KC_GUI_PANEL9(6, names);
        panel->SetPosition(500, 300, 0);
        return Add(panel);
    }

    // A file to write and its size in pixels. As the corners differ in size, a swapped texture
    // shows up as a wrong edge in the layout test.
    struct Piece {
        const char* file;
        int w, h;
    };
    // Corners and edges of different sizes, in reading order.
    const std::vector<Piece> kPieces = {{"p_ul.png", 10, 12}, {"p_t.png", 8, 12}, {"p_ur.png", 14, 12},
                                        {"p_l.png", 10, 6},   {"p_c.png", 8, 8},  {"p_r.png", 14, 6},
                                        {"p_ll.png", 10, 9},  {"p_b.png", 8, 9},  {"p_lr.png", 14, 9}};
};

TEST_F(WidgetPanelTest, AMovablePanelFollowsThePointerFromWhereItWasGrabbed) {
    KC_GUI_PANEL* panel = AddPanel(true);
    MoveTo(250, 280);
    Button(true);
    // The offset is the pointer minus the panel's position: 250 - 300 = -50 and 280 - 300 = -20.
    // While dragging, the position is the pointer minus this offset, so (260, 295) puts the panel
    // at (310, 315) without a jump.
    EXPECT_EQ(panel->GetGrabOffset(), KS_POINT(-50, -20));
    EXPECT_TRUE(panel->IsDragging());
    MoveTo(260, 295);
    EXPECT_FLOAT_EQ(panel->GetTransform()->position.x, 310.0f);
    EXPECT_FLOAT_EQ(panel->GetTransform()->position.y, 315.0f);
    // The panel still spans x 210 to 410 when the pointer arrives at 100, so a leave is recorded
    // before the panel catches up at (150, 120). By the next move it spans 50 to 250, and the
    // pointer enters again.
    MoveTo(100, 100);  // fast enough to leave the panel before it follows
    EXPECT_FLOAT_EQ(panel->GetTransform()->position.x, 150.0f);
    MoveTo(110, 100);
    Button(false);
    EXPECT_FALSE(panel->IsDragging());
    MoveTo(130, 100);
    EXPECT_FLOAT_EQ(panel->GetTransform()->position.x, 160.0f) << "the drag has ended";

    // Only the three moves with the button down report code 9. The leave and enter in mid-drag
    // reach the hooks but give no reports of their own.
    EXPECT_EQ(Reports(), (std::vector<std::string>{"move:3:3", "down:3:7", "move:3:9", "move:3:9", "move:3:9",
                                                    "up:3:8"}));
    // The grab callback, "other", runs once for each drag move and not for the press itself.
    EXPECT_EQ(HookNames(), (std::vector<std::string>{"enter", "press", "other", "leave", "other", "enter", "other",
                                                     "click"}));
    for (const auto& hook : widget_test::Hooks()) EXPECT_EQ(hook.widget, reinterpret_cast<uintptr_t>(panel));
}

TEST_F(WidgetPanelTest, AFixedPanelReportsPressAndClickButStays) {
    KC_GUI_PANEL* panel = AddPanel(false);
    MoveTo(390, 340);
    Button(true);
    // Moving with the button held neither shifts a fixed panel nor reports a drag. The release is
    // still over the panel, so it counts as a click.
    MoveTo(395, 345);
    Button(false);
    EXPECT_EQ(Reports(), (std::vector<std::string>{"move:3:3", "down:3:7", "up:3:8"}));
    EXPECT_FLOAT_EQ(panel->GetTransform()->position.x, 300.0f);
}

TEST_F(WidgetPanelTest, OnlyTheLeftButtonWorksItAndAPressBesideItDropsTheFocus) {
    KC_GUI_PANEL* panel = AddPanel(true);
    MoveTo(300, 300);
    Click(SDL_BUTTON_RIGHT);
    EXPECT_FALSE(panel->IsDragging());
    Button(true);
    EXPECT_TRUE(panel->IsFocused());
    Button(false);
    MoveTo(500, 500);
    // A press outside takes the focus away. The release that follows over the panel must not count
    // as a click, because the click needs the focus of a press on the panel.
    Button(true);
    EXPECT_FALSE(panel->IsFocused());
    MoveTo(300, 300);
    Button(false);
    EXPECT_EQ(Reports(), (std::vector<std::string>{"move:3:3", "down:3:7", "up:3:8", "move:3:4", "move:3:3"}))
        << "no click without the focus";
}

TEST_F(WidgetPanelTest, TheTextureSizesThePanelAtItsFirstLoad) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(("<PANEL ID='2' TEXTURE='" + Name("panel.png") +
                                 "' MOVABLE='no'><SIZE>50 40</SIZE><SCRIPTS><S EVENT='GRAB'>on_grab</S></SCRIPTS>"
                                 "<CONTEXT><BUTTON5 ID='8' TEXTURE='b.png'/><NOTHING ID='9'/></CONTEXT></PANEL>")
                                    .c_str()));
    auto* panel = dynamic_cast<KC_GUI_PANEL*>(CreateGuiObject(doc.first_child()));
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->IsMovable());
    // The context lists two elements, but the unknown one makes no widget, so one child remains.
    EXPECT_EQ(panel->GetChildren().size(), 1u);
    ASSERT_NE(panel->GetGrabCallback(), nullptr);
    EXPECT_EQ(panel->GetGrabCallback()->name, "on_grab");
    // A grab callback from the description carries the panel's own address as its user value.
    EXPECT_EQ(panel->GetGrabCallback()->user, reinterpret_cast<uintptr_t>(panel));
    EXPECT_FLOAT_EQ(panel->GetPanelWidth(), 50.0f);

    Add(panel, false);
    // The first load replaces the 50 x 40 from the description with the texture's 200 x 100.
    EXPECT_FLOAT_EQ(panel->GetPanelWidth(), 200.0f);
    EXPECT_FLOAT_EQ(panel->GetQuad()->GetWidth(), 200.0f);
    EXPECT_FLOAT_EQ(panel->GetHitArea().height, 100.0f);
    // A size set after the first load sticks, and it must change the quad and the hit area
    // together, or the panel would react where it isn't drawn.
    panel->SetSize(80, 40);
    EXPECT_FLOAT_EQ(panel->GetQuad()->GetWidth(), 80.0f);
    EXPECT_FLOAT_EQ(panel->GetHitArea().width, 80.0f);
    EXPECT_FLOAT_EQ(panel->GetHitArea().height, 40.0f);
    gui->Draw();
    const widget_test::KS_BOX box = BoxOf(VerticesOf("panel.png"));
    EXPECT_FLOAT_EQ(box.right - box.left, 80.0f);
    // The description gives no position, so the panel stands at 0 and half of its width of 80 lies
    // to the left.
    EXPECT_FLOAT_EQ(box.left, -40.0f) << "centred on its position";

    gui->UnloadResources();
    EXPECT_EQ(Refs("panel.png"), 0);
    gui->LoadResources();
    EXPECT_EQ(Refs("panel.png"), 1);
    EXPECT_FLOAT_EQ(panel->GetQuad()->GetWidth(), 80.0f) << "a later load keeps the size";
}

// --- nine pieces ------------------------------------------------------------------

TEST_F(WidgetPanelTest, NinePiecesWithoutSizeTakeTheirMinimumAndNoNegativeCentre) {
    KC_GUI_PANEL9* panel = AddPanel9();
    // The width is 10 + 14 from the upper corners, and the height is 6 + 6 from the side edges.
    EXPECT_FLOAT_EQ(panel->GetMinimumWidth(), 24.0f) << "the two upper corners";
    EXPECT_FLOAT_EQ(panel->GetMinimumHeight(), 12.0f) << "the left and right edges";
    EXPECT_FLOAT_EQ(panel->GetPanelWidth(), 24.0f);
    EXPECT_FLOAT_EQ(panel->GetPanelHeight(), 12.0f);
    // The corners are taller than the panel: the centre is empty, not negative.
    KS_QUAD* centre = panel->GetQuad(KC_GUI_PANEL9::kCentre);
    ASSERT_NE(centre, nullptr);
    // The centre gets what the corners leave: 24 - 24 = 0 across and 12 - 12 - 9 = -9 down, which
    // has to be raised to 0 or the quad would be turned inside out.
    EXPECT_FLOAT_EQ(centre->GetWidth(), 0.0f);
    EXPECT_FLOAT_EQ(centre->GetHeight(), 0.0f);
    EXPECT_FLOAT_EQ(panel->GetQuad(KC_GUI_PANEL9::kLeft)->GetHeight(), 0.0f);

    panel->SetSize(5, 5);
    EXPECT_FLOAT_EQ(panel->GetPanelWidth(), 24.0f) << "never below the minimum";
    EXPECT_FLOAT_EQ(panel->GetPanelHeight(), 12.0f);
}

TEST_F(WidgetPanelTest, NinePiecesSurroundTheCentreAndRepeatAlongTheirSides) {
    KC_GUI_PANEL9* panel = AddPanel9();
    // The centre piece is what gets centred on the position: 100 - 10 - 14 = 76 wide spans 462 to
    // 538. The corners are then added outside it, so with a left of 10 and a right of 14 the whole
    // panel sits 2 pixels right of its position.
    panel->SetSize(100, 60);
    gui->Draw();
    // The draws of the whole panel are thrown away, so each piece's own DrawWorld below is the
    // only source of the vertices read for its file.
    TakeDraws();
    // Centre 76 x 39 round (500, 300); the whole panel spans 452..552, 268.5..328.5.
    struct Expected {
        const char* file;
        float left, top, right, bottom;
        uint32_t addressMode;
    };
    const Expected expected[] = {
        {"p_ul.png", 452, 268.5f, 462, 280.5f, 0}, {"p_t.png", 462, 268.5f, 538, 280.5f, 1},
        {"p_ur.png", 538, 268.5f, 552, 280.5f, 0}, {"p_l.png", 452, 280.5f, 462, 319.5f, 2},
        {"p_c.png", 462, 280.5f, 538, 319.5f, 3},  {"p_r.png", 538, 280.5f, 552, 319.5f, 2},
        {"p_ll.png", 452, 319.5f, 462, 328.5f, 0}, {"p_b.png", 462, 319.5f, 538, 328.5f, 1},
        {"p_lr.png", 538, 319.5f, 552, 328.5f, 0},
    };
    for (int32_t i = 0; i < KC_GUI_PANEL9::kPieces; ++i) {
        const Expected& e = expected[i];
        panel->GetQuad(i)->DrawWorld();
        const widget_test::KS_BOX box = BoxOf(VerticesOf(e.file));
        EXPECT_FLOAT_EQ(box.left, e.left) << e.file;
        EXPECT_FLOAT_EQ(box.top, e.top) << e.file;
        EXPECT_FLOAT_EQ(box.right, e.right) << e.file;
        EXPECT_FLOAT_EQ(box.bottom, e.bottom) << e.file;
        // The expected modes are 0 for corners, 1 for pieces that repeat across, 2 for those that
        // repeat down, and 3 for the centre, which does both.
        EXPECT_EQ(panel->GetQuad(i)->state.GetAddressMode(), e.addressMode) << e.file;
    }
    // One texel per pixel: the top edge (8 wide) repeats 9.5 times.
    const KS_VERTEX* top = panel->GetQuad(KC_GUI_PANEL9::kTop)->vertices;
    // Vertices 0, 1 and 2 run from upper left to upper right to lower right, so these differences
    // are the repeats across and down. The top edge keeps its texture's height and shows it once.
    EXPECT_FLOAT_EQ(top[1].u - top[0].u, 76.0f / 8.0f);
    EXPECT_FLOAT_EQ(top[2].v - top[1].v, 1.0f);
}

TEST_F(WidgetPanelTest, TheNinePieceHitAreaIsCentredOnThePanel) {
    KC_GUI_PANEL9* panel = AddPanel9();
    panel->SetSize(100, 60);
    panel->SetMovable(true);
    struct Case {
        int x, y;
        bool inside;
    };
    // The area is x 452 to 552 and y 268.5 to 328.5, so 553 and 331 fall just outside.
    for (const Case& c : {Case{540, 320, true}, Case{455, 275, true}, Case{545, 280, true}, Case{553, 300, false},
                          Case{500, 331, false}}) {
        MoveTo(c.x, c.y);
        EXPECT_EQ(panel->IsHovered(), c.inside) << c.x << "," << c.y;
    }
    // The last case left the pointer outside, so it has to come back before the press. The offset
    // is (40, 20), and releasing at (530, 325) leaves the panel at (490, 305).
    MoveTo(540, 320);
    Button(true);
    MoveTo(530, 325);
    Button(false);
    EXPECT_FLOAT_EQ(panel->GetTransform()->position.x, 490.0f);
    EXPECT_FLOAT_EQ(panel->GetTransform()->position.y, 305.0f);
    EXPECT_EQ(Reports().back(), "up:6:8");
}

TEST_F(WidgetPanelTest, NinePiecesGiveBackEveryTexture) {
    KC_GUI_PANEL9* panel = AddPanel9();
    for (const Piece& p : kPieces) EXPECT_EQ(Refs(p.file), 1) << p.file;
    gui->UnloadResources();
    for (const Piece& p : kPieces) EXPECT_EQ(Refs(p.file), 0) << p.file;
    gui->LoadResources();
    for (const Piece& p : kPieces) EXPECT_EQ(Refs(p.file), 1) << p.file;
    // A reload works out the same minimum size again and does not add to it.
    EXPECT_FLOAT_EQ(panel->GetPanelWidth(), 24.0f);
}

}  // namespace

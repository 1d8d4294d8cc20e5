// Reading window files: the root attributes with their defaults and the
// order rules between them, the layout of the three points, and the child
// elements (GUI, background, bots, sounds, settings).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <pugixml.hpp>

#include "engine/gui/label.h"
#include "engine/gui/window.h"
#include "engine/render/sprite.h"
#include "window_fixture.h"

using namespace KSM;
using window_test::KCProbeWindow;
using window_test::Parse;

namespace {

// Feeds window XML through Parse() into a probe window and reads back what the loader stored. Root
// attributes choose the open and close types, the times and the position type; from these come
// three points, the rest, the open-from and the close-to, and the window's transform starts at the
// open-from one. Child elements give the GUI tree, background sprite, bots, sounds and settings.
// Screen fractions turn into pixels on a 1024 by 768 screen. The probe logs its hook calls, and
// Take() returns them for comparison.
TEST(WindowFile, AnEmptyRootKeepsEveryDefault) {
    auto w = Parse("<window/>");
    EXPECT_EQ(w->GetName(), "gWidnow");
    EXPECT_EQ(w->GetOpenType(), SH_MOVE_DOWN);
    EXPECT_EQ(w->GetCloseType(), SH_MOVE_DOWN);
    EXPECT_EQ(w->GetPositionType(), POS_MIDDLE_SCREEN);
    EXPECT_FLOAT_EQ(w->GetShowTime(), 0.5f);
    EXPECT_FLOAT_EQ(w->GetHideTime(), 0.5f);
    EXPECT_FLOAT_EQ(w->GetShowDelay(), 0.0f);
    EXPECT_FLOAT_EQ(w->GetHideDelay(), 0.0f);
    EXPECT_FALSE(w->IsModal());
    EXPECT_EQ(w->GetLayer(), 0u);
    EXPECT_EQ(w->GetBackground(), nullptr);
    EXPECT_FALSE(w->IsOpen());
    EXPECT_FALSE(w->IsHidden());
    EXPECT_FALSE(w->IsLoaded());
    // The middle of the screen, the show coming from above.
    EXPECT_FLOAT_EQ(w->GetRest().relativeX, 0.5f);
    EXPECT_FLOAT_EQ(w->GetRest().relativeY, 0.5f);
    // SH_MOVE_DOWN starts at minus the rest height: -0.5 of 768 is -384.
    EXPECT_FLOAT_EQ(w->GetTransform()->relativeY, -0.5f);
    EXPECT_FLOAT_EQ(w->GetTransform()->position.y, -384.0f);
}

TEST(WindowFile, RootAttributes) {
    struct Case {
        const char* attributes;
        int32_t open, close;
        float show, hide, showDelay, hideDelay;
        uint32_t layer;
        bool modal;
    };
    // A row gives the expected value of every property checked, so a key that disturbs another one
    // is caught. _timeShow fills both durations before _timeHide counts: with an instant close, 2
    // and 3 give 2 and 2, because _timeHide is not read. With an instant open _timeShow is
    // skipped, and both stay at 0.5.
    const Case cases[] = {
        {"_typeOpen='SH_FADE' _typeClose='SH_MOVE_LEFT'", SH_FADE, SH_MOVE_LEFT, 0.5f, 0.5f, 0, 0, 0, false},
        {"_typeOpen='SH_MOVE_UP' _typeClose='SH_MOVE_RIGHT'", SH_MOVE_UP, SH_MOVE_RIGHT, 0.5f, 0.5f, 0, 0, 0, false},
        {"_typeOpen='SH_MOMENTAL' _typeClose='SH_MOVE_DOWN'", SH_MOMENTAL, SH_MOVE_DOWN, 0.5f, 0.5f, 0, 0, 0, false},
        // Names are compared exactly: anything else is instant.
        {"_typeOpen='sh_fade' _typeClose=''", SH_INSTANT, SH_INSTANT, 0.5f, 0.5f, 0, 0, 0, false},
        // A show time alone sets both durations.
        {"_timeShow='1'", SH_MOVE_DOWN, SH_MOVE_DOWN, 1.0f, 1.0f, 0, 0, 0, false},
        {"_timeShow='1' _timeHide='0.25'", SH_MOVE_DOWN, SH_MOVE_DOWN, 1.0f, 0.25f, 0, 0, 0, false},
        // Times of an instant transition are not read.
        {"_typeOpen='X' _timeShow='2'", SH_INSTANT, SH_MOVE_DOWN, 0.5f, 0.5f, 0, 0, 0, false},
        {"_typeClose='X' _timeShow='2' _timeHide='3'", SH_MOVE_DOWN, SH_INSTANT, 2.0f, 2.0f, 0, 0, 0, false},
        {"_delayShow='0.2' _delayHide='0.7'", SH_MOVE_DOWN, SH_MOVE_DOWN, 0.5f, 0.5f, 0.2f, 0.7f, 0, false},
        {"layer='4'", SH_MOVE_DOWN, SH_MOVE_DOWN, 0.5f, 0.5f, 0, 0, 4, false},
        // _layer wins over layer, whatever their order in the file.
        {"_layer='2' layer='9'", SH_MOVE_DOWN, SH_MOVE_DOWN, 0.5f, 0.5f, 0, 0, 2, false},
        {"_modal='true'", SH_MOVE_DOWN, SH_MOVE_DOWN, 0.5f, 0.5f, 0, 0, 0, true},
        {"_modal='1'", SH_MOVE_DOWN, SH_MOVE_DOWN, 0.5f, 0.5f, 0, 0, 0, true},
        {"_modal='no'", SH_MOVE_DOWN, SH_MOVE_DOWN, 0.5f, 0.5f, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        auto w = Parse(std::string("<window _name='w' ") + c.attributes + "/>");
        // Names the row in failures, which would otherwise all point at the same lines.
        SCOPED_TRACE(c.attributes);
        EXPECT_EQ(w->GetOpenType(), c.open);
        EXPECT_EQ(w->GetCloseType(), c.close);
        EXPECT_FLOAT_EQ(w->GetShowTime(), c.show);
        EXPECT_FLOAT_EQ(w->GetHideTime(), c.hide);
        EXPECT_FLOAT_EQ(w->GetShowDelay(), c.showDelay);
        EXPECT_FLOAT_EQ(w->GetHideDelay(), c.hideDelay);
        EXPECT_EQ(w->GetLayer(), c.layer);
        EXPECT_EQ(w->IsModal(), c.modal);
    }
}

// A moving window starts or ends at minus the rest coordinate or at three times it, on the axis of
// the move: SH_MOVE_UP comes from y 3 times 0.75 = 2.25 and leaves to -0.75. Down swaps the two
// points, and left and right do the same on x. The other types keep both points at the rest.
TEST(WindowFile, LayoutOfTheOpenFromAndCloseToPoints) {
    struct Case {
        const char* type;
        float fromX, fromY, toX, toY;
    };
    // A window resting at (0.25, 0.75).
    const Case cases[] = {
        {"SH_MOVE_UP", 0.25f, 2.25f, 0.25f, -0.75f},
        {"SH_MOVE_DOWN", 0.25f, -0.75f, 0.25f, 2.25f},
        {"SH_MOVE_LEFT", 0.75f, 0.75f, -0.25f, 0.75f},
        {"SH_MOVE_RIGHT", -0.25f, 0.75f, 0.75f, 0.75f},
        {"SH_FADE", 0.25f, 0.75f, 0.25f, 0.75f},
        {"SH_MOMENTAL", 0.25f, 0.75f, 0.25f, 0.75f},
        {"none", 0.25f, 0.75f, 0.25f, 0.75f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        auto w = Parse(std::string("<window _typePos='relative' _position='0.25 0.75' _typeOpen='") + c.type +
                       "' _typeClose='" + c.type + "'/>");
        EXPECT_EQ(w->GetPositionType(), POS_RELATIVE);
        EXPECT_FLOAT_EQ(w->GetOpenFrom().relativeX, c.fromX);
        EXPECT_FLOAT_EQ(w->GetOpenFrom().relativeY, c.fromY);
        EXPECT_FLOAT_EQ(w->GetCloseTo().relativeX, c.toX);
        EXPECT_FLOAT_EQ(w->GetCloseTo().relativeY, c.toY);
        // Pixels are fractions of the screen size: x 0.75 is 768, y 2.25 is 1728.
        EXPECT_FLOAT_EQ(w->GetOpenFrom().position.x, c.fromX * 1024.0f);
        EXPECT_FLOAT_EQ(w->GetCloseTo().position.y, c.toY * 768.0f);
        // The window waits at its open-from point.
        EXPECT_FLOAT_EQ(w->GetTransform()->position.x, c.fromX * 1024.0f);
        EXPECT_FLOAT_EQ(w->GetTransform()->position.y, c.fromY * 768.0f);
    }
}

TEST(WindowFile, PositionTypes) {
    // The middle ignores _position.
    auto middle = Parse("<window _typePos='POS_MIDDLE_SCREEN' _position='0.1 0.1'/>");
    EXPECT_FLOAT_EQ(middle->GetRest().relativeX, 0.5f);
    EXPECT_FLOAT_EQ(middle->GetRest().position.y, 384.0f);

    // Pixels: the rest is where the file says, and the points outside the
    // screen follow it (not the screen origin).
    auto pixels = Parse("<window _typePos='POS_IN_PIX' _position='256 192' _typeOpen='SH_MOVE_UP'/>");
    EXPECT_EQ(pixels->GetPositionType(), POS_IN_PIX);
    EXPECT_FLOAT_EQ(pixels->GetRest().position.x, 256.0f);
    EXPECT_FLOAT_EQ(pixels->GetRest().position.y, 192.0f);
    EXPECT_FLOAT_EQ(pixels->GetOpenFrom().position.x, 256.0f);
    // 3 times 192 = 576; x keeps the rest's 256 because the move is vertical.
    EXPECT_FLOAT_EQ(pixels->GetOpenFrom().position.y, 576.0f);
    EXPECT_FLOAT_EQ(pixels->GetCloseTo().position.y, 576.0f);  // SH_MOVE_DOWN leaves at 3 ry

    auto faded = Parse("<window _typePos='POS_IN_PIX' _position='100 50' _typeOpen='SH_FADE'/>");
    // A fade has no travel, so the window waits at its rest point.
    EXPECT_FLOAT_EQ(faded->GetTransform()->position.x, 100.0f);
    EXPECT_FLOAT_EQ(faded->GetTransform()->position.y, 50.0f);

    // Fewer than two numbers leave the rest at its start.
    auto broken = Parse("<window _typePos='rel' _position='0.3'/>");
    // Even the one number given is dropped: x stays 0, not 0.3.
    EXPECT_FLOAT_EQ(broken->GetRest().relativeX, 0.0f);
}

TEST(WindowFile, HooksRunInFileOrderWithTheirElements) {
    auto w = Parse(
        "<window _name='w'><settings tag='lower'/><SETTINGS tag='upper'/><GUI/></window>");
    // The settings elements stand before GUI in this text, yet OnGuiLoaded comes first. Of the two
    // spellings only the lower-case element is passed on; the upper-case one serves when it is
    // alone, as in the next window.
    EXPECT_EQ(w->Take(), (window_test::Log{"w:OnLoadXml", "w:OnGuiLoaded:GUI", "w:ReadSettings:lower"}));

    auto upper = Parse("<window _name='u'><SETTINGS tag='upper'/></window>");
    // OnGuiLoaded runs without a GUI element too, so an override must cope with there being none.
    EXPECT_EQ(upper->Take(), (window_test::Log{"u:OnLoadXml", "u:OnGuiLoaded:none", "u:ReadSettings:upper"}));

    // A null element loads nothing and calls no hook.
    KCProbeWindow none;
    // A default xml_node is pugixml's empty handle, so this passes no element at all.
    none.LoadXml(pugi::xml_node());
    EXPECT_TRUE(none.Take().empty());
}

TEST(WindowFile, GuiHangsOnTheCurrentTransform) {
    auto w = Parse(
        "<window _name='w'><GUI>"
        "<WLABEL ID='2' FONT='f.xml' FONT_TEXTURE='f.png' TEXT='hello'><POSITION>10 20</POSITION></WLABEL>"
        "</GUI></window>");
    KC_GUI_OBJECT* label = w->GetGuiRoot()->FindById(2);
    ASSERT_NE(label, nullptr);
    EXPECT_NE(dynamic_cast<KC_GUI_WLABEL*>(label), nullptr);
    // The GUI root has the window's transform as its parent, so moving the window carries the
    // widgets along without touching them: 500 + 10 = 510 and 300 + 20 = 320.
    EXPECT_EQ(w->GetGuiRoot()->GetRoot()->GetTransform()->parent, w->GetTransform());
    w->GetTransform()->SetPosition(500.0f, 300.0f);
    const KS_TRANSFORM world = label->GetTransform()->GetWorld();
    EXPECT_FLOAT_EQ(world.position.x, 510.0f);
    EXPECT_FLOAT_EQ(world.position.y, 320.0f);
}

TEST(WindowFile, Background) {
    auto w = Parse(
        "<window><background START_COLOR='0 255 255 255' END_COLOR='255 10 20 30' SIZE='1024 768'>"
        "data/x bg.png</background></window>");
    G_SPRITE* bg = w->GetBackground();
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->GetFileName(), "data/x bg.png");
    // Colours are written alpha first: 255 10 20 30 becomes FF 0A 14 1E.
    EXPECT_EQ(w->GetStartColor(), KS_COLOR(0x00FFFFFFu));
    EXPECT_EQ(w->GetEndColor(), KS_COLOR(0xFF0A141Eu));
    EXPECT_EQ(bg->GetColor(), KS_COLOR(0x00FFFFFFu));  // starts in the start colour
    EXPECT_FLOAT_EQ(bg->GetWidth(), 1024.0f);
    EXPECT_FLOAT_EQ(bg->GetHeight(), 768.0f);
    // With the hot spot in the middle, (512, 384) makes a 1024 by 768 sprite cover the whole
    // screen.
    EXPECT_EQ(bg->GetHotSpot(), HS_MID);
    EXPECT_FLOAT_EQ(bg->GetTransform()->position.x, 512.0f);
    EXPECT_FLOAT_EQ(bg->GetTransform()->position.y, 384.0f);

    auto white = Parse("<window><background>bg.png</background></window>");
    // Missing colour attributes mean opaque white at both ends.
    EXPECT_EQ(white->GetStartColor(), KS_COLOR(0xFFFFFFFFu));
    EXPECT_EQ(white->GetEndColor(), KS_COLOR(0xFFFFFFFFu));
}

TEST(WindowFile, BotsAndSounds) {
    auto w = Parse(
        "<window><bots>"
        "<bot><p key='type' value='show'/><p key='gui' value='3'/><p key='delay' value='0.5'/></bot>"
        "<bot><p key='type' value='move'/><p key='gui' value='4'/></bot>"
        "</bots><sounds>"
        "<note id='9' sound='before the first item'/>"
        "<item id='1' sound='click'/><item id='2' sound='pop'/><other id='3' sound='after'/>"
        "</sounds></window>");
    ASSERT_EQ(w->GetBotDescriptions().size(), 2u);
    // Each p element is one entry, looked up by its key and read as text, float or integer as the
    // caller asks.
    EXPECT_EQ(w->GetBotDescriptions()[0].Get("type").GetString(), "show");
    EXPECT_FLOAT_EQ(w->GetBotDescriptions()[0].Get("delay").GetFloat(), 0.5f);
    EXPECT_EQ(w->GetBotDescriptions()[1].Get("gui").GetInt(), 4);
    EXPECT_EQ(w->GetClickSound(1), "click");
    EXPECT_EQ(w->GetClickSound(2), "pop");
    // From the first item on, every element counts.
    EXPECT_EQ(w->GetClickSound(3), "after");
    // The note element has an id and a sound but comes before the first item, so it is skipped. An
    // id that was never there, 7, gives the same empty string, so callers cannot tell the two
    // apart.
    EXPECT_EQ(w->GetClickSound(9), "");
    EXPECT_EQ(w->GetClickSound(7), "");
}

}  // namespace

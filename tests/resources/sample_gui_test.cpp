// The sample GUI kit and title art: the strip layouts the widgets cut their
// frames from, states that look different, and a screenshot of the pieces
// drawn by the renderer on the table.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <memory>

#include <pugixml.hpp>

#include "engine/gui/checkbox.h"
#include "engine/gui/gui_object.h"
#include "engine/gui/gui_reader.h"
#include "engine/gui/progress_bar.h"
#include "engine/gui/slider.h"
#include "engine/render/image_io.h"
#include "engine/render/sprite.h"
#include "sample_data_fixture.h"

using namespace KSM;

namespace {

// One strip image: equal cells laid side by side in a single row. The whole file must measure
// frames * frameWidth by frameHeight, so slider_track.png with 2 frames of 300 x 24 is a 600 x 24
// image.
struct StripCase {
    std::string file;
    int frames, frameWidth, frameHeight;
};

// Each name completes btn_small_<name>.png, both for the strip cases and for the row of nine
// buttons in TheKitOnTheTable, whose loop bound has to match this array.
const char* const kIcons[] = {"pause", "undo", "joker", "shuffle", "shop", "plus", "left", "right", "close"};

// The fixed rows come first, then one 5-frame 64 x 64 strip for each icon: 9 + 9 = 18 cases. A new
// strip added here is picked up by both parameterised suites if it has five frames, otherwise by
// SampleGuiStrip alone.
std::vector<StripCase> Strips() {
    std::vector<StripCase> cases = {{"btn_wide.png", 5, 260, 64},     {"btn_medium.png", 5, 180, 56},
                                    {"btn_medium_blue.png", 5, 180, 56}, {"btn_small.png", 5, 64, 64},
                                    {"checkbox.png", 5, 48, 48},      {"slider12.png", 12, 40, 40},
                                    {"slider13.png", 13, 40, 40},     {"slider_track.png", 2, 300, 24},
                                    {"progress_bar.png", 2, 400, 32}};
    for (const char* icon : kIcons) cases.push_back({std::string("btn_small_") + icon + ".png", 5, 64, 64});
    return cases;
}

// Path on disk for DecodeImageFile, bypassing the repository. It points into the working copy,
// which the fixture's SetUp fills through Root(), so it is meant for test bodies.
std::string GuiFile(const std::string& file) {
    return KCFileSystem::Instance().GetResourcePath() + "data/share/image/gui/" + file;
}

// Mean colour (premultiplied by alpha, so transparency counts) of a frame.
struct Mean {
    double r = 0, g = 0, b = 0, a = 0;
};
// Colours come out on a 0 to 255 scale and alpha on 0 to 1, averaged over all pixels of the frame,
// clear ones included. A frame half covered by opaque red 200 gives r = 100 and a = 0.5. The frame
// has to lie inside the image, as the index is not clamped.
Mean FrameMean(const KS_IMAGE& image, int frame, int frameWidth) {
    Mean m;
    for (int y = 0; y < image.height; ++y)
        for (int x = frame * frameWidth; x < (frame + 1) * frameWidth; ++x) {
            const uint32_t p = image.pixels[size_t(y) * size_t(image.width) + size_t(x)];
            const double a = double(p >> 24) / 255.0;
            m.r += double((p >> 16) & 0xff) * a;
            m.g += double((p >> 8) & 0xff) * a;
            m.b += double(p & 0xff) * a;
            m.a += a;
        }
    const double n = double(frameWidth) * double(image.height);
    return {m.r / n, m.g / n, m.b / n, m.a / n};
}
// Straight-line distance in RGB; alpha is left out, but it still counts through the premultiplied
// colours. A shift of 5 in each channel gives about 8.7, a shift of 7 about 12.1.
double Distance(const Mean& p, const Mean& q) { return std::sqrt((p.r - q.r) * (p.r - q.r) + (p.g - q.g) * (p.g - q.g) + (p.b - q.b) * (p.b - q.b)); }
// Spread of the channels over the largest one: 0 for grey, near 1 for a pure colour. A mean of
// (200, 150, 50) gives 150 / 200 = 0.75. Black returns 0 instead of dividing by zero.
double Saturation(const Mean& m) {
    const double hi = std::max({m.r, m.g, m.b}), lo = std::min({m.r, m.g, m.b});
    return hi > 0 ? (hi - lo) / hi : 0;
}

// Needs only the files and the repository, so these cases run without a window or an OpenGL
// context.
class SampleGuiStrip : public sample_data::RepositoryFixture, public ::testing::WithParamInterface<StripCase> {};
// The strips of five state frames (buttons and the check box).
class SampleGuiStates : public SampleGuiStrip {};

// Keeps the strips with exactly five frames: the four plain buttons, the check box and the nine
// icon buttons, 14 in all. Sliders and progress bars have no state frames to compare.
std::vector<StripCase> StateStrips() {
    std::vector<StripCase> cases;
    for (const StripCase& c : Strips())
        if (c.frames == 5) cases.push_back(c);
    return cases;
}

TEST_P(SampleGuiStrip, HasItsFramesSideBySide) {
    const StripCase& c = GetParam();
    KS_IMAGE image;
    ASSERT_TRUE(DecodeImageFile(GuiFile(c.file), image));
    EXPECT_EQ(image.width, c.frames * c.frameWidth);
    EXPECT_EQ(image.height, c.frameHeight);
    // The widgets find the frame width by dividing the texture width.
    EXPECT_EQ(image.width / c.frames, c.frameWidth);
    // The mean alpha has to pass 0.05, which for a 64 x 64 frame means more than about 205 fully
    // opaque pixels out of 4096.
    for (int f = 0; f < c.frames; ++f) {
        if (c.frames == 5 && f == 3) continue;  // the check mark overlay is mostly transparent
        EXPECT_GT(FrameMean(image, f, c.frameWidth).a, 0.05) << "frame " << f << " shows something";
    }
}

// Normal, hover, pressed and disabled must be told apart at a glance.
TEST_P(SampleGuiStates, LookDifferent) {
    const StripCase& c = GetParam();
    KS_IMAGE image;
    ASSERT_TRUE(DecodeImageFile(GuiFile(c.file), image));
    // The frame order is fixed: 0 normal, 1 hover, 2 pressed, 3 the check mark overlay, 4
    // disabled. Frame 3 is left out because it is no state of its own.
    const Mean normal = FrameMean(image, 0, c.frameWidth), hover = FrameMean(image, 1, c.frameWidth),
               pressed = FrameMean(image, 2, c.frameWidth), disabled = FrameMean(image, 4, c.frameWidth);
    EXPECT_GT(Distance(normal, hover), 8.0);
    EXPECT_GT(Distance(normal, pressed), 8.0);
    EXPECT_GT(Distance(hover, pressed), 12.0);
    EXPECT_GT(Distance(normal, disabled), 12.0);
    // Grey allows a slight tint: a mean of (100, 100, 90) has saturation 0.1 and still passes.
    EXPECT_LT(Saturation(disabled), 0.12) << "disabled is grey";
    // The check box is exempt, so its normal frame may be nearly colourless.
    if (c.file != "checkbox.png") {
        EXPECT_GT(Saturation(normal), 0.3) << "normal is in colour";
    }
}

// googletest wants unique names made of letters and digits, so the extension is cut off and
// underscores become X: btn_small_undo.png turns into btnXsmallXundo. Two files differing only in
// extension would clash.
std::string CaseName(const ::testing::TestParamInfo<StripCase>& info) {
    std::string name = info.param.file;
    name = name.substr(0, name.find('.'));
    for (char& ch : name)
        if (ch == '_') ch = 'X';
    return name;
}

// Tests belong to the suite named in TEST_P, so the size check runs for the first suite only,
// although SampleGuiStates derives from it. The shared prefix is fine because the suite names
// differ.
INSTANTIATE_TEST_SUITE_P(Kit, SampleGuiStrip, ::testing::ValuesIn(Strips()), CaseName);
INSTANTIATE_TEST_SUITE_P(Kit, SampleGuiStates, ::testing::ValuesIn(StateStrips()), CaseName);

class SampleGuiScreens : public sample_data::SampleDataFixture {
protected:
    void SetUp() override {
        // The base class creates the repository that Mount loads into, so it has to run first. A
        // failed Mount returns only from Mount itself, but googletest then skips the test body.
        SampleDataFixture::SetUp();
        Mount("data/share/image/gui");
        Mount("data/share/image/title");
        Mount("data/share/image/table");
    }

    // One cell of a columns x 1 strip, upper-left corner at (x, y).
    void DrawFrame(const std::string& file, int columns, int frame, float x, float y) {
        G_SPRITE sprite("data/share/image/gui " + file);
        sprite.Reload();
        // The quad shrinks to one cell so the frame shows at its own size; the full width must be
        // read before SetSize changes it. For btn_wide.png that is 1300 / 5 = 260.
        sprite.SetSize(sprite.GetWidth() / float(columns), sprite.GetHeight());
        sprite.SetGridCell(columns, 1, frame);
        sprite.SetHotSpot(0, 0, 0);
        sprite.DrawOverride(x, y, 0.0f, 1.0f, 1.0f);
        render->Flush();
        sprite.Release();
    }

    // The right (filled) half of a two-half texture, cut at the fraction, as
    // the bars draw it over their left half.
    void DrawFilledHalf(const std::string& file, float fraction, float x, float y) {
        G_SPRITE sprite("data/share/image/gui " + file);
        sprite.Reload();
        sprite.SetHotSpot(0, 0, 0);
        // Size and texture range are cut by the same fraction, so the picture is cropped, not
        // squeezed. For slider_track.png at 0.6 the quad is 600 / 2 * 0.6 = 180 wide and u runs
        // from 0.5 to 0.8, which is also 180 texels.
        sprite.SetSize(sprite.GetWidth() / 2 * fraction, sprite.GetHeight());
        sprite.SetTexel(0.5f, 0.0f, 0.5f + 0.5f * fraction, 1.0f);
        sprite.DrawOverride(x, y, 0.0f, 1.0f, 1.0f);
        render->Flush();
        sprite.Release();
    }
};

// Every piece of the kit on the table, as the widgets cut and draw it.
TEST_F(SampleGuiScreens, TheKitOnTheTable) {
    // Most of this layout is there to be looked at in the screenshot; only a few pixels are
    // checked at the end.
    ASSERT_EQ(render->BeginFrame(), 1);
    DrawImage("data/share/image/table table_bg.png", 0, 0);
    DrawImage("data/share/image/gui hud_top.png", 0, 0);
    for (int i = 0; i < 9; ++i) DrawFrame(std::string("btn_small_") + kIcons[i] + ".png", 5, 0, 12.0f + i * 70.0f, 4);
    DrawImage("data/share/image/gui dialog_560x360.png", 450, 90);
    for (int s = 0; s < 5; ++s) {
        // Skipping the overlay leaves a gap where its row would be: the wide buttons sit at y =
        // 90, 160, 230 and 370.
        if (s == 3) continue;
        DrawFrame("btn_wide.png", 5, s, 10, 90.0f + s * 70.0f);
        DrawFrame("btn_medium.png", 5, s, 280, 90.0f + s * 70.0f);
        DrawFrame("btn_small_undo.png", 5, s, 470.0f + s * 70.0f, 110);
    }
    // Check boxes: unchecked, then the mark over normal and hover.
    DrawFrame("checkbox.png", 5, 0, 480, 200);
    DrawFrame("checkbox.png", 5, 0, 540, 200);
    // The mark has to follow its box at the same position, as it is an overlay that would
    // otherwise be covered.
    DrawFrame("checkbox.png", 5, 3, 540, 200);
    DrawFrame("checkbox.png", 5, 1, 600, 200);
    DrawFrame("checkbox.png", 5, 3, 600, 200);
    DrawFrame("checkbox.png", 5, 4, 660, 200);
    // A simple slider at 60 percent: the empty half, the filled half up to the runner.
    DrawFrame("slider_track.png", 2, 0, 480, 280);
    DrawFilledHalf("slider_track.png", 0.6f, 480, 280);
    // The fill ends at 480 + 300 * 0.6 = 660, and the runner starts 18 pixels to the left of that.
    DrawImage("data/share/image/gui slider_runner.png", 480 + 180 - 18, 274);
    // A progress bar at 70 percent.
    DrawFrame("progress_bar.png", 2, 0, 480, 330);
    DrawFilledHalf("progress_bar.png", 0.7f, 480, 330);
    // The slider strip's pieces in a row.
    for (int f = 0; f < 13; ++f) DrawFrame("slider13.png", 13, f, 10.0f + f * 44.0f, 470);
    DrawImage("data/share/image/gui dialog_720x520.png", 150, 520);
    DrawImage("data/share/image/gui edit_line.png", 330, 600);
    DrawImage("data/share/image/gui list_row.png", 310, 660);
    DrawImage("data/share/image/gui list_highlight.png", 310, 700);
    DrawImage("data/share/image/gui cursor.png", 700, 230);
    const KS_IMAGE shot = Shot("sample_gui.png");
    render->EndFrame();
    // Checked after EndFrame, so a failure still leaves the frame closed, and before the calls to
    // At, which index by the image's width without a bounds check.
    ASSERT_EQ(shot.width, 1024);
    // The HUD bar darkens the top of the table; the wide buttons are amber.
    EXPECT_LT(Luma(At(shot, 1000, 30)), Luma(At(shot, 1000, 120)));
    // The first wide button starts at (10, 90) and is 260 wide, so this is its middle column, 22
    // rows down.
    const uint32_t amber = At(shot, 140, 112);
    EXPECT_GT(int((amber >> 16) & 0xff), int(amber & 0xff) + 60) << std::hex << amber;
}

// The widgets built from window XML the way screens describe them, with
// English and Russian labels on the buttons.
TEST_F(SampleGuiScreens, WidgetsAsTheScreensBuildThem) {
    Mount("data/share/font");
    // The trailing blank separates the group from the file name in a resource name.
    const std::string gui = "data/share/image/gui ";
    // The text goes into a single-quoted attribute unescaped, so it must not hold an apostrophe,
    // an ampersand or a less-than sign.
    auto label = [](int x, int y, const char* font, const char* text) {
        return "<WLABEL ID='90' FONT='data/share/font " + std::string(font) + ".xml' FONT_TEXTURE='data/share/font " +
               font + ".png' HOT_SPOT='4' TEXT='" + text + "'><POSITION>" + std::to_string(x) + " " +
               std::to_string(y) + "</POSITION></WLABEL>";
    };
    // Document order is both the drawing order and the index into widgets. The dialog therefore
    // comes first, and each button's label follows its button so that it lands on top.
    const std::string xml =
        "<all>"
        "<IMAGE ID='1'><FILE>" + gui + "dialog_720x520.png</FILE><HOT_SPOT>HS_UL</HOT_SPOT><POSITION>152 124</POSITION></IMAGE>" +
        label(512, 180, "font_big", "Options / \u041e\u043f\u0446\u0438\u0438") +
        "<BUTTON5 ID='2' TEXTURE='" + gui + "btn_wide.png'><POSITION>360 570</POSITION></BUTTON5>" +
        label(360, 568, "font_med", "\u041d\u043e\u0432\u0430\u044f \u0438\u0433\u0440\u0430") +
        "<BUTTON5 ID='3' TEXTURE='" + gui + "btn_wide.png' ENABLE='false'><POSITION>664 570</POSITION></BUTTON5>" +
        label(664, 568, "font_med", "Continue") +
        "<BUTTON5 ID='4' TEXTURE='" + gui + "btn_medium.png'><POSITION>420 490</POSITION></BUTTON5>" +
        label(420, 488, "font_med", "OK") +
        "<BUTTON5 ID='5' TEXTURE='" + gui + "btn_medium_blue.png'><POSITION>610 490</POSITION></BUTTON5>" +
        label(610, 488, "font_med", "\u041e\u0442\u043c\u0435\u043d\u0430") +
        label(290, 262, "font_small", "Sound") +
        "<SIMPLESLIDER ID='6' PROGRESS='" + gui + "slider_track.png' RUNNER='" + gui + "slider_runner.png'><POSITION>560 262</POSITION></SIMPLESLIDER>" +
        label(290, 312, "font_small", "\u041c\u0443\u0437\u044b\u043a\u0430") +
        "<SLIDER13 ID='7' TEXTURE='" + gui + "slider13.png' START='400 312' END='720 312' VALUE='35'/>" +
        "<CHECKBOX ID='8' TEXTURE='" + gui + "checkbox.png'><POSITION>420 370</POSITION></CHECKBOX>" +
        label(530, 370, "font_small", "Fullscreen") +
        "<PROGRESS_BAR ID='9'><FILE>" + gui + "progress_bar.png</FILE><POSITION>512 420</POSITION></PROGRESS_BAR>" +
        "<BUTTON5 ID='10' TEXTURE='" + gui + "btn_small_close.png'><POSITION>838 150</POSITION></BUTTON5>" +
        "<IMAGE ID='11'><FILE>" + gui + "hud_top.png</FILE><HOT_SPOT>HS_UL</HOT_SPOT><POSITION>0 0</POSITION></IMAGE>" +
        "<BUTTON5 ID='12' TEXTURE='" + gui + "btn_small_pause.png'><POSITION>40 33</POSITION></BUTTON5>" +
        "<BUTTON5 ID='13' TEXTURE='" + gui + "btn_small_undo.png'><POSITION>110 33</POSITION></BUTTON5>" +
        label(512, 31, "font_hud", "12 450") +
        "</all>";
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(xml.c_str()));
    std::vector<std::unique_ptr<KC_GUI_OBJECT>> widgets;
    for (pugi::xml_node node : doc.child("all").children()) {
        widgets.emplace_back(CreateGuiObject(node));
        ASSERT_NE(widgets.back(), nullptr) << node.name();
        widgets.back()->OnLoadResources();
    }
    // The indices count every element of the XML, labels included: 0 is the dialog, 11 the simple
    // slider, 14 the check box, 16 the progress bar. Adding an element before one of them means
    // changing its number here.
    dynamic_cast<KC_GUI_CHECKBOX_INTERFACE*>(widgets[14].get())->SetChecked(true, true);
    dynamic_cast<KC_GUI_SIMPLE_SLIDER*>(widgets[11].get())->SetValue(0.6f);
    dynamic_cast<KC_BASEPROGRESS*>(widgets[16].get())->SetPercent(70.0f);

    ASSERT_EQ(render->BeginFrame(), 1);
    DrawImage("data/share/image/table table_bg.png", 0, 0);
    for (auto& widget : widgets) {
        widget->Draw();
        render->Flush();
    }
    const KS_IMAGE shot = Shot("sample_widgets.png");
    render->EndFrame();
    // Done before the next assertion can leave the test, and while the fixture's repository still
    // exists.
    for (auto& widget : widgets) widget->OnUnloadResources();
    ASSERT_EQ(shot.width, 1024);
    // The disabled button is grey where the live one is amber.
    const uint32_t live = At(shot, 300, 552), off = At(shot, 604, 552);
    // Both samples lie 60 left of and 18 above their button's POSITION: (360, 570) gives (300,
    // 552) and (664, 570) gives (604, 552). The same spot of the art is compared in two states, by
    // how far red exceeds blue.
    EXPECT_GT(int((live >> 16) & 0xff) - int(live & 0xff), 80) << std::hex << live;
    EXPECT_LT(std::abs(int((off >> 16) & 0xff) - int(off & 0xff)), 30) << std::hex << off;
}

TEST_F(SampleGuiScreens, TitleArt) {
    for (const char* file : {"title_bg.png", "loading_bg.png"}) {
        ASSERT_EQ(render->BeginFrame(), 1);
        DrawImage(std::string("data/share/image/title ") + file, 0, 0);
        // The logos belong to the title screen alone; the loading picture has to cover the screen
        // by itself.
        if (std::string(file) == "title_bg.png") {
            DrawImage("data/share/image/title logo.png", 212, 60);
            DrawImage("data/share/image/title studio_logo.png", 256, 400);
        }
        const KS_IMAGE shot = Shot(std::string("sample_") + file);
        render->EndFrame();
        // The grid below takes 8 x 8 = 64 points. At forces alpha to 0xFF, so the comparison with
        // the bare colour depends on RGB alone.
        ASSERT_EQ(shot.width, 1024);
        // No part of the screen is left bare.
        for (int y = 4; y < 768; y += 96)
            for (int x = 4; x < 1024; x += 128) EXPECT_NE(At(shot, x, y), 0xFF444444u) << file << " at " << x << "," << y;
    }
}

}  // namespace

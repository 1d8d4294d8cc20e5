// Wide-text labels and images: loading and giving back their resources,
// what they draw, and the keys they read.
#include <gtest/gtest.h>

#include <cwchar>
#include <memory>
#include <string>

#include <pugixml.hpp>

#include "engine/app/core/globals.h"
#include "engine/files/resource_repository.h"
#include "engine/gui/gui_reader.h"
#include "engine/gui/image.h"
#include "engine/gui/label.h"
#include "engine/render/mesh.h"
#include "render/sprite_fixture.h"

using namespace KSM;
using sprite_test::Name;

namespace {

// Glyphs A, B, %, 5, 0, s and i on a 128 x 64 page; line height 20.
const char* kFontXml =
    "<?xml version='1.0'?><font><info face='Test' size='16'/>"
    "<common lineHeight='20' base='16' scaleW='128' scaleH='64' pages='1'/>"
    "<pages><page id='0' file='font.png'/></pages><chars count='7'>"
    "<char id='65' x='0' y='0' width='10' height='12' xoffset='0' yoffset='0' xadvance='11'/>"
    "<char id='66' x='10' y='0' width='10' height='12' xoffset='0' yoffset='0' xadvance='11'/>"
    "<char id='37' x='20' y='0' width='10' height='12' xoffset='0' yoffset='0' xadvance='11'/>"
    "<char id='53' x='30' y='0' width='10' height='12' xoffset='0' yoffset='0' xadvance='11'/>"
    "<char id='48' x='40' y='0' width='10' height='12' xoffset='0' yoffset='0' xadvance='11'/>"
    "<char id='115' x='50' y='0' width='10' height='12' xoffset='0' yoffset='0' xadvance='11'/>"
    "<char id='105' x='60' y='0' width='10' height='12' xoffset='0' yoffset='0' xadvance='11'/>"
    "</chars></font>";

// Runs labels and images against real files in the repository and the recording device, so a test
// can check reference counts and recorded vertices together.
class GuiLabelImageTest : public sprite_test::RenderFixture {
protected:
    // The page has the 128 x 64 size that the font description states. The strip is 64 x 16, so a
    // 4 x 1 grid cuts it into cells of 16 x 16.
    void WriteFiles() override {
        sprite_test::WriteText("font.xml", kFontXml);
        sprite_test::WritePng("font.png", 128, 64, 0xFFFFFFFF);
        sprite_test::WritePng("strip.png", 64, 16, 0xFF00FF00);
    }

    // Glyph quads the label drew.
    int32_t Drawn(KC_GUI_WLABEL& label) {
        // Throws away what earlier calls recorded, so that the count covers this one Draw.
        TakeDraws();
        label.Draw();
        size_t vertices = 0;
        // Sums over the recorded draws, so the result does not depend on how the glyphs are
        // batched. Each glyph is a quad of four vertices: "AB" gives 8 vertices and the answer 2.
        for (const auto& d : TakeDraws()) vertices += d.vertices.size();
        return static_cast<int32_t>(vertices / 4);
    }
};

TEST_F(GuiLabelImageTest, LabelDrawsOnlyOnceItsFontIsLoaded) {
    KC_GUI_WLABEL label(1, Name("font.xml"), Name("font.png"), L"AB");
    EXPECT_EQ(label.GetType(), KS_GUI_TYPE_WLABEL);
    // Drawing before the load must be harmless and record nothing, since a tree can be drawn
    // before its resources arrive.
    EXPECT_EQ(Drawn(label), 0);
    label.OnLoadResources();
    ASSERT_TRUE(label.IsLoaded());
    EXPECT_EQ(Drawn(label), 2);
    label.SetVisible(false);
    EXPECT_EQ(Drawn(label), 0);
    label.OnUnloadResources();
}

TEST_F(GuiLabelImageTest, LabelTextsPassTheFormatterWithoutArguments) {
    struct Case {
        const wchar_t* text;
        int32_t glyphs;
    };
    // A doubled percent sign shrinks to one, so "50%%" draws 5, 0 and %. Specifiers without an
    // argument stay as plain text: "A%sB" draws four glyphs, which is why the font also holds s
    // and i.
    const Case cases[] = {{L"AB", 2}, {L"", 0}, {L"50%%", 3}, {L"A%sB", 4}, {L"%i", 2}};
    KC_GUI_WLABEL label(1, Name("font.xml"), Name("font.png"), L"");
    label.OnLoadResources();
    for (const Case& c : cases) {
        label.SetTextW(c.text);
        EXPECT_EQ(Drawn(label), c.glyphs) << std::string(c.text, c.text + wcslen(c.text));
    }
    // The narrow setter has to end in the same wide text that GetText returns and Draw uses.
    label.SetText("B5");
    EXPECT_EQ(label.GetText(), L"B5");
    EXPECT_EQ(Drawn(label), 2);
    label.OnUnloadResources();
}

TEST_F(GuiLabelImageTest, LabelTextureComesAndGoesTheLayoutStays) {
    KC_GUI_WLABEL label(1, Name("font.xml"), Name("font.png"), L"AB");
    label.OnLoadResources();
    KCResourceItem* page = Item("font.png");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->refCount, 1);
    EXPECT_EQ(Item("font.xml")->refCount, 0) << "the description is given back at once";
    // Kept to compare after the reload: the page must come back as the same texture.
    KS_TEXTURE* texture = label.GetFont().GetTexture();
    EXPECT_NE(texture, DefaultTexture());

    label.OnUnloadResources();
    EXPECT_EQ(page->refCount, 0);
    // After the unload the font points at the default texture, not at the page it no longer holds.
    // IsLoaded stays true because it speaks of the glyph layout, which is kept.
    EXPECT_EQ(label.GetFont().GetTexture(), DefaultTexture());
    EXPECT_TRUE(label.IsLoaded());
    // An unload without a load before it must not release again, or the count would fall below the
    // references really held.
    label.OnUnloadResources();
    EXPECT_EQ(page->refCount, 0);

    label.OnLoadResources();
    EXPECT_EQ(page->refCount, 1);
    EXPECT_EQ(label.GetFont().GetTexture(), texture);
    EXPECT_GT(label.GetFont().GetGlyphCount(), 0u);
    label.OnLoadResources();
    EXPECT_EQ(page->refCount, 1) << "a second load holds no second reference";
    label.OnUnloadResources();
}

// The page exists but the description does not. A failed load must leave no reference on the page,
// and the unload that follows must not give back one that was not taken.
TEST_F(GuiLabelImageTest, LabelWithoutItsFontDescriptionStaysUnloadedAndHoldsNothing) {
    KC_GUI_WLABEL label(1, Name("no_such_font.xml"), Name("font.png"), L"AB");
    label.OnLoadResources();
    EXPECT_FALSE(label.IsLoaded());
    EXPECT_EQ(Item("font.png")->refCount, 0);
    EXPECT_EQ(Drawn(label), 0);
    label.OnUnloadResources();
    EXPECT_EQ(Item("font.png")->refCount, 0);
}

TEST_F(GuiLabelImageTest, LabelLineHeightZeroKeepsTheFontsOwn) {
    struct Case {
        const char* attribute;
        int32_t lineHeight;
    };
    // The font states a line height of 20. A missing attribute and an explicit 0 both keep it,
    // while 31 replaces it.
    const Case cases[] = {{"", 20}, {"LINE_HEIGHT='0'", 20}, {"LINE_HEIGHT='31'", 31}};
    for (const Case& c : cases) {
        pugi::xml_document doc;
        const std::string xml = "<WLABEL ID='1' FONT='" + Name("font.xml") + "' FONT_TEXTURE='" + Name("font.png") +
                                "' TEXT='AB' " + c.attribute + "/>";
        ASSERT_TRUE(doc.load_string(xml.c_str()));
        std::unique_ptr<KC_GUI_OBJECT> widget(CreateGuiObject(doc.first_child()));
        auto* label = dynamic_cast<KC_GUI_WLABEL*>(widget.get());
        ASSERT_NE(label, nullptr);
        label->OnLoadResources();
        EXPECT_EQ(label->GetFont().GetLineHeight(), c.lineHeight) << c.attribute;
        label->OnUnloadResources();
    }
}

TEST_F(GuiLabelImageTest, LabelTextIsPlacedOnTheLabelsTransform) {
    KCGuiRoot root;
    auto* label = new KC_GUI_WLABEL(1, Name("font.xml"), Name("font.png"), L"A");
    // Alignment and colour are given before the font is read, as the
    // reader gives them; reading the font keeps them.
    label->SetHotSpot(HS_UL);
    label->SetColor(0xFF102030);
    root.GetRoot()->GetTransform()->SetPosition(300, 200, 0);
    root.AddObject(label);
    label->SetPosition(40, 30, 0);
    // The label was added by hand, so the tree is rebuilt before its resources are loaded and it
    // is drawn.
    root.Rebuild();
    root.LoadResources();
    TakeDraws();
    root.Draw();
    auto draws = TakeDraws();
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(draws[0].vertices.size(), 4u);
    // The root's (300, 200) plus the label's (40, 30) gives (340, 230). The glyph has no offsets
    // and the alignment is upper left, so its first vertex falls exactly there.
    EXPECT_FLOAT_EQ(draws[0].vertices[0].x, 340);
    EXPECT_FLOAT_EQ(draws[0].vertices[0].y, 230);
    EXPECT_EQ(draws[0].vertices[0].color, 0xFF102030u);
    root.UnloadResources();
}

// --- images ----------------------------------------------------------------------

std::unique_ptr<KC_GUI_IMAGE> Image(const std::string& xml) {
    // The document ends with this function, so the widget must hold its own copies of what it
    // read, such as the file name checked later.
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(xml.c_str()));
    return std::unique_ptr<KC_GUI_IMAGE>(dynamic_cast<KC_GUI_IMAGE*>(CreateGuiObject(doc.first_child())));
}

TEST_F(GuiLabelImageTest, ImageLoadsItsAnimationAndGroupsByItsTexture) {
    auto image = Image("<IMAGE ID='3'><FILE>" + Name("strip.png") +
                       "</FILE><ANIMATION grid='4 1' frames='4' fps='10' loop='1'/></IMAGE>");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetType(), KS_GUI_TYPE_IMAGE);
    EXPECT_EQ(image->GetId(), 3);
    EXPECT_EQ(image->GetFileName(), Name("strip.png"));

    image->OnLoadResources();
    KCResourceItem* item = Item("strip.png");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->refCount, 1);
    EXPECT_NE(image->GetTexture(), DefaultTexture());
    EXPECT_EQ(image->GetTexture(), image->GetAnimation()->GetTexture());
    // The size is that of a cell, not of the file: 64 / 4 by 16 / 1.
    EXPECT_FLOAT_EQ(image->GetWidth(), 16) << "one cell of the grid";
    EXPECT_FLOAT_EQ(image->GetHeight(), 16);

    // Pressing or releasing an image reports nothing; its update advances
    // the animation and reports nothing either.
    EXPECT_EQ(image->OnButtonDown(), nullptr);
    EXPECT_EQ(image->OnButtonUp(), nullptr);
    image->GetAnimation()->Play();
    const int32_t before = image->GetAnimation()->GetCurrentFrame();
    // The frame time is a global shared with other tests, so it is put back right after the
    // update.
    const float savedFrameTime = gFrameTime;
    // This is 2.5 steps, fewer than the four frames of the loop, so the animation cannot come
    // round to the frame it started from.
    gFrameTime = 0.25f;  // over one frame step at 10 frames a second
    EXPECT_EQ(image->Update(), nullptr);
    gFrameTime = savedFrameTime;
    EXPECT_NE(image->GetAnimation()->GetCurrentFrame(), before);

    image->OnUnloadResources();
    EXPECT_EQ(item->refCount, 0);
    EXPECT_EQ(image->GetTexture(), DefaultTexture());
    // Drawing after the unload is checked just for returning normally with the default texture in
    // place.
    image->Draw();
}

TEST_F(GuiLabelImageTest, ImageDrawsOnlyWhileVisible) {
    auto image = Image("<IMAGE ID='3' TEXTURE='" + Name("strip.png") + "'/>");
    ASSERT_NE(image, nullptr);
    image->OnLoadResources();
    // Drops anything recorded during the load, so the next count is that of the single Draw.
    TakeDraws();
    image->Draw();
    EXPECT_EQ(TakeDraws().size(), 1u);
    image->SetVisible(false);
    image->Draw();
    EXPECT_TRUE(TakeDraws().empty());
    image->OnUnloadResources();
}

}  // namespace

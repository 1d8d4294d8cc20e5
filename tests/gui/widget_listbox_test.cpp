// The list box: selection by clicks and the arrow keys through real SDL
// events, the rows it draws, its items and its description.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/gui/gui_reader.h"
#include "engine/gui/listbox.h"
#include "widget_fixture.h"
#include "support/table_names.h"

using namespace KSM;
using widget_test::Name;

namespace {

// The list sits at (300, 300) on a 200 x 90 panel: x 200..400, y 255..345;
// three rows of 30 pixels by default.
class WidgetListboxTest : public widget_test::WidgetFixture {
protected:
    // The list has id 4 and gets its items before it is loaded. With fewer than ten items each
    // text is "item" and one digit, five characters, which the glyph counts below depend on. The
    // caller owns the list until it is passed to the gui.
    KC_GUI_LISTBOX* MakeList(int items) {
        auto* list = new KC_GUI_LISTBOX(4, Name("highlight.png"), Name("list_panel.png"), Name("slider12.png"),
                                        Name("font.png"), Name("font.xml"), 1.5f);
        list->SetPosition(300, 300, 0);
        for (int i = 0; i < items; ++i) list->AddItem("item" + std::to_string(i));
        return list;
    }
    // Glyphs drawn with the font's texture since the last call.
    size_t GlyphsDrawn() { return VerticesOf("font.png").size() / 4; }
};

// The input steps a script can hold. Away takes the pointer off the list, since the arrow keys
// work only while it is over it.
enum class Do { Click, RightClick, Down, Up, Away };
// Clicks land at x 300, so y alone picks the row; the other steps ignore it.
struct ListAction {
    Do what;
    int y = 0;  // where a click lands
};

// The selection and the reports are compared once, after the last action, so a row describes the
// end of its script and not the states between.
struct ListCase {
    const char* name;
    int items;
    int visible;  // -1 keeps the default of 3
    std::vector<ListAction> actions;
    int32_t selected;
    std::vector<std::string> reports;
};
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class WidgetListboxScript : public WidgetListboxTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(WidgetListboxScript, SelectionByClicksAndArrows) {
    const ListCase& c = GetParam();
    KC_GUI_LISTBOX* list = MakeList(c.items);
    // The count is set before Add, so the list is loaded with it already in place.
    if (c.visible >= 0) list->SetVisibleCount(c.visible);
    Add(list, false);
    // The pointer starts over the list so that arrow keys reach it even without a click. The
    // Reports() that follows drops what this move reported.
    MoveTo(300, 300);
    Reports();
    for (const ListAction& a : c.actions) {
        switch (a.what) {
            case Do::Click: MoveTo(300, a.y); Click(); break;
            case Do::RightClick: MoveTo(300, a.y); Click(SDL_BUTTON_RIGHT); break;
            case Do::Down: Type(SDLK_DOWN, SDL_SCANCODE_DOWN); break;
            case Do::Up: Type(SDLK_UP, SDL_SCANCODE_UP); break;
            case Do::Away: MoveTo(600, 600); break;
        }
    }
    EXPECT_EQ(list->GetSelectedIndex(), c.selected) << c.name;
    EXPECT_EQ(Reports(), c.reports) << c.name;
}

const ListAction kDown{Do::Down};
const ListAction kUp{Do::Up};

// A click's row is (y - 255) / 30 rounded down: 260 gives 0, 290 gives 1 and 344 gives 2. With two
// items y 340 would give row 2, which is held to the last item, 1. y 350 lies below the panel's
// end at 345. Arrow keys change the selection without a report. With 0 rows there is no height to
// divide by, and 200 rows on 90 pixels leave less than one pixel each, so such clicks must neither
// select nor report.
INSTANTIATE_TEST_SUITE_P(
    Table, WidgetListboxScript,
    ::testing::Values(
        ListCase{"rows by clicks", 5, -1, {{Do::Click, 260}, {Do::Click, 290}}, 1, {"down:4:7", "down:4:7"}},
        ListCase{"the last row shown", 5, -1, {{Do::Click, 344}}, 2, {"down:4:7"}},
        ListCase{"the down arrow goes past the rows shown and stops at the last item", 5, -1,
                 {{Do::Click, 260}, kDown, kDown, kDown, kDown, kDown, kDown}, 4, {"down:4:7"}},
        ListCase{"the up arrow stops at the first item", 5, -1, {{Do::Click, 320}, kUp, kUp, kUp}, 0, {"down:4:7"}},
        ListCase{"a click below the last row of two selects the second", 2, -1, {{Do::Click, 340}}, 1,
                 {"down:4:7"}},
        ListCase{"arrows need the pointer over the list", 5, -1, {{Do::Click, 260}, {Do::Away}, kDown}, 0,
                 {"down:4:7"}},
        ListCase{"only the left button selects", 5, -1, {{Do::RightClick, 320}}, 0, {}},
        ListCase{"a click beside the list", 5, -1, {{Do::Click, 350}}, 0, {}},
        ListCase{"no rows to draw: a click selects nothing", 5, 0, {{Do::Click, 320}}, 0, {}},
        ListCase{"more rows than pixels: a click selects nothing", 5, 200, {{Do::Click, 320}}, 0, {}}),
    table_names::ByPrint());

TEST_F(WidgetListboxTest, DrawsTheFirstRowsOnlyAndMarksTheSelectedOne) {
    KC_GUI_LISTBOX* list = Add(MakeList(5), false);
    list->SetLeftMargin(5);
    list->SetUpperMargin(2);
    list->SetFontColor(0xFF112233);
    list->SetSelectedColor(0xFFAABBCC);
    MoveTo(300, 300);
    Click();  // row 1
    ASSERT_EQ(list->GetSelectedIndex(), 1);
    // Whatever was recorded before is dropped, so the glyphs and the highlight below come from a
    // single Draw.
    TakeDraws();
    gui->Draw();
    const std::vector<sprite_test::KS_RECORDED_DRAW> draws = TakeDraws();
    std::vector<KS_VERTEX> glyphs, highlight;
    for (const auto& d : draws) {
        // Draws are told apart by their texture: the font's vertices are text, those of
        // highlight.png mark the selected row.
        if (d.texture == DeviceTexture("font.png")) glyphs.insert(glyphs.end(), d.vertices.begin(), d.vertices.end());
        if (d.texture == DeviceTexture("highlight.png"))
            highlight.insert(highlight.end(), d.vertices.begin(), d.vertices.end());
    }
    ASSERT_EQ(glyphs.size(), 3u * 5u * 4u) << "three rows of five characters";
    // The text starts a twentieth of the width in from the left edge, plus the
    // margins; each row 30 pixels below the last.
    for (int row = 0; row < 3; ++row) {
        // Five glyphs of four vertices make 20 a row, so this is the first corner of the row's
        // first letter. Its x is 200 + 200 / 20 + 5 = 215.
        const KS_VERTEX& first = glyphs[size_t(row) * 20];
        EXPECT_FLOAT_EQ(first.x, 215.0f) << row;
        EXPECT_FLOAT_EQ(first.y, 262.0f + 30.0f * row) << row;
        // Row 1 was selected by the click, as (300 - 255) / 30 rounds down to 1, and it alone
        // takes the selected colour.
        EXPECT_EQ(first.color, row == 1 ? 0xFFAABBCCu : 0xFF112233u) << row;
    }
    const widget_test::KS_BOX box = widget_test::BoxOf(highlight);
    // Row 1 spans y 285 to 315, and the highlight, 20 pixels high, is centred in it at 300.
    EXPECT_FLOAT_EQ(box.top, 290.0f);
    EXPECT_FLOAT_EQ(box.bottom, 310.0f);

    // The visible count can change after the load and works from the next Draw on: 0 draws no
    // text, and 2 draws two rows of five glyphs.
    list->SetVisibleCount(0);
    gui->Draw();
    EXPECT_EQ(GlyphsDrawn(), 0u) << "no rows";
    list->SetVisibleCount(2);
    gui->Draw();
    EXPECT_EQ(GlyphsDrawn(), 10u);
}

TEST_F(WidgetListboxTest, ItemsTextsAndSelection) {
    // This list never goes into the gui, so the test owns it and no textures are loaded. Items and
    // selection must work without them.
    std::unique_ptr<KC_GUI_LISTBOX> list(MakeList(0));
    list->SetMaxRows(3);
    for (const wchar_t* name : {L"ann", L"bob", L"ann", L"cid"}) list->AddItemW(name);
    EXPECT_EQ(list->GetItemCount(), 3) << "rows beyond the maximum are refused";
    EXPECT_EQ(list->GetItemText(2), L"ann");
    // An index past the end or below zero gives an empty text, so callers need no range check of
    // their own.
    EXPECT_EQ(list->GetItemText(3), L"");
    EXPECT_EQ(list->GetItemText(-1), L"");
    ASSERT_NE(list->GetSelectedText(), nullptr);
    EXPECT_EQ(*list->GetSelectedText(), L"ann") << "row 0 is selected from the start";

    list->SelectByText(L"ann");
    EXPECT_EQ(list->GetSelectedIndex(), 2) << "the later of two equal rows";
    // A text that is not in the list leaves the selection where it was.
    list->SelectByText(L"zed");
    EXPECT_EQ(list->GetSelectedIndex(), 2);

    // Clear sets the selection to -1, and adding an item later does not select it. This differs
    // from a new list, where row 0 counts as selected from the start.
    list->Clear();
    EXPECT_EQ(list->GetItemCount(), 0);
    EXPECT_EQ(list->GetSelectedIndex(), -1);
    EXPECT_EQ(list->GetSelectedText(), nullptr);
    // AddItem decodes UTF-8 into wide characters: D0 98 becomes 0x10 * 64 + 0x18 = 0x418, and D0
    // B2 becomes 0x432.
    list->AddItem("\xD0\x98\xD0\xB2");  // UTF-8
    EXPECT_EQ(list->GetItemText(0), std::wstring(L"\x0418\x0432"));
    EXPECT_EQ(list->GetSelectedText(), nullptr);
}

TEST_F(WidgetListboxTest, TheDescriptionSetsRowsMarginsColoursAndLimits) {
    pugi::xml_document doc;
    const std::string xml = "<LISTBOX ID='12' LIST_TEXTURE='" + Name("highlight.png") + "' PANEL_TEXTURE='" +
                            Name("list_panel.png") + "' SLIDER12_TEXTURE='s.png' FONT='" + Name("font.xml") +
                            "' FONT_TEXTURE='" + Name("font.png") +
                            "' VISIBLE_COUNT='2' LEFT_MARGIN='7' UPPER_MARGIN='-3' FONT_COLOR='255 1 2 3' "
                            "FONT_SELECTED_COLOR='255 9 8 7' MAX_ROW='2' ROW_TEXTURE='" +
                            Name("row.png") + "' DRAW_COUNT='0' SLIDER_DISTANCE='4'>"
                            "<ITEMS><I>one</I><I>two</I><I>three</I></ITEMS><POSITION>300 300</POSITION></LISTBOX>";
    ASSERT_TRUE(doc.load_string(xml.c_str()));
    auto* list = dynamic_cast<KC_GUI_LISTBOX*>(CreateGuiObject(doc.first_child()));
    ASSERT_NE(list, nullptr);
    // The third item is refused as it would be by AddItem, so the maximum has to be in force
    // before the items are read.
    EXPECT_EQ(list->GetItemCount(), 2) << "MAX_ROW holds for the description's items";
    EXPECT_EQ(list->GetLeftMargin(), 7);
    EXPECT_EQ(list->GetUpperMargin(), -3);
    // The four numbers are alpha, red, green and blue, so 255 1 2 3 packs into 0xFF010203.
    EXPECT_EQ(list->GetFontColor(), 0xFF010203u);
    EXPECT_EQ(list->GetSelectedColor(), 0xFF090807u);
    // The description also gives VISIBLE_COUNT 2, but DRAW_COUNT overrides it.
    EXPECT_EQ(list->GetVisibleCount(), 99999) << "DRAW_COUNT 0 draws every row";
    EXPECT_FLOAT_EQ(list->GetScrollButtonDistance(), 1.5f);

    Add(list, false);
    // The row height is known only after Add has loaded the row texture, which replaces the panel
    // height shared out among the rows.
    EXPECT_EQ(list->GetRowPitch(), 25) << "the row texture's height";
    MoveTo(300, 300);
    Click();  // (300 - 255) / 25 = row 1
    EXPECT_EQ(list->GetSelectedIndex(), 1);

    gui->UnloadResources();
    for (const char* file : {"highlight.png", "list_panel.png", "row.png", "font.png"})
        EXPECT_EQ(Refs(file), 0) << file;
    // Loading again must take each of the four textures exactly once.
    gui->LoadResources();
    for (const char* file : {"highlight.png", "list_panel.png", "row.png", "font.png"})
        EXPECT_EQ(Refs(file), 1) << file;
}

}  // namespace

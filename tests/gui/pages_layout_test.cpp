// Pages read from XML: page counts, the grid layout, the attributes of the
// pages element, items and their messages, the GUI root the pages draw, and
// page turns asked for by code.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/data/localization.h"
#include "engine/gui/button.h"
#include "engine/gui/label.h"
#include "engine/gui/page_number.h"
#include "engine/gui/pages.h"
#include "pages_fixture.h"
#include "render/sprite_fixture.h"

using namespace KSM;
using pages_test::Xml;

namespace {

// Builds items without a GUI child. A count of 0 gives an empty string, and so a pages element
// with no items.
std::string Items(int count, const char* size = "100 50") {
    std::string out;
    for (int i = 0; i < count; ++i) out += std::string("<item size='") + size + "'/>";
    return out;
}

// Pages loaded from one pages element.
struct Loaded {
    // Reads the element and nothing more: no delegate is set and no resources are loaded, so a
    // test that checks item positions has to call LoadResources itself. Without a table the item
    // texts stay as written.
    explicit Loaded(const std::string& xml, const KCLocalization* table = nullptr) : doc(xml) {
        pages.LoadFromNode(doc.root(), table);
    }
    Xml doc;
    KCPages pages;
};

KS_VECTOR3 Pos(KCPagesItem* item) { return item->GetTransform()->position; }

}  // namespace

// The page count is the items divided by columns times rows, rounded up: 13 items at 3 x 2 need 3
// pages, 12 need 2. A zero, negative or unreadable side gives 0 items per page, and then 0 pages
// instead of a division by zero. The items themselves are kept.
TEST(PagesCount, CeilingOfItemsPerPageAndZeroWithoutAGrid) {
    struct Case {
        int items;
        const char* cols;
        const char* rows;
        uint32_t perPage;
        uint32_t pages;
    } cases[] = {
        {13, "3", "2", 6, 3}, {12, "3", "2", 6, 2}, {1, "1", "1", 1, 1}, {0, "3", "2", 6, 0},
        {5, "0", "2", 0, 0},  {5, "3", "0", 0, 0},  {5, "-2", "2", 0, 0}, {5, "x", "2", 0, 0},
    };
    for (const Case& c : cases) {
        Loaded l(std::string("<pages cols='") + c.cols + "' rows='" + c.rows + "'>" + Items(c.items) + "</pages>");
        SCOPED_TRACE(std::to_string(c.items) + " items, " + c.cols + " x " + c.rows);
        EXPECT_EQ(l.pages.GetItemsPerPage(), c.perPage);
        EXPECT_EQ(l.pages.GetPageCount(), c.pages);
        // The slide effect keeps its own count and one stop per page; out of step with the pages,
        // a turn could aim at a page that has no stop.
        EXPECT_EQ(l.pages.GetSlideEffect().GetPageCount(), static_cast<int32_t>(c.pages));
        EXPECT_EQ(l.pages.GetSlideEffect().GetPageStops().size(), c.pages);
        EXPECT_EQ(l.pages.GetItems().size(), static_cast<size_t>(c.items));
    }
    // Without any grid nothing can be turned to.
    Loaded none("<pages>" + Items(4) + "</pages>");
    EXPECT_EQ(none.pages.GetPageCount(), 0u);
    EXPECT_FALSE(none.pages.NextPage());
    EXPECT_FALSE(none.pages.GetSlideEffect().GoToPage(0));
}

// A page is 3 x 100 + 2 x 10 = 320 wide and 2 x 50 + 20 = 120 high, centred on the origin. The
// first item therefore sits at x -160 + 50 = -110 and y -60 + 25 = -35, and the rest fill row by
// row. Horizontal and momental pages follow one another along x, vertical ones along y.
TEST(PagesLayout, GridCentredOnThePagesAndPagesOneTurnOffsetApart) {
    struct Case {
        const char* turn;
        // One turn offset on from item 0: -110 + 600 = 490 sideways, or -35 + 400 = 365 downwards.
        // The third page adds two offsets.
        KS_VECTOR3 item6;   // first item of the second page
        KS_VECTOR3 item12;  // the 13th item, first of the third page
    } cases[] = {
        {"SLIDE_HORIZONTAL", {490, -35, 0}, {1090, -35, 0}},
        {"MOMENTAL", {490, -35, 0}, {1090, -35, 0}},
        {"SLIDE_VERTICAL", {-110, 365, 0}, {-110, 765, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.turn);
        Loaded l(std::string("<pages cols='3' rows='2' interval_x='10' interval_y='20' turn_offset='600 400' "
                             "turn_type='") +
                 c.turn + "'>" + Items(13) + "</pages>");
        const auto& items = l.pages.GetItems();
        // Laid out only once resources are loaded.
        EXPECT_EQ(Pos(items[4]), KS_VECTOR3(0, 0, 0));
        l.pages.LoadResources();
        EXPECT_EQ(l.pages.GetGridWidth(), 320);
        EXPECT_EQ(l.pages.GetGridHeight(), 120);
        EXPECT_EQ(Pos(items[0]), KS_VECTOR3(-110, -35, 0));
        EXPECT_EQ(Pos(items[2]), KS_VECTOR3(110, -35, 0));
        // The fifth item is in the second row, middle column, so x is 0 and y is -35 + 50 + 20 =
        // 35.
        EXPECT_EQ(Pos(items[4]), KS_VECTOR3(0, 35, 0));
        EXPECT_EQ(Pos(items[6]), c.item6);
        EXPECT_EQ(Pos(items[12]), c.item12);
    }
}

TEST(PagesLayout, ItemsHangOnThePagesTransform) {
    Loaded l("<pages cols='2' rows='1' pos='500 300'>" + Items(3, "40 40") + "</pages>");
    l.pages.LoadResources();
    KCPagesItem* third = l.pages.ItemAt(2);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->GetTransform()->parent, l.pages.GetTransform());
    // Page 1 starts one design width (the default turn offset) to the right.
    const KS_VECTOR3 world = third->GetTransform()->GetWorld().position;
    // Two 40-pixel columns without a gap put the first one at -40 + 20 = -20; with the pages at
    // 500 and one page step of 1024, the world x is 1504.
    EXPECT_FLOAT_EQ(world.x, 500.0f - 20.0f + 1024.0f);
    EXPECT_FLOAT_EQ(world.y, 300.0f);
    // An index past the last item gives null.
    EXPECT_EQ(l.pages.ItemAt(3), nullptr);
}

// A missing attribute means horizontal sliding, but a present one that matches no name, be it a
// wrong case, a shortened name or an empty string, means momental.
TEST(PagesXml, TurnTypeIsMatchedExactly) {
    struct Case {
        const char* attribute;
        int32_t type;
    } cases[] = {
        {"", KS_SLIDE_HORIZONTAL},
        {" turn_type='SLIDE_HORIZONTAL'", KS_SLIDE_HORIZONTAL},
        {" turn_type='SLIDE_VERTICAL'", KS_SLIDE_VERTICAL},
        {" turn_type='MOMENTAL'", KS_MOMENTAL},
        {" turn_type='slide_vertical'", KS_MOMENTAL},
        {" turn_type='SLIDE'", KS_MOMENTAL},
        {" turn_type=''", KS_MOMENTAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attribute);
        Loaded l(std::string("<pages") + c.attribute + "/>");
        EXPECT_EQ(l.pages.GetTurnType(), c.type);
        EXPECT_EQ(l.pages.GetSlideEffect().GetType(), c.type);
    }
}

// The stops exist as soon as the XML is read, without LoadResources. They start from the pos
// attribute and subtract the page step, because the grid moves against the direction in which the
// pages are laid out.
TEST(PagesXml, AttributesReachThePagesAndTheSlideEffect) {
    Loaded plain("<pages cols='1' rows='1'/>");
    const KCSlideEffect& s0 = plain.pages.GetSlideEffect();
    EXPECT_EQ(plain.pages.GetTurnOffset(), KS_VECTOR2(1024, 768));
    EXPECT_EQ(s0.GetPageStep(), KS_VECTOR2(1024, 768));
    EXPECT_EQ(s0.GetSlideRectMin(), KS_VECTOR2(0, 0));
    // An empty rectangle contains no point, so no press can start a drag until slide_rect is
    // given.
    EXPECT_EQ(s0.GetSlideRectMax(), KS_VECTOR2(0, 0));
    EXPECT_FLOAT_EQ(s0.GetSpeed(), 1500.0f);

    Loaded l(
        "<pages cols='1' rows='1' turn_speed='3.5' turn_offset='640 480' pos='100 200' "
        "slide_rect='100 50 500 450'>" +
        Items(3) + "</pages>");
    const KCSlideEffect& s = l.pages.GetSlideEffect();
    EXPECT_FLOAT_EQ(l.pages.GetTurnSpeed(), 3.5f);
    EXPECT_EQ(s.GetPageStep(), KS_VECTOR2(640, 480));
    EXPECT_EQ(s.GetSlideRectMin(), KS_VECTOR2(100, 50));
    EXPECT_EQ(s.GetSlideRectMax(), KS_VECTOR2(500, 450));
    // The middle half of the rectangle.
    EXPECT_FLOAT_EQ(s.GetBandMin().x, 200.0f);
    // The rectangle is 400 wide; a quarter of it, 100, comes off each side, which leaves 200 to
    // 400.
    EXPECT_FLOAT_EQ(s.GetBandMax().x, 400.0f);
    EXPECT_EQ(l.pages.GetTransform()->position, KS_VECTOR3(100, 200, 0));
    ASSERT_EQ(s.GetPageStops().size(), 3u);
    EXPECT_EQ(s.GetPageStops()[0].position, KS_VECTOR3(100, 200, 0));
    // Two steps of 640 to the left of 100, so -1180; y stays at 200 because horizontal pages do
    // not use the vertical offset of 480.
    EXPECT_EQ(s.GetPageStops()[2].position, KS_VECTOR3(100 - 2 * 640, 200, 0));
    EXPECT_EQ(s.GetPageStops()[2].parent, nullptr);

    Loaded timed("<pages turn_speed='3.5' turn_time='0.25'/>");
    EXPECT_FLOAT_EQ(timed.pages.GetTurnTime(), 0.25f);
    // A turn time takes the place of a turn speed: with both given, the speed reads 0.
    EXPECT_FLOAT_EQ(timed.pages.GetTurnSpeed(), 0.0f);

    // Too few numbers leave the values alone.
    Loaded shortText("<pages turn_offset='5' slide_rect='1 2 3'/>");
    EXPECT_EQ(shortText.pages.GetTurnOffset(), KS_VECTOR2(1024, 768));
    EXPECT_EQ(shortText.pages.GetSlideEffect().GetSlideRectMax(), KS_VECTOR2(0, 0));
}

// An element child becomes an item whatever its name, while a comment node takes no index. The
// same XML is loaded once with the string table and once without: the table turns the key title
// into Level, and without it the label shows the key itself.
TEST(PagesItems, ReadFromTheirElements) {
    Xml table(
        "<Workbook><Worksheet><Table>"
        "<Row><Cell><Data>title</Data></Cell><Cell><Data>Level</Data></Cell></Row>"
        "</Table></Worksheet></Workbook>");
    KCLocalization strings;
    strings.Load(table.doc);
    const std::string xml =
        "<pages cols='2' rows='1'>"
        "<tile size='120 80'>"
        "<GUI><WLABEL ID='4' FONT='f' FONT_TEXTURE='t' TEXT='title'/></GUI>"
        "<property><p key='level' value='7'/><p key='locked' value='true'/></property>"
        "</tile>"
        "<!-- a comment is no item -->"
        "<anything size='9'/>"
        "</pages>";
    // The casts give both entries one type, without which the braced list could not deduce its
    // element type.
    for (const KCLocalization* t : {static_cast<const KCLocalization*>(&strings), static_cast<const KCLocalization*>(nullptr)}) {
        Loaded l(xml, t);
        ASSERT_EQ(l.pages.GetItems().size(), 2u);
        KCPagesItem* tile = l.pages.ItemAt(0);
        EXPECT_EQ(tile->GetIndex(), 0);
        EXPECT_EQ(tile->GetSize(), KS_POINT(120, 80));
        ASSERT_NE(tile->GetGui(), nullptr);
        // Hanging the GUI root on the item makes the widgets move along when the pages slide.
        EXPECT_EQ(tile->GetGui()->GetRoot()->GetTransform()->parent, tile->GetTransform());
        auto* label = dynamic_cast<KC_GUI_WLABEL*>(tile->GetGui()->FindById(4));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->GetText(), t ? L"Level" : L"title");
        ASSERT_NE(tile->GetProperty("level"), nullptr);
        EXPECT_EQ(tile->GetProperty("level")->GetInt(), 7);
        EXPECT_TRUE(tile->GetProperty("locked")->GetBool());
        // An unknown key gives null, so a caller has to test the pointer before reading a value.
        EXPECT_EQ(tile->GetProperty("missing"), nullptr);

        // Too few numbers in "size" keep 0 x 0; no GUI child, no GUI root.
        KCPagesItem* bare = l.pages.ItemAt(1);
        EXPECT_EQ(bare->GetIndex(), 1);
        EXPECT_EQ(bare->GetSize(), KS_POINT(0, 0));
        EXPECT_EQ(bare->GetGui(), nullptr);
    }
}

// Items can come from two hooks that treat null differently: null from the delegate drops the
// child, while null from a CreateItem override falls back to a plain item.
TEST(PagesItems, DelegateOrSubclassMakesThem) {
    const std::string xml = "<pages cols='1' rows='1'><a/><b skip='1'/><c/></pages>";
    {
        // A child the delegate refuses uses no index.
        Xml doc(xml);
        KCPages pages;
        pages_test::RecordingDelegate delegate;
        // Set before loading, because the delegate is asked while the children are read.
        pages.SetDelegate(&delegate);
        pages.LoadFromNode(doc.root(), nullptr);
        // Asked with 0 for a, 1 for b and again 1 for c, since the refused b used up no index.
        EXPECT_EQ(delegate.created, (std::vector<int32_t>{0, 1, 1}));
        ASSERT_EQ(pages.GetItems().size(), 2u);
        EXPECT_EQ(pages.ItemAt(1)->GetIndex(), 1);
        EXPECT_EQ(pages.GetPageCount(), 2u);
    }
    {
        struct Custom : KCPagesItem {
            using KCPagesItem::KCPagesItem;
        };
        struct CustomPages : KCPages {
            KCPagesItem* CreateItem(const pugi::xml_node& node, int32_t index) override {
                if (std::string(node.name()) == "c") return nullptr;  // a plain item instead
                return new Custom(index);
            }
        };
        Xml doc(xml);
        CustomPages pages;
        pages.LoadFromNode(doc.root(), nullptr);
        ASSERT_EQ(pages.GetItems().size(), 3u);
        EXPECT_NE(dynamic_cast<Custom*>(pages.ItemAt(0)), nullptr);
        EXPECT_NE(dynamic_cast<Custom*>(pages.ItemAt(1)), nullptr);
        EXPECT_EQ(dynamic_cast<Custom*>(pages.ItemAt(2)), nullptr);
        EXPECT_EQ(pages.ItemAt(2)->GetIndex(), 2);
    }
    KCPages pages;
    EXPECT_FALSE(pages.AddItem(nullptr));
    EXPECT_TRUE(pages.AddItem(new KCPagesItem(5)));
    // Created with index 5 but found at 0: ItemAt goes by the place in the list, not by the item's
    // own index. AddItem also hangs the item on the pages' transform.
    EXPECT_EQ(pages.ItemAt(0)->GetTransform()->parent, pages.GetTransform());
}

// The table runs against one item, so the position, parent and counts checked at the end are what
// its rows left behind. Setting the position, the resource messages and the refresh answer 1, and
// the size queries return their number. The rest give 0, including an unknown id and the tick,
// although the tick does reach Update.
TEST(PagesItems, Messages) {
    // An item whose resource and refresh hooks count their calls.
    struct Counting : KCPagesItem {
        explicit Counting(const pugi::xml_node& n) : KCPagesItem(n, 3, nullptr) {}
        void LoadResources() override { ++loads; }
        void UnloadResources() override { ++unloads; }
        void Refresh() override { ++refreshes; }
        void Update() override { ++ticks; }
        int loads = 0, unloads = 0, refreshes = 0, ticks = 0;
    };
    Xml doc("<item size='64 32'/>");
    Counting item(doc.root());
    KS_TRANSFORM parent;
    struct Case {
        int32_t id;
        float a, b;
        // An intptr_t, because the parent message passes the address of a transform through it.
        intptr_t data;
        int32_t result;
    } cases[] = {
        {KM_TICK, 0, 0, 0, 0},          {KM_DRAW, 0, 0, 0, 0},
        {KM_SET_POSITION, 7, -9, 0, 1}, {KM_GET_WIDTH, 0, 0, 0, 64},
        {KM_GET_HEIGHT, 0, 0, 0, 32},   {KM_LAYOUT_NOTICE, 0, 0, 4, 0},
        {KM_SET_PARENT_TRANSFORM, 0, 0, reinterpret_cast<intptr_t>(&parent), 0},
        {KM_PRESS, 0, 0, 1, 0},         {KM_RELEASE, 0, 0, 1, 0},
        {KM_POINTER_MOVE, 0, 0, 0, 0},  {KM_LOAD_RESOURCES, 0, 0, 0, 1},
        {KM_UNLOAD_RESOURCES, 0, 0, 0, 1}, {KM_REFRESH, 0, 0, 0, 1},
        {KM_FINISH_NOW, 0, 0, 0, 0},    {999, 0, 0, 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(item.Message(c.id, c.a, c.b, 0, c.data), c.result) << "message " << c.id;
    EXPECT_EQ(item.GetTransform()->position, KS_VECTOR3(7, -9, 0));
    EXPECT_EQ(item.GetTransform()->parent, &parent);
    EXPECT_EQ(item.loads, 1);
    EXPECT_EQ(item.unloads, 1);
    EXPECT_EQ(item.refreshes, 1);
    EXPECT_EQ(item.ticks, 1);
}

// The trees are listed in two places, in the items and in the pages' GUI root, but belong to the
// items. The list holds five trees, or the two of page 0 when limited to the current page; the
// sixth item adds none.
TEST(PagesGuiRoot, HoldsTheItemsGuiWithoutOwningIt) {
    std::string xml = "<pages cols='2' rows='1'>";
    for (int i = 0; i < 5; ++i)
        xml += "<item size='10 10'><GUI><IMAGE ID='" + std::to_string(i + 1) + "'/></GUI></item>";
    xml += "<item size='10 10'/></pages>";  // no GUI: nothing to hold
    Loaded l(xml);
    // Identifies an item's tree by the ID of its first widget. A root object without widgets shows
    // up as -1, so a wrongly held empty tree fails the comparison instead of reading past an empty
    // list.
    const auto roots = [&] {
        std::vector<int32_t> ids;
        for (KC_GUI_OBJECT* o : l.pages.GetGuiRoot().GetRoot()->GetChildren())
            ids.push_back(o->GetChildren().empty() ? -1 : o->GetChildren()[0]->GetId());
        return ids;
    };
    EXPECT_EQ(roots(), (std::vector<int32_t>{1, 2, 3, 4, 5}));
    // Level 0 holds the items' root objects, level 1 their widgets.
    ASSERT_GE(l.pages.GetGuiRoot().GetDrawLevels().size(), 2u);
    EXPECT_EQ(l.pages.GetGuiRoot().GetDrawLevels()[1].size(), 5u);
    // The items' transforms stay where they hang.
    EXPECT_EQ(l.pages.ItemAt(0)->GetGui()->GetRoot()->GetTransform()->parent, l.pages.ItemAt(0)->GetTransform());

    l.pages.SetCurrentPageOnly(true);
    EXPECT_EQ(roots(), (std::vector<int32_t>{1, 2}));
    l.pages.SetCurrentPageOnly(false);
    EXPECT_EQ(roots(), (std::vector<int32_t>{1, 2, 3, 4, 5}));
    // Destroying the pages deletes each item's tree once (the sanitizers
    // watch this).
}

// A turn to a page that does not exist is refused at once; otherwise a move starts and the ticks
// carry it on. The current page and the report to the delegate follow when the move completes.
TEST(PagesTurns, SlideAtFifteenHundredPixelsPerSecondThenFollow) {
    Loaded l("<pages cols='1' rows='1' pos='512 384'>" + Items(3) + "</pages>");
    pages_test::RecordingDelegate delegate;
    l.pages.SetDelegate(&delegate);
    KCPages& p = l.pages;
    EXPECT_FALSE(p.HasPreviousPage());
    EXPECT_TRUE(p.HasNextPage());
    EXPECT_FALSE(p.PreviousPage());
    EXPECT_FALSE(p.GetSlideEffect().GoToPage(3));
    EXPECT_FALSE(p.GetSlideEffect().GoToPage(-1));

    ASSERT_TRUE(p.NextPage());
    // The page is not turned until the move has completed.
    EXPECT_EQ(p.GetCurrentPage(), 0u);
    gFrameTime = 0.1f;
    p.Message(KM_TICK, 0, 0, 0, 0);
    // 0.1 s at 1500 pixels per second is 150 pixels, to the left because the next page lies on the
    // right.
    EXPECT_NEAR(p.GetTransform()->position.x, 512.0f - 150.0f, 0.01f);
    EXPECT_EQ(p.GetCurrentPage(), 0u);
    pages_test::Settle(p, 0.1f);
    EXPECT_EQ(p.GetCurrentPage(), 1u);
    EXPECT_EQ(p.GetSlideEffect().GetCurrentPage(), 1);
    EXPECT_FLOAT_EQ(p.GetTransform()->position.x, 512.0f - 1024.0f);
    EXPECT_EQ(delegate.pagesChanged, (std::vector<int32_t>{1}));
    EXPECT_TRUE(p.HasPreviousPage());

    ASSERT_TRUE(p.NextPage());
    pages_test::Settle(p);
    EXPECT_EQ(p.GetCurrentPage(), 2u);
    EXPECT_FALSE(p.HasNextPage());
    EXPECT_FALSE(p.NextPage());
    ASSERT_TRUE(p.PreviousPage());
    pages_test::Settle(p);
    EXPECT_EQ(p.GetCurrentPage(), 1u);
    EXPECT_EQ(delegate.pagesChanged, (std::vector<int32_t>{1, 2, 1}));
    // The frame time is a global that outlives the test, so it is set back to 0.
    gFrameTime = 0.0f;
}

// An item added while a later page is shown: page 0 keeps its stop and stays
// reachable, and every other stop is one turn offset further on.
TEST(PagesTurns, AnItemAddedOnALaterPageKeepsEveryStop) {
    Loaded l("<pages cols='1' rows='1' pos='512 384'>" + Items(2) + "</pages>");
    KCPages& p = l.pages;
    ASSERT_TRUE(p.NextPage());
    pages_test::Settle(p);
    ASSERT_EQ(p.GetCurrentPage(), 1u);
    // The pages stand at -512 here. The stops for three pages must still be measured from page 0's
    // place at 512; measured from the present position, stop 0 would land at -512 and the first
    // item could not be brought back to the middle.
    ASSERT_TRUE(p.AddItem(new KCPagesItem(2)));
    const std::vector<KS_TRANSFORM>& stops = p.GetSlideEffect().GetPageStops();
    ASSERT_EQ(stops.size(), 3u);
    for (size_t i = 0; i < stops.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(stops[i].position.x, 512.0f - 1024.0f * static_cast<float>(i));
        EXPECT_FLOAT_EQ(stops[i].position.y, 384.0f);
    }
    ASSERT_TRUE(p.PreviousPage());
    pages_test::Settle(p);
    EXPECT_EQ(p.GetCurrentPage(), 0u);
    EXPECT_FLOAT_EQ(p.GetTransform()->position.x, 512.0f);
    // Page 0's item is back in the middle of the screen.
    EXPECT_FLOAT_EQ(p.ItemAt(0)->GetTransform()->GetWorld().position.x, 512.0f);
    gFrameTime = 0.0f;
}

TEST(PagesTurns, MomentalTurnsAreInstantAndStayFinite) {
    // Even a tick of no time puts the pages on the stop without dividing by zero.
    for (float frameTime : {0.0f, 0.016f}) {
        SCOPED_TRACE(frameTime);
        Loaded l("<pages cols='1' rows='1' turn_type='MOMENTAL' turn_offset='300 0' pos='10 20'>" + Items(4) +
                 "</pages>");
        KCPages& p = l.pages;
        ASSERT_TRUE(p.GetSlideEffect().GoToPage(3));
        gFrameTime = frameTime;
        p.Message(KM_TICK, 0, 0, 0, 0);
        const KS_VECTOR3 at = p.GetTransform()->position;
        // One tick covers the full way, 3 x 300 = 900 to the left, at either frame time. A speed
        // taken as distance over time would be infinite at 0, and infinity times 0 would leave NaN
        // in the transform.
        EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z));
        EXPECT_FLOAT_EQ(at.x, 10.0f - 900.0f);
        EXPECT_FLOAT_EQ(at.y, 20.0f);
        EXPECT_TRUE(std::isfinite(p.GetTransform()->scale.x));
        pages_test::Settle(p, 0.016f);
        EXPECT_EQ(p.GetCurrentPage(), 3u);
    }
    gFrameTime = 0.0f;
}

// The pages pass their count and current page on to the widget. With a single page it hides and
// greys both buttons; with two, it greys the button that would lead past an end.
TEST(PagesTurns, PageNumberWidgetFollowsTheCount) {
    KCGUI_PageNumber widget(9);
    auto* previous = new KC_GUI_BUTTON5(1, "p.png");
    auto* next = new KC_GUI_BUTTON5(2, "n.png");
    widget.SetButtons(previous, next);

    Loaded one("<pages cols='2' rows='1'>" + Items(2) + "</pages>");
    one.pages.SetPageNumber(&widget);
    // SetPageNumber passes the count on at once: two items at two per page make 1 page.
    EXPECT_EQ(widget.GetPageCount(), 1u);
    EXPECT_FALSE(widget.IsVisible());
    EXPECT_EQ(previous->GetState(), KC_GUI_BUTTON5::kDisabled);
    EXPECT_EQ(next->GetState(), KC_GUI_BUTTON5::kDisabled);

    // An item added later makes a second page: shown, only "previous" greyed.
    one.pages.AddItem(new KCPagesItem(2));
    EXPECT_EQ(widget.GetPageCount(), 2u);
    EXPECT_TRUE(widget.IsVisible());
    EXPECT_EQ(previous->GetState(), KC_GUI_BUTTON5::kDisabled);
    EXPECT_EQ(next->GetState(), KC_GUI_BUTTON5::kNormal);

    // The pages reaching the last page move the widget there: only "next" greyed.
    ASSERT_TRUE(one.pages.NextPage());
    pages_test::Settle(one.pages);
    EXPECT_EQ(widget.GetPage(), 1);
    EXPECT_EQ(previous->GetState(), KC_GUI_BUTTON5::kNormal);
    EXPECT_EQ(next->GetState(), KC_GUI_BUTTON5::kDisabled);
    // Moving the widget must not come back as a request for another turn.
    EXPECT_FALSE(one.pages.GetSlideEffect().IsMoving());
    one.pages.SetPageNumber(nullptr);
}

// A pages file from the repository.
class PagesFile : public sprite_test::RenderFixture {
protected:
    void WriteFiles() override {
        sprite_test::WriteText("pages.xml",
                               "<pages cols='2' rows='2' turn_type='SLIDE_VERTICAL'>"
                               "<item size='30 30'><GUI><BUTTON5 ID='1' TEXTURE='" + sprite_test::Name("strip.png") +
                                   "'/></GUI></item>"
                               "<item size='30 30'/><item size='30 30'/><item size='30 30'/><item size='30 30'/>"
                               "</pages>");
        sprite_test::WritePng("strip.png", 50, 10, 0xFF808080);
    }
};

// Loading borrows the document from the repository: afterwards its entry still exists but its
// refCount is back at 0, so the pages do not hold on to it. Five items at 2 x 2 make two pages.
TEST_F(PagesFile, LoadsAndGivesTheDocumentBack) {
    KCPages pages;
    pages.LoadFromFile(sprite_test::Name("pages.xml"));
    EXPECT_EQ(pages.GetItems().size(), 5u);
    EXPECT_EQ(pages.GetPageCount(), 2u);
    EXPECT_EQ(pages.GetTurnType(), KS_SLIDE_VERTICAL);
    ASSERT_NE(Item("pages.xml"), nullptr);
    EXPECT_EQ(Item("pages.xml")->refCount, 0);

    auto* button = dynamic_cast<KC_GUI_BUTTON5*>(pages.ItemAt(0)->GetGui()->FindById(1));
    ASSERT_NE(button, nullptr);
    pages.Message(KM_LOAD_RESOURCES, 0, 0, 0, 0);
    ASSERT_NE(button->GetQuad(), nullptr);
    EXPECT_NE(button->GetQuad()->GetTexture(), DefaultTexture());
    // Unloading keeps the button's quad and puts the default texture back on it, so GetQuad still
    // gives an object afterwards.
    pages.Message(KM_UNLOAD_RESOURCES, 0, 0, 0, 0);
    EXPECT_EQ(button->GetQuad()->GetTexture(), DefaultTexture());
}

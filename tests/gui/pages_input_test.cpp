// Pages driven by real SDL pointer events through the platform's message
// pump: drags that turn a page or slide back, releases that click an item,
// and the button codes the pages take.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gui/pages.h"
#include "pages_fixture.h"

using namespace KSM;
using pages_test::Xml;

namespace {

// Three pages of one 100 x 100 item each; every settled page shows its item
// centred at (512, 384), box 462..562 x 334..434.
class PagesDrag : public pages_test::PagesInputFixture {
protected:
    // Builds new pages, which start on page 0 at their XML position. The delegate is set after
    // LoadFromNode, so it is not asked to make the items, and LoadResources comes last because it
    // lays the items out.
    void Load(const std::string& attributes = "slide_rect='0 0 1024 768'") {
        doc = std::make_unique<Xml>("<pages cols='1' rows='1' pos='512 384' " + attributes +
                                    ">"
                                    "<item size='100 100'><GUI/></item>"
                                    "<item size='100 100'><GUI/></item>"
                                    "<item size='100 100'><GUI/></item>"
                                    "</pages>");
        pages = std::make_unique<KCPages>();
        pages->LoadFromNode(doc->root(), nullptr);
        pages->SetDelegate(&delegate);
        pages->LoadResources();
    }
    // Brings the pages to rest on the given page whatever the case before left behind, and forgets
    // the turn made here. A failed ASSERT leaves this helper, not the calling test.
    void StartAt(int32_t page) {
        if (pages->GetCurrentPage() != static_cast<uint32_t>(page)) {
            ASSERT_TRUE(pages->GetSlideEffect().GoToPage(page));
        }
        pages_test::Settle(*pages);
        ASSERT_EQ(pages->GetCurrentPage(), static_cast<uint32_t>(page));
        delegate.pagesChanged.clear();
    }
    float X() const { return pages->GetTransform()->position.x; }
    // The whole grid moves under the screen, so a higher page means a smaller x: page 0 rests at
    // 512, page 1 at -512, page 2 at -1536.
    float StopX(int32_t page) const { return 512.0f - 1024.0f * static_cast<float>(page); }

    std::unique_ptr<Xml> doc;
    pages_test::RecordingDelegate delegate;
};

}  // namespace

// Two rules decide a release. Held up to half a second, a drag of 100 pixels or more turns the
// page even if it ends inside the band; held longer, the pointer must end strictly outside the
// band, on the side it was dragged towards. A turn past either end slides back.
TEST_F(PagesDrag, ReleaseTurnsOrSlidesBack) {
    // Slide rectangle 0..1024: its middle half (the band) is 256..768.
    struct Case {
        const char* what;
        int32_t startPage;
        int fromX, toX;
        double held;
        int32_t endPage;
    } cases[] = {
        {"99 px left, fast: back", 1, 600, 501, 0.2, 1},
        {"100 px left, fast: next", 1, 600, 500, 0.2, 2},
        {"100 px right, fast: previous", 1, 500, 600, 0.2, 0},
        {"100 px left, at the half second: next", 1, 600, 500, 0.5, 2},
        {"150 px left, slow, inside the band: back", 1, 700, 550, 1.0, 1},
        {"150 px left, slow, left of the band: next", 1, 400, 250, 1.0, 2},
        {"150 px right, slow, right of the band: previous", 1, 650, 800, 1.0, 0},
        {"150 px right, slow, inside the band: back", 1, 300, 450, 1.0, 1},
        {"100 px right, slow, on the band's right edge: back", 1, 668, 768, 1.0, 1},
        {"100 px left, slow, on the band's left edge: back", 1, 356, 256, 1.0, 1},
        {"past the last page: back", 2, 600, 400, 0.2, 2},
        {"before the first page: back", 0, 300, 500, 0.2, 0},
    };
    Load();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartAt(c.startPage);
        EXPECT_EQ(Drag(c.fromX, c.toX, c.held), 0) << "a release that ended a drag clicks nothing";
        // Checked before settling, while the grid still stands where the pointer left it: the
        // first case gives -512 - 99 = -611. The shift is not damped past the ends: from page 2,
        // 200 pixels left gives -1536 - 200 = -1736.
        EXPECT_FLOAT_EQ(X(), StopX(c.startPage) + static_cast<float>(c.toX - c.fromX)) << "the grid follows the drag";
        EXPECT_TRUE(pages->GetSlideEffect().IsMoving());
        pages_test::Settle(*pages);
        EXPECT_EQ(pages->GetCurrentPage(), static_cast<uint32_t>(c.endPage));
        EXPECT_FLOAT_EQ(X(), StopX(c.endPage));
        // Reported once per drag, also when the pages slide back to the page they started from.
        EXPECT_EQ(delegate.pagesChanged, std::vector<int32_t>{c.endPage});
        EXPECT_TRUE(delegate.clicks.empty());
    }
}

// Up to 3 pixels of movement either way still count as a click; from 4 the release belongs to the
// drag. Page 1 has a neighbour on both sides, so staying there is not due to an end.
TEST_F(PagesDrag, SmallDragsStillClickTheItem) {
    struct Case {
        int dx;
        int32_t release;  // 1: the item was clicked; 0: the drag swallowed it
        size_t clicks;
    } cases[] = {{0, 1, 1}, {3, 1, 1}, {-3, 1, 1}, {4, 0, 0}, {-4, 0, 0}};
    Load();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dx);
        StartAt(1);
        delegate.clicks.clear();
        EXPECT_EQ(Drag(512, 512 + c.dx, 0.1), c.release);
        EXPECT_EQ(delegate.clicks.size(), c.clicks);
        if (c.clicks) {
            EXPECT_EQ(delegate.clicks[0], 1);
        }
        pages_test::Settle(*pages);
        EXPECT_EQ(pages->GetCurrentPage(), 1u);
    }
}

// A drag begins with the press itself, strictly inside the slide rectangle, and needs sliding
// pages with dragging enabled. Where one of these fails, the pointer moves without shifting the
// pages.
TEST_F(PagesDrag, PressStartsASlideOnlyWhereItMay) {
    struct Case {
        const char* what;
        std::string attributes;
        bool dragEnabled;
        int x, y;
        bool drags;
    } cases[] = {
        {"inside the rectangle", "slide_rect='100 100 900 700'", true, 500, 400, true},
        {"on its left edge", "slide_rect='100 100 900 700'", true, 100, 400, false},
        {"on its bottom edge", "slide_rect='100 100 900 700'", true, 500, 700, false},
        {"outside", "slide_rect='100 100 900 700'", true, 950, 400, false},
        {"without a rectangle", "", true, 500, 400, false},
        {"momental pages", "slide_rect='0 0 1024 768' turn_type='MOMENTAL'", true, 500, 400, false},
        {"dragging switched off", "slide_rect='0 0 1024 768'", false, 500, 400, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rectangle and the turn type come from the XML, so each case needs new pages; they
        // also start on page 0 again, which the checks below rely on.
        Load(c.attributes);
        pages->SetDragEnabled(c.dragEnabled);
        delegate.slidesStarted = 0;
        MoveTo(c.x, c.y);
        Button(true);
        EXPECT_EQ(pages->GetSlideEffect().IsDragging(), c.drags);
        EXPECT_EQ(delegate.slidesStarted, c.drags ? 1 : 0);
        // 50 pixels show the shift, 512 - 50 = 462, but are too few to turn: from 500 the pointer
        // ends at 450, within the band 300..700 of the smaller rectangle.
        MoveTo(c.x - 50, c.y);
        EXPECT_FLOAT_EQ(X(), c.drags ? 462.0f : 512.0f);
        Button(false);
        pages_test::Settle(*pages);
        EXPECT_EQ(pages->GetCurrentPage(), 0u);
        EXPECT_FLOAT_EQ(X(), 512.0f);
        // Code still turns the pages whatever the drag rules.
        ASSERT_TRUE(pages->NextPage());
        pages_test::Settle(*pages);
        EXPECT_EQ(pages->GetCurrentPage(), 1u);
    }
}

// A press stops pages that are sliding. The cancelled move never completes, so the current page
// stays 0 and no change is reported.
TEST_F(PagesDrag, PressDuringAMoveStopsItWhereItIs) {
    Load();
    ASSERT_TRUE(pages->NextPage());
    // At the default 1500 pixels per second a tick of 0.1 s moves the grid 150 pixels, from 512 to
    // about 362, well short of the stop at -512.
    gFrameTime = 0.1f;
    pages->Message(KM_TICK, 0, 0, 0, 0);
    gFrameTime = 0.0f;
    const float midway = X();
    ASSERT_LT(midway, 512.0f);
    ASSERT_GT(midway, StopX(1));
    MoveTo(700, 384);
    Button(true);
    EXPECT_FALSE(pages->GetSlideEffect().IsMoving());
    pages_test::Settle(*pages);
    EXPECT_FLOAT_EQ(X(), midway);
    EXPECT_EQ(pages->GetCurrentPage(), 0u);
    EXPECT_TRUE(delegate.pagesChanged.empty());
}

TEST_F(PagesDrag, VerticalPagesFollowAlongYAndSlideBack) {
    Load("slide_rect='0 0 1024 768' turn_type='SLIDE_VERTICAL'");
    MoveTo(500, 600);
    Button(true);
    MoveTo(480, 500);
    MoveTo(470, 300);
    EXPECT_FLOAT_EQ(X(), 512.0f);
    EXPECT_FLOAT_EQ(pages->GetTransform()->position.y, 84.0f);
    time->Advance(0.1);
    Button(false);
    pages_test::Settle(*pages);
    EXPECT_EQ(pages->GetCurrentPage(), 0u);
    EXPECT_FLOAT_EQ(pages->GetTransform()->position.y, 384.0f);
}

// Items of odd sizes on one page, no slide rectangle: only clicks.
class PagesClick : public pages_test::PagesInputFixture {
protected:
    void SetUp() override {
        pages_test::PagesInputFixture::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so without this
        // check the pages would be built on a half-prepared fixture.
        if (HasFatalFailure()) return;
        // Two items of 101 x 51 side by side around (300, 200): item 0 centred
        // at (245, 200), item 1 at (355, 200); no GUI for item 2.
        doc = std::make_unique<Xml>(
            "<pages cols='3' rows='1' interval_x='9' pos='355 200'>"
            "<item size='101 51'><GUI/></item><item size='101 51'><GUI/></item><item size='101 51'/>"
            "</pages>");
        pages = std::make_unique<KCPages>();
        pages->LoadFromNode(doc->root(), nullptr);
        pages->SetDelegate(&delegate);
        pages->LoadResources();
    }
    std::unique_ptr<Xml> doc;
    pages_test::RecordingDelegate delegate;
};

// Half sizes round down, 101 / 2 = 50 and 51 / 2 = 25, and the far edge is the near one plus the
// full size: 305 + 101 = 406. Between the neighbours, x 297 to 304 belongs to neither item.
TEST_F(PagesClick, AnyReleaseInsideTheBoxEdgesIncluded) {
    // Item 1's box: left 355 - 50 = 305 .. 406, top 200 - 25 = 175 .. 226.
    struct Case {
        int x, y;
        int32_t clicked;  // index, or -1
    } cases[] = {
        {305, 175, 1}, {406, 226, 1}, {355, 200, 1}, {406, 175, 1}, {305, 226, 1},
        {407, 200, -1}, {355, 227, -1}, {355, 174, -1},
        // The left neighbour's box: 195 .. 296.
        {304, 200, -1}, {296, 200, 0}, {195, 200, 0},
        // The third item has no GUI, so no box either.
        {465, 200, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        delegate.clicks.clear();
        EXPECT_EQ(Click(c.x, c.y), c.clicked >= 0 ? 1 : 0);
        const std::vector<int32_t> expected = c.clicked >= 0 ? std::vector<int32_t>{c.clicked} : std::vector<int32_t>{};
        EXPECT_EQ(delegate.clicks, expected);
    }
}

TEST_F(PagesClick, OnlyTheLeftAndRightButtonsClick) {
    struct Case {
        Uint8 button;
        int32_t release;
    } cases[] = {{SDL_BUTTON_LEFT, 1}, {SDL_BUTTON_RIGHT, 1}, {SDL_BUTTON_MIDDLE, 0}};
    for (const Case& c : cases) {
        // Uint8 would be printed as a character; the cast shows the number.
        SCOPED_TRACE(int(c.button));
        delegate.clicks.clear();
        EXPECT_EQ(Click(355, 200, c.button), c.release);
        EXPECT_EQ(delegate.clicks.size(), c.release ? 1u : 0u);
    }
    // A key never reaches the items either.
    EXPECT_EQ(pages->Message(KM_RELEASE, 0, 0, 0, KS_VK_RETURN), 0);
    EXPECT_EQ(pages->Message(KM_PRESS, 0, 0, 0, KS_VK_RETURN), 0);
}

// Both listeners write to one log, so the order of its entries is the order of the calls: the
// delegate first, then the virtual hook of the pages.
TEST_F(PagesClick, SubclassHearsTheClickAfterTheDelegate) {
    struct Order : KCPages {
        explicit Order(std::vector<std::string>* log) : log(log) {}
        void OnItemClick(KCPagesItem* item) override { log->push_back("pages " + std::to_string(item->GetIndex())); }
        std::vector<std::string>* log;
    };
    struct Delegate : pages_test::RecordingDelegate {
        explicit Delegate(std::vector<std::string>* log) : log(log) {}
        void OnItemClick(KCPagesItem* item) override { log->push_back("delegate " + std::to_string(item->GetIndex())); }
        std::vector<std::string>* log;
    };
    std::vector<std::string> log;
    Delegate d(&log);
    auto order = std::make_unique<Order>(&log);
    order->LoadFromNode(doc->root(), nullptr);
    order->SetDelegate(&d);
    order->LoadResources();
    // Pointer events go to the object held in the fixture's pages, so the subclass has to be moved
    // there before the click.
    pages = std::move(order);
    EXPECT_EQ(Click(245, 200), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"delegate 0", "pages 0"}));
}

TEST_F(PagesClick, OnlyTheCurrentPagesItemsTakeInput) {
    // One item per page and no turn offset: both items lie on the same spot,
    // and only the shown page's item may take the click.
    Xml two("<pages cols='1' rows='1' pos='300 300' turn_offset='0 0'><item size='50 50'><GUI/></item><item size='50 50'><GUI/></item></pages>");
    pages = std::make_unique<KCPages>();
    pages->LoadFromNode(two.root(), nullptr);
    pages->SetDelegate(&delegate);
    pages->LoadResources();
    delegate.clicks.clear();
    EXPECT_EQ(Click(300, 300), 1);
    ASSERT_TRUE(pages->NextPage());
    // The current page changes when a move completes, so the second click comes after settling.
    pages_test::Settle(*pages);
    EXPECT_EQ(Click(300, 300), 1);
    EXPECT_EQ(delegate.clicks, (std::vector<int32_t>{0, 1}));
}

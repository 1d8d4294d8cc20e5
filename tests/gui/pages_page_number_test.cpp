// The page-number widget and its dots: reading the element, the buttons
// clicked through real SDL pointer events, the pages following the widget
// (and the widget the pages, without a loop), and where the dots are drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/gui/button.h"
#include "engine/gui/gui_reader.h"
#include "engine/gui/page_number.h"
#include "engine/gui/pages.h"
#include "pages_fixture.h"

using namespace KSM;
using pages_test::Xml;
using sprite_test::Name;

namespace {

// Button frames 20 x 40 (a 100 x 40 strip); dots 20 x 10 (a 40 x 10 strip).
std::string WidgetXml(const std::string& buttons = "") {
    // The two elements differ in letter case on purpose, since names are matched in either case.
    // Their x offsets of -100 and 100 add to the widget's x of 500, which puts the buttons at 400
    // and 600. ClickPrevious and ClickNext aim at those points, so move both together.
    const std::string b = buttons.empty() ? "<BUTTON5 ID='31' TEXTURE='" + Name("pn_buttons.png") +
                                                "'><TRANSFORM>-100 0 0 0 0 0 0 0 0 1 1 1</TRANSFORM></BUTTON5>"
                                                "<button5 ID='32' TEXTURE='" + Name("pn_buttons.png") +
                                                "'><transform>100 0 0 0 0 0 0 0 0 1 1 1</transform></button5>"
                                          : buttons;
    return "<PAGE_NUMBER ID='30' FILE='" + Name("pn_dots.png") + "'><BUTTONS>" + b +
           "</BUTTONS><POSITION>500 700</POSITION></PAGE_NUMBER>";
}

// Gives null both when no object is created and when the object is of another type. The caller
// owns the result: a test either keeps it in a unique_ptr or hands it to the GUI tree. The parsed
// document ends with this call.
KCGUI_PageNumber* Read(const std::string& xml) {
    Xml doc(xml);
    return dynamic_cast<KCGUI_PageNumber*>(CreateGuiObject(doc.root()));
}

// The counter's address also serves as the callback's context, so CountCall can check that the
// context arrives unchanged.
int& Calls() {
    static int calls = 0;
    return calls;
}
void CountCall(void* context) {
    ++Calls();
    EXPECT_EQ(context, &Calls());
}

class PageNumber : public pages_test::PagesInputFixture {
protected:
    void WriteFiles() override {
        sprite_test::WritePng("pn_buttons.png", 100, 40, 0xFF3366AA);
        sprite_test::WritePng("pn_dots.png", 40, 10, 0xFFFFFFFF);
    }
    void SetUp() override {
        pages_test::PagesInputFixture::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so without this check the
        // lines below would go on with a half-built fixture.
        if (HasFatalFailure()) return;
        // The counter is static and outlives a test, so it has to start from zero each time.
        Calls() = 0;
        widget = Read(WidgetXml());
        ASSERT_NE(widget, nullptr);
        gui->AddObject(widget);
        gui->Rebuild();
        gui->LoadResources();
    }
    // Three pages of one item each, with the widget attached.
    void AttachPages() {
        // A grid of one column and one row holds one item, so three items make three pages.
        Xml doc("<pages cols='1' rows='1'><item size='10 10'/><item size='10 10'/><item size='10 10'/></pages>");
        pages = std::make_unique<KCPages>();
        pages->LoadFromNode(doc.root(), nullptr);
        pages->SetDelegate(&delegate);
        // Attached last, once the pages are loaded: the tests then expect the widget to know the
        // page count and the greyed buttons straight away.
        pages->SetPageNumber(widget);
    }
    void ClickNext() { Click(600, 700); }
    void ClickPrevious() { Click(400, 700); }
    int32_t NextState() const { return widget->GetNextButton()->GetState(); }
    int32_t PreviousState() const { return widget->GetPreviousButton()->GetState(); }

    KCGUI_PageNumber* widget = nullptr;  // owned by the fixture's GUI tree
    pages_test::RecordingDelegate delegate;
};

}  // namespace

TEST(PageNumberXml, ReadsItsButtonsAndDots) {
    // An element without an ID gives no widget, even with a file named. The last element of this
    // test shows the reverse: an ID alone is enough.
    EXPECT_EQ(Read("<PAGE_NUMBER FILE='d.png'/>"), nullptr);

    // This widget does not enter a tree, so the unique_ptr must free it. Nothing is loaded either,
    // which is why texture names are compared and not textures.
    std::unique_ptr<KCGUI_PageNumber> w(Read(WidgetXml()));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetId(), 30);
    EXPECT_EQ(w->GetType(), 0);
    EXPECT_EQ(w->GetTransform()->position, KS_VECTOR3(500, 700, 0));
    EXPECT_EQ(w->GetDots()->GetSprite().GetFileName(), Name("pn_dots.png"));
    // The dots hang on the widget's transform, so they move along when it is moved.
    EXPECT_EQ(w->GetDots()->GetTransform().parent, w->GetTransform());
    ASSERT_NE(w->GetPreviousButton(), nullptr);
    ASSERT_NE(w->GetNextButton(), nullptr);
    EXPECT_EQ(w->GetPreviousButton()->GetId(), 31);
    EXPECT_EQ(w->GetNextButton()->GetId(), 32);
    EXPECT_EQ(w->GetNextButton()->GetTextureName(), Name("pn_buttons.png"));
    EXPECT_EQ(w->GetNextButton()->GetTransform()->parent, w->GetTransform());
    // World x is the widget's 500 plus the button's own 100. It would be 100 if the parent link
    // were missing.
    EXPECT_FLOAT_EQ(w->GetNextButton()->GetTransform()->GetWorld().position.x, 600.0f);
    EXPECT_FLOAT_EQ(w->GetPreviousButton()->GetTransform()->GetWorld().position.x, 400.0f);
    // The buttons are the widget's own, not children of the tree.
    EXPECT_TRUE(w->GetChildren().empty());

    // A name in any case; a missing second button is simply left out.
    std::unique_ptr<KCGUI_PageNumber> one(Read("<page_number ID='2'><BUTTONS><BUTTON5 ID='1' TEXTURE='t'/></BUTTONS></page_number>"));
    ASSERT_NE(one, nullptr);
    EXPECT_NE(one->GetPreviousButton(), nullptr);
    EXPECT_EQ(one->GetNextButton(), nullptr);
    // Page 2 of 3 is the last one, where a next button would be greyed. With no such button,
    // setting the count and page and handling both button events must still work.
    one->SetPageCount(3);
    one->SetPage(2);
    EXPECT_EQ(one->OnButtonUp(), nullptr);
    EXPECT_EQ(one->OnButtonDown(), nullptr);

    std::unique_ptr<KCGUI_PageNumber> none(Read("<PAGE_NUMBER ID='3'/>"));
    ASSERT_NE(none, nullptr);
    none->SetPageCount(2);
    EXPECT_EQ(none->OnButtonUp(), nullptr);
    EXPECT_EQ(none->Update(), nullptr);
}

TEST(PageDots, CurrentPageStaysInsideTheCount) {
    KCPageDots dots;
    dots.SetCount(3);
    struct Case {
        const char* op;
        int32_t value;
        int32_t expected;
    } cases[] = {
        {"set", 2, 2}, {"set", 3, 2}, {"set", -1, 2}, {"set", 5, 2}, {"next", 0, 2},
        {"previous", 0, 1}, {"previous", 0, 0}, {"previous", 0, 0}, {"set", 0, 0}, {"next", 0, 1},
    };
    // The cases share one object and run in order, so each expected value builds on the one
    // before. With a count of 3 the valid pages are 0 to 2. Setting -1 while on page 2 leaves 2,
    // not 0: a value outside the range is ignored, not clamped. Next and Previous stop at the ends
    // and do not wrap.
    for (const Case& c : cases) {
        const std::string op = c.op;
        if (op == "set") dots.SetCurrent(c.value);
        else if (op == "next") dots.Next();
        else dots.Previous();
        EXPECT_EQ(dots.GetCurrent(), c.expected) << op << " " << c.value;
    }
    // No count is set here, so there is no valid page to move to, and the current page stays at 0.
    KCPageDots empty;
    empty.SetCurrent(0);
    empty.Next();
    EXPECT_EQ(empty.GetCurrent(), 0);
}

TEST(PageNumberButtons, GreyedWhereNoPageLies) {
    KCGUI_PageNumber w(1);
    auto* previous = new KC_GUI_BUTTON5(1, "p");
    auto* next = new KC_GUI_BUTTON5(2, "n");
    // The buttons are handed over and not deleted here, because the widget owns them. The local
    // pointers stay useful for reading their states.
    w.SetButtons(previous, next);
    struct Case {
        uint32_t count;
        int32_t page;
        int32_t previous, next;
    } cases[] = {
        {1, 0, KC_GUI_BUTTON5::kDisabled, KC_GUI_BUTTON5::kDisabled},
        {0, 0, KC_GUI_BUTTON5::kDisabled, KC_GUI_BUTTON5::kDisabled},
        {3, 0, KC_GUI_BUTTON5::kDisabled, KC_GUI_BUTTON5::kNormal},
        {3, 1, KC_GUI_BUTTON5::kNormal, KC_GUI_BUTTON5::kNormal},
        {3, 2, KC_GUI_BUTTON5::kNormal, KC_GUI_BUTTON5::kDisabled},
    };
    // One widget runs through all the cases, so a button greyed by the case of 0 pages must come
    // back to normal when the count rises to 3.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " pages, page " + std::to_string(c.page));
        w.SetPageCount(c.count);
        w.SetPage(c.page);
        EXPECT_EQ(w.GetPage(), c.page);
        EXPECT_EQ(previous->GetState(), c.previous);
        EXPECT_EQ(next->GetState(), c.next);
    }
}

TEST_F(PageNumber, CodeMovesTheDotsWithoutCallingBack) {
    widget->SetPageChangedCallback(&Calls(), &CountCall);
    widget->SetPageCount(4);
    widget->SetPage(2);
    widget->SetPage(1);
    // Moves the dots directly, past the widget's own SetPage, and still must not reach the
    // callback.
    widget->GetDots()->SetCurrent(3);
    EXPECT_EQ(Calls(), 0);

    // Page 1 of four has a neighbour on both sides. One click forward gives page 2 and two clicks
    // back give page 0, which makes three calls.
    widget->SetPage(1);
    ClickNext();
    EXPECT_EQ(widget->GetPage(), 2);
    EXPECT_EQ(Calls(), 1);
    ClickPrevious();
    ClickPrevious();
    EXPECT_EQ(widget->GetPage(), 0);
    EXPECT_EQ(Calls(), 3);
    // A greyed button clicks nothing.
    ClickPrevious();
    EXPECT_EQ(widget->GetPage(), 0);
    EXPECT_EQ(Calls(), 3);
}

TEST_F(PageNumber, ButtonClicksTurnThePagesWhichFollowWithoutLooping) {
    AttachPages();
    EXPECT_TRUE(widget->IsVisible());
    EXPECT_EQ(widget->GetPageCount(), 3u);
    EXPECT_EQ(PreviousState(), KC_GUI_BUTTON5::kDisabled);

    ClickNext();
    // The window sees the widget's record with no code of its own: no click.
    ASSERT_NE(gui->GetLastEvent(), nullptr);
    EXPECT_EQ(gui->GetLastEvent()->id, 30);
    EXPECT_EQ(gui->GetLastEvent()->code, 0);
    EXPECT_EQ(widget->GetPage(), 1);
    // The widget shows the new page at once, while the pages report the old one until their slide
    // ends. That is why 1 and 0 stand side by side here.
    EXPECT_TRUE(pages->GetSlideEffect().IsMoving());
    EXPECT_EQ(pages->GetCurrentPage(), 0u);
    pages_test::Settle(*pages);
    EXPECT_EQ(pages->GetCurrentPage(), 1u);
    // Reaching the page set the widget's page again, which asked for no new turn.
    EXPECT_FALSE(pages->GetSlideEffect().IsMoving());
    EXPECT_EQ(delegate.pagesChanged, std::vector<int32_t>{1});
    EXPECT_EQ(PreviousState(), KC_GUI_BUTTON5::kNormal);

    ClickNext();
    pages_test::Settle(*pages);
    EXPECT_EQ(pages->GetCurrentPage(), 2u);
    EXPECT_EQ(widget->GetPage(), 2);
    // On the last page the next button is greyed; the pointer still lies on it.
    EXPECT_EQ(NextState(), KC_GUI_BUTTON5::kDisabled);
    ClickNext();
    // A click that got through would have started a slide, so a still effect shows that the greyed
    // button was refused.
    EXPECT_FALSE(pages->GetSlideEffect().IsMoving());

    // Turned by code, the pages lead and the widget follows.
    ASSERT_TRUE(pages->PreviousPage());
    pages_test::Settle(*pages);
    EXPECT_EQ(widget->GetPage(), 1);
    EXPECT_FALSE(pages->GetSlideEffect().IsMoving());
    // Two turns by click and one by code give one entry each. If the widget answered a page set by
    // the pages with a turn of its own, there would be further entries.
    EXPECT_EQ(delegate.pagesChanged, (std::vector<int32_t>{1, 2, 1}));
    // Hovered again as soon as it is enabled, since the pointer is over it.
    EXPECT_EQ(NextState(), KC_GUI_BUTTON5::kHover);
}

TEST_F(PageNumber, HiddenWithOnePage) {
    // Two columns have room for two items, so the single item leaves just one page.
    Xml doc("<pages cols='2' rows='1'><item size='10 10'/></pages>");
    pages = std::make_unique<KCPages>();
    pages->LoadFromNode(doc.root(), nullptr);
    pages->SetPageNumber(widget);
    EXPECT_FALSE(widget->IsVisible());
    EXPECT_EQ(PreviousState(), KC_GUI_BUTTON5::kDisabled);
    EXPECT_EQ(NextState(), KC_GUI_BUTTON5::kDisabled);
    // Throws away what was drawn so far, so the check below sees only the widget's own Draw.
    TakeDraws();
    widget->Draw();
    EXPECT_TRUE(TakeDraws().empty());
}

TEST_F(PageNumber, DotsAreDrawnSideBySideAroundTheirPosition) {
    // The lefts are the expected left edges. They start at 500 - 20 * (count / 2) in whole-number
    // division: 3 dots start at 480, 4 at 460 and 2 at 480. A single page or none draws no dots at
    // all.
    struct Case {
        uint32_t count;
        int32_t current;
        std::vector<float> lefts;
    } cases[] = {
        {3, 1, {480, 500, 520}},
        {4, 0, {460, 480, 500, 520}},
        {2, 1, {480, 500}},
        {1, 0, {}},
        {0, 0, {}},
    };
    // Declared before the dots, so it is destroyed after them and their parent pointer stays
    // valid. Together the two positions put the row at x 400 + 100 = 500 and y 100 + 200 = 300.
    KS_TRANSFORM parent;
    parent.SetPosition(400, 100, 0);
    KCPageDots dots(Name("pn_dots.png"));
    dots.SetParent(&parent);
    dots.SetPosition(100, 200);
    dots.LoadResources();
    // The width is that of one frame, half of the 40 pixel strip. The spacing of the dots rests on
    // it.
    EXPECT_FLOAT_EQ(dots.GetSprite().GetWidth(), 20.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        dots.SetCount(c.count);
        dots.SetCurrent(c.current);
        TakeDraws();
        dots.Draw();
        std::vector<KS_VERTEX> vertices;
        // Joins the vertices of all draws, so it does not matter whether the dots come in one draw
        // or several. Four vertices per dot are expected either way.
        for (const auto& d : TakeDraws()) vertices.insert(vertices.end(), d.vertices.begin(), d.vertices.end());
        ASSERT_EQ(vertices.size(), 4 * c.lefts.size());
        for (size_t i = 0; i < c.lefts.size(); ++i) {
            // Starting from far-off extremes, the loop finds the bounds of the four vertices
            // whatever their order in the quad. The smallest u tells the frame: 0 for the left
            // half of the strip, 0.5 for the right.
            float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f, u = 1e9f;
            for (size_t k = 4 * i; k < 4 * i + 4; ++k) {
                left = std::min(left, vertices[k].x);
                right = std::max(right, vertices[k].x);
                top = std::min(top, vertices[k].y);
                bottom = std::max(bottom, vertices[k].y);
                u = std::min(u, vertices[k].u);
            }
            EXPECT_FLOAT_EQ(left, c.lefts[i]) << "dot " << i;
            EXPECT_FLOAT_EQ(right, c.lefts[i] + 20.0f);
            // Anchored middle-left, so the row is centred on y.
            EXPECT_FLOAT_EQ(top, 295.0f);
            EXPECT_FLOAT_EQ(bottom, 305.0f);
            // Frame 0 (the left half) for the current page.
            EXPECT_FLOAT_EQ(u, static_cast<int32_t>(i) == c.current ? 0.0f : 0.5f) << "dot " << i;
        }
    }
    dots.UnloadResources();
    EXPECT_FALSE(dots.GetSprite().HasRealTexture());
}

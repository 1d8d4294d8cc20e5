// The widget elements of GUI descriptions: which class each name makes, in
// any letter case, and which attributes it cannot do without.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <pugixml.hpp>

#include "engine/gui/checkbox.h"
#include "engine/gui/gui_reader.h"
#include "engine/gui/linebox.h"
#include "engine/gui/listbox.h"
#include "engine/gui/panel.h"
#include "engine/gui/progress_bar.h"
#include "engine/gui/slider.h"
#include "support/table_names.h"

using namespace KSM;

namespace {

// Checks which widget CreateGuiObject builds from an XML element and what it reads from the
// attributes. A table row holds one element, parsed by pugixml and passed to the reader; the
// result goes into a unique_ptr and is compared with the row's class, type number and id. IsA
// turns a class into a plain function pointer, so rows for unrelated classes fit one struct. Two
// single tests then read back slider settings and panel texture names.
template <typename T>
bool IsA(KC_GUI_OBJECT* widget) {
    return dynamic_cast<T*>(widget) != nullptr;
}

// A null check function marks an element the reader must refuse; type and id are then filler zeros
// that the test does not read.
struct ElementCase {
    const char* xml;
    bool (*is)(KC_GUI_OBJECT*);  // null: no widget
    int32_t type;
    int32_t id;
};

void PrintTo(const ElementCase& c, std::ostream* os) { *os << c.xml; }

class WidgetReaderElements : public ::testing::TestWithParam<ElementCase> {};

TEST_P(WidgetReaderElements, ClassTypeAndRequiredAttributes) {
    const ElementCase& c = GetParam();
    pugi::xml_document doc;
    // Malformed XML ends the case here, so a typo in a row cannot pass for an element the reader
    // refused.
    ASSERT_TRUE(doc.load_string(c.xml)) << c.xml;
    std::unique_ptr<KC_GUI_OBJECT> widget(CreateGuiObject(doc.first_child()));
    if (!c.is) {
        EXPECT_EQ(widget, nullptr) << c.xml;
        // Without this return the checks below would call through a null pointer.
        return;
    }
    ASSERT_NE(widget, nullptr) << c.xml;
    // The class needs its own check because type numbers repeat: ANIMATION_BAR, SLIDER12 and
    // SIMPLESLIDER all report 0.
    EXPECT_TRUE(c.is(widget.get())) << c.xml;
    EXPECT_EQ(widget->GetType(), c.type) << c.xml;
    EXPECT_EQ(widget->GetId(), c.id) << c.xml;
}

// A macro, because only string literals can be joined to their neighbours at compile time; the two
// LISTBOX rows then differ in SLIDER12_TEXTURE alone.
#define LISTBOX_KEYS "LIST_TEXTURE='h' PANEL_TEXTURE='p' FONT='f' FONT_TEXTURE='t'"

// A refused row lacks one key: ANIMATION_BAR has no FRAMES, SLIDER13 no START. PROGRESS_BAR needs
// its ID but not a TEXTURE, and a negative ID is kept.
INSTANTIATE_TEST_SUITE_P(
    Table, WidgetReaderElements,
    ::testing::Values(
        ElementCase{"<CHECKBOX ID='1' TEXTURE='b'/>", &IsA<KC_GUI_CHECKBOX5>, 2, 1},
        ElementCase{"<checkbox ID='2' TEXTURE='b'/>", &IsA<KC_GUI_CHECKBOX5>, 2, 2},
        ElementCase{"<CHECKBOX ID='1'/>", nullptr, 0, 0},
        ElementCase{"<CHECKBOX_IOS ID='3' TX_PANEL='p' TX_BTN='k'/>", &IsA<KC_GUI_CHECKBOX_IOS>, 16, 3},
        ElementCase{"<CHECKBOX_IOS ID='3' TX_PANEL='p'/>", nullptr, 0, 0},
        ElementCase{"<PROGRESS_BAR ID='4'/>", &IsA<KC_GUI_PROGRESS_BAR>, 5, 4},
        ElementCase{"<Progress_Bar ID='-4' TEXTURE='t'/>", &IsA<KC_GUI_PROGRESS_BAR>, 5, -4},
        ElementCase{"<PROGRESS_BAR TEXTURE='t'/>", nullptr, 0, 0},
        ElementCase{"<ANIMATION_BAR ID='5' TEXTURE='t' COLUMNS='2' ROWS='2' FRAMES='4'/>", &IsA<KC_GUI_ANIMATION_BAR>,
                    0, 5},
        ElementCase{"<ANIMATION_BAR ID='5' TEXTURE='t' COLUMNS='2' ROWS='2'/>", nullptr, 0, 0},
        ElementCase{"<PANEL ID='6' TEXTURE='t'/>", &IsA<KC_GUI_PANEL>, 7, 6},
        ElementCase{"<PANEL ID='6'/>", nullptr, 0, 0},
        ElementCase{"<Panel9 ID='7'/>", &IsA<KC_GUI_PANEL9>, 15, 7},
        ElementCase{"<PANEL9 TX_1_1='a'/>", nullptr, 0, 0},
        ElementCase{"<LISTBOX ID='8' SLIDER12_TEXTURE='s' " LISTBOX_KEYS "/>", &IsA<KC_GUI_LISTBOX>, 14, 8},
        ElementCase{"<LISTBOX ID='8' " LISTBOX_KEYS "/>", nullptr, 0, 0},
        ElementCase{"<LINEBOX ID='9' TEXTURE='t' FONT='f' FONT_TEXTURE='ft'/>", &IsA<KC_GUI_LINEBOX>, 4, 9},
        ElementCase{"<LINEBOX ID='9' TEXTURE='t' FONT='f'/>", nullptr, 0, 0},
        ElementCase{"<SLIDER12 ID='10' TEXTURE='t' START='0 0' END='100 0'/>", &IsA<KC_GUI_SLIDER12>, 0, 10},
        ElementCase{"<SLIDER12 ID='10' TEXTURE='t' START='0 0'/>", nullptr, 0, 0},
        ElementCase{"<slider13 ID='11' TEXTURE='t' START='0 0' END='100 0'/>", &IsA<KC_GUI_SLIDER13>, 11, 11},
        ElementCase{"<SLIDER13 ID='11' TEXTURE='t' END='100 0'/>", nullptr, 0, 0},
        ElementCase{"<SIMPLESLIDER ID='12' PROGRESS='p' RUNNER='r'/>", &IsA<KC_GUI_SIMPLE_SLIDER>, 0, 12},
        ElementCase{"<SIMPLESLIDER ID='12' PROGRESS='p'/>", nullptr, 0, 0}),
    table_names::ByPrint());

TEST(WidgetReader, SliderKeysAndTheirDefaults) {
    pugi::xml_document doc;
    // pugixml accepts several top-level elements, so both sliders share one document and the
    // second is reached as a sibling.
    ASSERT_TRUE(doc.load_string("<SLIDER12 ID='1' TEXTURE='t' START='0 0' END='200 0'/>"
                                "<SLIDER13 ID='2' TEXTURE='t' START='0 0' END='200 0' RADIUS='8' BTN_DISTANCE='2' "
                                "MIN='-10' MAX='10' STEP='2' VALUE='4'/>"));
    std::unique_ptr<KC_GUI_OBJECT> a(CreateGuiObject(doc.first_child()));
    std::unique_ptr<KC_GUI_OBJECT> b(CreateGuiObject(doc.first_child().next_sibling()));
    auto* defaults = dynamic_cast<KC_BASESLIDER*>(a.get());
    auto* given = dynamic_cast<KC_BASESLIDER*>(b.get());
    // The cast also gives null for a null widget, so this catches a refused element as well as a
    // wrong class.
    ASSERT_NE(defaults, nullptr);
    ASSERT_NE(given, nullptr);
    EXPECT_FLOAT_EQ(defaults->GetRadius(), 20.0f);
    EXPECT_FLOAT_EQ(defaults->GetButtonDistance(), 1.5f);
    EXPECT_FLOAT_EQ(defaults->GetMinimum(), 0.0f);
    EXPECT_FLOAT_EQ(defaults->GetMaximum(), 100.0f);
    EXPECT_FLOAT_EQ(defaults->GetStep(), 5.0f);
    EXPECT_FLOAT_EQ(defaults->GetValue(), 0.0f);
    // Each given value differs from its default, so a key the reader skipped would show up.
    EXPECT_FLOAT_EQ(given->GetRadius(), 8.0f);
    EXPECT_FLOAT_EQ(given->GetButtonDistance(), 2.0f);
    EXPECT_FLOAT_EQ(given->GetMinimum(), -10.0f);
    EXPECT_FLOAT_EQ(given->GetMaximum(), 10.0f);
    EXPECT_FLOAT_EQ(given->GetStep(), 2.0f);
    EXPECT_FLOAT_EQ(given->GetValue(), 4.0f);
    // The widget sits in the middle of its track.
    EXPECT_FLOAT_EQ(given->GetTransform()->position.x, 100.0f);
}

TEST(WidgetReader, NinePieceTexturesInReadingOrder) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string("<PANEL9 ID='1' TX_1_1='ul' TX_1_2='t' TX_2_2='c' TX_3_3='lr' MOVABLE='yes'/>"));
    std::unique_ptr<KC_GUI_OBJECT> widget(CreateGuiObject(doc.first_child()));
    auto* panel = dynamic_cast<KC_GUI_PANEL9*>(widget.get());
    ASSERT_NE(panel, nullptr);
    // TX_r_c lands at index (r - 1) times 3 plus (c - 1): TX_1_2 at 1, TX_2_2 at 4, TX_3_3 at 8.
    // Pieces not named stay empty strings.
    const KC_GUI_PANEL9::KS_TEXTURE_NAMES expected = {"ul", "t", "", "", "c", "", "", "", "lr"};
    EXPECT_EQ(panel->GetTextureNames(), expected);
    EXPECT_TRUE(panel->IsMovable());
}

}  // namespace

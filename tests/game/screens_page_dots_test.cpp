// The page dots of the shop and the trophy album come from one reading of
// the window's settings: key/value children, "page_number" the sprite and
// "pos" the place.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include <pugixml.hpp>

#include "engine/gui/page_number.h"
#include "support/table_names.h"

namespace {

// Describes one settings text and the dots expected from it. Each row is parsed as XML and its
// root element is handed to FromSettings, which returns an owned object, or null when no usable
// sprite is named. For a non-null result the test compares the sprite's file name and the
// position.
struct DotsCase {
    const char* name;
    const char* settings;
    const char* file;  // nullptr: no dots
    float x, y;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DotsCase.
void PrintTo(const DotsCase& c, std::ostream* os) { *os << c.name; }

class PageDotsSettings : public ::testing::TestWithParam<DotsCase> {};

TEST_P(PageDotsSettings, MadeFromTheKeyValueChildren) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(GetParam().settings));
    const std::unique_ptr<KSM::KCPageDots> dots = KSM::KCPageDots::FromSettings(document.document_element());
    if (!GetParam().file) {
        EXPECT_EQ(dots, nullptr);
        return;
    }
    ASSERT_NE(dots, nullptr);
    EXPECT_EQ(dots->GetSprite().GetFileName(), GetParam().file);
    EXPECT_FLOAT_EQ(dots->GetTransform().GetPosition().x, GetParam().x);
    EXPECT_FLOAT_EQ(dots->GetTransform().GetPosition().y, GetParam().y);
    // The settings carry no page count, so new dots start with none.
    EXPECT_EQ(dots->GetCount(), 0u);
}

// A place needs two numbers: "0 214" gives x 0 and y 214, while "40" alone leaves both at 0, as if
// "pos" were absent. The order of the children does not matter, and an empty sprite name counts as
// none.
INSTANTIATE_TEST_SUITE_P(
    Table, PageDotsSettings,
    ::testing::Values(
        DotsCase{"SpriteAndPlace",
                 "<settings><item key='page_number' value='gui dots.png'/><item key='pos' value='0 214'/></settings>",
                 "gui dots.png", 0.0f, 214.0f},
        DotsCase{"PlaceBeforeSprite",
                 "<settings><item key='pos' value='-12.5 150'/><item key='page_number' value='d.png'/></settings>",
                 "d.png", -12.5f, 150.0f},
        DotsCase{"NoPlaceStaysAtTheWindowsOrigin", "<settings><item key='page_number' value='d.png'/></settings>",
                 "d.png", 0.0f, 0.0f},
        DotsCase{"PlaceWithOneNumberIsIgnored",
                 "<settings><item key='page_number' value='d.png'/><item key='pos' value='40'/></settings>", "d.png",
                 0.0f, 0.0f},
        DotsCase{"NoSprite", "<settings><item key='pos' value='0 150'/></settings>", nullptr, 0, 0},
        DotsCase{"EmptySprite", "<settings><item key='page_number' value=''/></settings>", nullptr, 0, 0},
        DotsCase{"AttributesAreNotSettings", "<settings page_number='d.png' pos='0 214'/>", nullptr, 0, 0},
        DotsCase{"NoSettings", "<window/>", nullptr, 0, 0}),
    table_names::ByPrint());

}  // namespace

// The localisation table read from a spreadsheet "strings.xml".
#include "data_test_util.h"

#include "engine/data/localization.h"

#include <gtest/gtest.h>

using namespace KSM;

namespace {

class Localization : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(document.load_file(data_test::FixturePath("localization/strings.xml").c_str()));
        table.Load(document, 0, 0);
    }

    pugi::xml_document document;
    KCLocalization table;
};

}  // namespace

TEST_F(Localization, LooksKeysUpInTheFirstWorksheet) {
    EXPECT_STREQ(table.GetText("hello"), "Hello, player!");  // the first of two rows wins
    EXPECT_STREQ(table.GetText("lonely"), "Value not loaded");
    EXPECT_STREQ(table.GetText("skipped"), "still column two");  // positions, not ss:Index
    EXPECT_STREQ(table.GetText("percent"), "100%% sure");
    EXPECT_STREQ(table.GetText("fromcomment"), "any sibling counts");
    EXPECT_EQ(table.GetCount(), 7);

    // A missing key comes back as the very pointer given.
    const char* keys[] = {"Hello", "othersheet", "", "hello "};
    for (const char* key : keys)
        EXPECT_EQ(table.GetText(key), key) << key;
}

TEST_F(Localization, WideTexts) {
    EXPECT_EQ(table.GetTextW("windowtitle"), L"Пасьянс «Пары» ✓");
    EXPECT_EQ(table.GetTextW(std::string("hello")), L"Hello, player!");
    EXPECT_EQ(table.GetTextW("Ключ"), L"Ключ");
}

TEST(LocalizationTable, ShapesOfTheFile) {
    struct Case {
        const char* xml;
        const char* key;
        const char* text;
        int count;
    };
    const Case cases[] = {
        {"<Other/>", "a", "a", 0},
        {"<Workbook><Worksheet><Table/></Worksheet></Workbook>", "a", "a", 0},
        {"<Workbook><Worksheet><Row><Cell><Data>a</Data></Cell></Row></Worksheet></Workbook>", "a", "a", 0},
        // Rows before the first "Row" element are not read.
        {"<Workbook><Worksheet><Table><Column/><Row><Cell><Data>a</Data></Cell><Cell><Data>A</Data></Cell>"
         "</Row></Table></Worksheet></Workbook>",
         "a", "A", 1},
        // A row without cells has both texts unset, so it answers that text.
        {"<Workbook><Worksheet><Table><Row/><Row><Cell><Data>k</Data></Cell><Cell><Data>v</Data></Cell></Row>"
         "</Table></Worksheet></Workbook>",
         "Value not loaded", "Value not loaded", 2},
        // A cell's text comes from its first child element, not from loose text.
        {"<Workbook><Worksheet><Table><Row><Cell>loose<Data>k</Data></Cell><Cell><Data>v<B>x</B></Data>"
         "<Data>second</Data></Cell></Row></Table></Worksheet></Workbook>",
         "k", "v", 1},
        // An empty cell gives an empty text.
        {"<Workbook><Worksheet><Table><Row><Cell><Data>k</Data></Cell><Cell/></Row></Table></Worksheet>"
         "</Workbook>",
         "k", "", 1},
    };
    for (const Case& c : cases) {
        pugi::xml_document document;
        ASSERT_TRUE(document.load_string(c.xml)) << c.xml;
        KCLocalization table;
        table.Load(document, 0, 0);
        EXPECT_STREQ(table.GetText(c.key), c.text) << c.xml;
        EXPECT_EQ(table.GetCount(), c.count) << c.xml;
    }
}

TEST(LocalizationTable, ChosenColumns) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(
        "<Workbook><Worksheet><Table>"
        "<Row><Cell><Data>en</Data></Cell><Cell><Data>key1</Data></Cell><Cell><Data>text1</Data></Cell></Row>"
        "<Row><Cell><Data>en</Data></Cell><Cell><Data>key2</Data></Cell></Row>"
        "</Table></Worksheet></Workbook>"));
    KCLocalization table;
    table.Load(document, 2, 3);
    EXPECT_STREQ(table.GetText("key1"), "text1");
    EXPECT_STREQ(table.GetText("key2"), "Value not loaded");
    EXPECT_STREQ(table.GetText("en"), "en");
    // Loading again replaces the table.
    table.Load(pugi::xml_document(), 0, 0);
    EXPECT_EQ(table.GetCount(), 0);
    EXPECT_STREQ(table.GetText("key1"), "key1");
}

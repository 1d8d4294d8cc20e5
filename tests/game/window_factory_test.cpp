// The game's window factory: whole-name matches in table order, and no
// window for a file without type or name.
#include <gtest/gtest.h>

#include <string>

#include <pugixml.hpp>

#include "engine/gui/gui_object.h"
#include "game/core/app.h"
#include "game/screens/title.h"
#include "game/screens/title_top.h"
#include "game/screens/window_factory.h"

namespace {

// The parsed document dies when Make returns, so the window may keep nothing that points into it.
// The caller owns the window and deletes it. A parse error is reported, but the factory still
// runs, on whatever the document then holds.
KSM::KCWindow* Make(const std::string& root) {
    pugi::xml_document document;
    EXPECT_TRUE(document.load_string(root.c_str()));
    return CreateGameWindow(document);
}

TEST(WindowFactoryTest, TheFacadeHandsThisFactoryToTheWindows) {
    // Compares function addresses: a wrapper that merely forwards to CreateGameWindow would fail
    // here.
    EXPECT_EQ(gcApp::GetWindowFactory(), &CreateGameWindow);
}

TEST(WindowFactoryTest, EveryTypeOfTheTableMakesALoadedWindowOfThatName) {
    size_t count = 0;
    const KS_GAME_WINDOW_TYPE* types = GetGameWindowTypes(&count);
    // Fatal on a mismatch, because the checks below index up to types[16], which is the last entry
    // only when the count is 17. A type added to the table has to change this number too.
    ASSERT_EQ(count, 17u);
    EXPECT_STREQ(types[0].typeName, "SG_WINDOW_TITLE_TOP");
    EXPECT_STREQ(types[1].typeName, "SG_WINDOW_TITLE");
    EXPECT_STREQ(types[16].typeName, "SG_WINDOW_SHOP_FREEZE");
    for (size_t i = 0; i < count; ++i) {
        // For i = 3 the name is "w3", so each window proves that it read its own document. The
        // root element is called "window" here and "w" in the other tests: the factory goes by the
        // attributes, not by the element's name.
        KSM::KCWindow* window =
            Make(std::string("<window _type=\"") + types[i].typeName + "\" _name=\"w" + std::to_string(i) + "\"/>");
        ASSERT_NE(window, nullptr) << types[i].typeName;
        EXPECT_EQ(window->GetName(), "w" + std::to_string(i));
        delete window;
    }
}

TEST(WindowFactoryTest, TheClassesThatExistAreMade) {
    KSM::KCWindow* editbox = Make("<w _type=\"G_WINDOW_EDITBOX\" _name=\"e\"/>");
    // A dynamic_cast also accepts a derived class, so these checks ask for at least this
    // behaviour, not for the exact class.
    EXPECT_NE(dynamic_cast<KSM::KCWindow_Editbox*>(editbox), nullptr);
    delete editbox;
    KSM::KCWindow* confirm = Make("<w _type=\"SG_WINDOW_CONFIRM_EX\" _name=\"c\"/>");
    EXPECT_NE(dynamic_cast<KSM::KCWindow_Confirm*>(confirm), nullptr);
    delete confirm;
}

// The one type name begins with the other: whole names tell them apart.
TEST(WindowFactoryTest, TheTitleAndItsBarAreEachTheirOwnClass) {
    KSM::KCWindow* title = Make("<w _type=\"SG_WINDOW_TITLE\" _name=\"title\"/>");
    EXPECT_NE(dynamic_cast<SG_WINDOW_TITLE*>(title), nullptr);
    // The two negative casts show that neither class derives from the other, so a swapped table
    // entry can't pass.
    EXPECT_EQ(dynamic_cast<SG_WINDOW_TITLE_TOP*>(title), nullptr);
    delete title;
    KSM::KCWindow* top = Make("<w _type=\"SG_WINDOW_TITLE_TOP\" _name=\"title_top\"/>");
    EXPECT_NE(dynamic_cast<SG_WINDOW_TITLE_TOP*>(top), nullptr);
    EXPECT_EQ(dynamic_cast<SG_WINDOW_TITLE*>(top), nullptr);
    delete top;
}

// The bar's settings and their defaults.
TEST(WindowFactoryTest, TheTitleBarReadsItsSettings) {
    // No GUI and no settings element: every value below is the default, and the anchor is null
    // because there is no widget to find.
    auto* plain = dynamic_cast<SG_WINDOW_TITLE_TOP*>(Make("<w _type=\"SG_WINDOW_TITLE_TOP\" _name=\"t\"/>"));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetTextColor(), KSM::KS_COLOR(0xFFFFFFFFu));
    EXPECT_EQ(plain->GetHighlightColor(), KSM::KS_COLOR(0xFFFF0000u));
    EXPECT_EQ(plain->GetCurrentColor(), KSM::KS_COLOR(0xFFFFFFFFu));
    EXPECT_TRUE(plain->GetBigFontName().empty());
    EXPECT_EQ(plain->GetShiftX(), 0);
    EXPECT_EQ(plain->GetAnchor(), nullptr);
    delete plain;

    // The button with ID 1 is the one that becomes the anchor. The colours are eight hex digits
    // read as one number, so the leading 80 of the highlight is kept, and a shift may be negative.
    auto* set = dynamic_cast<SG_WINDOW_TITLE_TOP*>(
        Make("<w _type=\"SG_WINDOW_TITLE_TOP\" _name=\"t\"><GUI><BUTTON5 ID=\"1\" TEXTURE=\"b.png\"/></GUI>"
             "<settings text_color=\"ff102030\" text_color_highlight=\"80ffd24a\" font_big=\"big\" font_med=\"med\" "
             "shift_x=\"-12\" shift_y=\"30\"/></w>"));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetTextColor(), KSM::KS_COLOR(0xFF102030u));
    EXPECT_EQ(set->GetHighlightColor(), KSM::KS_COLOR(0x80FFD24Au));
    EXPECT_EQ(set->GetBigFontName(), "big");
    EXPECT_EQ(set->GetMedFontName(), "med");
    EXPECT_EQ(set->GetShiftX(), -12);
    EXPECT_EQ(set->GetShiftY(), 30);
    ASSERT_NE(set->GetAnchor(), nullptr);
    EXPECT_EQ(set->GetAnchor()->GetId(), 1);
    // Without fonts loaded there is no greeting to draw and no spot.
    int32_t l = 0, t = 0, r = 0, b = 0;
    EXPECT_FALSE(set->GetHoverRect(&l, &t, &r, &b));
    delete set;
}

TEST(WindowFactoryTest, NamesMatchWholeAndFilesWithoutTypeOrNameMakeNothing) {
    // One letter too many, one too few and the wrong case each miss the table; after them come a
    // missing name and a missing type.
    EXPECT_EQ(Make("<w _type=\"SG_WINDOW_TITLE_TOPX\" _name=\"t\"/>"), nullptr);
    EXPECT_EQ(Make("<w _type=\"SG_WINDOW_TITL\" _name=\"t\"/>"), nullptr);
    EXPECT_EQ(Make("<w _type=\"sg_window_title\" _name=\"t\"/>"), nullptr);
    EXPECT_EQ(Make("<w _type=\"SG_WINDOW_TITLE\"/>"), nullptr);
    EXPECT_EQ(Make("<w _name=\"t\"/>"), nullptr);
    EXPECT_EQ(Make("<w _type=\"SG_WINDOW_TROPHY_GET\" _name=\"t\"/>"), nullptr);  // the registry's name
}

}  // namespace

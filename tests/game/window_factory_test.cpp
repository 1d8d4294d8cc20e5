// The game's window factory: whole-name matches in table order, and no
// window for a file without type or name.
#include <gtest/gtest.h>

#include <string>

#include <pugixml.hpp>

#include "game/core/app.h"
#include "game/screens/window_factory.h"

namespace {

KSM::KCWindow* Make(const std::string& root) {
    pugi::xml_document document;
    EXPECT_TRUE(document.load_string(root.c_str()));
    return CreateGameWindow(document);
}

TEST(WindowFactoryTest, TheFacadeHandsThisFactoryToTheWindows) {
    EXPECT_EQ(gcApp::GetWindowFactory(), &CreateGameWindow);
}

TEST(WindowFactoryTest, EveryTypeOfTheTableMakesALoadedWindowOfThatName) {
    size_t count = 0;
    const KS_GAME_WINDOW_TYPE* types = GetGameWindowTypes(&count);
    ASSERT_EQ(count, 17u);
    EXPECT_STREQ(types[0].typeName, "SG_WINDOW_TITLE_TOP");
    EXPECT_STREQ(types[1].typeName, "SG_WINDOW_TITLE");
    EXPECT_STREQ(types[16].typeName, "SG_WINDOW_SHOP_FREEZE");
    for (size_t i = 0; i < count; ++i) {
        KSM::KCWindow* window =
            Make(std::string("<window _type=\"") + types[i].typeName + "\" _name=\"w" + std::to_string(i) + "\"/>");
        ASSERT_NE(window, nullptr) << types[i].typeName;
        EXPECT_EQ(window->GetName(), "w" + std::to_string(i));
        delete window;
    }
}

TEST(WindowFactoryTest, TheClassesThatExistAreMade) {
    KSM::KCWindow* editbox = Make("<w _type=\"G_WINDOW_EDITBOX\" _name=\"e\"/>");
    EXPECT_NE(dynamic_cast<KSM::KCWindow_Editbox*>(editbox), nullptr);
    delete editbox;
    KSM::KCWindow* confirm = Make("<w _type=\"SG_WINDOW_CONFIRM_EX\" _name=\"c\"/>");
    EXPECT_NE(dynamic_cast<KSM::KCWindow_Confirm*>(confirm), nullptr);
    delete confirm;
}

TEST(WindowFactoryTest, NamesMatchWholeAndFilesWithoutTypeOrNameMakeNothing) {
    EXPECT_EQ(Make("<w _type=\"SG_WINDOW_TITLE_TOPX\" _name=\"t\"/>"), nullptr);
    EXPECT_EQ(Make("<w _type=\"SG_WINDOW_TITL\" _name=\"t\"/>"), nullptr);
    EXPECT_EQ(Make("<w _type=\"sg_window_title\" _name=\"t\"/>"), nullptr);
    EXPECT_EQ(Make("<w _type=\"SG_WINDOW_TITLE\"/>"), nullptr);
    EXPECT_EQ(Make("<w _name=\"t\"/>"), nullptr);
    EXPECT_EQ(Make("<w _type=\"SG_WINDOW_TROPHY_GET\" _name=\"t\"/>"), nullptr);  // the registry's name
}

}  // namespace

// The road from the title to the options and back, by clicks: the name entry
// first when there is no player, and the title group back after OK or
// Cancel.
#include <gtest/gtest.h>

#include <string>

#include "game/screens/options_window.h"
#include "screens_fixture.h"

namespace {

using game_test::GameFolders;
using game_test::ScreensFixture;

// Walks between the title, the options, the name entry, the help and the players screen, and
// checks which window is open after each walk. PrepareResources supplies a small title and a
// background, Start loads both and opens the title, and Road then makes one round trip that has to
// begin with the title open. Clicks and openings only count once Settle has run, so it comes
// before each check of the windows.
class TitleRoadTest : public ScreensFixture {
protected:
    // A title with its play and options buttons, as the title's file has them.
    void PrepareResources() override {
        // Written with a slash but loaded in Start as "other road_title.xml": a resource name has
        // a space between folder and file, so both spellings must change together.
        GameFolders::Write("data/share/main/other/road_title.xml",
                           "<window _type=\"SG_WINDOW_TITLE\" _name=\"title\" _typeOpen=\"SH_FADE\" _typeClose=\"SH_FADE\">"
                           "<GUI><BUTTON5 ID=\"1\" TEXTURE=\"data/share/image/gui btn_wide.png\">"
                           "<POSITION>0 -100</POSITION></BUTTON5>"
                           "<BUTTON5 ID=\"2\" TEXTURE=\"data/share/image/gui btn_wide.png\">"
                           "<POSITION>0 0</POSITION></BUTTON5></GUI></window>");
        GameFolders::Write("data/share/main/other/road_background.xml",
                           "<window _type=\"G_WINDOW_SIMPLE\" _name=\"window_background\"><GUI/></window>");
    }
    void Start() {
        StartScreens();
        ASSERT_NE(windows->LoadWindow("data/share/main/other road_title.xml"), nullptr);
        ASSERT_NE(windows->LoadWindow("data/share/main/other road_background.xml"), nullptr);
        windows->Open("title");
        Settle();
    }
    void Road(int closeButton) {
        ClickWidget("title", 2);
        Settle();
        // The first test arrives without a player and types a name; after MakeCurrent(L"Known")
        // the options open directly.
        if (!App()->GetPlayer()) {
            ASSERT_TRUE(IsOpen("player_enter_name")) << "a first player's name is asked for";
            Type("Newcomer");
            ClickWidget("player_enter_name", 3);
            Settle();
        }
        ASSERT_TRUE(IsOpen("options"));
        EXPECT_FALSE(IsOpen("title"));
        ClickWidget("options", closeButton);
        Settle();
        EXPECT_FALSE(IsOpen("options"));
        EXPECT_TRUE(IsOpen("title")) << "the title comes back";
    }
};

TEST_F(TitleRoadTest, WithoutAPlayerTheNameComesFirstThenOkBringsTheTitleBack) {
    Start();
    Road(SG_WINDOW_OPTIONS::kOk);
    ASSERT_NE(App()->GetPlayer(), nullptr);
    EXPECT_EQ(App()->GetPlayer()->GetWideName(), L"Newcomer");
}

TEST_F(TitleRoadTest, CancelBringsTheTitleBackAndHelpFromTheTitleLeavesOptionsClosed) {
    Start();
    MakeCurrent(L"Known");
    Road(SG_WINDOW_OPTIONS::kCancel);
    // Options to help and back to the options, then the title's help.
    ClickWidget("title", 2);
    Settle();
    ClickWidget("options", SG_WINDOW_OPTIONS::kHelp);
    Settle();
    ClickWidget("help", 2);
    Settle();
    ASSERT_TRUE(IsOpen("options"));
    ClickWidget("options", SG_WINDOW_OPTIONS::kOk);
    Settle();
    EXPECT_TRUE(IsOpen("title"));
    // The help is now opened over the title, not from the options, so its button 2 must not bring
    // back the options of the earlier visit.
    windows->Open("help");
    Settle();
    ClickWidget("help", 2);
    Settle();
    EXPECT_FALSE(IsOpen("options"));
    EXPECT_TRUE(IsOpen("title")) << "the title stays as it was";
}

TEST_F(TitleRoadTest, AfterTheCurrentPlayerIsDeletedPlayAsksForAName) {
    Start();
    MakeCurrent(L"Solo");
    // The title is closed by hand because the players screen is opened directly; the later check
    // for an open title then proves that leaving that screen brought it back.
    windows->Close("title");
    windows->Open("player_list");
    Settle();
    ClickWidget("player_list", 6);
    Settle();
    ClickWidget("player_confirm_delete", 3);
    Settle();
    ASSERT_EQ(App()->GetPlayer(), nullptr);
    ClickWidget("player_list", 8);
    Settle();
    ASSERT_TRUE(IsOpen("title")) << "every way out of the players screen returns to the title";
    EXPECT_EQ(App()->GetPlayer(), nullptr);
    ClickWidget("title", 1);
    Settle();
    EXPECT_TRUE(IsOpen("player_enter_name")) << "without a current player Play asks for a name";
}

}  // namespace

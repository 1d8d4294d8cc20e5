// The players screen driven by pointer and keys: names are entered, refused
// and added, profiles deleted after a confirmation that names them, and the
// chosen one made current.
#include <gtest/gtest.h>

#include <string>

#include <pugixml.hpp>

#include "engine/gui/button.h"
#include "engine/gui/label.h"
#include "engine/gui/linebox.h"
#include "engine/gui/listbox.h"
#include "game/core/player.h"
#include "game/screens/players_window.h"
#include "screens_fixture.h"

namespace {

using game_test::ScreensFixture;

// Works the players window and its two dialogs, name entry and delete confirmation, by clicks and
// typed keys. The helpers settle the windows after each step, because the next click needs its
// target open and at rest. Results are read from both sides: the list's rows and selection, and
// the game's players and current player. Tests that need a player in the list create it before
// opening the window.
class PlayersScreenTest : public ScreensFixture {
protected:
    void OpenPlayers() {
        StartScreens();
        Open();
    }
    // Also used to open the window a second time; the pointer is taken afresh on each call, and
    // List reads through it.
    void Open() {
        players = dynamic_cast<SG_WINDOW_PLAYERS*>(windows->Open("player_list"));
        ASSERT_NE(players, nullptr);
        Settle();
    }
    KSM::KC_GUI_LISTBOX* List() { return players->GetList(); }
    // Puts a marker in place of a missing selection, so a failed comparison prints readable text
    // and no null is dereferenced.
    std::wstring Selected() {
        const std::wstring* text = List()->GetSelectedText();
        return text ? *text : std::wstring(L"<none>");
    }
    KSM::KCWindow_Editbox* Entry() { return dynamic_cast<KSM::KCWindow_Editbox*>(windows->FindOpen("player_enter_name")); }
    void AddByClicks(const std::string& name) {
        ClickWidget("player_list", SG_WINDOW_PLAYERS::kNew);
        Settle();
        ASSERT_NE(Entry(), nullptr);
        Type(name);
        // Widget 3 accepts the typed name. In the confirmation dialog 3 is yes and 4 is no.
        ClickWidget("player_enter_name", 3);
        Settle();
    }
    // Gives the marker when the dialog is closed and also when it has no message label, so neither
    // can match an expected question.
    std::wstring ConfirmText() {
        auto* confirm = dynamic_cast<SG_WINDOW_CONFIRM_EX*>(windows->FindOpen("player_confirm_delete"));
        return confirm && confirm->GetMessageLabel() ? confirm->GetMessageLabel()->GetText() : L"<closed>";
    }
    void DeleteByClicks(bool yes) {
        ClickWidget("player_list", SG_WINDOW_PLAYERS::kDelete);
        Settle();
        ClickWidget("player_confirm_delete", yes ? 3 : 4);
        Settle();
    }

    SG_WINDOW_PLAYERS* players = nullptr;
};

TEST_F(PlayersScreenTest, NewNameIsCutAtFifteenAndAnExistingNameKeepsOkDisabled) {
    StartScreens();
    MakeCurrent(L"Anna");
    Open();
    ClickWidget("player_list", SG_WINDOW_PLAYERS::kNew);
    Settle();
    ASSERT_NE(Entry(), nullptr);
    Type("Anna");
    EXPECT_EQ(Entry()->GetOkButton()->GetState(), KSM::KC_GUI_BUTTON5::kDisabled) << "a name that exists is refused";
    // Twenty characters are typed in all, 4 and then 16. The field keeps 15, "Anna" and the eleven
    // from b to l, and the keys m to q are refused one by one. The longer name is no longer taken,
    // so OK comes back.
    Type("bcdefghijklmnopq");
    EXPECT_EQ(Entry()->GetText(), L"Annabcdefghijkl") << "the 16th character is refused";
    EXPECT_NE(Entry()->GetOkButton()->GetState(), KSM::KC_GUI_BUTTON5::kDisabled);
    ClickWidget("player_enter_name", 3);
    Settle();
    EXPECT_EQ(List()->GetItemCount(), 2);
    EXPECT_EQ(Selected(), L"Annabcdefghijkl") << "the new row is selected";
    EXPECT_EQ(App()->GetPlayer()->GetWideName(), L"Anna") << "and the new player is not made current";
    EXPECT_NE(App()->GetPlayers()->Find(L"Annabcdefghijkl"), nullptr);
}

TEST_F(PlayersScreenTest, AFullListDisablesNewAndADeletionEnablesIt) {
    StartScreens();
    MakeCurrent(L"P1");
    Open();
    ASSERT_EQ(List()->GetMaxRows(), 6u);
    // P1 is already there, so five additions, P2 to P6, fill the six rows. The last one added
    // stays selected, which is why the first deletion asks about P6.
    for (int i = 2; i <= 6; ++i)
        AddByClicks("P" + std::to_string(i));
    EXPECT_EQ(List()->GetItemCount(), 6);
    EXPECT_FALSE(players->GetNewButton()->IsEnabled());
    Screenshot("screen_players");

    ClickWidget("player_list", SG_WINDOW_PLAYERS::kDelete);
    Settle();
    EXPECT_EQ(ConfirmText(), L"Delete the player\nP6?");
    Screenshot("screen_players_confirm_delete");
    ClickWidget("player_confirm_delete", 4);
    Settle();
    EXPECT_EQ(List()->GetItemCount(), 6) << "no keeps the player";

    // P3 is neither the last row nor the current player. The question must be built from the
    // unfilled pattern each time, since a text already filled with P6 has no place left for P3.
    List()->SelectByText(L"P3");
    ClickWidget("player_list", SG_WINDOW_PLAYERS::kDelete);
    Settle();
    EXPECT_EQ(ConfirmText(), L"Delete the player\nP3?") << "the first text is formatted again";
    ClickWidget("player_confirm_delete", 3);
    Settle();
    EXPECT_EQ(List()->GetItemCount(), 5);
    EXPECT_EQ(App()->GetPlayers()->Find(L"P3"), nullptr);
    EXPECT_TRUE(players->GetNewButton()->IsEnabled());
    EXPECT_EQ(Selected(), L"P1") << "the current player is selected again";
}

TEST_F(PlayersScreenTest, DeletingTheCurrentPlayerLeavesNoneAndTheTutorialLetsGo) {
    StartScreens();
    // A step that opens on any trigger reads its player's flag on every
    // report, the confirmation's own "close." report included.
    pugi::xml_document steps;
    ASSERT_TRUE(steps.load_string("<t><s open=\"any\" compleat=\"never\"/></t>"));
    ASSERT_TRUE(App()->GetTutorial()->Load(steps.document_element(), nullptr));
    App()->GetTutorial()->SetDelegate(App()->GetGame()->GetTutorialObject());
    MakeCurrent(L"Other");
    // Made second, so Zed is current and Other remains as the row to fall back on. The tutorial
    // must follow the change of player, which the next line checks before the deletion.
    gPlayer_Solitaire* current = MakeCurrent(L"Zed");
    ASSERT_EQ(App()->GetTutorial()->GetPlayer(), current);
    Open();
    ASSERT_EQ(Selected(), L"Zed");
    DeleteByClicks(true);
    EXPECT_EQ(App()->GetPlayer(), nullptr);
    EXPECT_EQ(App()->GetTutorial()->GetPlayer(), nullptr) << "nothing holds the deleted record";
    EXPECT_EQ(Selected(), L"Other") << "without a current player the first row is selected";
    // The confirmation's own reports have passed through the tutorial; more
    // triggers now change nothing and read nothing.
    App()->GetGame()->GetTutorialObject()->Trigger("any");
    EXPECT_EQ(App()->GetTutorial()->GetCurrentIndex(), -1);
    const std::string saved = game_test::GameFolders::Read(game_test::GameFolders::UserFolder() + "players.save");
    // Searches the saved file for the start of the deleted name, Z and e as four-byte characters
    // with the low byte first. The length 5 is passed explicitly because the zero bytes would
    // otherwise end the search text after Z.
    EXPECT_EQ(saved.find("Z\0\0\0e", 0, 5), std::string::npos);
}

TEST_F(PlayersScreenTest, SelectMakesTheRowCurrentAndWithoutARowNone) {
    StartScreens();
    MakeCurrent(L"First");
    gcGame* game = App()->GetGame();
    // Created but not selected, so First is still current and only the Select button can make
    // Second current.
    game->CreatePlayer(L"Second");
    Open();
    List()->SelectByText(L"Second");
    ClickWidget("player_list", SG_WINDOW_PLAYERS::kSelect);
    Settle();
    ASSERT_NE(App()->GetPlayer(), nullptr);
    EXPECT_EQ(App()->GetPlayer()->GetWideName(), L"Second");
    EXPECT_FALSE(IsOpen("player_list"));

    Open();
    // Empties the list widget, not the game's players, so Select is pressed with no row chosen
    // while a current player still exists.
    List()->Clear();
    ClickWidget("player_list", SG_WINDOW_PLAYERS::kSelect);
    Settle();
    EXPECT_EQ(App()->GetPlayer(), nullptr) << "no row selects no player";
}

}  // namespace

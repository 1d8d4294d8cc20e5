// The players screen as a player meets it: profiles added through the name
// entry, deleted after the confirmation that names them, and chosen; each
// step compared with what "players.save" holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gui/button.h"
#include "engine/gui/label.h"
#include "engine/gui/listbox.h"
#include "engine/gui/panel.h"
#include "flow_checks.h"
#include "game/core/app.h"
#include "game/core/game.h"
#include "game/core/player.h"
#include "game/screens/players_window.h"
#include "game/screens/title.h"
#include "game/screens/title_top.h"
#include "harness.h"

namespace {

using flow::KCGameHarness;
using Players = SG_WINDOW_PLAYERS;
using Names = std::vector<std::wstring>;

gPlayer_Solitaire* Player() { return gcApp::Instance()->GetPlayer(); }

// The profiles as the file holds them: names in order, and the current one.
struct KSSaved {
    Names names;
    std::wstring current;
    bool operator==(const KSSaved& o) const { return names == o.names && current == o.current; }
};
void PrintTo(const KSSaved& s, std::ostream* out) {
    *out << "{";
    for (const std::wstring& n : s.names) *out << KSM::WideToUtf8(n) << " ";
    *out << "current " << KSM::WideToUtf8(s.current) << "}";
}
KSSaved ReadSaved() {
    KCPlayerList list;
    list.Load(gcApp::Instance()->GetUserDataPath());
    // A file without a current player starts its first one when read: the
    // file's own first byte says whether it named one.
    const std::string bytes = flow::KCFlowFolders::Read(gcApp::Instance()->GetUserDataPath() + "players.save");
    const bool named = !bytes.empty() && bytes[0] == 1;
    return {list.GetNames(), named && list.GetCurrent() ? list.GetCurrent()->GetWideName() : L""};
}

class PlayersFlow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(game.Start());
        ASSERT_TRUE(game.WaitForLoading());
        ASSERT_TRUE(game.WaitForShown("title"));
        ASSERT_EQ(ReadSaved(), (KSSaved{{L"player"}, L"player"}));
    }
    void TearDown() override {
        if (game.IsRunning()) flow_checks::ExpectSettled(game, "after the flow");
    }
    Players* Screen() { return dynamic_cast<Players*>(game.Find("player_list")); }
    KSM::KC_GUI_LISTBOX* List() { return Screen()->GetList(); }
    const std::wstring Selected() {
        const std::wstring* text = List()->GetSelectedText();
        return text ? *text : L"";
    }
    // The pointer first rests off the buttons: a widget it leaves takes the
    // move that leaves it, so a single jump onto a button would not light it.
    void Settle() {
        game.MoveTo(KSM::KS_POINT(4, 4));
        ASSERT_TRUE(game.Flush());
    }
    void Open() {
        ASSERT_TRUE(game.WaitForShown("title"));
        Settle();
        ASSERT_TRUE(game.Click("title", SG_WINDOW_TITLE::kPlayers));
        ASSERT_TRUE(game.WaitForShown("player_list"));
        ASSERT_NE(Screen(), nullptr);
        // The bar above fades out over the list and takes presses till it has gone.
        for (const char* leaving : {"title_top", "title", "title_logo"}) ASSERT_TRUE(game.WaitForGone(leaving));
    }
    void Add(const std::string& name) {
        game.ClearRecords();
        ASSERT_TRUE(game.Click("player_list", Players::kNew));
        ASSERT_TRUE(game.WaitForShown("player_enter_name", 300)) << ::testing::PrintToString(game.GetReports());
        ASSERT_TRUE(game.Type(name));
        ASSERT_TRUE(game.Click("player_enter_name", 3));
        ASSERT_TRUE(game.WaitForGone("player_enter_name"));
    }
    void ClickRow(int row) {
        KSM::KC_GUI_LISTBOX* list = List();
        const KSM::KS_TRANSFORM world = list->GetTransform()->GetWorld();
        const float top = world.position.y - list->GetPanel().GetPanelHeight() / 2.0f;
        ASSERT_TRUE(game.ClickAt(KSM::KS_POINT(int32_t(world.position.x),
                                               int32_t(top + list->GetRowPitch() * (row + 0.5f)))));
        ASSERT_EQ(List()->GetSelectedIndex(), row);
    }
    // Delete, then the confirmation's answer: 3 yes, 4 no.
    void Delete(int32_t answer, const char* shot = nullptr) {
        ASSERT_TRUE(game.Click("player_list", Players::kDelete));
        ASSERT_TRUE(game.WaitForShown("player_confirm_delete"));
        auto* question = dynamic_cast<KSM::KC_GUI_WLABEL*>(game.Widget("player_confirm_delete", 2));
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->GetText(), L"Delete the player\n" + Selected() + L"?");
        if (shot) {
            game.MoveTo(KSM::KS_POINT(4, 760));
            ASSERT_TRUE(game.Screenshot(shot));
        }
        ASSERT_TRUE(game.Click("player_confirm_delete", answer));
        ASSERT_TRUE(game.WaitForGone("player_confirm_delete"));
    }
    bool Enabled(KSM::KC_GUI_BUTTON5* button) { return button->GetState() != KSM::KC_GUI_BUTTON5::kDisabled; }

    KCGameHarness game;
};

TEST_F(PlayersFlow, AddedDeletedAndSelectedAsTheFileSays) {
    Open();
    EXPECT_EQ(List()->GetItems(), Names{L"player"});
    EXPECT_EQ(Selected(), L"player");
    EXPECT_TRUE(Enabled(Screen()->GetDeleteButton()));

    // New players join the list, selected there but not playing yet.
    Add("Anna");
    EXPECT_EQ(List()->GetItems(), (Names{L"player", L"Anna"}));
    EXPECT_EQ(Selected(), L"Anna");
    EXPECT_EQ(Player()->GetWideName(), L"player");
    EXPECT_EQ(ReadSaved(), (KSSaved{{L"player", L"Anna"}, L"player"}));
    Add("Boris");
    EXPECT_EQ(ReadSaved(), (KSSaved{{L"player", L"Anna", L"Boris"}, L"player"}));
    game.MoveTo(KSM::KS_POINT(4, 760));
    ASSERT_TRUE(game.Screenshot("players.png"));

    // A name that exists keeps OK disabled.
    ASSERT_TRUE(game.Click("player_list", Players::kNew));
    ASSERT_TRUE(game.WaitForShown("player_enter_name"));
    ASSERT_TRUE(game.Type("Anna"));
    ASSERT_TRUE(game.Click("player_enter_name", 3));
    EXPECT_TRUE(game.IsShown("player_enter_name"));
    ASSERT_TRUE(game.Click("player_enter_name", 4));
    ASSERT_TRUE(game.WaitForGone("player_enter_name"));
    EXPECT_EQ(List()->GetItemCount(), 3);

    // Boris asked about, kept with "no", then deleted with "yes".
    ASSERT_EQ(Selected(), L"Boris");
    Delete(4, "players_delete.png");
    EXPECT_EQ(List()->GetItemCount(), 3);
    EXPECT_EQ(ReadSaved().names.size(), 3u);
    Delete(3);
    EXPECT_EQ(List()->GetItems(), (Names{L"player", L"Anna"}));
    EXPECT_EQ(Selected(), L"player") << "back to the current player";
    EXPECT_EQ(ReadSaved(), (KSSaved{{L"player", L"Anna"}, L"player"}));

    // Anna chosen: she plays, the bar greets her, the file says so.
    ClickRow(1);
    EXPECT_EQ(Selected(), L"Anna");
    ASSERT_TRUE(game.Click("player_list", Players::kSelect));
    ASSERT_TRUE(game.WaitForGone("player_list"));
    ASSERT_TRUE(game.WaitForShown("title"));
    ASSERT_NE(Player(), nullptr);
    EXPECT_EQ(Player()->GetWideName(), L"Anna");
    auto* top = dynamic_cast<SG_WINDOW_TITLE_TOP*>(game.Find("title_top"));
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->GetPlayerName(), L"Anna");
    EXPECT_EQ(ReadSaved(), (KSSaved{{L"player", L"Anna"}, L"Anna"}));
}

TEST_F(PlayersFlow, DeletingTheCurrentPlayerLeavesNobodyAndPlayAsksForAName) {
    Open();
    Add("Anna");
    ClickRow(0);
    Delete(3);
    EXPECT_EQ(List()->GetItems(), Names{L"Anna"});
    EXPECT_EQ(Selected(), L"Anna") << "the first row";
    EXPECT_EQ(Player(), nullptr);
    EXPECT_EQ(ReadSaved(), (KSSaved{{L"Anna"}, L""}));

    // Select takes the row the list fell back to.
    ASSERT_TRUE(game.Click("player_list", Players::kSelect));
    ASSERT_TRUE(game.WaitForShown("title"));
    ASSERT_NE(Player(), nullptr);
    EXPECT_EQ(Player()->GetWideName(), L"Anna");

    Open();
    ClickRow(0);
    Delete(3);
    EXPECT_EQ(List()->GetItemCount(), 0);
    EXPECT_FALSE(Enabled(Screen()->GetDeleteButton())) << "nothing left to delete";
    EXPECT_EQ(ReadSaved(), (KSSaved{{}, L""}));
    // Nobody left to choose: nobody plays, and Play asks for a name.
    ASSERT_TRUE(game.Click("player_list", Players::kSelect));
    ASSERT_TRUE(game.WaitForShown("title"));
    EXPECT_EQ(Player(), nullptr);
    Settle();
    ASSERT_TRUE(game.Click("title", SG_WINDOW_TITLE::kPlay));
    EXPECT_TRUE(game.WaitForShown("player_enter_name"));
    ASSERT_TRUE(game.Click("player_enter_name", 4));
    EXPECT_TRUE(game.WaitForGone("player_enter_name"));
}

TEST_F(PlayersFlow, AFullListDisablesNewUntilOneIsDeleted) {
    Open();
    for (const char* name : {"Anna", "Boris", "Clara", "Denis", "Eva"}) Add(name);
    ASSERT_EQ(List()->GetItemCount(), 6);
    EXPECT_FALSE(Enabled(Screen()->GetNewButton()));
    // A click on the disabled New opens nothing.
    ASSERT_TRUE(game.Click("player_list", Players::kNew));
    ASSERT_TRUE(game.Frames(20));
    EXPECT_FALSE(game.IsOpen("player_enter_name"));
    Delete(3);
    EXPECT_EQ(List()->GetItemCount(), 5);
    EXPECT_TRUE(Enabled(Screen()->GetNewButton()));
    EXPECT_EQ(ReadSaved().names, (Names{L"player", L"Anna", L"Boris", L"Clara", L"Denis"}));

    // A long name stops at fifteen characters on this road.
    Add("Konstantinopolis");
    EXPECT_EQ(List()->GetItems().back(), L"Konstantinopoli");
    EXPECT_EQ(ReadSaved().names.back(), L"Konstantinopoli");
}

}  // namespace

// The game controller as the facade makes it: command routing, players made
// from the template and selected, counters announced on the bus, trophies
// earned with their bonus, and the saves that follow.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/app/core/globals.h"
#include "engine/files/resource_repository.h"
#include "engine/gui/window_manager.h"
#include "engine/services/trophy.h"
#include "game/core/game.h"
#include "game/core/player.h"
#include "game_fixture.h"

namespace {

using game_test::EngineFixture;
using game_test::GameFolders;

using game_test::RecordingGameplay;

// Hears the option events and the counter changes, after everyone else.
class BusRecorder : public KSM::gListener {
public:
    // Each handler is bound to one event and leaves its own trace, so a test can check the order
    // of announcements as well as their presence. SetUp subscribes the recorder as its last step,
    // so what is announced while the game starts isn't in its lists.
    BusRecorder() {
        BindGameEvent<GameEvent::OptionSoundsChanged, &BusRecorder::Sounds>(this);
        BindGameEvent<GameEvent::OptionMusicChanged, &BusRecorder::Music>(this);
        BindGameEvent<GameEvent::OptionFullscreenChanged, &BusRecorder::Fullscreen>(this);
        BindGameEvent<GameEvent::OptionCursorChanged, &BusRecorder::Cursor>(this);
        BindGameEvent<GameEvent::OptionCardBackChanged, &BusRecorder::Back>(this);
        BindGameEvent<GameEvent::OptionCardFacesChanged, &BusRecorder::Faces>(this);
        BindGameEvent<GameEvent::VariableChanged, &BusRecorder::Variable>(this);
    }
    // The numbers 0 to 5 are just labels for the option events, in the order they are bound above;
    // tests compare the whole list with them.
    void Sounds() { events.push_back(0); }
    void Music() { events.push_back(1); }
    void Fullscreen() { events.push_back(2); }
    void Cursor() { events.push_back(3); }
    void Back() { events.push_back(4); }
    void Faces() { events.push_back(5); }
    // The new value is read from the list under the changed key itself, as an int: a change of
    // player_money to 4 is kept as "player_money=4".
    void Variable(const char* key, const KSM::gPlist* list) {
        variables.push_back(std::string(key) + "=" + std::to_string(list->getInt(key)));
    }
    std::vector<int> events;
    std::vector<std::string> variables;
};

// A trophy popup as the screens will make one: it keeps what it is given.
class TestPopup : public KSM::KCWindow, public KITrophyPopup {
public:
    void OnGuiEvent(int32_t) override {}
    void PushTrophy(KSM::G_TROPHY* trophy) override { pushed.push_back(trophy); }
    // Holds the pointers as given, so a test can check that the very object from the trophy list
    // arrived and not a copy.
    std::vector<KSM::G_TROPHY*> pushed;
};

KSM::KCWindow* MakeTestPopup() { return new TestPopup; }

// Counts callbacks that carry an untyped context. The cast is unchecked, so the context handed
// over must be the address of a Shown that still lives when the call comes.
struct Shown {
    int calls = 0;
    static void OnShown(void* context) { ++static_cast<Shown*>(context)->calls; }
};

class ControllerTest : public EngineFixture {
protected:
    void PrepareResources() override {
        // The one trophy asks for an int of at least 10 (&gt;= is >= escaped for XML) and pays 5.
        // The tests lean on these numbers: 9 misses, 10 and 12 reach it.
        GameFolders::Write("data/share/main/other/trophies.xml",
                           "<trophies><trophy name=\"trophy_rich\" bonus=\"5\">"
                           "<condition value_type=\"int\" value=\"10\" operator=\"&gt;=\"/></trophy></trophies>");
        // This window type is known only once a test has registered it, so the file can be loaded
        // only after RegisterType.
        GameFolders::Write("data/share/main/other/test_trophy_get.xml",
                           "<window _type=\"TEST_TROPHY_POPUP\" _name=\"trophy_get\" _typeOpen=\"SH_FADE\"/>");
        GameFolders::Write("data/share/main/other/test_black.xml",
                           "<window _type=\"G_WINDOW_SIMPLE\" _name=\"window_black_screen\" _typeOpen=\"SH_FADE\""
                           " _timeShow=\"0.1\"/>");
        GameFolders::Write("data/share/main/other/test_title.xml",
                           "<window _type=\"SG_WINDOW_TITLE\" _name=\"title\" _timeHide=\"0.1\"/>");
    }

    void SetUp() override {
        EngineFixture::SetUp();
        // A failed ASSERT here leaves SetUp and keeps the test body from running, so no test goes
        // on with a null game or an empty template.
        ASSERT_TRUE(StartGame());
        game = App()->GetGame();
        // Repository names put a space between folder and file: "other trophies.xml" below finds
        // what was written as other/trophies.xml.
        pugi::xml_document* player = KSM::gResourceRepository->GetXml("data/share/main/other player.xml");
        ASSERT_NE(player, nullptr);
        ASSERT_TRUE(game->GetPlayerTemplate()->LoadXml(player->document_element()));
        pugi::xml_document* trophies = KSM::gResourceRepository->GetXml("data/share/main/other trophies.xml");
        ASSERT_NE(trophies, nullptr);
        ASSERT_TRUE(App()->GetTrophies()->Load(trophies->document_element()));
        App()->GetEventBus()->Subscribe(&recorder);
    }

    gcGame* game = nullptr;
    BusRecorder recorder;
};

TEST_F(ControllerTest, LevelCommandsGoToTheGameplayAndTheRestIsIgnored) {
    RecordingGameplay gameplay;
    // A level command with no gameplay to take it still returns 1.
    EXPECT_EQ(game->OnCommand("level_pause"), 1);  // nothing installed yet
    game->SetGameplay(&gameplay);
    // Only the exact, lower case prefix "level_" routes a command. "level" and "lev" are too short
    // and "LEVEL_pause" differs in case, while a bare "level_" passes. The gameplay gets the full
    // text, prefix included.
    for (const char* command : {"level_take_from_add_deck", "level", "lev", "buy_force joker", "", "LEVEL_pause",
                                "level_"})
        game->OnCommand(command);
    EXPECT_EQ(gameplay.commands, (std::vector<std::string>{"level_take_from_add_deck", "level_"}));
    // The gameplay is a local of this test, so the game must let go of it before it is destroyed.
    game->SetGameplay(nullptr);
}

TEST_F(ControllerTest, ANewPlayerIsACopyOfTheTemplateAndSelectingItAnnouncesTheOptionsAndSaves) {
    gPlayer_Solitaire* player = game->CreatePlayer(L"Ann");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(game->CreatePlayer(L"Ann"), nullptr);  // the name exists
    EXPECT_EQ(game->CreatePlayer(L""), nullptr);
    // Still one: neither refused call left an entry in the list.
    EXPECT_EQ(App()->GetPlayers()->Count(), 1);
    EXPECT_EQ(player->GetSoundVolume(), 0.8f);
    EXPECT_EQ(player->GetCounter("player_undo_amount"), 3);
    EXPECT_EQ(player->GetCounter("player_slots_amount"), 2);

    game->SelectPlayer(player);
    EXPECT_EQ(App()->GetPlayer(), player);
    EXPECT_EQ(App()->GetPlayers()->GetCurrent(), player);
    // Sounds, music, card back, card faces, fullscreen, cursor: the order is part of what is
    // checked.
    EXPECT_EQ(recorder.events, (std::vector<int>{0, 1, 4, 5, 2, 3}));
    EXPECT_TRUE(game_test::fs::exists(GameFolders::UserFolder() + "players.save"));
    EXPECT_TRUE(game_test::fs::exists(GameFolders::UserFolder() + "game.plist"));
    // The game cursor is on for a player who wants it: the system one hides.
    EXPECT_TRUE(game->GetCursor()->IsShown());

    // From now on every counter change is announced.
    player->AddCounter("player_money", 4);
    // One AddCounter makes two announcements, the "_counter" twin first and then the counter
    // itself.
    EXPECT_EQ(recorder.variables, (std::vector<std::string>{"player_money_counter=4", "player_money=4"}));
}

TEST_F(ControllerTest, ATrophyJustReachedGivesItsBonusOnceAndSaves) {
    gPlayer_Solitaire* player = game->CreatePlayer(L"Ann");
    ASSERT_NE(player, nullptr);
    // SetPlayer, unlike SelectPlayer, writes no save, so a players.save found later can only come
    // from the trophy.
    App()->SetPlayer(player);
    const std::string save = GameFolders::UserFolder() + "players.save";
    KSM::KS_TROPHY_VALUE value;
    value.intValue = 9;
    App()->OnTrophyEarned("trophy_rich", value);
    EXPECT_EQ(player->GetCounter("player_money"), 0);
    EXPECT_FALSE(game_test::fs::exists(save));

    value.intValue = 12;
    App()->OnTrophyEarned("trophy_rich", value);
    // The bonus of 5 is added, not the value 12 that earned it, and it goes into both counters.
    EXPECT_EQ(player->GetCounter("player_money"), 5);
    EXPECT_EQ(player->GetCounter("player_money_counter"), 5);
    EXPECT_TRUE(App()->GetTrophies()->Find("trophy_rich")->IsAchieved());
    ASSERT_TRUE(game_test::fs::exists(save));

    // Reached already: no second bonus, no second save.
    game_test::fs::remove(save);
    // With the file removed, a new save would show as the file coming back. A name not in the
    // trophy list is ignored in the same way.
    App()->OnTrophyEarned("trophy_rich", value);
    App()->OnTrophyEarned("trophy_unknown", value);
    EXPECT_EQ(player->GetCounter("player_money"), 5);
    EXPECT_FALSE(game_test::fs::exists(save));
}

TEST_F(ControllerTest, ATrophyJustReachedIsQueuedInItsPopup) {
    KSM::KCWindowManager::RegisterType("TEST_TROPHY_POPUP", &MakeTestPopup);
    // The cast gives null both when loading fails and when another type was made, so the next
    // check covers the two cases.
    auto* popup = dynamic_cast<TestPopup*>(App()->GetWindows()->LoadWindow("data/share/main/other test_trophy_get.xml"));
    ASSERT_NE(popup, nullptr);
    KSM::KS_TROPHY_VALUE value;
    // Exactly the limit, which >= accepts.
    value.intValue = 10;
    App()->OnTrophyEarned("trophy_rich", value);
    ASSERT_EQ(popup->pushed.size(), 1u);
    EXPECT_EQ(popup->pushed[0], App()->GetTrophies()->Find("trophy_rich"));
    EXPECT_TRUE(popup->IsOpen());
    // Without a player there is no bonus to give.
    EXPECT_EQ(App()->GetPlayer(), nullptr);
}

TEST_F(ControllerTest, AScreenClosesThroughTheBlackScreen) {
    KSM::KCWindowManager* windows = App()->GetWindows();
    ASSERT_NE(windows->LoadWindow("data/share/main/other test_black.xml"), nullptr);
    KSM::KCWindow* title = windows->LoadWindow("data/share/main/other test_title.xml");
    ASSERT_NE(title, nullptr);
    windows->Open("title", true);
    Shown shown;
    EXPECT_EQ(App()->CloseWindowThroughBlack("title", &shown, &Shown::OnShown), 1);
    KSM::KCWindow* black = windows->FindOpen("window_black_screen");
    ASSERT_NE(black, nullptr);
    // Time is stepped by hand at 1/60 second. Thirty frames make half a second, ample for the 0.1
    // second hide and show times, and the cap makes a callback that never comes a failed check
    // instead of an endless loop.
    for (int frame = 0; frame < 30 && shown.calls == 0; ++frame) {
        KSM::gFrameTime = 1.0f / 60.0f;
        windows->Update();
    }
    EXPECT_EQ(shown.calls, 1);
    // By the time the callback has run, the title is already closed.
    EXPECT_EQ(windows->FindOpen("title"), nullptr);
    EXPECT_EQ(App()->CloseWindowThroughBlack("no_such_window", &shown, &Shown::OnShown), 0);
}

TEST_F(ControllerTest, EvaluatingTrophiesSetsTheirFlagsSilently) {
    gPlayer_Solitaire* player = game->CreatePlayer(L"Ann");
    App()->SetPlayer(player);
    // 50 would meet the condition of at least 10, so the checks below show that the trophy was
    // passed over, not missed.
    player->SetCounter("player_money", 50);
    // Drops anything recorded while the counter was set, leaving only what EvaluateTrophies might
    // announce.
    recorder.variables.clear();
    game->EvaluateTrophies();
    EXPECT_FALSE(App()->GetTrophies()->Find("trophy_rich")->IsAchieved());  // its id is not evaluated
    // 55 here would mean the bonus had been paid.
    EXPECT_EQ(player->GetCounter("player_money"), 50);
    EXPECT_TRUE(recorder.variables.empty());
}

}  // namespace

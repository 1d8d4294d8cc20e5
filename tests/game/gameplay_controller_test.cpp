// The level's controller around the table: the command strings of any
// shape, the pause count, input while paused or while cards fly, leaving
// and going on, undo's conditions, a level without a player, tutorial steps
// and the trophies handed on as counters grow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/services/trophy.h"
#include "game/core/tutorial.h"
#include "gameplay_fixture.h"
#include "support/table_names.h"

namespace {

using namespace gameplay_test;

// Three pairs of plain cards (1-2, 3-4, 5-6) and a special pair (7-8) that
// keeps the level going; a stock of four cards.
Level PlainLevel() {
    Level level;
    level.cards = Row({0, 13, 1, 14, 2, 15, 3, 16});
    level.cards[6].special = true;
    level.cards[7].special = true;
    level.stock = 4;
    level.deck = "18 9 10 11";
    return level;
}

class LevelControlTest : public GameplayFixture {
protected:
    void Begin(const std::string& edition = "pair", Level level = PlainLevel()) {
        WritePack({level, level});
        Start(edition);
        player->SetCounter("player_undo_amount", 3);
        Open(0);
    }
    // A pair clicked, its cards left in the air.
    void PairInFlight(int a, int b) {
        ClickCard(a);
        ClickCard(b);
        Frames(3);
        ASSERT_TRUE(Board().GetWaiter().GetFlyingCount() > 0);
    }
    bool HudOpen() {
        for (KSM::KCWindow* window : gameplay->GetHUD().GetWindows())
            if (!window->IsOpen()) return false;
        return !gameplay->GetHUD().GetWindows().empty();
    }
};

// ---------------------------------------------------------------- opening

TEST_F(LevelControlTest, AnOpenedLevelAnnouncesItsStatisticsThenThePlayersStocks) {
    WritePack({PlainLevel()});
    Start("pair");
    player->SetCounter("player_money", 35);
    tap->Take();
    ASSERT_TRUE(game->StartLevel(0, "pack_01"));
    const Log heard = tap->Take();
    const Log expected{"var:name_level",          "var:name_pack",           "var:score_start",
                       "var:score_earned",        "var:actions",             "var:multipler_percent",
                       "var:multipler_value",     "var:player_joker_amount", "var:player_shuffle_amount",
                       "var:player_slots_amount", "var:player_money",        "var:player_undo_amount"};
    ASSERT_GE(heard.size(), expected.size());
    EXPECT_EQ(Log(heard.begin(), heard.begin() + long(expected.size())), expected);
    EXPECT_EQ(Stat("score_start"), 35);
    EXPECT_EQ(gameplay->GetStats().getFloat("multipler_percent"), 0.0f);
    EXPECT_TRUE(gameplay->IsLevelLoaded());
    EXPECT_NE(gameplay->GetBackground(), nullptr);
    // A level file that is not there leaves the level closed.
    EXPECT_FALSE(gameplay->OpenLevel("Pack01 no_such_level.xml"));
    EXPECT_FALSE(gameplay->IsLevelLoaded());
}

TEST_F(LevelControlTest, ATakeShakesATableCardThatASlotCardWouldHavePaired) {
    Level level;
    level.cards = Row({0, 13, 5, 40, 3, 16});
    level.cards[4].special = true;
    level.cards[5].special = true;
    level.stock = 4;
    level.deck = "18 9 10 11";
    Begin("pair", level);
    ClickStock();
    // The slot card 18 would have paired with card 3 (5); nothing pairs
    // with 9. The next take finds the missed pair.
    const float home3 = CardById(3)->GetHomeTransform().GetPosition().x;
    const float home4 = CardById(4)->GetHomeTransform().GetPosition().x;
    Command("level_take_from_add_deck");
    float moved3 = 0.0f, moved4 = 0.0f;
    for (int i = 0; i < 20; ++i) {
        Frame();
        moved3 = std::max(moved3, std::fabs(CardById(3)->GetTransform().GetPosition().x - home3));
        moved4 = std::max(moved4, std::fabs(CardById(4)->GetTransform().GetPosition().x - home4));
    }
    EXPECT_GT(moved3, 0.5f);
    EXPECT_EQ(moved4, 0.0f);
}

// ---------------------------------------------------------------- "level_open"

struct OpenCase {
    const char* name;
    const char* command;
    bool opensShop;
};
void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }

class LevelOpenTest : public LevelControlTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(LevelOpenTest, OpensOnlyWithExactlyOneWindowName) {
    Begin();
    Command(GetParam().command);
    EXPECT_EQ(windows->FindOpen("shop") != nullptr, GetParam().opensShop);
    // Any other window stays closed too.
    for (KSM::KCWindow* window : windows->GetOpenWindows())
        EXPECT_EQ(window->GetName(), "shop");
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, LevelOpenTest,
    ::testing::Values(OpenCase{"BlankAndName", "level_open shop", true},
                      OpenCase{"AnyTextAfterTheTenCharacters", "level_opener shop", true},
                      OpenCase{"Alone", "level_open", false},
                      OpenCase{"TrailingBlank", "level_open ", false},
                      OpenCase{"TwoWords", "level_open shop title", false},
                      OpenCase{"TwoBlanks", "level_open  shop", false},
                      OpenCase{"NoBlank", "level_openshop", false},
                      OpenCase{"UnknownWindow", "level_open no_such_window", false},
                      OpenCase{"CutShort", "level_ope", false},
                      OpenCase{"Empty", "", false}),
    table_names::ByPrint());

// ---------------------------------------------------------------- pause

TEST_F(LevelControlTest, ThePauseCountNeverGoesBelowZeroAndItsWindowClosesAtZero) {
    Begin();
    // The pause window pauses as it shows.
    windows->Open("gameplay_pause");
    EXPECT_EQ(gameplay->GetPauseCount(), 1);
    Command("level_pause");
    Command("level_resume");
    EXPECT_TRUE(gameplay->IsPaused());
    EXPECT_NE(windows->FindOpen("gameplay_pause"), nullptr);
    EXPECT_TRUE(App()->GetTutorial()->IsPaused());
    Command("level_resume");
    EXPECT_FALSE(gameplay->IsPaused());
    EXPECT_FALSE(App()->GetTutorial()->IsPaused());
    Settle();
    EXPECT_EQ(windows->FindOpen("gameplay_pause"), nullptr);
    // A resume at 0 (as after a finish panel's next level) leaves 0, so the
    // next pause pauses.
    Command("level_resume");
    EXPECT_EQ(gameplay->GetPauseCount(), 0);
    Command("level_pause");
    EXPECT_TRUE(gameplay->IsPaused());
}

TEST_F(LevelControlTest, APauseFreezesTheTableAndRefusesPresses) {
    Begin();
    PairInFlight(1, 2);
    Command("level_pause");
    const KSM::KS_VECTOR2 frozen = CardById(1)->GetTransform().GetPosition();
    Frames(30);
    EXPECT_EQ(CardById(1)->GetTransform().GetPosition(), frozen);
    EXPECT_EQ(Board().GetWaiter().GetFlyingCount(), 2u);
    // The multiplier credit does not run down either.
    const float credit = gameplay->GetTimer().GetTime();
    Frames(30);
    EXPECT_EQ(gameplay->GetTimer().GetTime(), credit);
    Command("level_resume");
    Settle();
    // While paused, a press selects nothing.
    Command("level_pause");
    ClickCard(3);
    EXPECT_EQ(Board().GetDeck().GetSelectedCard(), nullptr);
    Command("level_resume");
    ClickCard(3);
    EXPECT_EQ(Board().GetDeck().GetSelectedCard(), CardById(3));
}

TEST_F(LevelControlTest, PressesWhileCardsFlyAreIgnored) {
    Begin();
    PairInFlight(1, 2);
    ClickCard(3);
    EXPECT_EQ(Board().GetDeck().GetSelectedCard(), nullptr);
    Settle();
    ClickCard(3);
    EXPECT_EQ(Board().GetDeck().GetSelectedCard(), CardById(3));
}

// ---------------------------------------------------------------- undo

TEST_F(LevelControlTest, UndoNeedsAnUndoInStockNoFlightAndAMoveToTakeBack) {
    Begin();
    // Nothing to take back.
    Command("level_undo");
    EXPECT_EQ(Counter("player_undo_amount"), 3);
    EXPECT_EQ(Counter("player_undo_counter"), 0);
    // Cards in flight.
    PairInFlight(1, 2);
    Command("level_undo");
    EXPECT_EQ(Counter("player_undo_amount"), 3);
    EXPECT_TRUE(CardById(1)->IsRemoved());
    Settle();
    // No undo in stock.
    player->SetCounter("player_undo_amount", 0);
    Command("level_undo");
    EXPECT_TRUE(CardById(1)->IsRemoved());
    EXPECT_EQ(Counter("player_undo_counter"), 0);
    // Now it goes.
    player->SetCounter("player_undo_amount", 1);
    Command("level_undo");
    EXPECT_FALSE(CardById(1)->IsRemoved());
    EXPECT_EQ(Counter("player_undo_amount"), 0);
    EXPECT_EQ(Counter("player_undo_counter"), 1);
}

TEST_F(LevelControlTest, AnUndoneMoveTakesItsPointsBackButNoMoneyBelowZero) {
    Begin();
    player->SetCounter("player_money", 0);
    Pair(1, 2);
    EXPECT_EQ(Counter("player_money"), 10);
    // The money was spent meanwhile.
    player->SetCounter("player_money", 4);
    Command("level_undo");
    Settle();
    EXPECT_EQ(Counter("player_money"), 0);
    EXPECT_EQ(Stat("score_earned"), 0);
}

TEST_F(LevelControlTest, AJokerWithoutStockArmsNothingAndAJokerCardLeavesTheJokerArmed) {
    Begin();
    player->SetCounter("player_joker_amount", 0);
    Command("level_use_joker");
    EXPECT_FALSE(gameplay->IsJokerArmed());
    player->SetCounter("player_joker_amount", 2);
    Command("level_use_joker");
    ClickCard(1);
    EXPECT_TRUE(CardById(1)->IsJoker());
    EXPECT_FALSE(gameplay->IsJokerArmed());
    EXPECT_EQ(Counter("player_joker_amount"), 1);
    // Armed again (the selection goes) and the joker card selected anew:
    // nothing is spent and the joker stays armed.
    Command("level_use_joker");
    EXPECT_FALSE(CardById(1)->IsSelected());
    ClickCard(1);
    EXPECT_TRUE(gameplay->IsJokerArmed());
    EXPECT_EQ(Counter("player_joker_amount"), 1);
    // The joker card pairs with anything; the next selected card takes the
    // armed joker.
    ClickCard(4);
    Settle();
    EXPECT_TRUE(CardById(1)->IsRemoved());
    EXPECT_TRUE(CardById(4)->IsRemoved());
    ClickCard(5);
    EXPECT_TRUE(CardById(5)->IsJoker());
    EXPECT_FALSE(gameplay->IsJokerArmed());
    EXPECT_EQ(Counter("player_joker_amount"), 0);
}

// ---------------------------------------------------------------- leaving

struct LeaveCase {
    const char* name;
    const char* command;
    const char* opens;  // the main window opened once the cards have flown out
    int level;          // the level left
    bool paused;        // sent by the pause window (else by the finish panel)
};
void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }

class LeaveTest : public LevelControlTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeaveTest, IsRefusedWhileCardsFlyAndKeepsTheHudThenGoes) {
    const LeaveCase& c = GetParam();
    Begin();
    if (c.level != 0) {
        ASSERT_TRUE(game->StartLevel(c.level, ""));
        Settle();
    }
    ASSERT_TRUE(HudOpen());
    // A removed pair in mid-air (the pause window freezes it there, then its
    // button sends the command).
    PairInFlight(1, 2);
    if (c.paused) Command("level_pause");
    Command(c.command);
    Settle();
    EXPECT_TRUE(HudOpen()) << "the level stays with its HUD";
    EXPECT_TRUE(Board().IsActive());
    EXPECT_TRUE(gameplay->IsLevelLoaded());
    EXPECT_EQ(windows->FindOpen(c.opens), nullptr);
    EXPECT_FALSE(gameplay->IsPaused());

    // Landed: now it goes.
    Command(c.command);
    Settle();
    EXPECT_FALSE(HudOpen());
    EXPECT_FALSE(Board().IsActive());
    EXPECT_NE(windows->FindOpen(c.opens), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Commands, LeaveTest,
                         ::testing::Values(LeaveCase{"ToTheLevels", "level_close_levels", "levels", 0, true},
                                           LeaveCase{"ToTheMainMenu", "level_close_main_menu", "title", 0, true},
                                           LeaveCase{"OnFromTheLastLevel", "level_next_level", "levels", 1, false}),
                         table_names::ByPrint());

TEST_F(LevelControlTest, LeavingToTheMainMenuClosesTheLevelAndCancelsTheTutorialStep) {
    Begin();
    KCTutorial* tutorial = App()->GetTutorial();
    player->SetPassedTutorial(false);
    tutorial->StartStep(0);
    ASSERT_EQ(tutorial->GetCurrentIndex(), 0);
    Command("level_close_main_menu");
    Settle();
    EXPECT_EQ(tutorial->GetCurrentIndex(), -1);
    EXPECT_FALSE(gameplay->IsLevelLoaded());
    EXPECT_NE(windows->FindOpen("window_background"), nullptr);
}

TEST_F(LevelControlTest, TheNextLevelOpensAfterTheCardsHaveFlownOut) {
    Begin();
    Command("level_pause");
    Command("level_next_level");
    EXPECT_FALSE(gameplay->IsPaused());
    Settle();
    EXPECT_EQ(App()->GetPacks()->GetCurrentLevel(), 1);
    EXPECT_TRUE(Board().IsActive());
    EXPECT_TRUE(HudOpen());
    EXPECT_EQ(Stat("actions"), 0);
}

TEST_F(LevelControlTest, ARestartWhileCardsAreFrozenInTheAirResumesTheLevelUnrestarted) {
    Begin();
    PairInFlight(1, 2);
    Command("level_pause");
    Command("level_restart");
    EXPECT_FALSE(gameplay->IsPaused());
    Settle();
    EXPECT_TRUE(CardById(1)->IsRemoved());
    // Landed: a restart deals the level again.
    Command("level_restart");
    Settle();
    EXPECT_FALSE(CardById(1)->IsRemoved());
    EXPECT_EQ(gameplay->GetCommands().GetCount(), 0u);
}

// ---------------------------------------------------------------- no player

TEST_F(LevelControlTest, WithoutAPlayerBoostersAreRefusedWhilePairsAndTakesStillPlayAndScore) {
    Begin();
    game->SelectPlayer(nullptr);
    player = nullptr;
    ASSERT_EQ(App()->GetPlayer(), nullptr);
    Command("level_use_joker");
    EXPECT_FALSE(gameplay->IsJokerArmed());
    Command("level_use_shuffle");
    Settle();
    EXPECT_EQ(gameplay->GetCommands().GetCount(), 0u);
    Pair(1, 2);
    EXPECT_TRUE(CardById(1)->IsRemoved());
    EXPECT_EQ(Stat("score_earned"), 10);
    ClickStock();
    EXPECT_NE(SlotTop(0), nullptr);
    EXPECT_EQ(gameplay->GetCommands().GetCount(), 2u);
    Command("level_undo");
    EXPECT_EQ(gameplay->GetCommands().GetCount(), 2u);
    // Played to its end: the special pair, and no record to keep.
    Pair(7, 8);
    EXPECT_NE(windows->FindOpen("gameplay_finish"), nullptr);
    EXPECT_TRUE(FinishPanel::Calls().empty());
}

// ---------------------------------------------------------------- tutorial steps

class TutorialStepTest : public LevelControlTest {
protected:
    // A step with these enabled elements, started as the tutorial bridge does.
    void RunStep(const std::vector<std::string>& names) {
        std::string xml = "<step open='x' compleat='y'><enabled_elements>";
        for (const std::string& name : names) xml += "<e name='" + name + "'/>";
        xml += "</enabled_elements></step>";
        ASSERT_TRUE(document.load_string(xml.c_str()));
        step = std::make_unique<KCTutorialStep>(0, App()->GetStrings(), document.child("step"));
        SendGameEvent<GameEvent::TutorialStepStarted>(App()->GetEventBus(), step.get());
    }
    bool HudLocked(const std::string& name) {
        KSM::KCWindow* window = gameplay->GetHUD().Find(name);
        return window && window->IsInputLocked();
    }

    pugi::xml_document document;
    std::unique_ptr<KCTutorialStep> step;
};

TEST_F(TutorialStepTest, AStepWithoutElementsBlocksTheTableTheStockAndTheHud) {
    Begin();
    RunStep({});
    EXPECT_TRUE(Board().IsInputBlocked());
    EXPECT_TRUE(Board().GetAddDeck().IsInputBlocked());
    for (KSM::KCWindow* window : gameplay->GetHUD().GetWindows()) EXPECT_TRUE(window->IsInputLocked());
    ClickCard(1);
    EXPECT_EQ(Board().GetDeck().GetSelectedCard(), nullptr);
    ClickStock();
    EXPECT_EQ(Board().GetAddDeck().GetStock().GetCount(), 4u);
    // The end of the tutorial lets everything go.
    SendGameEvent<GameEvent::TutorialFinished>(App()->GetEventBus());
    EXPECT_FALSE(Board().IsInputBlocked());
    EXPECT_FALSE(Board().GetAddDeck().IsInputBlocked());
    for (KSM::KCWindow* window : gameplay->GetHUD().GetWindows()) EXPECT_FALSE(window->IsInputLocked());
}

TEST_F(TutorialStepTest, NamedElementsAreLetThrough) {
    Begin();
    RunStep({"HUD_BASE", "add_deck", "all_card", "something_else"});
    EXPECT_FALSE(Board().IsInputBlocked());
    EXPECT_FALSE(Board().GetAddDeck().IsInputBlocked());
    EXPECT_FALSE(HudLocked("HUD_BASE"));
    for (KSM::KCWindow* window : gameplay->GetHUD().GetWindows()) {
        if (window->GetName() != "HUD_BASE") {
            EXPECT_TRUE(window->IsInputLocked()) << window->GetName();
        }
    }
}

TEST_F(TutorialStepTest, ACardAndTheFirstSlotsTopAreMadeAPairAndAreTheOnlyCardsThatPlay) {
    // Stock cards dealt their values (a preset value is the card's own).
    Level level = PlainLevel();
    level.deck = "";
    Begin("pair", level);
    ClickStock();
    gcCard* top = SlotTop(0);
    ASSERT_NE(top, nullptr);
    RunStep({"card_5", "card_-1"});
    EXPECT_EQ(top->GetValue(), CardById(5)->GetValue());
    EXPECT_FALSE(Board().IsInputBlocked());
    EXPECT_TRUE(Board().GetAddDeck().IsInputBlocked());
    // Another card is refused; the named two make a pair.
    ClickCard(1);
    EXPECT_EQ(Board().GetDeck().GetSelectedCard(), nullptr);
    ClickCard(5);
    ClickCard(top);
    Settle();
    EXPECT_TRUE(CardById(5)->IsRemoved());
    EXPECT_TRUE(top->IsRemoved());
}

TEST_F(TutorialStepTest, ACardNamedForAnEmptySlotIsSkipped) {
    Begin();
    // No slot card yet: the second of the pair names nothing.
    RunStep({"card_5", "card_-1"});
    EXPECT_EQ(Board().GetDeck().GetAllowedIds(), (std::vector<int32_t>{5}));
    ClickCard(1);
    EXPECT_EQ(Board().GetDeck().GetSelectedCard(), nullptr);
    ClickCard(5);
    EXPECT_EQ(Board().GetDeck().GetSelectedCard(), CardById(5));
    // Unblocked, every card plays again.
    Command("level_unblock_input");
    EXPECT_TRUE(Board().GetDeck().GetAllowedIds().empty());
    ClickCard(1);
    EXPECT_EQ(Board().GetDeck().GetSelectedCard(), CardById(1));
}

// The bowling edition's sample tutorial on a new player's first level: the
// first lesson leaves only the stock free, the deal opens the pair lesson,
// which keeps the stock and the top bar locked; skipping frees everything
// and the player has passed. (The whole tutorial is played by clicks on the
// sample level in the flow tests.)
TEST_F(TutorialStepTest, TheSampleLessonsStartWithTheStockOnTheFirstLevel) {
    WritePack({PlainLevel()});
    Start("bowling", false);
    Open(0);
    KCTutorial* tutorial = App()->GetTutorial();
    ASSERT_EQ(tutorial->GetCurrentIndex(), 0);
    EXPECT_TRUE(Board().IsInputBlocked());
    EXPECT_FALSE(Board().GetAddDeck().IsInputBlocked());
    EXPECT_TRUE(HudLocked("HUD_BASE"));
    ClickStock();
    ASSERT_EQ(tutorial->GetCurrentIndex(), 1);
    EXPECT_TRUE(Board().GetAddDeck().IsInputBlocked());
    EXPECT_TRUE(HudLocked("HUD_BASE"));
    tutorial->FinishAll();
    EXPECT_EQ(tutorial->GetCurrentIndex(), -1);
    EXPECT_TRUE(player->HasPassedTutorial());
    EXPECT_FALSE(Board().IsInputBlocked());
    EXPECT_FALSE(Board().GetAddDeck().IsInputBlocked());
    for (KSM::KCWindow* window : gameplay->GetHUD().GetWindows()) EXPECT_FALSE(window->IsInputLocked());
}

// ---------------------------------------------------------------- trophies

class TrophyTest : public LevelControlTest {
protected:
    // Every trophy that the level hands a value to, reached by any value.
    void PrepareResources() override {
        std::string xml = "<trophies>";
        for (const char* name :
             {"trophy_joker_01", "trophy_joker_02", "trophy_joker_03", "trophy_reshuffle_01", "trophy_reshuffle_02",
              "trophy_reshuffle_03", "trophy_slots", "trophy_scores_max_01", "trophy_scores_max_02",
              "trophy_scores_max_03", "trophy_scores_01", "trophy_scores_02", "trophy_scores_03", "trophy_mulligan",
              "trophy_packs_normalmode_01", "trophy_packs_normalmode_02", "trophy_packs_normalmode_03",
              "trophy_packs_hardmode_01", "trophy_packs_hardmode_02", "trophy_packs_hardmode_03",
              "trophy_packs_max_normalmode_01", "trophy_packs_max_normalmode_02", "trophy_packs_max_normalmode_03",
              "trophy_packs_max_hardmode_01", "trophy_packs_max_hardmode_02", "trophy_packs_max_hardmode_03"})
            xml += std::string("<trophy name='") + name + "' bonus='1'><condition value_type='int' value='0' "
                   "operator='&gt;='/></trophy>";
        for (const char* name : {"trophy_levels_all_normalmode", "trophy_levels_all_hardmode"})
            xml += std::string("<trophy name='") + name +
                   "' bonus='1'><condition value_type='bool' value='0' operator='=='/></trophy>";
        game_test::GameFolders::Write("data/share/main/other/trophies.xml", xml + "</trophies>");
    }
    std::vector<std::string> Reached() {
        std::vector<std::string> names;
        for (const KSM::G_TROPHY* trophy : App()->GetTrophies()->GetTrophies())
            if (trophy->IsAchieved()) names.push_back(trophy->GetName());
        return names;
    }
};

TEST_F(TrophyTest, EachCounterHandsItsOwnTrophiesTheirValue) {
    Begin();
    App()->GetTrophies()->ResetAll();
    player->SetCounter("player_undo_amount", 7);
    EXPECT_TRUE(Reached().empty());
    player->AddCounter("player_money", 5);
    EXPECT_EQ(Reached(), (std::vector<std::string>{"trophy_scores_01", "trophy_scores_02", "trophy_scores_03"}));
    // Each trophy pays its bonus.
    EXPECT_EQ(Counter("player_money"), 5 + 3);
    // The joker trophies, and their bonuses reach the score trophies.
    App()->GetTrophies()->ResetAll();
    player->SetCounter("player_joker_counter", 1);
    EXPECT_EQ(Reached(), (std::vector<std::string>{"trophy_joker_01", "trophy_joker_02", "trophy_joker_03",
                                                   "trophy_scores_01", "trophy_scores_02", "trophy_scores_03"}));
}

TEST_F(TrophyTest, AStoredResultHandsThePackTrophiesTheirValue) {
    Begin();
    player->OpenPack("pack_01", gPlayer_Solitaire::kCurrent);
    App()->GetTrophies()->ResetAll();
    gameplay->StoreLevelResult();
    // The pack trophies; their bonuses reach the score trophies.
    std::vector<std::string> expected;
    for (const KSM::G_TROPHY* trophy : App()->GetTrophies()->GetTrophies()) {
        const std::string& name = trophy->GetName();
        if (name.compare(0, 12, "trophy_packs") == 0 || name.compare(0, 17, "trophy_levels_all") == 0 ||
            name == "trophy_scores_01" || name == "trophy_scores_02" || name == "trophy_scores_03")
            expected.push_back(name);
    }
    EXPECT_EQ(expected.size(), 17u);
    EXPECT_EQ(Reached(), expected);
}

}  // namespace

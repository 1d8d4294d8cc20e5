// The controller once the data is in: starting a level of a pack, the
// progress a finished level opens, the road of input, the shop commands,
// the ads that find no provider here, and the save at shutdown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controller_fixture.h"
#include "engine/app/core/globals.h"
#include "engine/gui/window_manager.h"
#include "engine/render/sprite.h"
#include "game/core/packs.h"
#include "game/core/player.h"
#include "support/table_names.h"

namespace {

using namespace game_test;

class VariableRecorder : public KSM::gListener {
public:
    VariableRecorder() { BindGameEvent<GameEvent::VariableChanged, &VariableRecorder::Variable>(this); }
    void Variable(const char* key, const KSM::gPlist*) { keys.push_back(key); }
    std::vector<std::string> keys;
};

class ControllerPlayTest : public ControllerFixture {
protected:
    void SetUp() override {
        ControllerFixture::SetUp();
        ASSERT_TRUE(InitGame());
        level = FakeGameplay::last;
        ASSERT_NE(level, nullptr);
        player = App()->GetPlayer();
        ASSERT_NE(player, nullptr);
        windows = App()->GetWindows();
    }
    void TearDown() override {
        FakeGameplay::acceptAll = true;
        ControllerFixture::TearDown();
    }

    // Frames of the window manager until every hide has ended.
    void SettleWindows() {
        for (int i = 0; i < 120; ++i) {
            KSM::gFrameTime = 1.0f / 60.0f;
            windows->Update();
        }
    }
    bool LevelSaw(const std::string& call) const { return level->Saw(call); }

    FakeGameplay* level = nullptr;
    gPlayer_Solitaire* player = nullptr;
    KCWindowManager* windows = nullptr;
};

TEST_F(ControllerPlayTest, StartingALevelOpensItsFileClosesTheScreensAndShowsThePackBackground) {
    game->ShowTitle(false);
    VariableRecorder recorder;
    App()->GetEventBus()->Subscribe(&recorder);
    ASSERT_TRUE(game->StartLevel(2, "pack_02"));
    EXPECT_TRUE(LevelSaw("open Pack02 level_03.xml"));
    EXPECT_TRUE(LevelSaw("background data/share/image/table table_bg.png"));
    EXPECT_EQ(App()->GetPacks()->GetCurrentPackName(), "pack_02");
    // The HUD learns the boosters and the money first.
    EXPECT_EQ(recorder.keys, (std::vector<std::string>{"player_joker_amount", "player_shuffle_amount",
                                                       "player_undo_amount", "player_money"}));
    SettleWindows();
    EXPECT_TRUE(windows->GetOpenWindows().empty());

    // An empty pack name keeps the pack.
    ASSERT_TRUE(game->StartLevel(0, ""));
    EXPECT_TRUE(LevelSaw("open Pack02 level_01.xml"));
}

struct RefusedCase {
    const char* name;
    int level;
    const char* pack;
    bool opens;  // the level in play opens what it is given
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedLevelTest : public ControllerPlayTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedLevelTest, ChangesNoWindow) {
    const RefusedCase& c = GetParam();
    FakeGameplay::acceptAll = c.opens;
    game->ShowTitle(false);
    const size_t calls = level->calls.size();
    EXPECT_FALSE(game->StartLevel(c.level, c.pack));
    SettleWindows();
    EXPECT_NE(windows->FindOpen("title"), nullptr);
    for (size_t i = calls; i < level->calls.size(); ++i)
        EXPECT_NE(level->calls[i].rfind("background", 0), 0u) << level->calls[i];
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedLevelTest,
                         ::testing::Values(RefusedCase{"AnUnknownPack", 0, "pack_09", true},
                                           RefusedCase{"ALevelPastThePack", 10, "pack_01", true},
                                           RefusedCase{"ANegativeLevel", -1, "pack_01", true},
                                           RefusedCase{"ALevelThatDoesNotOpen", 0, "pack_01", false}),
                         table_names::ByPrint());

TEST_F(ControllerPlayTest, ALevelFileOpensByFolderAndFileAndLeavesNoScreenAndNoBackground) {
    game->ShowTitle(false);
    ASSERT_TRUE(game->OpenLevelFile("Pack03/level_07.xml"));
    EXPECT_TRUE(LevelSaw("open Pack03 level_07.xml"));
    EXPECT_EQ(level->calls.back(), "background ");
    SettleWindows();
    EXPECT_TRUE(windows->GetOpenWindows().empty());
}

// The end of a level in a pack: what the player's progress gains.
struct ProgressCase {
    const char* name;
    int difficulty;
    int level;                // the level just ended
    std::vector<int> values;  // its result (the other levels score 0)
    size_t levelsAfter;       // records of the pack afterwards
    bool nextPackOpen;
};
void PrintTo(const ProgressCase& c, std::ostream* os) { *os << c.name; }

class ProgressTest : public ControllerPlayTest, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(ProgressTest, OpensTheNextLevelAndPackOnce) {
    const ProgressCase& c = GetParam();
    player->SetDifficulty(c.difficulty);
    const int other = c.difficulty == 0 ? 1 : 0;
    const std::vector<gPackProgress> otherBefore = player->GetPackList(other);
    player->OpenPack("pack_01", gPlayer_Solitaire::kCurrent);
    for (int i = 0; i < c.level; ++i)
        player->OpenNextLevel("pack_01", gPlayer_Solitaire::kCurrent);
    player->GetLevelInfo("pack_01", c.level, gPlayer_Solitaire::kCurrent)->GetValues() = c.values;
    App()->GetPacks()->SetCurrentPackName("pack_01");
    App()->GetPacks()->SetCurrentLevel(c.level);

    game->AdvanceProgress();
    game->AdvanceProgress();  // a second end changes nothing more

    const gPackProgress* record = player->FindPackProgress("pack_01", gPlayer_Solitaire::kCurrent);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetLevels().size(), c.levelsAfter);
    EXPECT_EQ(record->GetLastLevel(), c.level);
    const std::vector<gPackProgress>& list = player->GetPackList(gPlayer_Solitaire::kCurrent);
    EXPECT_EQ(std::count_if(list.begin(), list.end(), [](const gPackProgress& p) { return p.GetName() == "pack_02"; }),
              c.nextPackOpen ? 1 : 0);
    if (c.nextPackOpen) {
        const gPackProgress* next = player->FindPackProgress("pack_02", gPlayer_Solitaire::kCurrent);
        ASSERT_EQ(next->GetLevels().size(), 1u);
        EXPECT_TRUE(next->GetLevels()[0].IsOpen());
    }
    // Nothing was written to the other difficulty.
    const std::vector<gPackProgress>& otherAfter = player->GetPackList(other);
    ASSERT_EQ(otherAfter.size(), otherBefore.size());
    for (size_t i = 0; i < otherAfter.size(); ++i) {
        EXPECT_EQ(otherAfter[i].GetName(), otherBefore[i].GetName());
        EXPECT_EQ(otherAfter[i].GetLevels().size(), otherBefore[i].GetLevels().size());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgressTest,
    ::testing::Values(ProgressCase{"AWonLevelOpensTheNext", 0, 0, {10}, 2, false},
                      ProgressCase{"ALostLevelOpensTheNextToo", 0, 3, {2}, 5, false},
                      ProgressCase{"TheLastLevelOpensNoEleventh", 0, 9, {10}, 10, false},
                      ProgressCase{"TheTargetScoreOpensTheNextPack", 0, 5, {60}, 7, true},
                      ProgressCase{"JustUnderTheTargetDoesNot", 0, 5, {59}, 7, false},
                      ProgressCase{"HardProgressStaysInTheHardList", 1, 1, {60}, 3, true}),
    table_names::ByPrint());

TEST_F(ControllerPlayTest, InputGoesToTheWindowsBeforeTheLevel) {
    // A modal question keeps everything below it, the level included.
    ASSERT_NE(windows->Open("title_exit", true), nullptr);
    SettleWindows();
    game->OnPress(1);
    game->OnRelease(1);
    EXPECT_FALSE(LevelSaw("down 1"));
    EXPECT_FALSE(LevelSaw("up 1"));

    windows->CloseAll(true);
    SettleWindows();
    game->OnPress(1);
    game->OnRelease(2);
    game->OnMouseMove();
    EXPECT_TRUE(LevelSaw("down 1"));
    EXPECT_TRUE(LevelSaw("up 2"));
    EXPECT_TRUE(LevelSaw("move"));
}

TEST_F(ControllerPlayTest, EachFrameUpdatesAndDrawsTheLevel) {
    game->Update();
    game->Render();
    EXPECT_TRUE(LevelSaw("update"));
    EXPECT_TRUE(LevelSaw("render"));
    game->UnloadGameplay();
    EXPECT_TRUE(LevelSaw("unload"));
}

// The shop's commands against the sample items.
struct BuyCase {
    const char* name;
    const char* command;
    int money;
    const char* counter;  // the counter the item raises
    int before;
    int after;
    int moneyAfter;
    const char* opens;    // a window that opens, or null
};
void PrintTo(const BuyCase& c, std::ostream* os) { *os << c.name; }

class BuyTest : public ControllerPlayTest, public ::testing::WithParamInterface<BuyCase> {};

TEST_P(BuyTest, PaysAndRaisesTheCounterOrSaysWhy) {
    const BuyCase& c = GetParam();
    player->SetCounter("player_money", c.money);
    player->SetCounter(c.counter, c.before);
    game_test::fs::remove(GameFolders::UserFolder() + "players.save");
    EXPECT_EQ(game->OnCommand(c.command), 1);
    EXPECT_EQ(player->GetCounter(c.counter), c.after);
    EXPECT_EQ(player->GetCounter("player_money"), c.moneyAfter);
    EXPECT_EQ(game_test::fs::exists(GameFolders::UserFolder() + "players.save"), c.after != c.before);
    for (const char* name : {"shop_money", "money_not_enough", "purchase_success"})
        EXPECT_EQ(windows->FindOpen(name) != nullptr, c.opens && std::string(c.opens) == name) << name;
}

INSTANTIATE_TEST_SUITE_P(
    Commands, BuyTest,
    ::testing::Values(
        BuyCase{"ExactlyThePriceLeavesNothing", "buy player_joker_amount", 150, "player_joker_amount", 1, 2, 0, nullptr},
        BuyCase{"ThanksAreQueued", "buy_thanks  player_shuffle_amount", 300, "player_shuffle_amount", 0, 1, 200,
                "purchase_success"},
        BuyCase{"TooLittleSaysSo", "buy_fail player_joker_amount", 149, "player_joker_amount", 1, 1, 149,
                "money_not_enough"},
        BuyCase{"TooLittleOffersMoney", "buy_force player_joker_amount", 10, "player_joker_amount", 1, 1, 10,
                "shop_money"},
        BuyCase{"TooLittleIsSilent", "buy player_joker_amount", 10, "player_joker_amount", 1, 1, 10, nullptr},
        BuyCase{"TheFirstSlotStep", "buy player_slots_amount", 600, "player_slots_amount", 2, 3, 100, nullptr},
        BuyCase{"TheSecondSlotStepCostsMore", "buy player_slots_amount", 600, "player_slots_amount", 3, 3, 600,
                nullptr},
        BuyCase{"TheThirdSlotStep", "buy player_slots_amount", 2000, "player_slots_amount", 4, 5, 0, nullptr},
        BuyCase{"NoStepAfterTheLast", "buy player_slots_amount", 5000, "player_slots_amount", 5, 5, 5000, nullptr},
        BuyCase{"AnUnknownItem", "buy player_gold", 5000, "player_joker_amount", 1, 1, 5000, nullptr},
        BuyCase{"NoItemAtAll", "buy", 5000, "player_joker_amount", 1, 1, 5000, nullptr},
        BuyCase{"TooShortForACommand", "bu player_joker_amount", 5000, "player_joker_amount", 1, 1, 5000, nullptr}),
    table_names::ByPrint());

TEST_F(ControllerPlayTest, BuyingAnUndoCountsItAsBought) {
    player->SetCounter("player_money", 50);
    game->OnCommand("buy player_undo_amount");
    EXPECT_EQ(player->GetCounter("player_undo_amount"), 4);
    EXPECT_EQ(player->GetCounter("player_undo_bought"), 1);
}

TEST_F(ControllerPlayTest, TheTitleWithItsAdFindsNoProviderAndKeepsNoQueue) {
    game->ShowTitle(true);
    EXPECT_NE(windows->FindOpen("window_background"), nullptr);
    EXPECT_NE(windows->FindOpen("title"), nullptr);
    // Every request fails without a provider: the queue empties itself.
    EXPECT_TRUE(game->GetAdQueue().empty());
    game->ShowNextAd();
    EXPECT_TRUE(game->GetAdQueue().empty());
}

TEST_F(ControllerPlayTest, ShutdownReleasesTheResourcesAndSavesBoth) {
    ASSERT_TRUE(game->PreloadTitle());
    ASSERT_NE(game->GetCursor()->GetSprite(), nullptr);
    EXPECT_TRUE(game->GetCursor()->GetSprite()->HasRealTexture());
    game_test::fs::remove(GameFolders::UserFolder() + "players.save");
    game_test::fs::remove(GameFolders::UserFolder() + "game.plist");
    game->ShowTitle(false);
    game->Shutdown();
    EXPECT_FALSE(game->GetCursor()->GetSprite()->HasRealTexture());
    for (const char* name : {"title", "window_background"})
        EXPECT_FALSE(windows->Find(name)->IsLoaded()) << name;
    EXPECT_TRUE(game_test::fs::exists(GameFolders::UserFolder() + "players.save"));
    EXPECT_TRUE(game_test::fs::exists(GameFolders::UserFolder() + "game.plist"));
}

}  // namespace

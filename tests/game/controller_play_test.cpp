// The controller once the data is in: starting a level of a pack, the
// progress a finished level opens, the road of input, the shop commands,
// the ads that find no provider here and what the ad callbacks do with
// providers a test puts in, the score reports, and the save at shutdown.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "controller_fixture.h"
#include "engine/app/core/globals.h"
#include "engine/gui/window_manager.h"
#include "engine/render/sprite.h"
#include "engine/services/ads.h"
#include "engine/services/igp_manager.h"
#include "engine/services/trophy.h"
#include "game/core/packs.h"
#include "game/core/player.h"
#include "recording_scores.h"
#include "support/table_names.h"

namespace {

using namespace game_test;

// Keeps the keys in the order they are announced and drops the values, so a test can compare the
// whole sequence at once.
class VariableRecorder : public KSM::gListener {
public:
    VariableRecorder() { BindGameEvent<GameEvent::VariableChanged, &VariableRecorder::Variable>(this); }
    void Variable(const char* key, const KSM::gPlist*) { keys.push_back(key); }
    std::vector<std::string> keys;
};

class ControllerPlayTest : public ControllerFixture {
protected:
    // A fatal failure here keeps googletest from running the test body, so the bodies use level
    // and player without checking them again. TearDown still runs.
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
        // acceptAll is static, so a test that made the level refuse would otherwise pass that on
        // to the next one.
        FakeGameplay::acceptAll = true;
        ControllerFixture::TearDown();
    }

    // Frames of the window manager until every hide has ended.
    void SettleWindows() {
        // 120 frames of 1/60 second make two seconds of window time. The frame time is a global
        // that is set anew before each update; a hide that lasted longer than two seconds would
        // need more frames.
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
    // Subscribed after the title is shown, so the keys compared below are those announced by
    // StartLevel.
    VariableRecorder recorder;
    App()->GetEventBus()->Subscribe(&recorder);
    ASSERT_TRUE(game->StartLevel(2, "pack_02"));
    // Levels are counted from 0 and their files from 1: level 2 of pack_02 is level_03.xml in the
    // folder Pack02.
    EXPECT_TRUE(LevelSaw("open Pack02 level_03.xml"));
    EXPECT_TRUE(LevelSaw("background data/share/image/table table_bg.png"));
    EXPECT_EQ(App()->GetPacks()->GetCurrentPackName(), "pack_02");
    // The HUD learns the boosters and the money first.
    EXPECT_EQ(recorder.keys, (std::vector<std::string>{"player_joker_amount", "player_shuffle_amount",
                                                       "player_undo_amount", "player_money"}));
    // Closed screens take some frames to hide, so the list of open windows is looked at only after
    // they have settled.
    SettleWindows();
    EXPECT_TRUE(windows->GetOpenWindows().empty());

    // An empty pack name keeps the pack.
    ASSERT_TRUE(game->StartLevel(0, ""));
    // Level 0 opens from Pack02 again, which shows that the pack of the first call stayed current.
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
    // The first three rows let the level open anything, so their refusal must come from the check
    // of the pack or the number. In the last row the address is good and the level itself refuses.
    FakeGameplay::acceptAll = c.opens;
    game->ShowTitle(false);
    // Calls logged before this point belong to the set-up. The loop below starts here and looks at
    // what the refused start added.
    const size_t calls = level->calls.size();
    EXPECT_FALSE(game->StartLevel(c.level, c.pack));
    SettleWindows();
    EXPECT_NE(windows->FindOpen("title"), nullptr);
    // rfind with position 0 can match only at the start of the string, so a result of 0 means the
    // call begins with "background". A refused start must not change the picture behind the
    // screens.
    for (size_t i = calls; i < level->calls.size(); ++i)
        EXPECT_NE(level->calls[i].rfind("background", 0), 0u) << level->calls[i];
}

// pack_01 has ten levels, numbered 0 to 9, so 10 is the first number past its end and -1 the last
// one before its start.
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
    // Nothing follows the space because the name is empty: a level opened by its path belongs to
    // no pack whose background could be shown.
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
    // A copy and not a reference, since it has to keep the state from before the progress is
    // advanced.
    const std::vector<gPackProgress> otherBefore = player->GetPackList(other);
    player->OpenPack("pack_01", gPlayer_Solitaire::kCurrent);
    // OpenPack brings the first level, and each turn adds one more. For level 3 the loop runs
    // three times and leaves four records, 0 to 3, so the ended level has a record to write its
    // result to.
    for (int i = 0; i < c.level; ++i)
        player->OpenNextLevel("pack_01", gPlayer_Solitaire::kCurrent);
    player->GetLevelInfo("pack_01", c.level, gPlayer_Solitaire::kCurrent)->GetValues() = c.values;
    App()->GetPacks()->SetCurrentPackName("pack_01");
    App()->GetPacks()->SetCurrentLevel(c.level);

    game->AdvanceProgress();
    // The second call runs on the state the first one left. If it opened anything again, the
    // record count or the count of pack_02 below would be too high.
    game->AdvanceProgress();  // a second end changes nothing more

    const gPackProgress* record = player->FindPackProgress("pack_01", gPlayer_Solitaire::kCurrent);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetLevels().size(), c.levelsAfter);
    EXPECT_EQ(record->GetLastLevel(), c.level);
    const std::vector<gPackProgress>& list = player->GetPackList(gPlayer_Solitaire::kCurrent);
    // Counted rather than just found, so a pack entered twice in the list fails as well.
    EXPECT_EQ(std::count_if(list.begin(), list.end(), [](const gPackProgress& p) { return p.GetName() == "pack_02"; }),
              c.nextPackOpen ? 1 : 0);
    if (c.nextPackOpen) {
        const gPackProgress* next = player->FindPackProgress("pack_02", gPlayer_Solitaire::kCurrent);
        // A newly opened pack starts with a single record, its first level, and that one is open.
        // The size is asserted first because the next line reads element 0.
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

// Opening the next level does not depend on the result: a result of 2 on level 3 still turns four
// records into five. The next pack depends on the score, and 60 opens it while 59 does not. Level
// 9 is the last, so its ten records stay ten.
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
    // These checks must stand before the second half of the test, which puts "down 1" into the
    // level's log itself.
    EXPECT_FALSE(LevelSaw("down 1"));
    EXPECT_FALSE(LevelSaw("up 1"));

    windows->CloseAll(true);
    SettleWindows();
    game->OnPress(1);
    // The release uses another button than the press, so the level's log shows that the number is
    // passed on and not fixed.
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
    // Unloading goes to the level through the game as well, like the update and the drawing before
    // it.
    game->UnloadGameplay();
    EXPECT_TRUE(LevelSaw("unload"));
}

// The shop's commands against the sample items.
struct BuyCase {
    const char* name;
    const char* command;
    int money;
    // In the rows with an unknown or missing item this is simply a counter that must stay as it
    // was.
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
    // Removed after the counters are set and before the command runs, so a file found afterwards
    // was written by the purchase.
    game_test::fs::remove(GameFolders::UserFolder() + "players.save");
    // The command counts as handled in every row, also when nothing is bought or the word is too
    // short. The outcome shows in the counters, the save and the windows.
    EXPECT_EQ(game->OnCommand(c.command), 1);
    EXPECT_EQ(player->GetCounter(c.counter), c.after);
    EXPECT_EQ(player->GetCounter("player_money"), c.moneyAfter);
    EXPECT_EQ(game_test::fs::exists(GameFolders::UserFolder() + "players.save"), c.after != c.before);
    // All three windows are looked at, so a wrong one that opens fails as well. The null test
    // comes first because a std::string must not be built from a null pointer.
    for (const char* name : {"shop_money", "money_not_enough", "purchase_success"})
        EXPECT_EQ(windows->FindOpen(name) != nullptr, c.opens && std::string(c.opens) == name) << name;
}

// The prices follow from the rows: a joker costs 150, so 149 is one short, and a shuffle 100. The
// slot price depends on the present count: 500 from 2 to 3, more than 600 from 3 to 4, 2000 from 4
// to 5, and at 5 nothing is sold. The forms of the command differ in what they open. The double
// space after buy_thanks must not hide the item's name.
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
    // The amount and the number bought are separate counters: after one purchase the player holds
    // 4 undos, of which the second counter records 1 purchase.
    EXPECT_EQ(player->GetCounter("player_undo_amount"), 4);
    EXPECT_EQ(player->GetCounter("player_undo_bought"), 1);
}

TEST_F(ControllerPlayTest, TheTitleWithItsAdFindsNoProviderAndKeepsNoQueue) {
    game->ShowTitle(true);
    EXPECT_NE(windows->FindOpen("window_background"), nullptr);
    EXPECT_NE(windows->FindOpen("title"), nullptr);
    // Every request fails without a provider: the queue empties itself.
    EXPECT_TRUE(game->GetAdQueue().empty());
    // Asking once more must end the same way and return: with no provider the requests fail one
    // after another and do not start a new round without end.
    game->ShowNextAd();
    EXPECT_TRUE(game->GetAdQueue().empty());
}

// ---- ad callbacks, with providers put into the shared ad manager ----

// A provider that has started and writes what reaches it into a shared log,
// as "<provider> <call> <argument>".
class LoggingAdWrapper : public KSM::KIAdWrapper {
public:
    // The log is borrowed and must outlive the provider; the tests pass the fixture's own log, and
    // TearDown deletes the providers before the fixture goes.
    LoggingAdWrapper(int32_t id, std::vector<std::string>* log) : m_id(std::to_string(id)), m_log(log) {}
    bool Init(const KSM::KCPropertyMap&) override { return true; }
    void ShowOfferwall() override { Write("offerwall"); }
    // A request is written down and never answered, so no chain of ads runs on by itself. The test
    // plays the answer through the delegate when it wants one.
    void RequestAd(int32_t kind) override { Write("request " + std::to_string(kind)); }
    void ShowAd(int32_t kind) override { Write("show " + std::to_string(kind)); }
    void ShowBanner(int32_t show) override { Write("banner " + std::to_string(show)); }
    void OnClosed() override { Write("closed"); }
    void Refresh() override { Write("refresh"); }
    void ShowOffer() override { Write("offer"); }

private:
    void Write(const std::string& call) { m_log->push_back(m_id + " " + call); }
    std::string m_id;
    std::vector<std::string>* m_log;
};

// The ad manager is the process's: the providers a test puts in are taken
// out again before the game goes, so that no other test meets them.
class AdCallbackTest : public ControllerPlayTest {
protected:
    using Log = std::vector<std::string>;

    void SetUp() override {
        // Checked before the game is started, so a provider left over is blamed on an earlier
        // test. If this stops the set-up, game is still null, which is why TearDown tests it.
        ASSERT_TRUE(KSM::KCAdManager::Instance().GetWrappers().empty()) << "another test left a provider";
        ControllerPlayTest::SetUp();
        ASSERT_EQ(Ads().GetDelegate(), static_cast<KSM::KIAdDelegate*>(game));
        // Commands go into the same log as the calls of the providers, so a test can compare the
        // order between the two.
        game->SetCommandObserver(&log, &HearCommand);
    }
    void TearDown() override {
        if (game)
            game->SetCommandObserver(nullptr, nullptr);
        // TakeWrapper removes the provider from the manager and hands it back, and deleting it is
        // then up to the caller. This comes before the base TearDown, while the game is still
        // there.
        for (int32_t id : m_provided) delete Ads().TakeWrapper(id);
        m_provided.clear();
        EXPECT_TRUE(Ads().GetWrappers().empty());
        ControllerPlayTest::TearDown();
    }

    static KSM::KCAdManager& Ads() { return KSM::KCAdManager::Instance(); }
    // What a provider reports to.
    static KSM::KIAdDelegate* Delegate() { return Ads().GetDelegate(); }

    void Provide(std::initializer_list<int32_t> ids) {
        for (int32_t id : ids) {
            auto* wrapper = new LoggingAdWrapper(id, &log);
            // A refused wrapper stays with the caller and is deleted here; an accepted one belongs
            // to the manager until it is taken out. FAIL leaves this helper only, so the test body
            // goes on after it.
            if (!Ads().PutWrapper(id, wrapper)) {
                delete wrapper;
                FAIL() << "provider " << id << " taken";
            }
            m_provided.push_back(id);
        }
    }
    // A provider that has gone since the queue was filled.
    void Withdraw(int32_t id) {
        delete Ads().TakeWrapper(id);
        // Dropped from the list too, so TearDown does not take the same provider out a second
        // time.
        m_provided.erase(std::remove(m_provided.begin(), m_provided.end(), id), m_provided.end());
    }
    Log Take() {
        Log out;
        // The swap empties the fixture's log, so the next Take holds only what happened after this
        // one.
        out.swap(log);
        return out;
    }
    // The providers asked for an ad of the kind (0, an interstitial) in a log.
    static std::vector<int32_t> Asked(const Log& calls, int32_t kind = 0) {
        // The match is on the end of the entry, and stoi then reads the number at its front: "7
        // request 0" gives 7. The size is compared first because subtracting a longer length would
        // wrap round.
        const std::string request = " request " + std::to_string(kind);
        std::vector<int32_t> ids;
        for (const std::string& call : calls)
            if (call.size() > request.size() &&
                call.compare(call.size() - request.size(), request.size(), request) == 0)
                ids.push_back(std::stoi(call));
        return ids;
    }
    // Rounds of one call of `ask` for each of the providers: every call logs
    // `before` (banners hidden) and then asks one provider for an ad of the
    // kind, and every round asks each provider once, since the queue is
    // refilled only when it is empty. The providers that led a round.
    std::set<int32_t> Rounds(const std::function<void()>& ask, int32_t kind, const Log& before,
                             const std::vector<int32_t>& providers, int rounds) {
        std::set<int32_t> leaders;
        for (int round = 0; round < rounds; ++round) {
            std::vector<int32_t> asked;
            // One call for each provider makes exactly one round, provided the queue is empty at
            // the start. With {5, 7} that is two calls, which ask 5 and 7 in either order.
            for (size_t call = 0; call < providers.size(); ++call) {
                ask();
                const Log calls = Take();
                // All entries but the last must equal `before`; the last is the request. The guard
                // keeps the end iterator from being moved back in an empty log.
                EXPECT_EQ(Log(calls.begin(), calls.end() - (calls.empty() ? 0 : 1)), before) << round;
                const std::vector<int32_t> ids = Asked(calls, kind);
                EXPECT_EQ(ids.size(), 1u) << round;
                asked.insert(asked.end(), ids.begin(), ids.end());
            }
            // The leader is noted before the sort below destroys the order. That sort also means
            // the providers must be passed in ascending order, or the comparison fails.
            if (!asked.empty()) leaders.insert(asked[0]);
            std::sort(asked.begin(), asked.end());
            EXPECT_EQ(asked, providers) << round;
        }
        return leaders;
    }
    // The banners of 5, 7 and 0 hidden, as far as they have a provider.
    static Log BannersHidden(std::initializer_list<int32_t> present) {
        // The order 5, 7, 0 is part of what is expected, since logs are compared entry by entry.
        // The order of the ids in the argument makes no difference.
        Log calls;
        for (int32_t id : {5, 7, 0})
            if (std::find(present.begin(), present.end(), id) != present.end())
                calls.push_back(std::to_string(id) + " banner 0");
        return calls;
    }

    Log log;

private:
    static void HearCommand(void* context, const char* command) {
        static_cast<Log*>(context)->push_back(std::string("command ") + command);
    }
    std::vector<int32_t> m_provided;
};

TEST_F(AdCallbackTest, InterstitialsTakeTurnsInAShuffledOrderAmongTheProvidersThatHaveAWrapper) {
    // Flurry and Tapjoy serve interstitials; iAd joins them on iOS only and
    // AdColony never, though their banners are hidden all the same.
    Provide({5, 7, 0, 3});
    // Both must have led at least once. If either order is equally likely, forty rounds with the
    // same leader have a chance of 2 in 2^40, so the shuffle does not make this test fail now and
    // then.
    EXPECT_EQ(Rounds([this] { game->ShowNextInterstitial(); }, 0, BannersHidden({5, 7, 0}), {5, 7}, 40).size(), 2u)
        << "either may lead a round";
}

TEST_F(AdCallbackTest, ARefillHoldsOnlyTheProvidersPresentAndSkipsOnesThatHaveGone) {
    Provide({7});
    for (int call = 0; call < 3; ++call) {
        // With one provider each call uses the queue up, so each call starts a new round: the
        // banner is hidden and the same provider is asked again.
        game->ShowNextInterstitial();
        EXPECT_EQ(Take(), (Log{"7 banner 0", "7 request 0"})) << call;
    }
    // The queue is empty at this point, so the next call refills it with both providers, asks one
    // and leaves the other waiting.
    Provide({5});
    game->ShowNextInterstitial();
    const int32_t first = Asked(Take()).at(0);
    const int32_t second = first == 5 ? 7 : 5;
    // The one still queued goes before its turn: its request fails, it is
    // dropped, and this time nobody is asked.
    Withdraw(second);
    game->ShowNextInterstitial();
    EXPECT_TRUE(Asked(Take()).empty());
    game->ShowNextInterstitial();
    EXPECT_EQ(Asked(Take()), std::vector<int32_t>{first}) << "the refill holds the one left";
}

TEST_F(AdCallbackTest, FullScreenAdsTakeTurnsAmongTheirThreeProvidersInAShuffledOrder) {
    Provide({5, 4, 1, 7});
    // Kind 2 goes to 1, 4 and 5, while 7 is present and must not be asked. `before` is empty
    // because these requests hide no banners.
    EXPECT_GT(Rounds([this] { game->ShowNextAd(); }, 2, {}, {1, 4, 5}, 30).size(), 1u) << "more than one leads a round";
}

struct LoadedCase {
    const char* name;
    int32_t kind;
    bool inLevel;  // a level is loaded in the level in play
    bool shown;
};
void PrintTo(const LoadedCase& c, std::ostream* os) { *os << c.name; }

class AdLoadedTest : public AdCallbackTest, public ::testing::WithParamInterface<LoadedCase> {};

TEST_P(AdLoadedTest, ShowsWhatItsKindAllows) {
    const LoadedCase& c = GetParam();
    Provide({5, 7});
    // Set directly on the level in play, so that no level has to be started for the callback to
    // find one loaded.
    level->loaded = c.inLevel;
    Delegate()->OnAdLoaded(5, c.kind);
    // Only the provider that loaded shows, nothing else is asked, and the
    // level is neither paused nor resumed.
    EXPECT_EQ(Take(), c.shown ? Log{"5 show " + std::to_string(c.kind)} : Log{});
}

// An interstitial is shown with or without a level, a full screen ad only without one. The kinds 1
// and 3 lie on either side of 2, and neither shows anything.
INSTANTIATE_TEST_SUITE_P(Kinds, AdLoadedTest,
                         ::testing::Values(LoadedCase{"AnInterstitialOnTheScreens", 0, false, true},
                                           LoadedCase{"AnInterstitialOverALevel", 0, true, true},
                                           LoadedCase{"AFullScreenAdOnTheScreens", 2, false, true},
                                           LoadedCase{"AFullScreenAdWaitsOutALevel", 2, true, false},
                                           LoadedCase{"AnotherKind", 1, false, false},
                                           LoadedCase{"AKindPastTheKnownOnes", 3, false, false}),
                         table_names::ByPrint());

TEST_F(AdCallbackTest, AFailedInterstitialPassesTheTurnOnAndAFailedAdOfAnotherKindDoesNothing) {
    Provide({5, 7});
    // Kinds 2 and 1 fail first, while the queue is still empty. Had either passed a turn on, a
    // request would stand in the log.
    Delegate()->OnAdFailed(5, 2);
    Delegate()->OnAdFailed(5, 1);
    EXPECT_EQ(Take(), Log{});
    // An empty queue: a whole new round, banners first.
    Delegate()->OnAdFailed(5, 0);
    Log calls = Take();
    // Two banner calls and one request. The size is asserted because the iterators below step over
    // the first two entries.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(Log(calls.begin(), calls.begin() + 2), BannersHidden({5, 7}));
    const int32_t first = Asked(calls).at(0);
    // The queue holds the other one: it is asked at once, and nothing more.
    Delegate()->OnAdFailed(first, 0);
    // Two providers make a round, so the one not asked first is the one still queued. Its request
    // comes without banner calls, because those belong to the refill.
    const std::string second = first == 5 ? "7" : "5";
    EXPECT_EQ(Take(), Log{second + " request 0"});
    // Used up: the next failure starts a round again.
    Delegate()->OnAdFailed(std::stoi(second), 0);
    calls = Take();
    EXPECT_EQ(calls.size(), 3u);
    EXPECT_EQ(Asked(calls).size(), 1u);
}

TEST_F(AdCallbackTest, AClosedAdResumesTheLevelAndAsksForTheNextInterstitial) {
    Provide({5, 7, 0, 3});
    Delegate()->OnAdClosed(5);
    const Log calls = Take();
    // Asserted before calls[5] is read: that is the one entry the shuffle decides, either 5 or 7.
    // It is then put into the expected log, so the other seven are compared in their exact order.
    ASSERT_EQ(calls.size(), 8u);
    const std::string asked = calls[5];
    EXPECT_TRUE(asked == "5 request 0" || asked == "7 request 0") << asked;
    EXPECT_EQ(calls, (Log{"command level_resume", "5 closed", "5 banner 0", "7 banner 0", "0 banner 0", asked,
                          "7 refresh", "3 refresh"}));
    // The observer heard the command, and this shows that the level in play received it too.
    EXPECT_TRUE(LevelSaw("command level_resume"));
}

TEST_F(AdCallbackTest, AShownOrOpenedAdHidesTheBannersAndARewardPaysThePlayer) {
    Provide({5, 7, 0, 3});
    Delegate()->OnAdShown(3);
    EXPECT_EQ(Take(), BannersHidden({5, 7, 0}));
    Delegate()->OnAdOpened(3);
    EXPECT_EQ(Take(), BannersHidden({5, 7, 0}));
    player->SetCounter("player_money", 40);
    // Both files are removed first, so finding them afterwards shows that the reward saved them at
    // once.
    for (const char* file : {"players.save", "game.plist"})
        game_test::fs::remove(GameFolders::UserFolder() + file);
    // The first argument is the sum, and 40 + 25 makes 65. The second one, 7, must not change the
    // money.
    Delegate()->OnReward(25, 7);
    EXPECT_EQ(player->GetCounter("player_money"), 65);
    for (const char* file : {"players.save", "game.plist"})
        EXPECT_TRUE(game_test::fs::exists(GameFolders::UserFolder() + file)) << file;
    EXPECT_EQ(Take(), Log{}) << "no provider is asked for anything";
}

// ---- score reports ----

// An edition whose leaderboard file names the two boards the game reports to.
class ScoreReportTest : public ControllerPlayTest {
protected:
    void PrepareResources() override {
        // The edition has to name the file before the game reads it. The ids in the file differ
        // from the board names, so a report under a bare name would fail.
        AddToPairEdition("\t\t<key>leaderboard</key>\n\t\t<string>data/share/main/other test_boards.xml</string>\n");
        GameFolders::Write("data/share/main/other/test_boards.xml",
                           "<leaderboards><board name='score' leaderboard_id='com.example.score'/>"
                           "<board name='money' leaderboard_id='com.example.money'/></leaderboards>");
    }
    // A pack's record in a difficulty with these level results.
    void GiveResults(const std::string& pack, int difficulty, const std::vector<std::vector<int32_t>>& levels) {
        player->OpenPack(pack, difficulty);
        // Starts at 1 because OpenPack already brings the first level. Two results therefore need
        // one more level, and a single one needs none.
        for (size_t i = 1; i < levels.size(); ++i)
            player->OpenNextLevel(pack, difficulty);
        for (size_t i = 0; i < levels.size(); ++i)
            player->GetLevelInfo(pack, static_cast<int>(i), difficulty)->GetValues() = levels[i];
    }

    RecordingScores scores;
};

struct ScoreCase {
    const char* name;
    int moneyCounter;
    std::vector<std::vector<int32_t>> normal1, normal2, hard1;  // pack_01, pack_02 normal; pack_01 hard
    long long score;
};
void PrintTo(const ScoreCase& c, std::ostream* os) { *os << c.name; }

class ScoreCountersTest : public ScoreReportTest, public ::testing::WithParamInterface<ScoreCase> {};

TEST_P(ScoreCountersTest, TheMoneyEverEarnedAndThePacksOfBothDifficultiesGoToTheirBoards) {
    const ScoreCase& c = GetParam();
    // Set apart from the counter of money earned, so a report of the money in hand would show up
    // as 7.
    player->SetCounter("player_money", 7);
    player->SetCounter("player_money_counter", c.moneyCounter);
    GiveResults("pack_01", gPlayer_Solitaire::kNormal, c.normal1);
    GiveResults("pack_02", gPlayer_Solitaire::kNormal, c.normal2);
    GiveResults("pack_01", gPlayer_Solitaire::kHard, c.hard1);
    // Cleared last, so that only the reports of the call below are compared. The money comes
    // before the score, and the order counts.
    scores.reports.clear();
    game->UpdateScoreCounters();
    EXPECT_EQ(scores.reports, (ScoreReports{{"com.example.money", c.moneyCounter}, {"com.example.score", c.score}}));
}

// The second row adds all levels of both packs and both difficulties: 6 + 2 + 5 + 9 + 4 + 1 + 1 =
// 28. In the third each result fits 32 bits, but the sum 4000000001 is above 2147483647, so it has
// to be added up in a wider type.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScoreCountersTest,
    ::testing::Values(ScoreCase{"APlayerWithNothingYet", 0, {{}}, {{}}, {{}}, 0},
                      ScoreCase{"EveryLevelOfEveryPackCounts", 1234, {{6, 2}, {5}}, {{9}}, {{4}, {1, 1}}, 28},
                      ScoreCase{"TotalsPastThirtyTwoBits", 2000000000, {{1000000000}, {1000000000}}, {{1}},
                                {{2000000000}}, 4000000001LL}),
    table_names::ByPrint());

TEST_F(ScoreReportTest, NothingIsReportedWithoutAPlayer) {
    // The list is cleared after the player is taken away, so a report made by the selection itself
    // does not count here.
    game->SelectPlayer(nullptr);
    scores.reports.clear();
    game->UpdateScoreCounters();
    EXPECT_TRUE(scores.reports.empty());
}

TEST_F(ScoreReportTest, MoneyBoughtAndATrophyReachedAreReported) {
    player->SetCounter("player_money_counter", 100);
    scores.reports.clear();
    KSM::KS_IGP_PRODUCT product;
    product.productId = "money_small";
    game->OnProductBought(&product);
    // The purchase raises the money ever earned from 100 to 600 before the report is made. The
    // score is 0 because no level has a result.
    EXPECT_EQ(scores.reports, (ScoreReports{{"com.example.money", 600}, {"com.example.score", 0}}));

    scores.reports.clear();
    // A null trophy is accepted and reports nothing; the real one below sends the same two totals
    // again. They are totals and not gains, so repeating them is expected.
    game->ShowTrophyGet(nullptr);
    EXPECT_TRUE(scores.reports.empty());
    game->ShowTrophyGet(App()->GetTrophies()->Find("trophy_slots"));
    EXPECT_EQ(scores.reports, (ScoreReports{{"com.example.money", 600}, {"com.example.score", 0}}));
}

TEST_F(ControllerPlayTest, WithoutALeaderboardFileTheReportsGoUnderEmptyIds) {
    RecordingScores scores;
    player->SetCounter("player_money_counter", 55);
    game->UpdateScoreCounters();
    // Without the file the board names have no ids, but both reports are still made, in the same
    // order and with their values.
    EXPECT_EQ(scores.reports, (ScoreReports{{"", 55}, {"", 0}}));
}

TEST_F(ControllerPlayTest, ShutdownReleasesTheResourcesAndSavesBoth) {
    // Loads the title's resources first, so that the checks after the shutdown see something
    // released and not something that was never there.
    ASSERT_TRUE(game->PreloadTitle());
    ASSERT_NE(game->GetCursor()->GetSprite(), nullptr);
    EXPECT_TRUE(game->GetCursor()->GetSprite()->HasRealTexture());
    // Both saves are removed before the shutdown, so the files found at the end were written after
    // this point.
    game_test::fs::remove(GameFolders::UserFolder() + "players.save");
    game_test::fs::remove(GameFolders::UserFolder() + "game.plist");
    game->ShowTitle(false);
    game->Shutdown();
    // The sprite object itself stays and can still be asked; what the shutdown gives back is its
    // texture.
    EXPECT_FALSE(game->GetCursor()->GetSprite()->HasRealTexture());
    for (const char* name : {"title", "window_background"})
        EXPECT_FALSE(windows->Find(name)->IsLoaded()) << name;
    EXPECT_TRUE(game_test::fs::exists(GameFolders::UserFolder() + "players.save"));
    EXPECT_TRUE(game_test::fs::exists(GameFolders::UserFolder() + "game.plist"));
}

}  // namespace

// The player's counters: defaults, raises, the money counter, never below 0,
// and the announcement of every change.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game/core/player.h"

namespace {

// Records what a gPlayer_Solitaire tells its observer, so the tests can check both the stored
// counters and the order and number of announcements. A test attaches a Recorder through
// SetObserver, changes counters and then compares the changes list with what it expects. Tests
// that only care about the resulting values use the player alone. Each test builds its own player,
// so no counter carries over from one to the next.
struct Recorder {
    std::vector<std::pair<std::string, int>> changes;
    // The context pointer is the Recorder given to SetObserver. The value is read from the list
    // during the call, so a recorded pair shows that the new value was already stored when the
    // announcement came.
    static void OnChange(void* context, const char* key, const KSM::gPlist* list) {
        static_cast<Recorder*>(context)->changes.emplace_back(key, list->getInt(key));
    }
};

TEST(PlayerCountersTest, ANewPlayerHasTheDefaults) {
    gPlayer_Solitaire player;
    // The slots amount is checked apart from the loop because it is the one counter here that does
    // not start at 0.
    EXPECT_EQ(player.GetProperties()->getInt("player_slots_amount"), 2);
    for (const char* key : {"player_back_id", "player_faces_id", "player_money", "player_money_counter",
                            "player_shuffle_amount", "player_shuffle_counter", "player_joker_amount",
                            "player_joker_counter", "player_strike_counter", "player_strike_counter_max",
                            "player_undo_amount", "player_undo_counter", "player_undo_bought"}) {
        EXPECT_TRUE(player.GetProperties()->hasKey(key)) << key;
        EXPECT_EQ(player.GetCounter(key), 0) << key;
    }
    EXPECT_EQ(player.GetDifficulty(), 0);
}

TEST(PlayerCountersTest, MoneyRaisesTheMoneyCounterFirst) {
    gPlayer_Solitaire player;
    Recorder recorder;
    player.SetObserver(&recorder, &Recorder::OnChange);
    player.AddCounter("player_money", 10);
    EXPECT_EQ(player.GetCounter("player_money"), 10);
    EXPECT_EQ(player.GetCounter("player_money_counter"), 10);
    ASSERT_EQ(recorder.changes.size(), 2u);
    EXPECT_EQ(recorder.changes[0], std::make_pair(std::string("player_money_counter"), 10));
    EXPECT_EQ(recorder.changes[1], std::make_pair(std::string("player_money"), 10));

    // Spending money leaves the counter of everything earned alone.
    player.SubCounter("player_money", 4);
    EXPECT_EQ(player.GetCounter("player_money"), 6);
    EXPECT_EQ(player.GetCounter("player_money_counter"), 10);
    // Other counters raise only themselves.
    player.AddCounter("player_joker_amount", 3);
    EXPECT_EQ(player.GetCounter("player_joker_amount"), 3);
    EXPECT_EQ(player.GetCounter("player_money_counter"), 10);
}

TEST(PlayerCountersTest, SubtractingNeverGoesBelowZero) {
    gPlayer_Solitaire player;
    player.SetCounter("player_undo_amount", 3);
    player.SubCounter("player_undo_amount", 5);
    EXPECT_EQ(player.GetCounter("player_undo_amount"), 0);
    player.SetCounter("player_undo_amount", 3);
    player.SubCounter("player_undo_amount", 3);
    EXPECT_EQ(player.GetCounter("player_undo_amount"), 0);
    player.SubCounter("player_money", 1);
    EXPECT_EQ(player.GetCounter("player_money"), 0);
}

TEST(PlayerCountersTest, HugeRaisesSaturateInsteadOfWrapping) {
    gPlayer_Solitaire player;
    player.SetCounter("player_money", 2147483600);
    player.AddCounter("player_money", 1000);
    // 2147483600 + 1000 would pass the largest int, 2147483647, by 953, so the sum stops at that
    // limit.
    EXPECT_EQ(player.GetCounter("player_money"), 2147483647);
}

TEST(PlayerCountersTest, ResetPutsTheDefaultsBackAndAnnouncesThem) {
    gPlayer_Solitaire player;
    player.SetCounter("player_slots_amount", 4);
    player.SetCounter("player_money", 99);
    player.SetDifficulty(1);
    Recorder recorder;
    // The observer is attached after the setup, so only the announcements of the reset are
    // counted.
    player.SetObserver(&recorder, &Recorder::OnChange);
    player.ResetCounters();
    EXPECT_EQ(player.GetCounter("player_slots_amount"), 2);
    EXPECT_EQ(player.GetCounter("player_money"), 0);
    EXPECT_EQ(player.GetDifficulty(), 0);
    // The 13 counters that start at 0 plus player_slots_amount make 14: counters already at their
    // default are announced too, and the difficulty adds no entry.
    EXPECT_EQ(recorder.changes.size(), 14u);
}

TEST(PlayerCountersTest, ACopyTakesTheValuesButNotTheObserver) {
    gPlayer_Solitaire player;
    Recorder recorder;
    player.SetObserver(&recorder, &Recorder::OnChange);
    player.SetCounter("player_joker_amount", 2);
    player.SetDifficulty(1);
    player.OpenPack("pack_01", 1);
    gPlayer_Solitaire copy(player);
    // The original's own changes are dropped here, so an entry found below could only come from
    // the copy.
    recorder.changes.clear();
    copy.AddCounter("player_joker_amount", 1);
    EXPECT_TRUE(recorder.changes.empty());
    EXPECT_EQ(copy.GetCounter("player_joker_amount"), 3);
    EXPECT_EQ(player.GetCounter("player_joker_amount"), 2);
    EXPECT_EQ(copy.GetDifficulty(), 1);
    // The pack was opened in list 1, and kCurrent finds it only if the copy took the difficulty as
    // well as the progress.
    ASSERT_NE(copy.FindPackProgress("pack_01", gPlayer_Solitaire::kCurrent), nullptr);
}

}  // namespace

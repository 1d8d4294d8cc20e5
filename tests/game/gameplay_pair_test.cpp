// The level in play under the pair rules, played through the pointer and
// the commands the screens send: selection, pairs, the stock and its tries,
// boosters, undo, and the counters and statistics each move leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gameplay_fixture.h"

namespace {

using namespace gameplay_test;

// Ranks are values modulo 13. Card 1 lies under card 7; 2 and 3 are special
// and of one rank; 4 and 5 share a rank, as do 6 and 8, and 7 and 1.
Level ScriptLevel() {
    Level level;
    level.cards = {
        {1, 120, 300, 0, false, {7}, {}},   // covered
        {2, 240, 300, 3, true, {}, {}},     // special
        {3, 360, 300, 16, true, {}, {}},    // special, pairs with 2
        {4, 480, 300, 5, false, {}, {}},    //
        {5, 600, 300, 18, false, {}, {}},   // pairs with 4 and the first stock card
        {6, 720, 300, 7, false, {}, {}},    //
        {7, 240, 480, 13, false, {}, {1}},  // covers 1, pairs with it
        {8, 840, 300, 20, false, {}, {}},   // pairs with 6
        {9, 480, 480, 11, true, {}, {}},    // two specials left on the table,
        {10, 600, 480, 24, true, {}, {}},   // so that the level goes on
        {11, 720, 480, -1, false, {}, {}},  // two cards dealt their values
        {12, 840, 480, -1, false, {}, {}},
    };
    level.stock = 4;
    level.deck = "31 9 44 22";
    return level;
}

class PairScriptTest : public GameplayFixture {
protected:
    void SetUp() override {
        GameplayFixture::SetUp();
        WritePack({ScriptLevel()});
        Start("pair");
        player->SetCounter("player_undo_amount", 20);
        player->SetCounter("player_money", 0);
        Open(0);
    }
    gcCard* Selected() { return Board().GetDeck().GetSelectedCard(); }
};

TEST_F(PairScriptTest, APlayedLevelScoresItsMovesAndUndoesBackToTheStart) {
    ASSERT_TRUE(gameplay->IsLevelLoaded());
    EXPECT_EQ(Stat("score_start"), 0);
    EXPECT_EQ(Stat("actions"), 0);
    EXPECT_EQ(gameplay->GetStats().getString("name_level"), "Level 1");
    EXPECT_EQ(gameplay->GetStats().getString("name_pack"), "Morning Table");

    // A covered card takes no press.
    ClickCard(1);
    EXPECT_EQ(Selected(), nullptr);
    // A second card that does not match becomes the selection.
    ClickCard(4);
    ClickCard(6);
    EXPECT_EQ(Selected(), CardById(6));
    EXPECT_FALSE(CardById(4)->IsSelected());

    // Two specials at multiplier level 1.
    Pair(2, 3);
    EXPECT_TRUE(CardById(2)->IsRemoved());
    EXPECT_TRUE(CardById(3)->IsRemoved());
    EXPECT_EQ(Stat("score_earned"), 50);
    EXPECT_EQ(Counter("player_money"), 50);
    EXPECT_EQ(Counter("player_money_counter"), 50);
    EXPECT_EQ(Stat("actions"), 1);

    // A take deals one card into each of the two slots.
    ClickStock();
    ASSERT_NE(SlotTop(0), nullptr);
    ASSERT_NE(SlotTop(1), nullptr);
    EXPECT_EQ(SlotTop(0)->GetValue(), 31);
    EXPECT_EQ(SlotTop(1)->GetValue(), 9);
    EXPECT_EQ(Stat("actions"), 2);

    // A slot card paired with a table card goes into the abyss.
    gcCard* slotCard = SlotTop(0);
    ClickCard(slotCard);
    ClickCard(5);
    Settle();
    EXPECT_TRUE(slotCard->IsRemoved());
    EXPECT_EQ(Board().GetAddDeck().GetDiscard().GetCount(), 1u);
    EXPECT_EQ(Board().GetAddDeck().GetSlot(0)->GetCount(), 0u);
    EXPECT_EQ(Stat("score_earned"), 60);

    // A joker armed, then used on the next selected card, which then pairs
    // with anything.
    Command("level_use_joker");
    EXPECT_TRUE(gameplay->IsJokerArmed());
    ClickCard(4);
    EXPECT_TRUE(CardById(4)->IsJoker());
    EXPECT_FALSE(gameplay->IsJokerArmed());
    EXPECT_EQ(Counter("player_joker_amount"), 0);
    EXPECT_EQ(Counter("player_joker_counter"), 1);
    ClickCard(8);
    Settle();
    EXPECT_TRUE(CardById(4)->IsRemoved());
    EXPECT_TRUE(CardById(8)->IsRemoved());
    EXPECT_EQ(Stat("score_earned"), 70);
    EXPECT_EQ(Stat("actions"), 5);

    // A shuffle re-deals the values of the cards that have none of their
    // own; the others keep theirs.
    std::vector<int32_t> before;
    Board().GetDeck().GetValues(before);
    Command("level_use_shuffle");
    Settle();
    for (int id = 1; id <= 10; ++id)
        EXPECT_EQ(CardById(id)->GetValue(), CardById(id)->GetLevelDesc().value) << id;
    EXPECT_EQ(Counter("player_shuffle_amount"), 0);
    EXPECT_EQ(Counter("player_shuffle_counter"), 1);
    EXPECT_EQ(Stat("actions"), 6);

    // Every move undone, newest first: the dealt values, points, money and
    // boosters come back.
    Command("level_undo");
    Settle();
    std::vector<int32_t> undone;
    Board().GetDeck().GetValues(undone);
    EXPECT_EQ(undone, before);
    for (int undo = 1; undo < 6; ++undo) {
        Command("level_undo");
        Settle();
    }
    EXPECT_EQ(Stat("actions"), 0);
    EXPECT_EQ(Stat("score_earned"), 0);
    EXPECT_EQ(Counter("player_money"), 0);
    EXPECT_EQ(Counter("player_joker_amount"), 1);
    EXPECT_EQ(Counter("player_joker_counter"), 0);
    EXPECT_EQ(Counter("player_shuffle_amount"), 1);
    EXPECT_EQ(Counter("player_undo_amount"), 14);
    EXPECT_EQ(Counter("player_undo_counter"), 6);
    EXPECT_TRUE(gameplay->GetScoreHistory().empty());
    for (int id = 1; id <= 12; ++id) {
        EXPECT_FALSE(CardById(id)->IsRemoved()) << id;
        EXPECT_FALSE(CardById(id)->IsJoker()) << id;
    }
    EXPECT_EQ(Board().GetAddDeck().GetStock().GetCount(), 4u);
    EXPECT_EQ(Board().GetAddDeck().GetDiscard().GetCount(), 0u);

    // Nothing left to undo: the stock of undos stays.
    Command("level_undo");
    EXPECT_EQ(Counter("player_undo_amount"), 14);
}

TEST_F(PairScriptTest, AnEmptyStockGivesANewTryThatAnUndoTakesBackOnce) {
    gcAddDeck& deck = Board().GetAddDeck();
    ClickStock();
    ClickStock();
    EXPECT_EQ(deck.GetStock().GetCount(), 0u);
    EXPECT_EQ(deck.GetTries(), 1);

    // The empty stock: a ball recorded, a new try, the score popup.
    ClickStock();
    EXPECT_EQ(deck.GetTries(), 2);
    EXPECT_EQ(Balls(), (std::vector<int32_t>{0}));
    EXPECT_EQ(ScorePopup::Calls(), (Log{"result 2 0"}));
    EXPECT_EQ(deck.GetStock().GetCount(), 4u);

    // Undone: the try and the ball go, the slots hold their cards again.
    Command("level_undo");
    Settle();
    EXPECT_EQ(deck.GetTries(), 1);
    EXPECT_TRUE(Balls().empty());
    const Log heard = tap->Take();
    EXPECT_NE(std::find(heard.begin(), heard.end(), "BallUndone"), heard.end());
    EXPECT_EQ(deck.GetStock().GetCount(), 0u);
    EXPECT_EQ(deck.GetSlot(0)->GetCount(), 2u);

    // Taken again: the same try, the same single ball.
    ClickStock();
    EXPECT_EQ(deck.GetTries(), 2);
    EXPECT_EQ(Balls(), (std::vector<int32_t>{0}));
}

}  // namespace

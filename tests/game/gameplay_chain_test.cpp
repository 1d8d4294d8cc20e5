// The chain edition in play: a free card one rank above or below the
// current card continues the chain (ace and two are neighbours), jokers
// turn the current card wild at once, and an undo gives the previous
// current card back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gameplay_fixture.h"

namespace {

using namespace gameplay_test;

class ChainTest : public GameplayFixture {
protected:
    // The stock deals 12 first: the start card.
    void Begin(int stock = 3) {
        Level level;
        level.cards = Row({0, 1, 5, 3, 17, 30, 8});
        level.cards[3].special = true;  // 3
        level.cards[5].special = true;  // 30, rank 4
        level.stock = stock;
        level.deck = "12 9 10";
        WritePack({level});
        Start("chain");
        player->SetCounter("player_joker_amount", 1);
        player->SetCounter("player_undo_amount", 5);
        Open(0);
    }
    gcCard* Current() { return Board().GetDeck().GetCurrentCard(); }
};

TEST_F(ChainTest, TheChainRunsByNeighbouringRanksAndUndoesToThePreviousCard) {
    Begin();
    // The start card comes from the stock onto the one slot.
    ASSERT_NE(Current(), nullptr);
    EXPECT_EQ(Current()->GetValue(), 12);
    EXPECT_EQ(Current(), SlotTop(0));

    // Not a neighbour: nothing happens.
    ClickCard(3);
    Settle();
    EXPECT_FALSE(CardById(3)->IsRemoved());
    // Ace to two, then up one rank.
    ClickCard(1);
    Settle();
    EXPECT_TRUE(CardById(1)->IsRemoved());
    EXPECT_EQ(Current(), CardById(1));
    ClickCard(2);
    Settle();
    EXPECT_EQ(Current(), CardById(2));
    EXPECT_EQ(Stat("score_earned"), 20);

    // A joker turns the current card wild at once; any card follows it.
    Command("level_use_joker");
    EXPECT_TRUE(CardById(2)->IsJoker());
    EXPECT_EQ(Counter("player_joker_amount"), 0);
    ClickCard(3);
    Settle();
    EXPECT_EQ(Current(), CardById(3));

    // Down one rank to a plain card, then a special one.
    ClickCard(5);
    Settle();
    EXPECT_EQ(Current(), CardById(5));
    ClickCard(4);
    Settle();
    EXPECT_EQ(Current(), CardById(4));
    // The card played before it was plain, this one is special.
    EXPECT_EQ(gameplay->GetScoreHistory().back().points, 20);
    EXPECT_EQ(Stat("score_earned"), 60);
    EXPECT_EQ(Stat("actions"), 6);

    // Undone: each undo gives the card back and the one before it is
    // current again.
    Command("level_undo");
    Settle();
    EXPECT_FALSE(CardById(4)->IsRemoved());
    EXPECT_EQ(Current(), CardById(5));
    EXPECT_EQ(Stat("score_earned"), 40);
    Command("level_undo");
    Settle();
    EXPECT_EQ(Current(), CardById(3));
    Command("level_undo");
    Settle();
    EXPECT_EQ(Current(), CardById(2));
    Settle();
    // Then the joker itself.
    Command("level_undo");
    EXPECT_FALSE(CardById(2)->IsJoker());
    EXPECT_EQ(Counter("player_joker_amount"), 1);
}

TEST_F(ChainTest, TheLevelEndsWhenTheStockRunsOut) {
    Begin();
    // Two takes bring 9 and 10; the third finds the stock empty, and the
    // chain rules give no second try.
    Command("level_take_from_add_deck");
    Settle();
    EXPECT_EQ(Current()->GetValue(), 9);
    Command("level_take_from_add_deck");
    Settle();
    Command("level_take_from_add_deck");
    Settle();
    EXPECT_EQ(Balls(), (std::vector<int32_t>{0}));
    EXPECT_EQ(FinishPanel::Calls(), (Log{"word 2 0", "lines 0/2 | 0/2"}));
    EXPECT_EQ(ScorePopup::Calls(), (Log{"result 2 0"}));
    EXPECT_NE(windows->FindOpen("gameplay_finish"), nullptr);
}

TEST_F(ChainTest, AJokerWithoutACurrentCardIsRefusedAndSpendsNothing) {
    // An empty stock gives no start card.
    Begin(0);
    EXPECT_EQ(Current(), nullptr);
    Command("level_use_joker");
    EXPECT_EQ(Counter("player_joker_amount"), 1);
    EXPECT_EQ(Counter("player_joker_counter"), 0);
    EXPECT_EQ(gameplay->GetCommands().GetCount(), 0u);
}

}  // namespace

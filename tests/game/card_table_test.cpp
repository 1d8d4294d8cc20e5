// The cards field on the sample data: clicks through real pointer events,
// covering and uncovering, bonus cards, removals and undos through the
// field's own operations, and the faults a stale hover or a shared landing
// callback used to cause.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "card_table_fixture.h"

namespace {

using card_test::CardSpec;
using card_test::CardTableFixture;
using card_test::LevelXml;
using card_test::Log;

// The cards of one flight land in the order their random delays give.
Log Sorted(Log log) {
    std::sort(log.begin(), log.end());
    return log;
}

// Four free cards: 1 and 2 are fives, 3 and 4 sixes.
std::vector<CardSpec> FourCards() {
    return {{1, 200, 300, 3}, {2, 320, 300, 16}, {3, 440, 300, 4}, {4, 560, 300, 17}};
}

// ---------------------------------------------------------------- clicks

TEST_F(CardTableFixture, ClicksSelectMoveTheSelectionAndChooseAPair) {
    StartEdition("pair");
    Start(LevelXml(FourCards()));
    gcCard* one = Card(1);
    gcCard* three = Card(3);
    ASSERT_TRUE(one && three);

    ClickCard(one);
    EXPECT_EQ(events->Take(), (Log{"CardSelected:1"}));
    EXPECT_TRUE(one->IsSelected());
    EXPECT_EQ(board->GetDeck().GetSelectedCard(), one);

    // Again: nothing new happens, the press is still taken.
    ClickCard(one);
    EXPECT_TRUE(events->Take().empty());
    EXPECT_TRUE(one->IsSelected());

    // A card that does not match takes the selection.
    ClickCard(three);
    EXPECT_EQ(events->Take(), (Log{"CardSelected:3"}));
    EXPECT_FALSE(one->IsSelected());
    EXPECT_TRUE(three->IsSelected());

    // A match is only chosen; removing it is the gameplay's command.
    ClickCard(Card(4));
    EXPECT_EQ(events->Take(), (Log{"PairChosen:3,4"}));
    EXPECT_EQ(board->GetDeck().GetSelectedCard(), nullptr);
    EXPECT_FALSE(Card(4)->IsRemoved());

    // Empty table: the selection goes and the table reports the press.
    ClickCard(one);
    events->Take();
    ClickAt(900, 620);
    EXPECT_EQ(events->Take(), (Log{"TableClicked"}));
    EXPECT_FALSE(one->IsSelected());
    EXPECT_EQ(pressResults, (std::vector<int32_t>{-109, -109, -109, -109, -109, 1}));

    // Only the left button counts on the add deck; the right one still
    // reaches the cards' own test, which ignores the button.
    pressResults.clear();
    MoveTo(900, 620);
    Press(SDL_BUTTON_RIGHT);
    EXPECT_EQ(pressResults, (std::vector<int32_t>{1}));
}

TEST_F(CardTableFixture, OnlyAllowedCardsPlayUntilTheNextRemoval) {
    StartEdition("pair");
    Start(LevelXml(FourCards()));
    EXPECT_EQ(board->GetDeck().FindCardById(4), Card(4));
    for (int id : {1, 2, 3}) {
        ClickCard(Card(id));
        EXPECT_EQ(events->Take("Card"), Log{}) << id;
        EXPECT_FALSE(Card(id)->IsSelected());
    }
    ClickCard(Card(4));
    EXPECT_EQ(events->Take("Card"), (Log{"CardSelected:4"}));

    ASSERT_TRUE(board->GetDeck().RemovePair(Card(1), Card(2)));
    EXPECT_TRUE(board->GetDeck().GetAllowedIds().empty());
    ClickCard(Card(3));
    EXPECT_EQ(events->Take("PairChosen"), (Log{"PairChosen:4,3"}));
}

TEST_F(CardTableFixture, APressWhileTheCardsAreBlockedIsAPressOnTheTable) {
    StartEdition("pair");
    Start(LevelXml(FourCards()));
    board->SetInputBlocked(true);
    ClickCard(Card(1));
    EXPECT_EQ(events->Take(), (Log{"TableClicked"}));
    EXPECT_EQ(pressResults, (std::vector<int32_t>{1}));
    board->SetInputBlocked(false);
    ClickCard(Card(1));
    EXPECT_EQ(events->Take(), (Log{"CardSelected:1"}));
}

// ---------------------------------------------------------------- covering

TEST_F(CardTableFixture, ACardUnderTwoTurnsUpWhenBothHaveGoneAndDownWhenOneComesBack) {
    StartEdition("pair");
    // 5 lies under 6 and 7; 8 and 9 are their partners.
    Start(LevelXml({{5, 400, 320, 0, false, {6, 7}},
                    {6, 360, 280, 3, false, {}, {5}, 1},
                    {7, 440, 280, 4, false, {}, {5}, 1},
                    {8, 200, 480, 16},
                    {9, 600, 480, 17}}));
    gcCard* under = Card(5);
    EXPECT_FALSE(under->IsFaceUp());
    gcDeck& deck = board->GetDeck();

    ASSERT_TRUE(deck.RemovePair(Card(6), Card(8)));
    EXPECT_FALSE(under->IsFaceUp());
    ASSERT_TRUE(deck.RemovePair(Card(7), Card(9)));
    EXPECT_TRUE(under->IsFaceUp());
    Settle();
    EXPECT_TRUE(Card(7)->IsRemoved());

    events->Take();
    ASSERT_TRUE(deck.UndoRemovePair(Card(7), Card(9)));
    EXPECT_FALSE(Card(7)->IsRemoved());
    // Uncovered while 7 flies home; covered again once it has landed.
    Frames(3);
    EXPECT_TRUE(under->IsFaceUp());
    Settle();
    EXPECT_EQ(Sorted(events->Take("CardReturned")), (Log{"CardReturned:7", "CardReturned:9"}));
    EXPECT_FALSE(under->IsFaceUp());
    EXPECT_EQ(under->GetDesc().over, (std::vector<int32_t>{7}));
    EXPECT_EQ(Card(7)->GetTransform().GetPosition(), KSM::KS_VECTOR2(440.0f, 280.0f));
}

TEST_F(CardTableFixture, MoreBonusCardsThanPlainCardsMarksEveryPlainCardOnce) {
    StartEdition("pair");
    Start(LevelXml({{1, 200, 300, 3}, {2, 320, 300, 16, true}, {3, 440, 300, 4}, {4, 560, 300, 17, true},
                    {5, 680, 300, 30}},
                   0, "", 99));
    for (int id : {1, 3, 5}) EXPECT_TRUE(Card(id)->IsBonus()) << id;
    for (int id : {2, 4}) EXPECT_FALSE(Card(id)->IsBonus()) << id;
    EXPECT_EQ(board->GetSpecialCount(), 2);
    EXPECT_EQ(board->GetBonusCardCount(), 99u);
}

TEST_F(CardTableFixture, RemovingEverySpecialInPairsReachesTheGoalOnceAfterTheLastLanding) {
    StartEdition("pair");
    Start(LevelXml({{1, 200, 300, 3, true}, {2, 320, 300, 16, true}, {3, 440, 300, 4, true}, {4, 560, 300, 17, true}}));
    gcDeck& deck = board->GetDeck();
    ASSERT_TRUE(deck.RemovePair(Card(1), Card(2)));
    Settle();
    EXPECT_FALSE(board->IsGoalReached());
    ASSERT_TRUE(deck.RemovePair(Card(3), Card(4)));
    Frames(2);
    EXPECT_FALSE(board->IsGoalReached());
    Settle();
    EXPECT_TRUE(board->IsGoalReached());
    EXPECT_FALSE(board->IsAnimating());  // asking again reaches nothing twice
    Frames(5);
    EXPECT_EQ(events->Take("GoalReached"), (Log{"GoalReached"}));
    EXPECT_EQ(board->GetBalls(), (std::vector<int32_t>{4}));
}

TEST_F(CardTableFixture, AMissingAssignedValueDealsZeroAndKeepsItThroughAShuffle) {
    StartEdition("pair");
    ASSERT_TRUE(level.load_string("<level numberOfCardsInStockPile='0'><card id='1' x='100' y='200'/>"
                                  "<card id='2' x='300' y='200' assignedValue='-1'/></level>"));
    ASSERT_TRUE(board->StartLevel(level.child("level")));
    EXPECT_EQ(Card(1)->GetValue(), 0);
    for (int i = 0; i < 5; ++i) {
        board->GetDeck().ShuffleValues();
        EXPECT_EQ(Card(1)->GetValue(), 0);
    }
    // A level file's numbers are design pixels moved by the board transform.
    EXPECT_EQ(Card(1)->GetLevelDesc().position, KSM::KS_VECTOR2(100.0f, 200.0f));
}

// ---------------------------------------------------------------- the mends

TEST_F(CardTableFixture, ASecondPressWithoutAMoveAfterAPairFlewSelectsNothing) {
    StartEdition("pair");
    Start(LevelXml(FourCards()));
    ClickCard(Card(1));
    ClickCard(Card(2));
    ASSERT_EQ(events->Take(), (Log{"CardSelected:1", "PairChosen:1,2"}));
    ASSERT_TRUE(board->GetDeck().RemovePair(Card(1), Card(2)));
    Settle();
    events->Take();
    pressResults.clear();
    // The pointer still rests where card 2 lay.
    Press();
    EXPECT_EQ(events->Take(), (Log{"TableClicked"}));
    EXPECT_FALSE(Card(2)->IsSelected());
    EXPECT_EQ(board->GetDeck().GetSelectedCard(), nullptr);
    EXPECT_EQ(pressResults, (std::vector<int32_t>{1}));
}

TEST_F(CardTableFixture, ASlotPressRightAfterATakeSelectsNothing) {
    StartEdition("pair", 1);
    Start(LevelXml(FourCards(), 4));
    gcAddDeck& addDeck = board->GetAddDeck();
    ASSERT_EQ(addDeck.GetSlotCount(), 1u);
    ASSERT_EQ(addDeck.TakeFromAddDeck().size(), 1u);
    Settle();
    gcCardPile* slot = addDeck.GetSlot(0);
    gcCard* first = slot->GetTop();
    ClickCard(first);
    ASSERT_EQ(events->Take("Card"), (Log{"CardSelected:" + std::to_string(first->GetId())}));
    board->GetDeck().ClearSelection();
    ASSERT_TRUE(first->IsHovered());

    ASSERT_EQ(addDeck.TakeFromAddDeck().size(), 1u);
    events->Take();
    Press();
    EXPECT_TRUE(events->Take("Card").empty());
    EXPECT_FALSE(first->IsSelected());
    Settle();
    Press();
    EXPECT_TRUE(events->Take("Card").empty());
    EXPECT_FALSE(first->IsSelected());
    EXPECT_FALSE(slot->GetTop()->IsSelected());
}

// A bonus card: the listener after everyone clears the specials while the
// removal is delivered, as the gameplay's bonus does.
class ClearingBonusTest : public CardTableFixture {
protected:
    void ClearOnBonus() {
        events->onPairRemoved = [this](gcCard* a, gcCard* b) {
            if (a->IsBonus() || b->IsBonus()) board->RemoveSpecialsInPairs();
        };
    }
};

TEST_F(ClearingBonusTest, AClearingBonusWithASpecialPartnerRemovesThatPartnerOnce) {
    StartEdition("pair");
    Start(LevelXml({{1, 200, 300, 3, true}, {2, 320, 300, 4, true}, {3, 440, 300, 5, true}, {4, 560, 300, 16}}));
    Card(4)->MarkBonus();
    ClearOnBonus();
    ASSERT_TRUE(board->GetDeck().RemovePair(Card(1), Card(4)));
    EXPECT_EQ(events->Take("PairRemoved"), (Log{"PairRemoved:1,4", "PairRemoved:2,3"}));
    Settle();
    EXPECT_EQ(board->CountRemovedSpecials(), 3);
    EXPECT_TRUE(board->IsGoalReached());
    EXPECT_EQ(events->Take("GoalReached"), (Log{"GoalReached"}));
}

TEST_F(ClearingBonusTest, APlainPartnerIsNotTakenAsTheOddFiller) {
    StartEdition("pair");
    // Plain 4 and bonus 5 make the move; 6 is the plain card left to pair
    // with the odd special.
    Start(LevelXml({{1, 200, 300, 3, true}, {2, 320, 300, 4, true}, {3, 440, 300, 5, true}, {4, 560, 300, 16},
                    {5, 680, 300, 29}, {6, 800, 300, 40}}));
    Card(5)->MarkBonus();
    ClearOnBonus();
    ASSERT_TRUE(board->GetDeck().RemovePair(Card(4), Card(5)));
    EXPECT_EQ(events->Take("PairRemoved"), (Log{"PairRemoved:4,5", "PairRemoved:1,2", "PairRemoved:3,6"}));
}

TEST_F(ClearingBonusTest, AClearingBonusOfSeveralPairsThenAnUndoBringsTheMoveBack) {
    StartEdition("pair");
    // 7 lies under the plain card 5; 6 is the bonus card.
    Start(LevelXml({{1, 150, 300, 3, true}, {2, 250, 300, 4, true}, {3, 350, 300, 5, true}, {4, 450, 300, 6, true},
                    {7, 600, 340, 20, false, {5}}, {5, 600, 300, 16, false, {}, {7}, 1}, {6, 750, 300, 29}}));
    Card(6)->MarkBonus();
    ClearOnBonus();
    ASSERT_FALSE(Card(7)->IsFaceUp());
    ASSERT_TRUE(board->GetDeck().RemovePair(Card(5), Card(6)));
    EXPECT_EQ(events->Take("PairRemoved"), (Log{"PairRemoved:5,6", "PairRemoved:1,2", "PairRemoved:3,4"}));
    Settle();
    EXPECT_TRUE(Card(7)->IsFaceUp());
    EXPECT_TRUE(board->IsGoalReached());

    events->Take();
    ASSERT_TRUE(board->GetDeck().UndoRemovePair(Card(5), Card(6)));
    Settle();
    EXPECT_EQ(Sorted(events->Take("CardReturned")), (Log{"CardReturned:5", "CardReturned:6"}));
    EXPECT_FALSE(Card(7)->IsFaceUp());
    EXPECT_EQ(Card(5)->GetTransform().GetPosition(), KSM::KS_VECTOR2(600.0f, 300.0f));
    // The pairs the bonus took stay off the table.
    for (int id : {1, 2, 3, 4}) EXPECT_TRUE(Card(id)->IsRemoved()) << id;
}

// ---------------------------------------------------------------- the chain rules

TEST_F(CardTableFixture, ChainCardsFollowTheSlotLeaveTheTableAndComeBack) {
    StartEdition("chain");
    // The opening card is the seven of spades (5); 1 is an eight, 2 a queen.
    Start(LevelXml({{1, 300, 300, 6}, {2, 500, 300, 10, true}}, 3, "5"));
    gcAddDeck& addDeck = board->GetAddDeck();
    ASSERT_EQ(addDeck.GetSlotCount(), 1u);
    gcCard* opening = addDeck.GetFirstSlotTop();
    ASSERT_NE(opening, nullptr);
    EXPECT_EQ(opening->GetValue(), 5);
    EXPECT_EQ(board->GetDeck().GetCurrentCard(), opening);
    ASSERT_NE(addDeck.GetLabel(), nullptr);
    EXPECT_EQ(addDeck.GetLabel()->GetText(), L"2");
    EXPECT_FALSE(addDeck.NewTry());

    ClickCard(Card(2));
    // A card that does not follow is not taken: the press reaches the table.
    EXPECT_EQ(events->Take(), (Log{"ChainClick:2", "TableClicked"}));
    ClickCard(Card(1));
    EXPECT_EQ(events->Take(), (Log{"ChainClick:1", "ChainMatch:1"}));

    gcDeck& deck = board->GetDeck();
    deck.RemoveChainCard(Card(1));
    EXPECT_EQ(deck.GetCurrentCard(), Card(1));
    const std::vector<gcCard*>& onBoard = board->GetBoardCards();
    EXPECT_EQ(std::count(onBoard.begin(), onBoard.end(), Card(1)), 0);
    Settle();
    EXPECT_EQ(addDeck.GetFirstSlotTop(), Card(1));
    EXPECT_EQ(events->Take(), (Log{"ChainCardRemoved:1", "CardMarkedRemoved"}));

    deck.UndoRemoveChainCard(Card(1));
    EXPECT_EQ(deck.GetCurrentCard(), opening);
    Settle();
    EXPECT_EQ(events->Take(), (Log{"ChainCardRestored:1", "CardReturned:1"}));
    EXPECT_EQ(std::count(onBoard.begin(), onBoard.end(), Card(1)), 1);
    EXPECT_EQ(Card(1)->GetTransform().GetPosition(), KSM::KS_VECTOR2(300.0f, 300.0f));
    EXPECT_FALSE(Card(1)->IsRemoved());
}

}  // namespace

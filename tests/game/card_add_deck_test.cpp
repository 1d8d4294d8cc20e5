// The add deck on the sample settings: stock presets, takes into the slots,
// tries and the label, gathering, the undos, the stock press, the slot
// count and the piles' layout and drawing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/types.h"
#include "card_table_fixture.h"

namespace {

using card_test::CardSpec;
using card_test::CardTableFixture;
using card_test::LevelXml;
using card_test::Log;

// The ids matter: the reset test fetches the first card with Card(1) and pairs it with a slot
// card.
std::vector<CardSpec> TwoCards() { return {{1, 300, 300, 3}, {2, 600, 300, 16}}; }

// A deck may have no label; the marker keeps the null pointer from being followed and stands out
// in a failed comparison.
std::wstring Label(gcAddDeck& deck) { return deck.GetLabel() ? deck.GetLabel()->GetText() : L"<none>"; }

// Five stock cards with presets 12 and 25: the first take must bring those two values in that
// order, one to a slot.
TEST_F(CardTableFixture, StockPresetsAreDealtFirstThenTheSource) {
    StartEdition("pair");
    Start(LevelXml(TwoCards(), 5, "12 25"));
    gcAddDeck& deck = board->GetAddDeck();
    gcCardPile& stock = deck.GetStock();
    ASSERT_EQ(stock.GetCount(), 5u);
    // The top of the stock is the next card to be dealt, and here it has the id 10001.
    EXPECT_EQ(stock.GetTop()->GetId(), 10001);
    EXPECT_EQ(stock.GetTop()->GetZLayer(), 1);
    EXPECT_FALSE(stock.GetTop()->IsFaceUp());
    // The presets are used up while the level is dealt, before any take.
    EXPECT_TRUE(deck.GetStockPresets().empty());

    const std::vector<gcCard*> moved = deck.TakeFromAddDeck();
    ASSERT_EQ(moved.size(), 2u);
    EXPECT_EQ(moved[0]->GetValue(), 12);
    EXPECT_EQ(moved[1]->GetValue(), 25);
    // A take fills the slots from index 0 upwards, and the card dealt last becomes the current
    // card of the table.
    EXPECT_EQ(deck.GetSlot(0)->GetTop(), moved[0]);
    EXPECT_EQ(deck.GetSlot(1)->GetTop(), moved[1]);
    EXPECT_EQ(board->GetDeck().GetCurrentCard(), moved[1]);
    // The cards belong to their slots as soon as the take returns, but face and position are
    // checked only once the flights have landed.
    Settle();
    EXPECT_TRUE(moved[0]->IsFaceUp());
    EXPECT_TRUE(moved[0]->ShowsFace());
    EXPECT_EQ(moved[0]->GetTransform().GetPosition(), deck.GetSlot(0)->GetCardPosition(0));
    // Only the deal has been logged: a take that finds cards adds no event of its own.
    EXPECT_EQ(events->Take(), (Log{"DealBegins", "DealDone"}));
}

// Five cards over two slots go out as 2, 2 and 1, then none. Slot 0 ends with three cards and slot
// 1 with two.
TEST_F(CardTableFixture, ATakeStopsWhenTheStockRunsOutAndTheNextOneFindsItEmpty) {
    StartEdition("pair");
    Start(LevelXml(TwoCards(), 5));
    gcAddDeck& deck = board->GetAddDeck();
    EXPECT_EQ(deck.TakeFromAddDeck().size(), 2u);
    EXPECT_EQ(deck.TakeFromAddDeck().size(), 2u);
    const std::vector<gcCard*> last = deck.TakeFromAddDeck();
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(deck.GetSlot(0)->GetTop(), last[0]);
    EXPECT_EQ(deck.GetSlot(1)->GetCount(), 2u);
    // Throws away the events so far, so the next check sees just those of the empty take.
    events->Take();
    EXPECT_TRUE(deck.TakeFromAddDeck().empty());
    EXPECT_EQ(events->Take(), (Log{"StockEmpty"}));
}

struct TriesCase {
    // Names the edition to start and also the generated test, so it must be letters and digits.
    const char* edition;
    std::vector<std::wstring> labels;  // at the start and after each new try
};

class TriesTest : public CardTableFixture, public ::testing::WithParamInterface<TriesCase> {};

// Empties the stock, asks for a new try and repeats until one is refused, noting the label on the
// way. For "pair" the labels run 2, 1, 0 and the stock empties three times.
TEST_P(TriesTest, TheStockEmptiesOncePerTryAndTheLabelCountsDown) {
    StartEdition(GetParam().edition);
    Start(LevelXml(TwoCards(), 3));
    gcAddDeck& deck = board->GetAddDeck();
    std::vector<std::wstring> labels{Label(deck)};
    int empties = 0;
    // Ten rounds is more than either edition allows; the bound keeps the test finite if NewTry()
    // never refuses.
    for (int round = 0; round < 10; ++round) {
        while (!deck.TakeFromAddDeck().empty()) Settle();
        // Counted before NewTry(), so the round whose new try is refused counts too. That makes
        // the total equal to the number of labels.
        ++empties;
        if (!deck.NewTry()) break;
        labels.push_back(Label(deck));
        Settle();
        // The slots' cards are back in the stock for the new try.
        EXPECT_EQ(deck.GetStock().GetCount(), 3u);
        EXPECT_EQ(deck.GetSlot(0)->GetCount(), 0u);
        // Gathered cards must be turned back over, or the next try would begin with a visible
        // stock.
        EXPECT_FALSE(deck.GetStock().GetTop()->IsFaceUp());
    }
    EXPECT_EQ(labels, GetParam().labels);
    EXPECT_EQ(empties, int(GetParam().labels.size()));
    // The refusal comes exactly when the tries used have reached the maximum.
    EXPECT_EQ(deck.GetTries(), deck.GetMaxTries());
}

INSTANTIATE_TEST_SUITE_P(Editions, TriesTest,
                         ::testing::Values(TriesCase{"pair", {L"2", L"1", L"0"}}, TriesCase{"bowling", {L"1", L"0"}}),
                         [](const ::testing::TestParamInfo<TriesCase>& info) { return std::string(info.param.edition); });

// Of the four stock cards one lies in the slot from the start, so the label shows 3, and 2 after
// one take. It follows the cards left, not the tries.
TEST_F(CardTableFixture, UnderTheChainRulesTheLabelCountsTheStockAndThereIsOneTry) {
    StartEdition("chain", 3);
    Start(LevelXml(TwoCards(), 4));
    gcAddDeck& deck = board->GetAddDeck();
    EXPECT_EQ(deck.GetSlotCount(), 1u);
    EXPECT_EQ(deck.GetSlot(0)->GetCount(), 1u);
    EXPECT_EQ(Label(deck), L"3");
    deck.TakeFromAddDeck();
    EXPECT_EQ(Label(deck), L"2");
    // Refused at once, and the refusal must leave the count of tries at 1.
    EXPECT_FALSE(deck.NewTry());
    EXPECT_EQ(deck.GetTries(), 1);
}

// Three cards over two slots: the second take reaches slot 0 alone, so undoing it must leave slot
// 1 untouched.
TEST_F(CardTableFixture, AnUndoneTakeGivesBackOnlyTheSlotsItFilled) {
    StartEdition("pair");
    Start(LevelXml(TwoCards(), 3));
    gcAddDeck& deck = board->GetAddDeck();
    const std::vector<gcCard*> first = deck.TakeFromAddDeck();
    ASSERT_EQ(first.size(), 2u);
    const std::vector<gcCard*> second = deck.TakeFromAddDeck();
    ASSERT_EQ(second.size(), 1u);
    Settle();
    KSM::gEventBus* bus = App()->GetEventBus();
    // The undo arrives as an event on the bus, so this also covers the deck's subscription to it.
    SendGameEvent<GameEvent::TakeUndone>(bus);
    Settle();
    EXPECT_EQ(deck.GetStock().GetCount(), 1u);
    EXPECT_EQ(deck.GetStock().GetTop(), second[0]);
    EXPECT_FALSE(second[0]->IsFaceUp());
    EXPECT_EQ(deck.GetSlot(0)->GetTop(), first[0]);
    EXPECT_EQ(deck.GetSlot(1)->GetTop(), first[1]);

    // A second undo goes one take further back, so the deck has to remember more than the latest
    // take.
    SendGameEvent<GameEvent::TakeUndone>(bus);
    Settle();
    EXPECT_EQ(deck.GetStock().GetCount(), 3u);
    EXPECT_EQ(deck.GetSlot(0)->GetCount(), 0u);
    EXPECT_EQ(deck.GetSlot(1)->GetCount(), 0u);
    // The stock deals them again in the same order.
    EXPECT_EQ(deck.TakeFromAddDeck(), first);
}

// Each slot gets its cards back in their order, the last dealt on top and
// where it lay.
TEST_F(CardTableFixture, UndoingATakeOnAnEmptyStockSendsTheGatheredCardsBack) {
    StartEdition("pair");
    Start(LevelXml(TwoCards(), 4));
    gcAddDeck& deck = board->GetAddDeck();
    const std::vector<gcCard*> first = deck.TakeFromAddDeck();
    Settle();
    const std::vector<gcCard*> second = deck.TakeFromAddDeck();
    Settle();
    ASSERT_EQ(second.size(), 2u);
    // Noted before the gathering moves the card, for comparison after the undo.
    const KSM::KS_VECTOR2 top = second[0]->GetTransform().GetPosition();
    // The take that finds nothing comes before the new try, the same order in which the stock runs
    // out in play.
    EXPECT_TRUE(deck.TakeFromAddDeck().empty());
    ASSERT_TRUE(deck.NewTry());
    Settle();
    ASSERT_EQ(deck.GetStock().GetCount(), 4u);
    EXPECT_EQ(Label(deck), L"1");
    // The latest step was a new try, so that is what gets undone: the tries drop to 1, the label
    // returns to 2 and the stock is empty again.
    deck.UndoTakeFromAddDeck();
    Settle();
    EXPECT_EQ(deck.GetTries(), 1);
    EXPECT_EQ(Label(deck), L"2");
    EXPECT_EQ(deck.GetStock().GetCount(), 0u);
    // The cards of the first take must lie beneath those of the second. Returning them in the
    // gathered order without reversing it would swap the two.
    for (size_t slot = 0; slot < 2; ++slot) {
        ASSERT_EQ(deck.GetSlot(slot)->GetCount(), 2u) << slot;
        EXPECT_EQ(deck.GetSlot(slot)->GetCard(0), first[slot]) << slot;
        EXPECT_EQ(deck.GetSlot(slot)->GetTop(), second[slot]) << slot;
        EXPECT_TRUE(second[slot]->IsFaceUp()) << slot;
    }
    EXPECT_FLOAT_EQ(second[0]->GetTransform().GetPosition().x, top.x);
    EXPECT_FLOAT_EQ(second[0]->GetTransform().GetPosition().y, top.y);
}

// Follows four stock cards through three takes, one pair and a reset, with a single slot.
TEST_F(CardTableFixture, AResetPutsDiscardsOnTheStockAtOnceAndGathersTheSlotAStepApart) {
    StartEdition("pair", 1);
    Start(LevelXml(TwoCards(), 4));
    gcAddDeck& deck = board->GetAddDeck();
    for (int i = 0; i < 3; ++i) deck.TakeFromAddDeck();
    Settle();
    // The slot's top goes with a table card: the slot card is discarded.
    gcCardPile& slot = *deck.GetSlot(0);
    ASSERT_EQ(slot.GetCount(), 3u);
    gcCard* top = slot.GetTop();
    // Pairing moves the slot's top card to the discard pile, which leaves two cards in the slot
    // and one in the stock.
    ASSERT_TRUE(board->GetDeck().RemovePair(Card(1), top));
    EXPECT_EQ(deck.GetDiscard().GetTop(), top);
    Settle();
    ASSERT_EQ(slot.GetCount(), 2u);
    ASSERT_EQ(deck.GetStock().GetCount(), 1u);

    // Top card first, the order in which they are expected to leave the slot. Noted before Reset()
    // because the slot is emptied by it.
    std::vector<gcCard*> gathered{slot.GetCard(1), slot.GetCard(0)};
    deck.Reset();
    EXPECT_EQ(deck.GetTries(), 1);
    EXPECT_EQ(deck.GetDiscard().GetCount(), 0u);
    // All four count at once: one left in the stock, one from the discard pile and two from the
    // slot, although the slot's cards have yet to fly.
    EXPECT_EQ(deck.GetStock().GetCount(), 4u);
    EXPECT_FALSE(top->IsFaceUp());
    // 0 s, then 0.05 s: the first starts at once, the second three frames on.
    std::vector<int> startFrame(2, -1);
    // The flag is read before the frame is run, so a flight begun inside Reset() is recorded as
    // frame 0.
    for (int frame = 0; frame < 60; ++frame) {
        for (int i = 0; i < 2; ++i)
            if (startFrame[i] < 0 && gathered[i]->IsMoving()) startFrame[i] = frame;
        Frame();
    }
    EXPECT_EQ(startFrame[0], 0);
    // The range of 2 to 4 leaves one frame either way for rounding in the summed frame times.
    EXPECT_GE(startFrame[1], 2);
    EXPECT_LE(startFrame[1], 4);
    EXPECT_EQ(slot.GetCount(), 0u);
}

// The press sends a command to the game and moves no card itself, so the game decides whether the
// take happens.
TEST_F(CardTableFixture, AStockPressAsksTheGameForATakeUnlessBlocked) {
    StartEdition("pair");
    Start(LevelXml(TwoCards(), 4));
    gcAddDeck& deck = board->GetAddDeck();
    const KSM::KS_VECTOR2 stock = deck.GetStock().GetTop()->GetTransform().GetPosition();
    ClickAt(int(stock.x), int(stock.y));
    EXPECT_EQ(gameplay.commands, (Log{"level_take_from_add_deck"}));
    EXPECT_EQ(pressResults, (std::vector<int32_t>{-109}));
    // The press only asks: the stock is as it was.
    EXPECT_EQ(deck.GetStock().GetCount(), 4u);

    // While blocked, the press is not turned into a command and is reported as a click on the
    // table.
    deck.SetInputBlocked(true);
    Press();
    EXPECT_EQ(gameplay.commands.size(), 1u);
    EXPECT_EQ(events->Take(), (Log{"TableClicked"}));
    // Unblocked first, so that the wrong button is the sole reason for the next press to be
    // ignored.
    deck.SetInputBlocked(false);
    Press(SDL_BUTTON_RIGHT);
    EXPECT_EQ(gameplay.commands.size(), 1u);

    // An empty stock is pressed through its base.
    while (!deck.TakeFromAddDeck().empty()) {
    }
    Settle();
    Press();
    EXPECT_EQ(gameplay.commands.size(), 2u);
}

// The layout is worked out again whenever the slot count changes, because the row is centred on
// its place.
TEST_F(CardTableFixture, TheSlotsFollowThePlayersCounterAndAreLaidOutAroundThePlace) {
    StartEdition("pair");
    gcAddDeck& deck = board->GetAddDeck();
    ASSERT_EQ(deck.GetSlotCount(), 2u);
    SetSlots(4);
    ASSERT_EQ(deck.GetSlotCount(), 4u);
    // The list holds the stock and the discard pile besides the slots: 4 + 2 = 6 here and 1 + 2 =
    // 3 below.
    EXPECT_EQ(deck.GetDrawList().size(), 6u);
    // pos 630 698, offset_slots 40 0, between 90 0: p = 630 - (360 + 40) / 2.
    const float p = 630.0f - 200.0f;
    EXPECT_EQ(deck.GetStock().Get("position").GetVec2(), KSM::KS_VECTOR2(p, 698.0f));
    // With p = 430 the stock lies at x = 430 and the four slots at 560, 650, 740 and 830.
    for (size_t k = 1; k <= 4; ++k)
        EXPECT_EQ(deck.GetSlot(k - 1)->Get("position").GetVec2(), KSM::KS_VECTOR2(p + 40.0f + 90.0f * k, 698.0f));
    SetSlots(1);
    EXPECT_EQ(deck.GetSlotCount(), 1u);
    EXPECT_EQ(deck.GetDrawList().size(), 3u);
    // Other counters leave the slots alone.
    player->SetCounter("player_money", 5);
    EXPECT_EQ(deck.GetSlotCount(), 1u);
}

// Of the three cards, the second take sends the last one to slot 0. There is no Settle() after it,
// so that slot moves behind slot 1 in the order and its flying card is drawn over the other piles.
TEST_F(CardTableFixture, PilesWhoseTopCardFliesAreDrawnLast) {
    StartEdition("pair");
    Start(LevelXml(TwoCards(), 3));
    gcAddDeck& deck = board->GetAddDeck();
    deck.TakeFromAddDeck();
    Settle();
    deck.TakeFromAddDeck();  // only the first slot gets a card, and it flies
    const std::vector<gcCardPile*>& order = deck.GetDrawList();
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order[0], &deck.GetStock());
    EXPECT_EQ(order[1], &deck.GetDiscard());
    EXPECT_EQ(order[2], deck.GetSlot(1));
    EXPECT_EQ(order[3], deck.GetSlot(0));
}

// A card that counts how often it is drawn.
class CountingCard : public gcCard {
public:
    using gcCard::gcCard;
    // Does not call the base class, so the cards need no graphics.
    void Draw() override { ++draws; }
    int draws = 0;
};

// Covers the two limits set by max_draw_cards = 3: how far the stack grows and how many cards are
// drawn while is_face is on.
TEST(CardPileTest, AFacePileDrawsItsTopCardsAndStacksTheRestAtTheCap) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string("<slot><params><param key='shift_one' value='0 -3'/>"
                                "<param key='shift_first' value='1 1'/><param key='max_draw_cards' value='3'/>"
                                "<param key='is_face' value='true'/></params></slot>"));
    gcCardPile pile("add");
    pile.Load(doc.child("slot"));
    pile.SetPosition(KSM::KS_VECTOR2(100.0f, 200.0f));
    EXPECT_EQ(pile.GetName(), "add");
    // The vector owns the cards and the pile gets plain pointers, so the cards must stay alive
    // while the pile is used.
    std::vector<std::unique_ptr<CountingCard>> cards;
    for (int i = 0; i < 5; ++i) {
        cards.push_back(std::make_unique<CountingCard>(nullptr, nullptr));
        pile.PushCard(cards.back().get());
    }
    // The place 100 200 plus shift_first 1 1 gives 101 201. Each card adds shift_one, so index 3
    // lies at y = 201 - 3 * 3 = 192.
    EXPECT_EQ(pile.GetCardPosition(0), KSM::KS_VECTOR2(101.0f, 201.0f));
    EXPECT_EQ(pile.GetCardPosition(3), KSM::KS_VECTOR2(101.0f, 192.0f));
    // Index 4 would lie at 189 but stays at the cap, exactly on the card before it.
    EXPECT_EQ(cards[3]->GetTransform().GetPosition(), cards[4]->GetTransform().GetPosition());
    EXPECT_EQ(cards[4]->GetTransform().GetPosition(), KSM::KS_VECTOR2(101.0f, 192.0f));
    pile.DrawCards();
    // Of five cards the top three are drawn, indices 2 to 4.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(cards[i]->draws, i >= 2 ? 1 : 0) << i;

    // Face down, every card is drawn.
    pile.SetBool("is_face", false);
    // The counters are not reset, so the top three reach 2 and the lower two reach 1.
    pile.DrawCards();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(cards[i]->draws, i >= 2 ? 2 : 1) << i;
}

// The source kept with an entry tells from which pile a card came; a card pushed directly has
// none.
TEST(CardPileTest, EntriesMoveBetweenPilesWithTheirSourceAndUnknownCardsAreRefused) {
    gcCardPile a("add"), b("abyss");
    // The target shows faces, so a card that arrives there must be turned face up.
    b.SetBool("is_face", true);
    gcCard one(nullptr, nullptr), two(nullptr, nullptr), stranger(nullptr, nullptr);
    a.PushCard(&one);
    a.PushCard(&two);
    EXPECT_FALSE(a.MoveEntryTo(&stranger, &b));
    EXPECT_FALSE(b.ReturnCard(&stranger));
    // This card lies under another one, so a move is not limited to the top of the pile.
    ASSERT_TRUE(a.MoveEntryTo(&one, &b));
    EXPECT_TRUE(one.IsFaceUp());
    EXPECT_EQ(b.GetEntries().back().source, &a);
    EXPECT_TRUE(a.MoveAllTo(&b));
    EXPECT_EQ(a.GetCount(), 0u);
    EXPECT_EQ(b.GetCount(), 2u);
    b.PushCard(&stranger);
    b.RemoveUnsourced();
    // Both moved cards stay, which shows that MoveAllTo() records a source as MoveEntryTo() does.
    EXPECT_EQ(b.GetCount(), 2u);
    EXPECT_FALSE(b.Holds(&stranger));
}

}  // namespace

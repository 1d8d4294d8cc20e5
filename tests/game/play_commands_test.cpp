// The five commands on the real card table: moves chosen by pointer clicks
// become commands on a command list, and each undo gives back exactly what
// its command changed (cards, counters, values, tries, balls).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "card_table_fixture.h"
#include "game/play/command_list.h"
#include "game/play/commands.h"

namespace {

using card_test::CardSpec;
using card_test::CardTableFixture;
using card_test::LevelXml;
using card_test::Log;

// What the gameplay will do with the table's events, and the events the
// commands send, logged.
class CommandBench : public KSM::gListener {
public:
    // Binding only ties events to methods; nothing arrives until Begin subscribes the bench to the
    // event bus.
    explicit CommandBench(gcCardsBoard* board) : m_board(board) {
        BindGameEvent<GameEvent::PairChosen, &CommandBench::OnPairChosen>(this);
        BindGameEvent<GameEvent::ChainMatch, &CommandBench::OnChainMatch>(this);
        BindGameEvent<GameEvent::StockEmpty, &CommandBench::OnStockEmpty>(this);
        BindGameEvent<GameEvent::JokerUsed, &CommandBench::OnJokerUsed>(this);
        BindGameEvent<GameEvent::ShuffleRedeal, &CommandBench::OnShuffleRedeal>(this);
        BindGameEvent<GameEvent::TakeUndone, &CommandBench::OnTakeUndone>(this);
        BindGameEvent<GameEvent::BallUndone, &CommandBench::OnBallUndone>(this);
        BindGameEvent<GameEvent::VariableChanged, &CommandBench::OnVariableChanged>(this);
    }

    // Hands over the log and leaves it empty, so each check sees only what happened since the last
    // one.
    Log Take() {
        Log out;
        out.swap(log);
        return out;
    }

    KCCommandList list;
    Log log;

private:
    // Clicks reach the command list this way: the table announces a chosen pair, and the bench
    // turns it into a command that does the removal.
    void OnPairChosen(gcCard* a, gcCard* b) {
        list.Execute(std::make_unique<sgCommand_RemovePair>(&m_board->GetDeck(), a, b));
    }
    void OnChainMatch(gcCard* card) {
        list.Execute(std::make_unique<sgCommand_RemoveChain>(&m_board->GetDeck(), card));
    }
    // As the level does: a new try when one is left.
    void OnStockEmpty() { log.push_back(m_board->GetAddDeck().NewTry() ? "NewTry" : "NoTry"); }
    void OnJokerUsed() { log.push_back("JokerUsed"); }
    // A shuffle sends null here, while its undo sends the values to deal back. The log keeps only
    // their number, as in "ShuffleRedeal:12".
    void OnShuffleRedeal(std::vector<int>* values) {
        log.push_back(values ? "ShuffleRedeal:" + std::to_string(values->size()) : "ShuffleRedeal:none");
    }
    void OnTakeUndone() { log.push_back("TakeUndone"); }
    void OnBallUndone() { log.push_back("BallUndone"); }
    void OnVariableChanged(const char* key, const KSM::gPlist*) { log.push_back(std::string("var:") + key); }

    // Not owned; the fixture's board has to stay alive as long as the bench does.
    gcCardsBoard* m_board;
};

class CommandsTest : public CardTableFixture {
protected:
    // The order counts: StartEdition comes first because the bench needs the board, the bench
    // subscribes before the level starts so that it hears the table from the beginning, and the
    // last Take drops what the start itself logged.
    void Begin(const std::string& edition, const std::string& levelXml, int slots = 2) {
        StartEdition(edition, slots);
        bench = std::make_unique<CommandBench>(board.get());
        App()->GetEventBus()->Subscribe(bench.get());
        Start(levelXml);
        bench->Take();
    }
    // The bench goes first, because its list still holds commands made with pointers to the deck,
    // the cards and the board.
    void TearDown() override {
        bench.reset();
        CardTableFixture::TearDown();
    }

    bool Run(std::unique_ptr<KICommandBase> command) { return bench->list.Execute(std::move(command)); }
    int Counter(const char* key) { return player->GetCounter(key); }
    std::vector<int32_t> Values() {
        std::vector<int32_t> values;
        board->GetDeck().GetValues(values);
        return values;
    }

    std::unique_ptr<CommandBench> bench;
};

// 1 and 2 are fives, 3 and 4 sixes; 5 and 6 take their values from the deck.
std::vector<CardSpec> SixCards() {
    // Values of the same rank lie 13 apart: 3 and 16 are the fives, 4 and 17 the sixes. So 1 goes
    // with 2 and 3 with 4.
    return {{1, 150, 300, 3}, {2, 270, 300, 16}, {3, 390, 300, 4}, {4, 510, 300, 17}, {5, 630, 300, -1},
            {6, 750, 300, -1}};
}

// ---------------------------------------------------------------- removals

TEST_F(CommandsTest, PairsChosenByClicksAreRemovedAndComeBackNewestFirst) {
    Begin("pair", LevelXml(SixCards()));
    ClickCard(Card(1));
    ClickCard(Card(2));
    Settle();
    ClickCard(Card(3));
    ClickCard(Card(4));
    Settle();
    ASSERT_EQ(bench->list.GetCount(), 2u);
    EXPECT_EQ(bench->list.GetCommand(0)->GetName(), "remove_pair");
    for (int id : {1, 2, 3, 4})
        EXPECT_TRUE(Card(id)->IsRemoved()) << id;
    // Drops the events of the removals, so that the check below finds only those of the undos.
    events->Take();

    EXPECT_TRUE(bench->list.Undo());
    Settle();
    EXPECT_FALSE(Card(3)->IsRemoved());
    EXPECT_FALSE(Card(4)->IsRemoved());
    // One undo gives back one pair; the older pair stays removed until its own turn.
    EXPECT_TRUE(Card(1)->IsRemoved());
    EXPECT_TRUE(bench->list.Undo());
    Settle();
    // The log spans both undos, so it also proves their order.
    EXPECT_EQ(events->Take("PairRestored"), (Log{"PairRestored:3,4", "PairRestored:1,2"}));
    for (int id : {1, 2, 3, 4})
        EXPECT_FALSE(Card(id)->IsRemoved()) << id;
    EXPECT_FALSE(bench->list.Undo());
}

// The list keeps a command when Execute returns true, and a removal returns true even if the deck
// took nothing away.
TEST_F(CommandsTest, ARemovalIsKeptWhateverTheDeckAnswers) {
    Begin("pair", LevelXml(SixCards()));
    // The deck refuses a card paired with itself; the move is still kept.
    EXPECT_TRUE(Run(std::make_unique<sgCommand_RemovePair>(&board->GetDeck(), Card(1), Card(1))));
    EXPECT_EQ(bench->list.GetCount(), 1u);
    EXPECT_FALSE(Card(1)->IsRemoved());
}

TEST_F(CommandsTest, AChainCardPlayedByAClickIsUndoneToThePreviousCurrentCard) {
    // The opening card is the seven of spades (5); 1 is an eight.
    Begin("chain", LevelXml({{1, 300, 300, 6}, {2, 500, 300, 10, true}}, 3, "5"));
    // Remembered before the click, since the played card then takes its place as the current one.
    gcCard* opening = board->GetAddDeck().GetFirstSlotTop();
    ClickCard(Card(1));
    Settle();
    ASSERT_EQ(bench->list.GetCount(), 1u);
    // The chain command carries the same name as the pair command, so the name does not tell the
    // two apart.
    EXPECT_EQ(bench->list.GetCommand(0)->GetName(), "remove_pair");
    EXPECT_TRUE(Card(1)->IsRemoved());
    EXPECT_EQ(board->GetDeck().GetCurrentCard(), Card(1));

    EXPECT_TRUE(bench->list.Undo());
    Settle();
    EXPECT_FALSE(Card(1)->IsRemoved());
    EXPECT_EQ(board->GetDeck().GetCurrentCard(), opening);
}

// ---------------------------------------------------------------- jokers

TEST_F(CommandsTest, AJokerIsUsedOnceAndTakenBack) {
    Begin("pair", LevelXml(SixCards()));
    // The stock counter has not been set yet, so the command refuses, the card stays as it was and
    // the list keeps nothing.
    EXPECT_FALSE(Run(std::make_unique<sgCommand_JokerUse>(Card(5))));  // none in stock
    EXPECT_FALSE(Card(5)->IsJoker());
    EXPECT_EQ(bench->list.GetCount(), 0u);

    player->SetCounter("player_joker_amount", 2);
    // Setting a counter is announced too, so that line is dropped before the command runs.
    bench->Take();
    EXPECT_TRUE(Run(std::make_unique<sgCommand_JokerUse>(Card(5))));
    EXPECT_TRUE(Card(5)->IsJoker());
    EXPECT_EQ(Counter("player_joker_amount"), 1);
    EXPECT_EQ(Counter("player_joker_counter"), 1);
    // The counters are announced at once, the joker with the next flush.
    EXPECT_EQ(bench->Take(), (Log{"var:player_joker_amount", "var:player_joker_counter"}));
    // The joker event is queued and needs a frame to arrive, unlike the counter events checked
    // just above.
    Frame();
    EXPECT_EQ(bench->Take(), (Log{"JokerUsed"}));

    // A card that is already a joker is refused and the stock stays.
    EXPECT_FALSE(Run(std::make_unique<sgCommand_JokerUse>(Card(5))));
    EXPECT_FALSE(Run(std::make_unique<sgCommand_JokerUse>(nullptr)));
    EXPECT_EQ(Counter("player_joker_amount"), 1);
    EXPECT_EQ(bench->list.GetCount(), 1u);
    // A frame is run before the check, as a wrongly queued joker event would not show up without
    // it.
    Frame();
    EXPECT_TRUE(bench->Take().empty());

    // The undo reverses both counters: the stock goes from 1 back to 2 and the number used from 1
    // back to 0.
    EXPECT_TRUE(bench->list.Undo());
    EXPECT_FALSE(Card(5)->IsJoker());
    EXPECT_EQ(Counter("player_joker_amount"), 2);
    EXPECT_EQ(Counter("player_joker_counter"), 0);
}

TEST_F(CommandsTest, WithoutACurrentPlayerNoJokerOrShuffleIsUsed) {
    Begin("pair", LevelXml(SixCards()));
    player->SetCounter("player_joker_amount", 5);
    player->SetCounter("player_shuffle_amount", 5);
    // Only the app's current player is taken away. The fixture's own pointer still reaches the
    // counters, which shows that 5 and 5 were left alone.
    App()->SetPlayer(nullptr);
    EXPECT_FALSE(Run(std::make_unique<sgCommand_JokerUse>(Card(5))));
    EXPECT_FALSE(Run(std::make_unique<sgCommand_ShuffleUse>(board.get())));
    EXPECT_FALSE(Card(5)->IsJoker());
    EXPECT_EQ(Counter("player_joker_amount"), 5);
    EXPECT_EQ(Counter("player_shuffle_amount"), 5);
}

// ---------------------------------------------------------------- shuffles

TEST_F(CommandsTest, AShuffleWithoutStockDoesNothing) {
    Begin("pair", LevelXml(SixCards()));
    const std::vector<int32_t> before = Values();
    EXPECT_FALSE(Run(std::make_unique<sgCommand_ShuffleUse>(board.get())));
    // Lets anything the refused command might have started play out before the values are
    // compared.
    Settle();
    EXPECT_EQ(Values(), before);
    EXPECT_TRUE(bench->Take().empty());
    EXPECT_EQ(bench->list.GetCount(), 0u);
}

struct ShuffleCase {
    const char* edition;
    int stock;
};

// Runs the same shuffle test for each edition, on top of the command bench.
class ShuffleCommandTest : public CommandsTest, public ::testing::WithParamInterface<ShuffleCase> {};

TEST_P(ShuffleCommandTest, AnUndoneShuffleGivesEveryCardItsValueBack) {
    std::vector<CardSpec> cards;
    // Twelve cards with ids from 1 in two staggered rows: the last is at x = 100 + 70 * 11 = 870
    // and y = 310. Only the first has a value set by the level; the others ask the deck for
    // theirs.
    for (int i = 0; i < 12; ++i)
        cards.push_back({i + 1, 100.0f + 70.0f * i, 250.0f + 60.0f * (i % 2), i == 0 ? 2 : -1});
    Begin(GetParam().edition, LevelXml(cards, GetParam().stock));
    // The two editions keep their values in different places: in mode 1 the board's values are
    // compared, otherwise the deck's. The same choice is made before the shuffle, after it and
    // after the undo.
    const bool chain = board->GetDeck().GetMode() == 1;
    std::vector<int32_t> before;
    if (chain)
        board->GetBoardValues(before);
    else
        before = Values();
    player->SetCounter("player_shuffle_amount", 1);
    bench->Take();

    auto command = std::make_unique<sgCommand_ShuffleUse>(board.get());
    // The list takes ownership on the next line, so a plain pointer is kept for looking inside. It
    // is valid only until the undo deletes the command.
    const sgCommand_ShuffleUse* shuffle = command.get();
    EXPECT_TRUE(Run(std::move(command)));
    EXPECT_EQ(shuffle->GetName(), "shuffle_use");
    // The command stores the old values before it shuffles; they are what its undo deals back.
    EXPECT_EQ(shuffle->GetKeptValues(), before);
    EXPECT_EQ(Counter("player_shuffle_amount"), 0);
    EXPECT_EQ(Counter("player_shuffle_counter"), 1);
    EXPECT_EQ(bench->Take(), (Log{"var:player_shuffle_amount", "var:player_shuffle_counter", "ShuffleRedeal:none"}));
    Settle();
    std::vector<int32_t> shuffled;
    if (chain)
        board->GetBoardValues(shuffled);
    else
        shuffled = Values();
    EXPECT_NE(shuffled, before);
    EXPECT_EQ(Card(1)->GetValue(), 2);  // a level's value stays through any shuffle
    EXPECT_FALSE(Run(std::make_unique<sgCommand_ShuffleUse>(board.get())));  // the stock is used up

    EXPECT_TRUE(bench->list.Undo());
    EXPECT_EQ(Counter("player_shuffle_amount"), 1);
    EXPECT_EQ(Counter("player_shuffle_counter"), 0);
    // The counters are announced first and the redeal after them, this time with as many values as
    // were kept.
    EXPECT_EQ(bench->Take(), (Log{"var:player_shuffle_amount", "var:player_shuffle_counter",
                                  "ShuffleRedeal:" + std::to_string(before.size())}));
    Settle();
    std::vector<int32_t> after;
    if (chain)
        board->GetBoardValues(after);
    else
        after = Values();
    // The order is compared as well as the contents, so each card must get its own value back.
    EXPECT_EQ(after, before);
}

INSTANTIATE_TEST_SUITE_P(Editions, ShuffleCommandTest,
                         ::testing::Values(ShuffleCase{"pair", 4}, ShuffleCase{"chain", 4}),
                         [](const ::testing::TestParamInfo<ShuffleCase>& info) {
                             // The edition becomes the last part of the test's name, so it must be
                             // unique in the table and made of letters, digits or underscores.
                             return std::string(info.param.edition);
                         });

// ---------------------------------------------------------------- takes

TEST_F(CommandsTest, ATakeThatMovedCardsIsUndoneByTheAddDeck) {
    // With a stock of four and two slots, one take moves two cards and leaves two.
    Begin("pair", LevelXml(SixCards(), 4));
    gcAddDeck& deck = board->GetAddDeck();
    auto command = std::make_unique<sgCommand_TakeFromAddDeck>(board.get());
    // Kept for looking at the command after the list owns it; not to be used once the undo has
    // deleted it.
    const sgCommand_TakeFromAddDeck* take = command.get();
    EXPECT_TRUE(Run(std::move(command)));
    EXPECT_EQ(take->GetName(), "take_from_add_deck");
    EXPECT_EQ(take->GetMovedCards().size(), 2u);
    EXPECT_TRUE(take->CanUndo());
    Settle();
    EXPECT_EQ(deck.GetStock().GetCount(), 2u);

    EXPECT_TRUE(bench->list.Undo());
    // A take that moved cards announces TakeUndone; an undone empty take announces BallUndone.
    EXPECT_EQ(bench->Take(), (Log{"TakeUndone"}));
    Settle();
    EXPECT_EQ(deck.GetStock().GetCount(), 4u);
    EXPECT_EQ(deck.GetSlot(0)->GetCount(), 0u);
    EXPECT_EQ(deck.GetSlot(1)->GetCount(), 0u);
}

TEST_F(CommandsTest, AnUndoneEmptyTakeTakesBackItsTryOnceAndAnnouncesItsBall) {
    // A stock of two for two slots, so the first take uses it up and the next one finds it empty.
    Begin("pair", LevelXml(SixCards(), 2));
    gcAddDeck& deck = board->GetAddDeck();
    EXPECT_TRUE(Run(std::make_unique<sgCommand_TakeFromAddDeck>(board.get())));
    Settle();
    bench->Take();

    // The stock is empty: the take is kept, the field records a ball and a
    // new try gathers the slots back into the stock.
    auto command = std::make_unique<sgCommand_TakeFromAddDeck>(board.get());
    const sgCommand_TakeFromAddDeck* empty = command.get();
    EXPECT_TRUE(Run(std::move(command)));
    EXPECT_TRUE(empty->GetMovedCards().empty());
    // The command asks for no try itself. It meets an empty stock, the bench answers StockEmpty
    // with NewTry, and the command notes that a try was granted; this is what makes it undoable.
    EXPECT_TRUE(empty->GrantedTry());
    EXPECT_TRUE(empty->CanUndo());
    // No frame has run since Execute, so the question and its answer both happened inside that
    // call.
    EXPECT_EQ(bench->Take(), (Log{"NewTry"}));
    EXPECT_EQ(deck.GetTries(), 2);
    EXPECT_EQ(board->GetBalls().size(), 1u);
    Settle();
    EXPECT_EQ(deck.GetStock().GetCount(), 2u);

    // Undone: the gathered cards go back to their slots, the try is taken
    // back once and the ball's listeners learn that it is gone.
    EXPECT_TRUE(bench->list.Undo());
    // Just one line: the undo must not report a moved take as well.
    EXPECT_EQ(bench->Take(), (Log{"BallUndone"}));
    EXPECT_EQ(deck.GetTries(), 1);
    Settle();
    EXPECT_EQ(deck.GetStock().GetCount(), 0u);
    // Each slot has its own card again, and the stock is as empty as it was before the new try.
    EXPECT_EQ(deck.GetSlot(0)->GetCount(), 1u);
    EXPECT_EQ(deck.GetSlot(1)->GetCount(), 1u);

    // Taken again: the same new try, not a third.
    EXPECT_TRUE(Run(std::make_unique<sgCommand_TakeFromAddDeck>(board.get())));
    EXPECT_EQ(bench->Take(), (Log{"NewTry"}));
    EXPECT_EQ(deck.GetTries(), 2);
    // The first take and the repeated empty one; the undone command is gone from the list.
    ASSERT_EQ(bench->list.GetCount(), 2u);
}

TEST_F(CommandsTest, AnEmptyTakeWhoseTryWasRefusedStays) {
    Begin("pair", LevelXml(SixCards(), 0));
    gcAddDeck& deck = board->GetAddDeck();
    // Use up the tries.
    while (deck.NewTry()) Settle();
    const int32_t tries = deck.GetTries();
    EXPECT_TRUE(Run(std::make_unique<sgCommand_TakeFromAddDeck>(board.get())));
    EXPECT_EQ(bench->Take(), (Log{"NoTry"}));
    ASSERT_EQ(bench->list.GetCount(), 1u);
    // Nothing moved and no try was granted, so there is nothing to give back. The list therefore
    // passes over the command and keeps it.
    EXPECT_FALSE(bench->list.GetCommand(0)->CanUndo());
    EXPECT_FALSE(bench->list.Undo());
    EXPECT_EQ(deck.GetTries(), tries);
    EXPECT_TRUE(bench->Take().empty());
}

}  // namespace

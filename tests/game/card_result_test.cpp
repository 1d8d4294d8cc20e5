// Balls and the level's result: specials removed per try, the goal, new
// tries, next balls and the bowling edition's tenth frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "card_table_fixture.h"

namespace {

using card_test::CardSpec;
using card_test::CardTableFixture;
using card_test::LevelXml;

// In the rows below, result is 0 when the last ball took all ten specials by itself, 1 when the
// ten fell over two tries, and 2 when some were still standing or no ball was played.
struct ResultCase {
    const char* name;
    const char* edition;
    int levelNumber;
    // R<n> removes n specials, E takes until the stock is empty, T starts a
    // new try, N deals the next ball.
    std::vector<std::string> steps;
    std::vector<int32_t> balls;
    int result;
};

class ResultTest : public CardTableFixture, public ::testing::WithParamInterface<ResultCase> {
protected:
    // Ten specials and ten plain cards, all free.
    static std::string Level(int levelNumber) {
        std::vector<CardSpec> cards;
        // Card i stands in column i % 10, so card 13 (i = 12) is at x 260 in the lower row. No
        // card names others in its over or under list, which keeps all twenty free from the start.
        for (int i = 0; i < 20; ++i)
            cards.emplace_back(i + 1, 100.0f + 80.0f * float(i % 10), i < 10 ? 250.0f : 420.0f, i, i < 10);
        return LevelXml(cards, 2, "", 0, levelNumber);
    }

    gcCard* FreeCard(bool special) {
        for (gcCard* card : board->GetLevelCards())
            if (card->IsSpecial() == special && !card->IsRemoved()) return card;
        return nullptr;
    }

    // Specials go two at a time, and an odd one left over takes a plain card with it: seven means
    // three special pairs plus one mixed pair. The cards' values would not match by the pair rule,
    // so this relies on RemovePair taking the two cards it is given.
    void RemoveSpecials(int n) {
        gcDeck& deck = board->GetDeck();
        for (; n >= 2; n -= 2) {
            gcCard* a = FreeCard(true);
            a->SetRemoved(true);  // so that the next free special is another one
            gcCard* b = FreeCard(true);
            a->SetRemoved(false);
            ASSERT_TRUE(deck.RemovePair(a, b));
        }
        if (n == 1) {
            ASSERT_TRUE(deck.RemovePair(FreeCard(true), FreeCard(false)));
        }
        Settle();
    }

    // A failed ASSERT in here or in RemoveSpecials leaves only that function, so the remaining
    // steps of the row still run and may fail as well.
    void Run(const std::string& step) {
        gcAddDeck& addDeck = board->GetAddDeck();
        switch (step[0]) {
            case 'R': RemoveSpecials(std::stoi(step.substr(1))); break;
            // An empty list from TakeFromAddDeck means that nothing was left to take. Each take
            // has to land before the next one.
            case 'E':
                while (!addDeck.TakeFromAddDeck().empty()) Settle();
                Settle();
                break;
            case 'T':
                ASSERT_TRUE(addDeck.NewTry());
                Settle();
                break;
            case 'N':
                ASSERT_TRUE(board->NextBall());
                Settle();
                break;
        }
    }
};

TEST_P(ResultTest, TheBallsGiveTheResult) {
    const ResultCase& c = GetParam();
    StartEdition(c.edition);
    Start(Level(c.levelNumber));
    for (const std::string& step : c.steps) Run(step);
    EXPECT_EQ(board->GetBalls(), c.balls);
    EXPECT_EQ(board->GetLevelResult(), c.result);
}

// The bowling rows with level number 9 need no T between their first two balls: R7, E, R3 already
// counts as 7 and 3. The N then deals all ten again, and R5 with an emptied stock adds a 5 and
// leaves the result at 2.
INSTANTIATE_TEST_SUITE_P(
    Table, ResultTest,
    ::testing::Values(ResultCase{"AllInTheFirstTry", "pair", 0, {"R10"}, {10}, 0},
                      ResultCase{"AllInALaterTry", "pair", 0, {"R6", "E", "T", "R4"}, {6, 4}, 1},
                      ResultCase{"NotFinished", "pair", 0, {"R6", "E"}, {6}, 2},
                      ResultCase{"NothingRemoved", "pair", 0, {"E"}, {0}, 2},
                      ResultCase{"LevelNineOutsideBowlingIsAPlainSum", "pair", 9, {"R7", "E", "T", "R3"}, {7, 3}, 1},
                      ResultCase{"FrameWithASpare", "bowling", 3, {"R7", "E", "T", "R3"}, {7, 3}, 1},
                      ResultCase{"TenthFrameThreeStrikes", "bowling", 9, {"R10", "N", "R10", "N", "R10"}, {10, 10, 10}, 0},
                      ResultCase{"TenthFrameOpenLastBall", "bowling", 9, {"R7", "E", "R3", "N", "R5", "E"}, {7, 3, 5}, 2},
                      ResultCase{"TenthFrameSpareThenStrike", "bowling", 9, {"R4", "E", "R6", "N", "R10"}, {4, 6, 10}, 0},
                      ResultCase{"TenthFrameWithoutBalls", "bowling", 9, {}, {}, 2}),
    [](const ::testing::TestParamInfo<ResultCase>& info) { return std::string(info.param.name); });

TEST_F(CardTableFixture, ARestartEmptiesTheBallsAndANextBallKeepsThem) {
    StartEdition("bowling");
    std::vector<CardSpec> cards{{1, 200, 300, 3, true}, {2, 320, 300, 16, true}, {3, 440, 300, 4}};
    Start(LevelXml(cards, 2));
    ASSERT_TRUE(board->GetDeck().RemovePair(Card(1), Card(3)));
    // Two frames are a thirtieth of a second, so the removed pair is still in the air for the two
    // refusals below.
    Frames(2);
    // Not while cards fly.
    EXPECT_FALSE(board->NextBall());
    EXPECT_FALSE(board->RestartLevel());
    Settle();
    while (!board->GetAddDeck().TakeFromAddDeck().empty()) Settle();
    EXPECT_EQ(board->GetBalls(), (std::vector<int32_t>{1}));

    ASSERT_TRUE(board->NextBall());
    Settle();
    // The list is still a single 1: the new ball has no entry of its own until something is
    // played.
    EXPECT_EQ(board->GetBalls(), (std::vector<int32_t>{1}));
    EXPECT_FALSE(Card(1)->IsRemoved());
    EXPECT_EQ(Card(1)->GetTransform().GetPosition(), KSM::KS_VECTOR2(200.0f, 300.0f));
    EXPECT_EQ(board->GetAddDeck().GetStock().GetCount(), 2u);

    ASSERT_TRUE(board->RestartLevel());
    Settle();
    EXPECT_TRUE(board->GetBalls().empty());
    EXPECT_FALSE(board->IsGoalReached());
    // One entry comes from NextBall and one from RestartLevel. The first start is missing because
    // Start empties the log when it is done.
    EXPECT_EQ(events->Take("LevelStarted"), (std::vector<std::string>{"LevelStarted", "LevelStarted"}));
}

}  // namespace

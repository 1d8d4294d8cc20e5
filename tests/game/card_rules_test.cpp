// Card values, the dealing order, the pair and chain rules, and the card
// sheet's cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/quad.h"
#include "engine/render/render.h"
#include "game/core/card_atlas.h"
#include "game/play/card.h"
#include "game/play/deck.h"
#include "card_table_fixture.h"

namespace {

using card_test::CardTableFixture;

// ---------------------------------------------------------------- dealing order

class DealingOrderTest : public CardTableFixture, public ::testing::WithParamInterface<const char*> {};

// A value is suit * 13 + rank, with rank 0 for the two and 12 for the ace. Chain deals 0, 1, 2 and
// so on, while the other editions go through the four suits of a rank first: 0, 13, 26, 39, then
// 1, 14. The 53rd value has to be the first one again.
TEST_P(DealingOrderTest, TheSourceDealsItsOrderAndStartsAgainAfterFiftyTwo) {
    StartEdition(GetParam());
    // The chain mode comes from the running game, so the edition must be started before this deck
    // is built.
    gcDeck deck(&atlas, App()->GetChainMode());
    std::vector<int> dealt;
    for (int i = 0; i < 53; ++i) dealt.push_back(deck.NextValue());
    std::vector<int> expected;
    if (std::string(GetParam()) == "chain") {
        for (int v = 0; v < 52; ++v) expected.push_back(v);
    } else {
        // Two of spades, clubs, hearts, diamonds, then the threes ...
        for (int rank = 0; rank < 13; ++rank)
            for (int suit = 0; suit < 4; ++suit) expected.push_back(suit * 13 + rank);
    }
    expected.push_back(expected.front());
    EXPECT_EQ(dealt, expected);
    // Every value once in the first 52.
    std::vector<int> sorted(dealt.begin(), dealt.begin() + 52);
    std::sort(sorted.begin(), sorted.end());
    // This check does not depend on the order: after sorting, a repeated or skipped value would
    // shift the entries away from their index.
    for (int v = 0; v < 52; ++v) EXPECT_EQ(sorted[v], v);
}

INSTANTIATE_TEST_SUITE_P(Editions, DealingOrderTest, ::testing::Values("pair", "chain", "bowling"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// The two draws before Clear use up 0 and 13. Without the reset the next value would be 26, and a
// level's deal would depend on the one before it.
TEST_F(CardTableFixture, ClearStartsTheSourceOverForTheNextLevel) {
    StartEdition("pair");
    gcDeck deck(&atlas, 0);
    deck.NextValue();
    deck.NextValue();
    deck.Clear();
    EXPECT_EQ(deck.NextValue(), 0);
    EXPECT_EQ(deck.NextValue(), 13);
}

// ---------------------------------------------------------------- rules

struct RuleCase {
    const char* name;
    // Mode 0 is the pair rule and mode 1 the chain rule. The row with mode 7 shows that another
    // number lets two different cards match whatever their values.
    int mode;
    int a;
    int b;
    bool jokerA;
    bool sameCard;
    bool matches;
};

class RuleTest : public ::testing::TestWithParam<RuleCase> {};

// Each row is asked in both directions, because the order in which two cards are picked must not
// change the answer.
TEST_P(RuleTest, TheRuleOfTheModeDecides) {
    const RuleCase& c = GetParam();
    gcCardAtlas atlas;
    gcDeck deck(&atlas, c.mode);
    gcCard* a = deck.CreateCard();
    gcCard* b = deck.CreateCard();
    a->SetValue(c.a);
    b->SetValue(c.b);
    // The joker is set after the value, so the card still carries a value that would fail the
    // rule, and a match can only come from the joker.
    if (c.jokerA) a->SetJoker();
    // The same pointer goes in twice here. That tells a card compared with itself from two cards
    // that happen to have equal values.
    gcCard* second = c.sameCard ? a : b;
    EXPECT_EQ(deck.CanMatch(a, second), c.matches);
    EXPECT_EQ(deck.CanMatch(second, a), c.matches);
    if (c.mode == 0 || c.mode == 1) {
        EXPECT_FALSE(deck.CanMatch(a, nullptr));
    }
}

// Pair compares value % 13: 3 and 16 both give 3 and match, 3 and 4 do not. Chain wants
// neighbouring ranks and closes the circle: 12 and 13 have ranks 12 and 0, so the ace meets the
// two, while 0 and 13 share rank 0 and are refused.
INSTANTIATE_TEST_SUITE_P(
    Table, RuleTest,
    ::testing::Values(RuleCase{"PairFivesOfTwoSuits", 0, 3, 16, false, false, true},
                      RuleCase{"PairFiveAndSix", 0, 3, 4, false, false, false},
                      RuleCase{"PairSameRankFarApart", 0, 0, 39, false, false, true},
                      RuleCase{"PairJokerWithAnything", 0, 3, 4, true, false, true},
                      RuleCase{"PairJokerNeverWithItself", 0, 3, 3, true, true, false},
                      RuleCase{"PairSameCardNever", 0, 3, 3, false, true, false},
                      RuleCase{"ChainAceOfSpadesTwoOfClubs", 1, 12, 13, false, false, true},
                      RuleCase{"ChainKingAce", 1, 11, 12, false, false, true},
                      RuleCase{"ChainTwoAceWrap", 1, 0, 12, false, false, true},
                      RuleCase{"ChainTwoFour", 1, 0, 2, false, false, false},
                      RuleCase{"ChainSameRank", 1, 0, 13, false, false, false},
                      RuleCase{"ChainJokerWithAnything", 1, 0, 2, true, false, true},
                      RuleCase{"ChainSameCardNever", 1, 5, 5, false, true, false},
                      RuleCase{"OtherModeAlways", 7, 0, 5, false, false, true}),
    [](const ::testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- values

TEST(CardValuesTest, AnAssignedValueStaysThroughDealsAndShufflesWhileTheSourceAdvances) {
    gcCardAtlas atlas;
    gcDeck deck(&atlas, 0);
    gcCard* fixed = deck.CreateCard();  // takes the source's first value
    gcCardDesc desc;
    desc.Clear();
    desc.id = 1;
    desc.value = 7;
    fixed->SetDesc(desc);
    EXPECT_EQ(fixed->GetValue(), 7);
    // The value drawn at creation stays spent although 7 replaced it, so 52 - 1 = 51 are left. The
    // five cards created next bring that down to 46.
    EXPECT_EQ(deck.GetValuesLeft(), 51u);
    for (int i = 0; i < 5; ++i) deck.CreateCard();
    EXPECT_EQ(deck.GetValuesLeft(), 46u);

    // Once a description has assigned a value, SetValue no longer changes the card.
    fixed->SetValue(20);
    EXPECT_EQ(fixed->GetValue(), 7);
    // Ten rounds, since a single shuffle could leave the 7 in place by chance.
    for (int round = 0; round < 10; ++round) {
        deck.ShuffleValues();
        EXPECT_EQ(fixed->GetValue(), 7);
    }
    // The list has one entry for each of the six cards, the fixed one included. Its 30 is dropped
    // rather than passed on, so the second card still gets 31.
    deck.SetValues({30, 31, 32, 33, 34, 35});
    EXPECT_EQ(fixed->GetValue(), 7);
    EXPECT_EQ(deck.GetCards()[1]->GetValue(), 31);
}

// The deck has three cards, so two values or none must leave it untouched instead of filling it
// partly.
TEST(CardValuesTest, SetValuesNeedsListsOfTheSameNonZeroLength) {
    gcCardAtlas atlas;
    gcDeck deck(&atlas, 0);
    std::vector<gcCard*> cards{deck.CreateCard(), deck.CreateCard(), deck.CreateCard()};
    std::vector<int32_t> before;
    deck.GetValues(before);
    deck.SetValues({40, 41});
    deck.SetValues({});
    std::vector<gcCard*> none;
    // Both lists have length zero here and so agree, yet nothing may be written, not even to the
    // whole deck.
    deck.SetValues({}, &none);
    std::vector<int32_t> after;
    deck.GetValues(after);
    EXPECT_EQ(after, before);
    // A sub-list of the same length is written.
    std::vector<gcCard*> two{cards[0], cards[2]};
    // Values go by position in the sub-list, not in the deck: 41 is second and lands on the third
    // card.
    deck.SetValues({40, 41}, &two);
    EXPECT_EQ(cards[0]->GetValue(), 40);
    EXPECT_EQ(cards[1]->GetValue(), before[1]);
    EXPECT_EQ(cards[2]->GetValue(), 41);
}

// Both lists are sorted before comparing, so only a lost, doubled or newly drawn value fails. The
// order itself is random and goes unchecked.
TEST(CardValuesTest, AShuffleKeepsTheValuesItWasGiven) {
    gcCardAtlas atlas;
    gcDeck deck(&atlas, 0);
    for (int i = 0; i < 20; ++i) deck.CreateCard();
    std::vector<int32_t> before, after;
    deck.GetValues(before);
    deck.ShuffleValues();
    deck.GetValues(after);
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before);
}

// The missing value reads as 0, which is a real card value, and not as the -1 that Clear leaves
// behind. The angle is given in degrees and kept in radians, so 90 becomes half of pi.
TEST(CardValuesTest, AMissingAssignedValueReadsZeroAndAMissingIsSpecialFalse) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string("<card id='4' x='10.5' y='20' angle='90'><over>7</over><under>1</under><under>2</under></card>"));
    gcCardDesc desc;
    ASSERT_TRUE(desc.Load(doc.child("card")));
    EXPECT_EQ(desc.id, 4);
    EXPECT_EQ(desc.value, 0);
    EXPECT_EQ(desc.zLayer, 0);
    EXPECT_FALSE(desc.special);
    EXPECT_FALSE(desc.faceUp);
    EXPECT_FLOAT_EQ(desc.position.x, 10.5f);
    EXPECT_FLOAT_EQ(desc.angle, 1.5707964f);
    EXPECT_EQ(desc.over, (std::vector<int32_t>{7}));
    EXPECT_EQ(desc.under, (std::vector<int32_t>{1, 2}));
    EXPECT_FALSE(desc.Load(pugi::xml_node()));
}

// A value of -1 stands for none assigned. Assignment copies the other fields but skips such a
// value, so the 9 survives while the id becomes 3.
TEST(CardValuesTest, AssigningADescriptionKeepsTheValueWhenTheSourceHasNone) {
    gcCardDesc target;
    target.value = 9;
    gcCardDesc source;
    source.id = 3;
    target = source;
    EXPECT_EQ(target.value, 9);
    EXPECT_EQ(target.id, 3);
    source.value = 12;
    target = source;
    EXPECT_EQ(target.value, 12);
    target.Clear();
    EXPECT_EQ(target.value, -1);
    EXPECT_EQ(target.id, -1);
}

// ---------------------------------------------------------------- the card sheet

TEST_F(CardTableFixture, TheSheetGivesEachLayerItsCellCentredOnTheCard) {
    StartEdition("pair");
    EXPECT_FLOAT_EQ(atlas.GetCellWidth(), 80.0f);
    EXPECT_FLOAT_EQ(atlas.GetCellHeight(), 112.0f);
    atlas.SetBackId(3);
    // The backs follow the 52 faces in the sheet, so back 3 is frame 52 + 3 = 55.
    EXPECT_EQ(atlas.GetBackFrame(), 55);

    KSM::KS_TRANSFORM transform;
    KSM::KS_QUAD quad;
    quad.transform = &transform;
    // The sheet has 13 columns and 6 rows, and 27 = 2 * 13 + 1. Vertex 0 therefore starts at 1/13
    // and 2/6, and the opposite vertex 2 ends one cell further on each axis.
    atlas.ApplyValue(quad, 27);  // column 1 of row 2
    EXPECT_EQ(quad.GetTransform(), &transform);
    EXPECT_FLOAT_EQ(quad.GetWidth(), 80.0f);
    EXPECT_FLOAT_EQ(quad.GetHeight(), 112.0f);
    EXPECT_FLOAT_EQ(quad.vertices[0].u, 1.0f / 13.0f);
    EXPECT_FLOAT_EQ(quad.vertices[0].v, 2.0f / 6.0f);
    EXPECT_FLOAT_EQ(quad.vertices[2].u, 2.0f / 13.0f);
    EXPECT_FLOAT_EQ(quad.vertices[2].v, 3.0f / 6.0f);
    // The pivot is half a cell, 80 / 2 and 112 / 2, and is written to the quad's outside
    // transform.
    EXPECT_FLOAT_EQ(transform.pivot.x, 40.0f);
    EXPECT_FLOAT_EQ(transform.pivot.y, 56.0f);

    // The same texture again changes nothing; another one sets the cells.
    atlas.SetTexture(faces);
    EXPECT_FLOAT_EQ(atlas.GetCellWidth(), 80.0f);
    KSM::KS_TEXTURE other;
    other.width = 1300;
    other.height = 605;
    atlas.SetTexture(&other);
    EXPECT_FLOAT_EQ(atlas.GetCellWidth(), 100.0f);
    // 605 / 6 is not whole. The cell height drops the fraction and becomes 100.
    EXPECT_FLOAT_EQ(atlas.GetCellHeight(), 100.0f);
    // The other texture is local to this test while the atlas belongs to the fixture, so the atlas
    // is given back a texture that outlives the test body.
    atlas.SetTexture(faces);
}

}  // namespace

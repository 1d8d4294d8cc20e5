// The weighted bonus table and the reading of the scoring settings.
#include "game/play/gameplay_settings.h"
#include "game/play/random_table.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <ctime>
#include <map>
#include <string>

namespace {

// The seed whose first generator step has every one of the top 16 bits set,
// so that the draw is exactly 1.
uint32_t SeedForTopDraw() {
    // The seed solves a * seed + 1013904223 = 0xffff0000 modulo 2^32, which takes the inverse of
    // a. That inverse exists because a is odd.
    const uint32_t a = 1664525u;
    uint32_t inverse = a;  // Newton's iteration for a's inverse modulo 2^32
    // An odd number is its own inverse modulo 8, so the starting guess has 3 correct low bits and
    // each pass doubles them: 6, 12, 24, 48. Four passes cover 32 bits, and a fifth leaves the
    // result as it is.
    for (int i = 0; i < 5; ++i)
        inverse *= 2u - a * inverse;
    // Unsigned wraparound does the modulo in both the subtraction and the product.
    return (0xffff0000u - 1013904223u) * inverse;
}

// 0.5 and the running sum 1.0 are exact as floats, so tests can place a draw right on a boundary.
KCRandomTable TwoHalves() {
    KCRandomTable table;
    table.Add("player_joker_amount", 0.5f);
    table.Add("clear_specials", 0.5f);
    return table;
}

TEST(RandomTable, RunningSumMustExceedTheDraw) {
    const KCRandomTable table = TwoHalves();
    EXPECT_EQ(table.TypeFor(0.0f), "player_joker_amount");
    EXPECT_EQ(table.TypeFor(0.49f), "player_joker_amount");
    EXPECT_EQ(table.TypeFor(0.5f), "clear_specials");  // 0.5 does not exceed 0.5
    EXPECT_EQ(table.TypeFor(0.7f), "clear_specials");
    // The last running sum is 1.0, which does not exceed a draw of 1.0, so no entry is found and
    // the type is empty.
    EXPECT_EQ(table.TypeFor(1.0f), "");
    EXPECT_EQ(KCRandomTable().TypeFor(0.0f), "");
}

TEST(RandomTable, ADrawOfExactlyOneGivesTheEmptyType) {
    const uint32_t seed = SeedForTopDraw();
    // The probe ties the computed seed to the real generator: if the generator's constants
    // changed, the test would stop here and not fail later for an unclear reason.
    KSM::KCRandom probe(seed);
    ASSERT_EQ(probe.GetFloat(0.0f, 1.0f), 1.0f);
    KCRandomTable table = TwoHalves();
    EXPECT_EQ(table.PickSeeded(seed), "");
    // Seeding again gives the same draw.
    EXPECT_EQ(table.PickSeeded(seed), "");
    // A seeded pick equals a fresh generator's first draw from 0 to 1, looked up by TypeFor.
    EXPECT_EQ(table.PickSeeded(0), table.TypeFor(KSM::KCRandom(0).GetFloat(0.0f, 1.0f)));
}

TEST(RandomTable, PickSeedsWithWholeSecondsTimesAThousand) {
    KCRandomTable table = TwoHalves();
    for (int attempt = 0; attempt < 5; ++attempt) {
        // The clock is read before and after the pick and the seed. Equal readings mean that both
        // calls saw the same second, so their results can be compared.
        const std::time_t before = std::time(nullptr);
        const std::string picked = table.Pick();
        const uint32_t seed = KCRandomTable::ClockSeed();
        if (std::time(nullptr) != before)
            continue;  // the second turned over; try again
        // The product is made in 64 bits and then cut to its low 32. For 1700000000 seconds it is
        // 1700000000000, which leaves 3487918080.
        EXPECT_EQ(seed, static_cast<uint32_t>(static_cast<unsigned long long>(before) * 1000ull));
        EXPECT_EQ(picked, table.PickSeeded(seed));
        EXPECT_EQ(table.Pick(), picked);  // the same second gives the same type
        return;
    }
    FAIL() << "the clock never held still for a second";
}

// Only entries with the prefix and a positive weight take part. Their weights 0.1 and 0.3 are
// shared out anew, giving 1/4 and 3/4 of 4000 draws; "clear" has the largest weight but lacks the
// prefix.
TEST(RandomTable, PrefixDrawKeepsToItsEntriesByWeight) {
    KCRandomTable table;
    table.Add("clear", 0.6f);
    table.Add("player_joker_amount", 0.1f);
    table.Add("player_none", 0.0f);
    table.Add("player_undo_amount", 0.3f);
    table.Add("player_negative", -0.5f);
    table.PickSeeded(12345);
    std::map<std::string, int> seen;
    for (int i = 0; i < 4000; ++i)
        ++seen[table.PickWithPrefix("player_")];
    // The size has to be checked before the lookups below, because operator[] on a map inserts a
    // missing key.
    EXPECT_EQ(seen.size(), 2u);
    // The standard deviation is about 27 draws (the root of 4000 * 0.25 * 0.75), so a margin of
    // 150 is more than five of them.
    EXPECT_NEAR(seen["player_joker_amount"], 1000, 150);
    EXPECT_NEAR(seen["player_undo_amount"], 3000, 150);

    // The one entry with the prefix has no weight, and the draw does not fall back on entries
    // outside the prefix.
    KCRandomTable none;
    none.Add("clear", 1.0f);
    none.Add("player_zero", 0.0f);
    EXPECT_EQ(none.PickWithPrefix("player_"), "");
}

TEST(RandomTable, LoadsChildrenOfAnyNameInOrder) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string("<bonuses><a type='x' probability='0.25'/><!-- note --><b probability='2'/>"
                                "<c type='y' probability='nope'/></bonuses>"));
    KCRandomTable table;
    table.Add("old", 1.0f);
    // Loading replaces the earlier entry "old". The XML comment is skipped, a missing type becomes
    // empty and an unreadable probability becomes 0.
    table.LoadXml(doc.child("bonuses"));
    ASSERT_EQ(table.GetEntries().size(), 3u);
    EXPECT_EQ(table.GetEntries()[0].type, "x");
    EXPECT_FLOAT_EQ(table.GetEntries()[0].probability, 0.25f);
    EXPECT_EQ(table.GetEntries()[1].type, "");
    EXPECT_FLOAT_EQ(table.GetEntries()[1].probability, 2.0f);
    EXPECT_EQ(table.GetEntries()[2].type, "y");
    EXPECT_FLOAT_EQ(table.GetEntries()[2].probability, 0.0f);
    // The running sums are 0.25, 2.25 and 2.25, so 0.3 passes the first entry and stops at the
    // second. The weights need not add up to 1.
    EXPECT_EQ(table.TypeFor(0.3f), "");  // the unnamed entry: the clearing bonus
}

TEST(GameprocessSettings, ReadsEverySection) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(
        "<gameprocess>"
        "<multipler time_reduction='0.5' time_decrease='2.0' action_to_multipler='3'/>"
        "<score no_special='10' special_one='20' special_two='50'/>"
        "<bonuses>"
        "<bonus probability='0.5' type='player_joker_amount' value='2' text='bonus_joker'/>"
        "<bonus probability='0.5' type='clear' text='bonus_clear'/>"
        "</bonuses>"
        "</gameprocess>"));
    gcGameprocessSettings s;
    s.Load(doc.child("gameprocess"), nullptr);
    EXPECT_EQ(s.multiplier.actionsPerLevel, 3u);
    EXPECT_FLOAT_EQ(s.multiplier.timeDecrease, 2.0f);
    EXPECT_FLOAT_EQ(s.multiplier.timeReduction, 0.5f);
    EXPECT_EQ(s.score.getInt("no_special"), 10);
    EXPECT_EQ(s.score.getInt("special_one"), 20);
    EXPECT_EQ(s.score.getInt("special_two"), 50);
    ASSERT_EQ(s.bonusTable.GetEntries().size(), 2u);
    EXPECT_EQ(s.bonusValues.at("player_joker_amount"), 2);
    // This bonus has no value attribute and still gets an entry, with 0.
    EXPECT_EQ(s.bonusValues.at("clear"), 0);
    // With a null second argument the text comes out as the XML has it, only widened.
    EXPECT_EQ(s.bonusTexts.at("player_joker_amount"), L"bonus_joker");
    EXPECT_STREQ(gcGameprocessSettings::ScoreKey(0), "no_special");
    EXPECT_STREQ(gcGameprocessSettings::ScoreKey(1), "special_one");
    EXPECT_STREQ(gcGameprocessSettings::ScoreKey(2), "special_two");
}

TEST(GameprocessSettings, MissingAndBadValuesGiveDefinedResults) {
    gcGameprocessSettings empty;
    empty.Load(pugi::xml_node(), nullptr);
    EXPECT_EQ(empty.multiplier.actionsPerLevel, 0u);
    EXPECT_EQ(empty.multiplier.timeDecrease, 0.0f);
    EXPECT_EQ(empty.score.getInt("special_two"), 0);
    // Loading from an empty node still writes the score keys, so the 0 above is a stored value.
    EXPECT_TRUE(empty.score.hasKey("special_two"));
    EXPECT_TRUE(empty.bonusTable.GetEntries().empty());

    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string("<gameprocess>"
                                "<multipler action_to_multipler='-4' time_decrease='x'/>"
                                "<score no_special='99999999999'/>"
                                "<bonuses><bonus type='player_money' probability='7'/></bonuses>"
                                "</gameprocess>"));
    gcGameprocessSettings bad;
    bad.Load(doc.child("gameprocess"), nullptr);
    // A negative count becomes 0 and does not wrap round to 4294967292.
    EXPECT_EQ(bad.multiplier.actionsPerLevel, 0u);
    EXPECT_EQ(bad.multiplier.timeDecrease, 0.0f);
    // A number too large for 32 bits stops at the largest int32_t value.
    EXPECT_EQ(bad.score.getInt("no_special"), 2147483647);
    EXPECT_EQ(bad.bonusValues.at("player_money"), 0);
    EXPECT_EQ(bad.bonusTexts.at("player_money"), L"");
}

}  // namespace

// The pack catalogue, the sample levels, and the pack scores plain and as
// bowling frames.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "game/core/app.h"
#include "game/core/packs.h"
#include "game/core/player.h"
#include "game/core/progress.h"
#include "game_fixture.h"

namespace {

using game_test::EngineFixture;
using game_test::GameFolders;

// Tests that edit the resource folders do so before StartGame and LoadedPacks, so the catalogue is
// read from the edited files.
class PacksTest : public EngineFixture {
protected:
    // EXPECT rather than ASSERT, because a gtest ASSERT returns without a value and cannot be used
    // in a function that returns a pointer. A failed load is recorded and the test runs on, so
    // callers assert the count or pointers they depend on.
    gcPacks* LoadedPacks() {
        gcPacks* packs = App()->GetPacks();
        EXPECT_TRUE(packs->Load());
        return packs;
    }
};

TEST_F(PacksTest, TheSamplePacksHoldTenFramesOfTenSpecialsEach) {
    ASSERT_TRUE(StartGame());
    gcPacks* packs = LoadedPacks();
    ASSERT_EQ(packs->GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const gcPack* pack = packs->GetPack(i);
        ASSERT_NE(pack, nullptr);
        EXPECT_EQ(pack->GetIndex(), i);
        // Folder numbers start at one while pack indexes start at zero, so index 1 goes with
        // FolderName(2), "Pack02".
        EXPECT_EQ(pack->GetFolder(), gcPacks::FolderName(i + 1));
        EXPECT_EQ(pack->GetName(), "pack_0" + std::to_string(i + 1));
        // Compares pointers, so the lookup by name must return the catalogue's own object and not
        // an equal copy.
        EXPECT_EQ(packs->FindPack(pack->GetName()), pack);
        EXPECT_TRUE(pack->ShowLevelNumbers());
        // The page size is the pack tile's size on the packs screen.
        EXPECT_EQ(pack->GetPageSize().x, 260.0f);
        EXPECT_EQ(pack->GetPageSize().y, 64.0f);
        EXPECT_GT(pack->GetTargetScore(), 0);
        EXPECT_FALSE(pack->GetBackground().empty());
        ASSERT_EQ(pack->GetLevelCount(), 10);
        for (int level = 0; level < 10; ++level) {
            const gcPackLevel* entry = pack->GetLevelEntry(level);
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->GetSpecialCount(), 10) << pack->GetName() << " " << entry->GetFile();
        }
        EXPECT_EQ(pack->GetLevelEntry(-1), nullptr);
        EXPECT_EQ(pack->GetLevelEntry(10), nullptr);
        // Ten levels of ten specials each give 100.
        EXPECT_EQ(pack->GetSpecialTotal(), 100);
    }
    EXPECT_EQ(packs->GetPack(3), nullptr);
    EXPECT_EQ(packs->GetPack(-1), nullptr);

    // Loading selects neither a pack nor a level. These checks have to come before SelectPack,
    // which changes that state.
    EXPECT_EQ(packs->GetCurrentPack(), nullptr);
    EXPECT_EQ(packs->GetCurrentPackIndex(), -1);
    EXPECT_EQ(packs->GetCurrentLevel(), -1);
    packs->SelectPack(1);
    // Levels are selected by zero-based index, so 9 is the tenth entry, level_10.xml.
    packs->SetCurrentLevel(9);
    EXPECT_EQ(packs->GetCurrentPackName(), "pack_02");
    EXPECT_EQ(packs->GetCurrentPackIndex(), 1);
    ASSERT_NE(packs->GetCurrentLevelEntry(), nullptr);
    EXPECT_EQ(packs->GetCurrentLevelEntry()->GetFile(), "level_10.xml");
    packs->SelectPack(7);  // out of range: the current pack stays
    EXPECT_EQ(packs->GetCurrentPackName(), "pack_02");
    // Without a current player there are no records.
    EXPECT_EQ(packs->GetCurrentPackProgress(), nullptr);
    // Zero points left does not mean complete here: with no player the points are 0, yet
    // AllComplete is still false.
    EXPECT_EQ(packs->PointsToComplete("pack_02", 0), 0);
    EXPECT_FALSE(packs->AllComplete(0));
}

TEST_F(PacksTest, TheNumberingStopsAtTheFirstGap) {
    GameFolders::Remove("Pack03");
    // Pack04 is a full copy of a pack that loads, so the count of 2 below comes from the missing
    // number 3 and not from bad content.
    game_test::fs::copy(GameFolders::Resources() + "/Pack02", GameFolders::Resources() + "/Pack04",
                        game_test::fs::copy_options::recursive);
    ASSERT_TRUE(StartGame());
    gcPacks* packs = LoadedPacks();
    ASSERT_EQ(packs->GetCount(), 2);
    EXPECT_EQ(packs->GetPack(1)->GetIndex(), 1);
    EXPECT_EQ(packs->GetPack(1)->GetFolder(), "Pack02");
}

TEST_F(PacksTest, AnEntryWithoutAFileCountsNoSpecials) {
    // Covers three forms of level entry: a named file, an empty file attribute and no attribute at
    // all. All three stay in the list, so the indexes of later levels do not shift. The pack
    // element also leaves out the level number setting, which then reads as false.
    GameFolders::Write("Pack01/Description.xml",
                       "<d><resource_list><item value=\"Pack01/extra\"/></resource_list>"
                       "<pack name=\"p\" score_2_win=\"7\"><levels><level file=\"level_01.xml\"/>"
                       "<level file=\"\"/><level/></levels></pack></d>");
    ASSERT_TRUE(StartGame());
    gcPacks* packs = LoadedPacks();
    const gcPack* pack = packs->GetPack(0);
    ASSERT_EQ(pack->GetLevelCount(), 3);
    EXPECT_EQ(pack->GetLevelEntry(0)->GetSpecialCount(), 10);
    EXPECT_EQ(pack->GetLevelEntry(1)->GetSpecialCount(), 0);
    EXPECT_EQ(pack->GetLevelEntry(2)->GetSpecialCount(), 0);
    EXPECT_EQ(pack->GetTargetScore(), 7);
    EXPECT_FALSE(pack->ShowLevelNumbers());
    // A listed group is recorded even when it could not be mounted.
    EXPECT_EQ(packs->GetMountedGroups(), std::vector<std::string>{"Pack01/extra"});
}

TEST_F(PacksTest, ScoresNeverAskMoreThanTheTarget) {
    ASSERT_TRUE(StartGame());
    gcPacks* packs = LoadedPacks();
    auto* player = new gPlayer_Solitaire;
    App()->GetPlayers()->Add(player);
    App()->SetPlayer(player);
    // The pack is opened before its level records are fetched; the assertion below guards the
    // pointer that the rest of the test writes through.
    player->OpenPack("pack_01", 0);
    gLevelInfo* level = player->GetLevelInfo("pack_01", 0, 0);
    ASSERT_NE(level, nullptr);
    const int target = packs->GetPack(0)->GetTargetScore();
    // Writes straight into the player's record, which PointsToComplete then reads: target - 5
    // leaves 5 points to go.
    level->GetValues() = {target - 5};
    EXPECT_EQ(packs->PointsToComplete("pack_01", 0), 5);
    // A surplus of 40 is reported as 0, not as -40. AllComplete stays false because the other two
    // packs have no scores yet.
    level->GetValues() = {target + 40};
    EXPECT_EQ(packs->PointsToComplete("pack_01", 0), 0);
    EXPECT_FALSE(packs->AllComplete(0));
    for (int i = 1; i < 3; ++i) {
        player->OpenPack(packs->GetPack(i)->GetName(), 0);
        player->GetLevelInfo(packs->GetPack(i)->GetName(), 0, 0)->GetValues() = {1000};
    }
    EXPECT_TRUE(packs->AllComplete(0));
    // The scores were stored with 0 as the last argument, so asking with 1 finds them incomplete.
    EXPECT_FALSE(packs->AllComplete(1));
    // Counts the two packs holding 1000. The first pack holds target + 40 and must stay out of the
    // count, so this also depends on its sample target being low enough.
    EXPECT_EQ(player->CountPacksAbove(300, 0), 2);
}

// ---- scores -----------------------------------------------------------------

gLevelInfo Frame(std::vector<int32_t> values, bool open = true) {
    gLevelInfo level(open);
    level.GetValues() = std::move(values);
    return level;
}

// One row of the score table. An upTo of -1 adds all frames; otherwise it is the zero-based index
// of the last frame added, so 2 adds three frames.
struct ScoreCase {
    const char* name;
    std::vector<gLevelInfo> frames;
    int upTo;
    bool bowling;
    int32_t score;
};

// gtest finds this by argument-dependent lookup and prints the case name in failures instead of
// the raw bytes of the struct.
void PrintTo(const ScoreCase& c, std::ostream* out) { *out << c.name; }

class PackScoreTest : public ::testing::TestWithParam<ScoreCase> {};

TEST_P(PackScoreTest, AddsTheFrames) {
    const ScoreCase& c = GetParam();
    EXPECT_EQ(gPackProgress::Score(c.frames, c.upTo, c.bowling), c.score);
}

// A strike adds the next two throws, even across frames: 10+10+2, 10+2+3 and 2+3 make 42. With
// upTo 0 the bonus still looks past the limit, giving 22. A spare adds one throw: 6+4+5, then 5,
// is 20. A closed frame gives neither points nor bonus in bowling, but its 3 counts in the plain
// sum 1+2+3. The closing lambda turns names into test names, so they must be unique and free of
// spaces.
INSTANTIATE_TEST_SUITE_P(
    Frames, PackScoreTest,
    ::testing::Values(
        ScoreCase{"NoLevels", {}, -1, true, 0},
        ScoreCase{"StrikeThenOpenFrame", {Frame({10}), Frame({3, 4})}, -1, true, 24},
        ScoreCase{"TwoStrikesThenOpenFrame", {Frame({10}), Frame({10}), Frame({2, 3})}, -1, true, 42},
        ScoreCase{"FirstFrameOfTwoStrikes", {Frame({10}), Frame({10}), Frame({2, 3})}, 0, true, 22},
        ScoreCase{"SpareThenOpenFrame", {Frame({6, 4}), Frame({5, 0})}, -1, true, 20},
        ScoreCase{"ClosedFrameAddsNothing", {Frame({10}, false), Frame({3, 4})}, -1, true, 7},
        ScoreCase{"ZeroFrameGivesNoBonus", {Frame({0, 0}), Frame({10})}, -1, true, 10},
        ScoreCase{"LastFrameIsSummed", {Frame({10, 10, 10})}, -1, true, 30},
        ScoreCase{"UpToBeyondTheEnd", {Frame({1}), Frame({2})}, 9, false, 3},
        ScoreCase{"PlainSumOfThreeOfFive", {Frame({1}), Frame({2}), Frame({3}, false), Frame({4}), Frame({5})}, 2,
                  false, 6},
        ScoreCase{"PlainSumOfAll", {Frame({10}), Frame({3, 4})}, -1, false, 17}),
    [](const ::testing::TestParamInfo<ScoreCase>& info) { return std::string(info.param.name); });

// ---- the sample level files -------------------------------------------------

// Every level file the generator wrote: ten specials, links that agree both
// ways, a layout inside the table's free area and a deal of whole ranks.
TEST(SampleLevelsTest, EveryLevelIsSoundAndFitsTheTable) {
    const std::string root = GameFolders::SampleSource();
    for (int pack = 1; pack <= 3; ++pack) {
        for (int index = 0; index < 10; ++index) {
            char name[64];
            // Pack and file numbers start at one, so pack 2 with index 9 reads
            // /Pack02/level_10.xml, while the levelNumber inside that file is the zero-based 9.
            std::snprintf(name, sizeof name, "/Pack%02d/level_%02d.xml", pack, index + 1);
            SCOPED_TRACE(name);
            pugi::xml_document document;
            ASSERT_TRUE(document.load_file((root + name).c_str()));
            const pugi::xml_node level = document.document_element();
            ASSERT_STREQ(level.name(), "level");
            // The default of -1 makes a missing attribute fail for index 0 too, where a default of
            // 0 would pass.
            EXPECT_EQ(level.attribute("levelNumber").as_int(-1), index);
            const int stock = level.attribute("numberOfCardsInStockPile").as_int();
            EXPECT_GE(stock, 16);
            EXPECT_GT(level.attribute("numberOfBonusCards").as_int(), 0);
            // Keyed by card id: under holds the ids a card covers, over the ids that cover it.
            std::map<int, std::set<int>> under, over;
            int cards = 0, specials = 0, faceUp = 0, deepest = 0;
            for (pugi::xml_node card = level.child("card"); card; card = card.next_sibling("card")) {
                ++cards;
                const int id = card.attribute("id").as_int();
                // Must run before the next line creates the key, or each card would look like a
                // duplicate.
                EXPECT_EQ(under.count(id), 0u) << "id " << id << " twice";
                // Indexing alone creates an empty set, so a card without links is still known to
                // the duplicate check.
                under[id];
                over[id];
                for (pugi::xml_node u = card.child("under"); u; u = u.next_sibling("under"))
                    under[id].insert(u.text().as_int());
                for (pugi::xml_node o = card.child("over"); o; o = o.next_sibling("over"))
                    over[id].insert(o.text().as_int());
                // A card that nothing covers counts as face up, and each level needs at least one
                // to start from.
                if (over[id].empty())
                    ++faceUp;
                specials += card.attribute("isSpecial").as_bool() ? 1 : 0;
                deepest = std::max(deepest, card.attribute("zLayer").as_int());
                EXPECT_EQ(card.attribute("assignedValue").as_int(0), -1);
                const float x = card.attribute("x").as_float(), y = card.attribute("y").as_float();
                // x and y are taken as the card's centre, with 40 to each side and 56 above and
                // below. That allows x from 40 to 984 and y from 126 to 582.
                EXPECT_GE(x - 40, 0.0f);
                EXPECT_LE(x + 40, 1024.0f);
                EXPECT_GE(y - 56, 70.0f);
                EXPECT_LE(y + 56, 768.0f - 130.0f);
            }
            EXPECT_EQ(specials, 10);
            EXPECT_GT(faceUp, 0);
            EXPECT_LE(deepest, 2);
            // Table and stock cards together must be a multiple of four: 24 on the table with 16
            // in stock passes, 25 does not.
            EXPECT_EQ((cards + stock) % 4, 0);
            // A link to an id that no card has also fails, since over[other] then creates an empty
            // set with a count of 0. The insertion is harmless because the loop walks the other
            // map.
            for (const auto& [id, covered] : under)
                for (int other : covered)
                    EXPECT_EQ(over[other].count(id), 1u) << id << " covers " << other;
            // The reverse pass is needed as well: an over link without its matching under link
            // goes unseen by the first loop.
            for (const auto& [id, coverers] : over)
                for (int other : coverers)
                    EXPECT_EQ(under[other].count(id), 1u) << id << " is under " << other;
        }
    }
}

}  // namespace

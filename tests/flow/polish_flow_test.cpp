// The levels screen's tiles as a player reads them in each edition: a score
// against the level's special cards in the pair and chain editions (6/10),
// the balls of the frame in the bowling edition (7 /, X, 4 2).
#include <gtest/gtest.h>

#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "engine/base/text.h"
#include "engine/gui/label.h"
#include "game/core/packs.h"
#include "game/core/player.h"
#include "game/core/progress.h"
#include "game/screens/pack_screens.h"
#include "game/screens/title.h"
#include "harness.h"
#include "road_table.h"
#include "support/table_names.h"

namespace {

using flow::KCFlowFolders;
using flow::KCGameHarness;
namespace road = flow::road;

gPlayer_Solitaire* Player() { return gcApp::Instance()->GetPlayer(); }

// values and lines run in parallel: lines[i] is what the tile of a level holding values[i] must
// read. Keep both the same length, because the test takes the tile at lines.size() to be the level
// that is open but not yet played.
struct TileCase {
    const char* name;
    const char* edition;  // the settings' edition
    std::vector<std::vector<int32_t>> values;  // levels 0.. of the first pack
    // The tile lines; "%d" stands for the level's special-card count.
    std::vector<std::wstring> lines;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TileCase; without it a failing case would be printed as raw bytes.
void PrintTo(const TileCase& c, std::ostream* os) { *os << c.name; }

class LevelTilesFlow : public ::testing::TestWithParam<TileCase> {
protected:
    // Both files are written before Start, so that the game comes up with this case's edition. A
    // failed ASSERT here makes GoogleTest skip the test body, which can therefore count on a
    // running game and a player.
    void SetUp() override {
        // No lessons: the sample tutorial would lock the buttons it does not teach.
        KCFlowFolders::Write("data/share/main/other/tutorial.xml", "<tutorial/>");
        const std::string settings = KCFlowFolders::Read(KCFlowFolders::Resources() + "/game.plist");
        // The swap relies on the settings naming the pair edition: with no match regex_replace
        // returns the text unchanged, and the case would run in whatever edition the file names.
        // For "pair" it replaces the string with itself.
        KCFlowFolders::Write("game.plist", std::regex_replace(settings, std::regex("<string>pair</string>"),
                                                              std::string("<string>") + GetParam().edition +
                                                                  "</string>"));
        ASSERT_TRUE(game.Start());
        ASSERT_TRUE(game.WaitForLoading());
        ASSERT_TRUE(game.WaitUntil([this] { return game.IsShown("title") && game.IsShown("title_top"); }));
        ASSERT_NE(Player(), nullptr);
        Player()->SetPassedTutorial(true);
    }

    KCGameHarness game;
};

// The results are put straight into the player's record instead of being played, then the screens
// are clicked through from the title to the level list. One level more than the case has values is
// opened, so the bowling case with four results checks five tiles, the last one without a score.
TEST_P(LevelTilesFlow, EachTileReadsItsResult) {
    const TileCase& c = GetParam();
    gPlayer_Solitaire* player = Player();
    player->OpenPack("pack_01", gPlayer_Solitaire::kNormal);
    gPackProgress* record = player->FindPackProgress("pack_01", gPlayer_Solitaire::kNormal);
    ASSERT_NE(record, nullptr);
    while (record->GetLevels().size() < c.values.size() + 1) player->OpenNextLevel("pack_01", gPlayer_Solitaire::kNormal);
    for (size_t i = 0; i < c.values.size(); ++i) record->GetLevel(static_cast<int>(i))->GetValues() = c.values[i];
    // The last level with a result counts as the one played last, not the extra open one: four
    // results give index 3.
    record->SetLastLevel(static_cast<int>(c.values.size()) - 1);

    ASSERT_TRUE(road::Click(game, "title", SG_WINDOW_TITLE::kPlay));
    ASSERT_TRUE(game.WaitForShown("mode_select"));
    // Button 2 leads to the normal packs, the difficulty whose record was filled above.
    ASSERT_TRUE(road::Click(game, "mode_select", 2));
    ASSERT_TRUE(game.WaitForShown("packs"));
    auto* packs = dynamic_cast<gcWindow_Pack*>(game.Find("packs"));
    ASSERT_NE(packs, nullptr);
    ASSERT_FALSE(packs->GetPages().GetItems().empty());
    ASSERT_TRUE(road::ClickTile(game, packs->GetPages().GetItems().front()));
    ASSERT_TRUE(game.WaitUntil([this] { return game.IsShown("levels") && !game.IsOpen("window_black_screen"); }));

    auto* levels = dynamic_cast<SG_WINDOW_LEVEL*>(game.Find("levels"));
    ASSERT_NE(levels, nullptr);
    ASSERT_NE(levels->GetLevelPages(), nullptr);
    const gcPack* pack = gcApp::Instance()->GetPacks()->GetPack(0);
    ASSERT_NE(pack, nullptr);
    const std::vector<KSM::KCPagesItem*> tiles(levels->GetLevelPages()->GetItems().begin(),
                                               levels->GetLevelPages()->GetItems().end());
    // Strictly greater, since the loop below also reads tiles[c.lines.size()].
    ASSERT_GT(tiles.size(), c.lines.size());
    for (size_t i = 0; i <= c.lines.size(); ++i) {
        SCOPED_TRACE(i);
        KSM::KC_GUI_WLABEL* label = KSM::FindWLabel(tiles[i]->GetGui(), 3);
        ASSERT_NE(label, nullptr);
        std::wstring expected;
        if (i < c.lines.size())
            KSM::FormatWString(expected, c.lines[i], pack->GetLevelEntry(static_cast<int>(i))->GetSpecialCount());
        else
            expected = c.edition == std::string("bowling") ? L"" : L"0/" + std::to_wstring(
                                                                           pack->GetLevelEntry(static_cast<int>(i))->GetSpecialCount());
        EXPECT_EQ(label->GetText(), expected) << KSM::WideToUtf8(label->GetText());
    }
    EXPECT_TRUE(game.Screenshot(std::string("polish_level_tiles_") + c.name + ".png"));
}

// Chain adds a level's values up, 4 + 3 giving 7. In bowling ten on the first ball is X, while {0,
// 10} needs the second ball and reads "0 /".
INSTANTIATE_TEST_SUITE_P(
    Editions, LevelTilesFlow,
    ::testing::Values(TileCase{"Pair", "pair", {{6}, {10}, {0}}, {L"6/%d", L"10/%d", L"0/%d"}},
                      TileCase{"Chain", "chain", {{4, 3}}, {L"7/%d"}},
                      TileCase{"Bowling", "bowling", {{7, 3}, {10}, {4, 2}, {0, 10}}, {L"7 /", L"X", L"4 2", L"0 /"}}),
    table_names::ByPrint());

}  // namespace

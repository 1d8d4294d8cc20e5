// A pack level file that holds no cards, played as a player meets it: from
// the levels screen and through "-level". It ends with the finish panel,
// whose texts are filled or not shown, never a format as it stands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/text.h"
#include "engine/gui/label.h"
#include "flow_settings.h"
#include "game/core/packs.h"
#include "game/core/player.h"
#include "game/screens/pack_screens.h"
#include "game/screens/title.h"
#include "harness.h"
#include "road_table.h"

namespace {

using flow::KCFlowFolders;
using flow::KCGameHarness;
namespace road = flow::road;

const char* const kEmptyLevel =
    "<level levelNumber=\"0\" numberOfBonusCards=\"0\" numberOfCardsInStockPile=\"0\" deck=\"\"/>";

struct EmptyLevelCase {
    const char* name;
    const char* edition;
    bool levelKey;  // started with "-level", else from the levels screen
};

void PrintTo(const EmptyLevelCase& c, std::ostream* out) { *out << c.name; }

// The visible labels of a GUI tree (a hidden node hides its subtree).
void VisibleLabels(KSM::KC_GUI_OBJECT* node, std::vector<KSM::KC_GUI_WLABEL*>& out) {
    if (!node || !node->IsVisible()) return;
    if (auto* label = dynamic_cast<KSM::KC_GUI_WLABEL*>(node)) out.push_back(label);
    for (KSM::KC_GUI_OBJECT* child : node->GetChildren()) VisibleLabels(child, out);
}

class EmptyLevelFlow : public ::testing::TestWithParam<EmptyLevelCase> {
protected:
    void SetUp() override {
        // A player who needs no lessons; the first level of the first pack
        // holds no cards.
        KCFlowFolders::Write("data/share/main/other/tutorial.xml", "<tutorial/>");
        KCFlowFolders::Write("Pack01/level_01.xml", kEmptyLevel);
        flow::SelectEdition(GetParam().edition);
    }

    bool ToTheLevel() {
        flow::KSFlowOptions options;
        if (GetParam().levelKey) options.arguments = {"-level", "Pack01/level_01.xml"};
        if (!game.Start(options) || !game.WaitForLoading()) return false;
        if (GetParam().levelKey) return true;
        if (!game.WaitUntil([&] { return game.IsShown("title") && game.IsShown("title_top"); })) return false;
        gcApp::Instance()->GetPlayer()->SetPassedTutorial(true);
        if (!road::Click(game, "title", SG_WINDOW_TITLE::kPlay) || !road::Click(game, "mode_select", 2)) return false;
        auto* packs = dynamic_cast<gcWindow_Pack*>(game.Find("packs"));
        if (!game.WaitForShown("packs") || !packs || !road::ClickTile(game, packs->GetPages().GetItems().front()))
            return false;
        if (!game.WaitUntil([&] { return game.IsShown("levels") && !game.IsOpen("window_black_screen"); })) return false;
        auto* levels = dynamic_cast<SG_WINDOW_LEVEL*>(game.Find("levels"));
        return levels && road::ClickTile(game, levels->GetLevelPages()->GetItems().front());
    }

    // Under the chain rules the level ends as it opens; under the pair rules
    // the player goes through the stock's tries, each press on it a try.
    bool ToTheFinish() {
        for (int press = 0; press < 6; ++press) {
            if (!game.WaitUntil([&] { return game.IsShown("gameplay_finish") || road::LevelAtRest(game); }))
                return false;
            if (game.IsShown("gameplay_finish")) return true;
            if (!game.ClickStock()) return false;
        }
        return game.WaitForShown("gameplay_finish");
    }

    std::wstring Text(int32_t id) {
        auto* label = dynamic_cast<KSM::KC_GUI_WLABEL*>(game.Widget("gameplay_finish", id));
        return label ? label->GetText() : L"<none>";
    }
    bool Visible(int32_t id) {
        KSM::KC_GUI_OBJECT* object = game.Widget("gameplay_finish", id);
        return object && object->IsVisible();
    }

    KCGameHarness game;
};

TEST_P(EmptyLevelFlow, TheFinishPanelShowsNoFormatAsItStands) {
    ASSERT_TRUE(ToTheLevel());
    ASSERT_TRUE(ToTheFinish());
    EXPECT_TRUE(game.Level()->IsLevelLoaded());
    EXPECT_TRUE(game.Level()->GetBoard().GetBoardCards().empty());

    std::vector<KSM::KC_GUI_WLABEL*> labels;
    VisibleLabels(game.Find("gameplay_finish")->GetGuiRoot()->GetRoot(), labels);
    EXPECT_FALSE(labels.empty());
    for (KSM::KC_GUI_WLABEL* label : labels)
        EXPECT_EQ(label->GetText().find(L'%'), std::wstring::npos)
            << "label " << label->GetId() << ": " << KSM::WideToUtf8(label->GetText());

    if (GetParam().levelKey) {
        // No stored record: the panel gets no lines, and no pack asks for
        // points.
        for (int32_t id : {5, 6, 7, 8}) EXPECT_FALSE(Visible(id)) << id;
    } else {
        EXPECT_EQ(Text(4), L"Cards: 0");
        EXPECT_EQ(Text(5), L"Level 1");
        EXPECT_EQ(Text(6), L"Best: 0/0");
        EXPECT_EQ(Text(7), L"This game: 0/0");
        for (int32_t id : {4, 5, 6, 7}) EXPECT_TRUE(Visible(id)) << id;
        EXPECT_FALSE(Visible(8)) << "not the last level";
    }
    EXPECT_TRUE(game.Screenshot(std::string("finish_empty_level_") + GetParam().name + ".png"));

    // Restart works on the empty level as on any other.
    ASSERT_TRUE(road::Click(game, "gameplay_finish", 2));
    ASSERT_TRUE(game.WaitForGone("gameplay_finish"));
    ASSERT_TRUE(ToTheFinish());
}

INSTANTIATE_TEST_SUITE_P(Roads, EmptyLevelFlow,
                         ::testing::Values(EmptyLevelCase{"chain_levels", "chain", false},
                                           EmptyLevelCase{"chain_level_key", "chain", true},
                                           EmptyLevelCase{"pair_level_key", "pair", true}),
                         [](const ::testing::TestParamInfo<EmptyLevelCase>& info) { return std::string(info.param.name); });

}  // namespace

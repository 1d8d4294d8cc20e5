// The pieces of the pack and level screens that need no running game: the
// tutorial's disabled widgets and the score rows' slashes.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include <pugixml.hpp>

#include "game/core/tutorial.h"
#include "game/screens/pack_screens.h"
#include "support/table_names.h"

namespace {

// Feeds small tables to two pieces of screen logic without starting the game. For the tutorial,
// this window and a one-entry step are built from XML, the step's entry is applied to the window
// and then undone, and the widgets' enabled state is checked after each call. For the score rows,
// a line goes in and the shown text is compared. The ids 0, 1 and 3 leave a gap, so an entry can
// also name a widget that does not exist.
constexpr const char* kModeWindow = R"(<window _type="SG_WINDOW_GAME_MODE" _name="mode_select">
  <GUI>
    <WLABEL ID="0" FONT="f" FONT_TEXTURE="t" TEXT="zero"/>
    <WLABEL ID="1" FONT="f" FONT_TEXTURE="t" TEXT="one"/>
    <WLABEL ID="3" FONT="f" FONT_TEXTURE="t" TEXT="three"/>
  </GUI>
</window>)";

struct TutorialCase {
    const char* name;
    const char* entry;
    int disabledId;  // -1: nothing changes
};
void PrintTo(const TutorialCase& c, std::ostream* os) { *os << c.name; }

class TutorialElements : public ::testing::TestWithParam<TutorialCase> {};

TEST_P(TutorialElements, OnlyTheWindowsOwnNameDotIdCounts) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(kModeWindow));
    SG_WINDOW_GAME_MODE window;
    window.Load(document.document_element());
    // The entries are matched against this name. Were it wrong, every row that expects no change
    // would pass for the wrong reason.
    ASSERT_EQ(window.GetName(), "mode_select");

    pugi::xml_document stepDocument;
    const std::string step = std::string("<step><disable_gui><item value=\"") + GetParam().entry +
                             "\"/></disable_gui></step>";
    ASSERT_TRUE(stepDocument.load_string(step.c_str()));
    KCTutorialStep tutorialStep(0, nullptr, stepDocument.document_element());

    gcWindow_Pack::OnTutorialElements(&window, &tutorialStep);
    for (int id : {0, 1, 3}) {
        SCOPED_TRACE(id);
        // With disabledId 3, widgets 0 and 1 must stay enabled and 3 must not; with -1 the
        // comparison holds for none, so all three must stay enabled.
        EXPECT_EQ(window.GetGuiRoot()->FindById(id)->IsEnabled(), id != GetParam().disabledId);
    }
    gcWindow_Pack::OnTutorialElementsDone(&window, &tutorialStep);
    for (int id : {0, 1, 3})
        EXPECT_TRUE(window.GetGuiRoot()->FindById(id)->IsEnabled());
}

// Several rows name ids that a loose reading would accept: "1x" read as 1 would disable widget 1,
// and the empty id after "mode_select." read as 0 would disable widget 0.
INSTANTIATE_TEST_SUITE_P(Table, TutorialElements,
                         ::testing::Values(TutorialCase{"OwnWidget", "mode_select.3", 3},
                                           TutorialCase{"OtherWindow", "packs.1", -1},
                                           TutorialCase{"LongerNameSharingThePrefix", "mode_select_pack_lock.1", -1},
                                           TutorialCase{"BareName", "mode_select", -1},
                                           TutorialCase{"NameAndDotOnly", "mode_select.", -1},
                                           TutorialCase{"IdWithTrailingText", "mode_select.1x", -1},
                                           TutorialCase{"MissingId", "mode_select.7", -1}),
                         table_names::ByPrint());

struct SlashCase {
    const char* name;
    const wchar_t* line;
    const wchar_t* shown;
};
void PrintTo(const SlashCase& c, std::ostream* os) { *os << c.name; }

class ScoreRowSlashes : public ::testing::TestWithParam<SlashCase> {};

// Positions count from zero. In "4/5/X" the slashes stand at 1 and 3 and the last position is 4,
// so both become blanks; in "5/" the slash at 1 is itself the last character and stays.
TEST_P(ScoreRowSlashes, OddPositionsButTheLastBecomeBlanks) {
    EXPECT_EQ(gLevel_Score_Item::BlankOddSlashes(GetParam().line), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Table, ScoreRowSlashes,
                         ::testing::Values(SlashCase{"SpareMarkAtOne", L"5/ 3", L"5  3"},
                                           SlashCase{"EvenPositionStays", L"/5", L"/5"},
                                           SlashCase{"LastCharacterStays", L"5/", L"5/"},
                                           SlashCase{"SeveralFrames", L"4/5/X", L"4 5 X"},
                                           SlashCase{"Empty", L"", L""}),
                         table_names::ByPrint());

}  // namespace

// The sample tutorial on the screens: its steps follow the game's triggers,
// its overlay's skip button asks first and pauses meanwhile, and who has
// passed it (or is not there) sees nothing.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/files/resource_repository.h"
#include "game/core/player.h"
#include "game/core/tutorial.h"
#include "screens_fixture.h"

namespace {

using game_test::GameFolders;
using game_test::ScreensFixture;

// Runs the sample tutorial inside the started game and checks which step is current after a chain
// of triggers. Start loads the steps into the application's own tutorial, makes the game's
// tutorial object its delegate and loads the resources. A test then makes a player current,
// because without one no step opens. Trigger hands a name straight to the tutorial object, as if a
// window or the level had reported it, while PressSkip clicks the real button on the overlay.
class SampleTutorialTest : public ScreensFixture {
protected:
    void Start(const char* file = "data/share/main/other tutorial.xml") {
        StartScreens();
        tutorial = App()->GetTutorial();
        pugi::xml_document* steps = KSM::gResourceRepository->GetXml(file);
        ASSERT_NE(steps, nullptr);
        ASSERT_TRUE(tutorial->Load(steps->document_element(), App()->GetStrings()));
        KSM::gResourceRepository->Release(file);
        tutorial->SetDelegate(App()->GetGame()->GetTutorialObject());
        tutorial->LoadResources();
    }
    void Trigger(const std::string& name) { App()->GetGame()->GetTutorialObject()->Trigger(name); }
        // The skip button of the current step's overlay.
    void PressSkip() {
        // Needs a running step whose overlay has a skip button. The click goes to the button's
        // world position, cut to whole pixels, so it follows the overlay's layout.
        const KSM::KS_VECTOR3 at = tutorial->GetCurrentStep()->GetGui()->FindById(KCTutorial::kSkipButtonId)->GetTransform()->GetWorld().position;
        Click(static_cast<int>(at.x), static_cast<int>(at.y));
    }

    // Set by Start and null before it. It belongs to the application and is not deleted here.
    KCTutorial* tutorial = nullptr;
};

// One row of the trigger table: the triggers are fired in order for a new player and the position
// is compared afterwards. Steps count from 0, so current 3 with lastCompleted 2 means that three
// steps are done and the fourth is running.
struct TriggerCase {
    const char* name;
    std::vector<const char*> triggers;
    int current;        // the step running afterwards, -1 none
    int lastCompleted;  // -1 none
};

// The test framework finds this function by its name and prints the case's name with it; otherwise
// it would print the raw bytes of the struct.
void PrintTo(const TriggerCase& c, std::ostream* os) { *os << c.name; }

class SampleTutorialTriggers : public SampleTutorialTest, public ::testing::WithParamInterface<TriggerCase> {};

TEST_P(SampleTutorialTriggers, StepsFollowTheGamesTriggers) {
    Start();
    MakeCurrent(L"Pupil");
    for (const char* trigger : GetParam().triggers)
        Trigger(trigger);
    EXPECT_EQ(tutorial->GetCurrentIndex(), GetParam().current);
    EXPECT_EQ(tutorial->GetLastCompleted(), GetParam().lastCompleted);
}

// The shared beginning of the later cases. It completes steps 0 to 2 and leaves step 3 running, as
// TheFirstLevelAsksForTheStock checks.
const std::vector<const char*> kIntoTheLevel = {"open.title",  "open.mode_select", "click.mode_select.2",
                                                "open.packs",  "open.levels",      "close.levels",
                                                "open.pack.0.level.0"};

// Takes the first list by value, so the shared beginning stays unchanged and each case gets its
// own longer copy.
std::vector<const char*> Then(std::vector<const char*> first, std::initializer_list<const char*> more) {
    first.insert(first.end(), more);
    return first;
}

// The expected pairs follow the steps: after kIntoTheLevel, "level.use.add_deck" completes step 3
// and opens 4, and "level.cards.compare" completes 4 and opens 5. Opening the same level again
// takes 4 back to 3, with 2 as the last completed. At the end no step is left, hence -1 and 5. The
// names become test suffixes, so they hold letters only.
INSTANTIATE_TEST_SUITE_P(
    Sample, SampleTutorialTriggers,
    ::testing::Values(
        TriggerCase{"NothingBeforeTheDifficulty", {"open.title", "open.options", "close.options"}, -1, -1},
        TriggerCase{"TheDifficultyScreenOpensTheFirstStep", {"open.mode_select"}, 0, -1},
        TriggerCase{"TheLevelsBackRewindsToThePacks",
                    {"open.mode_select", "click.mode_select.2", "open.packs", "open.levels", "click.levels.1", "open.packs"},
                    1, 0},
        TriggerCase{"AnotherLevelOpensNoTableStep", Then({"open.mode_select", "click.mode_select.2", "open.packs",
                                                          "open.levels", "close.levels"}, {"open.pack.1.level.0"}),
                    -1, 2},
        TriggerCase{"TheFirstLevelAsksForTheStock", kIntoTheLevel, 3, 2},
        TriggerCase{"TheDealOpensThePairStep", Then(kIntoTheLevel, {"level.use.add_deck"}), 4, 3},
        TriggerCase{"ARestartRewindsToTheStockStep",
                    Then(kIntoTheLevel, {"level.use.add_deck", "open.pack.0.level.0"}), 3, 2},
        TriggerCase{"ThePairOpensTheLastStep", Then(kIntoTheLevel, {"level.use.add_deck", "level.cards.compare"}), 5, 4},
        TriggerCase{"TheNextChosenCardEndsIt",
                    Then(kIntoTheLevel, {"level.use.add_deck", "level.cards.compare", "level.click", "level.cards.select"}),
                    -1, 5}),
    [](const ::testing::TestParamInfo<TriggerCase>& info) { return std::string(info.param.name); });

TEST_F(SampleTutorialTest, TheWholeTutorialSetsThePassedFlagAndAPassedPlayerSeesNothing) {
    Start();
    gPlayer_Solitaire* pupil = MakeCurrent(L"Pupil");
    // The same road as in the last case but without "level.click", which the final step does not
    // need.
    for (const char* t : Then(kIntoTheLevel, {"level.use.add_deck", "level.cards.compare", "level.cards.select"}))
        Trigger(t);
    EXPECT_TRUE(pupil->HasPassedTutorial());
    // Selected anew, as on a later visit: the trigger that opens step 0 for a new player must now
    // open nothing.
    App()->GetGame()->SelectPlayer(pupil);
    Trigger("open.mode_select");
    EXPECT_EQ(tutorial->GetCurrentIndex(), -1) << "a passed player never sees a step";
}

TEST_F(SampleTutorialTest, APlayerSwitchResetsThePositionAndNoPlayerSeesNothing) {
    Start();
    gPlayer_Solitaire* first = MakeCurrent(L"First");
    Trigger("open.mode_select");
    Trigger("click.mode_select.2");
    EXPECT_EQ(tutorial->GetLastCompleted(), 0);
    // The first player had completed step 0; the second must start with no step running and none
    // completed.
    MakeCurrent(L"Second");
    EXPECT_EQ(tutorial->GetCurrentIndex(), -1);
    EXPECT_EQ(tutorial->GetLastCompleted(), -1);
    App()->GetGame()->SelectPlayer(nullptr);
    Trigger("open.mode_select");
    EXPECT_EQ(tutorial->GetCurrentIndex(), -1) << "without a player the tutorial counts as passed";
    // Losing the current player must not mark the tutorial as passed for someone who had only
    // begun it.
    EXPECT_FALSE(first->HasPassedTutorial());
}

TEST_F(SampleTutorialTest, AnAnyOpenStartsOnTheNextTriggerOfAnyKind) {
    Start("data/share/main/other tutorial_chain.xml");
    MakeCurrent(L"Chainer");
    Trigger("open.pack.0.level.0");
    Trigger("level.cards.compare");
    EXPECT_EQ(tutorial->GetCurrentIndex(), 1);
    pugi::xml_document doc;
    // The step elements are called s here and step in other documents; both are counted as steps.
    ASSERT_TRUE(doc.load_string("<t><s open=\"open.title\" compleat=\"click.title.1\"/><s open=\"any\" compleat=\"x\"/></t>"));
    KCTutorial own;
    // Loads without a string table: null is accepted for these steps, which have no texts.
    ASSERT_TRUE(own.Load(doc.document_element(), nullptr));
    EXPECT_EQ(own.GetStepCount(), 2);
}

TEST_F(SampleTutorialTest, TheSkipButtonAsksFirstAndPausesTheOverlayMeanwhile) {
    Start();
    gPlayer_Solitaire* pupil = MakeCurrent(L"Pupil");
    Trigger("open.mode_select");
    ASSERT_EQ(tutorial->GetCurrentIndex(), 0);
    Screenshot("screen_tutorial_overlay");

    PressSkip();
    Settle();
    ASSERT_TRUE(IsOpen("tutorial_skip"));
    EXPECT_TRUE(tutorial->IsPaused());
    EXPECT_FALSE(tutorial->OnPress()) << "the paused overlay takes no input";
    // Widget 4 answers no and widget 3 answers yes. The no is tried first because it leaves step 0
    // running, so the skip button is there to be pressed again.
    ClickWidget("tutorial_skip", 4);
    Settle();
    EXPECT_FALSE(IsOpen("tutorial_skip"));
    EXPECT_FALSE(tutorial->IsPaused());
    EXPECT_EQ(tutorial->GetCurrentIndex(), 0) << "no: the step goes on";
    EXPECT_FALSE(pupil->HasPassedTutorial());

    PressSkip();
    Settle();
    ASSERT_TRUE(IsOpen("tutorial_skip"));
    ClickWidget("tutorial_skip", 3);
    Settle();
    EXPECT_FALSE(tutorial->IsPaused());
    EXPECT_EQ(tutorial->GetCurrentIndex(), -1);
    EXPECT_TRUE(pupil->HasPassedTutorial()) << "yes: the tutorial is finished";
    App()->GetGame()->SaveAll();

    // A separate list read back from the user folder, so the flag checked below cannot come from
    // the player in memory. SaveAll has to run before it.
    KCPlayerList reread;
    ASSERT_TRUE(reread.Load(GameFolders::UserFolder()));
    ASSERT_NE(reread.Find(L"Pupil"), nullptr);
    EXPECT_TRUE(reread.Find(L"Pupil")->HasPassedTutorial()) << "the flag is in players.save";
}

}  // namespace

// The tutorial's position: triggers open, complete and cancel steps, "any"
// matches everything, a cancel rewinds to the last checkpoint, and a player
// who passed it sees nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <pugixml.hpp>

#include "game/core/game.h"
#include "game/core/packs.h"
#include "game/core/player.h"
#include "game/core/tutorial.h"
#include "game/screens/pack_screens.h"
#include "game_fixture.h"

namespace {

using game_test::EngineFixture;

// Feeds trigger names to a tutorial built from short inline documents and checks its position and
// the events it sends. Load comes first in each test: it starts the game, loads the steps,
// connects the delegate and the player, and subscribes the recorder. The recorder turns the step
// events into lines of text, so that starts and completions can be compared as one ordered list.
// The resources of the overlays are not loaded here.
class StepRecorder : public KSM::gListener {
public:
    // Binding only ties each event to its method; the events arrive once Load has subscribed the
    // recorder to the bus.
    StepRecorder() {
        BindGameEvent<GameEvent::TutorialStepStarted, &StepRecorder::Started>(this);
        BindGameEvent<GameEvent::TutorialStepCompleted, &StepRecorder::Completed>(this);
        BindGameEvent<GameEvent::TutorialFinished, &StepRecorder::Finished>(this);
    }
    void Started(KCTutorialStep* step) { log.push_back("start " + std::to_string(step->GetIndex())); }
    void Completed(KCTutorialStep* step) { log.push_back("done " + std::to_string(step->GetIndex())); }
    void Finished() { log.push_back("finished"); }
    std::vector<std::string> log;
};

class TutorialTest : public EngineFixture {
protected:
    void Load(const char* steps) {
        ASSERT_TRUE(StartGame());
        ASSERT_TRUE(document.load_string(steps));
        tutorial = App()->GetTutorial();
        ASSERT_TRUE(tutorial->Load(document.document_element(), App()->GetStrings()));
        tutorial->SetDelegate(App()->GetGame()->GetTutorialObject());
        // The fixture's own player is handed to the tutorial directly, without being selected in
        // the game.
        tutorial->SetPlayer(&player);
        App()->GetEventBus()->Subscribe(&recorder);
    }
    void Trigger(const std::string& name) { App()->GetGame()->GetTutorialObject()->Trigger(name); }

    // Nodes of a pugixml document are valid only as long as the document, so it is kept for the
    // whole test and not just during Load.
    pugi::xml_document document;
    KCTutorial* tutorial = nullptr;
    // The tutorial gets a pointer to this object, so the passed flag can be read here after the
    // last step.
    gPlayer_Solitaire player;
    StepRecorder recorder;
};

TEST_F(TutorialTest, OneTriggerCanCompleteAStepAndOpenTheNext) {
    Load("<t><step open=\"open.title\" compleat=\"click.title.1\"/>"
         "<step open=\"click.title.1\" compleat=\"any\"/><step open=\"any\" compleat=\"level.show\"/></t>");
    Trigger("open.options");
    EXPECT_EQ(tutorial->GetCurrentIndex(), -1);
    Trigger("open.title");
    // This name completes step 0 and opens step 1 within one call, which is why "done 0" and
    // "start 1" follow each other in the log.
    Trigger("click.title.1");
    EXPECT_EQ(tutorial->GetCurrentIndex(), 1);
    // "any" completes on whatever comes, and the next step opens on "any".
    Trigger("level.click");
    EXPECT_EQ(tutorial->GetCurrentIndex(), 2);
    Trigger("level.show");
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"start 0", "done 0", "start 1", "done 1", "start 2",
                                                      "done 2", "finished"}));
    EXPECT_TRUE(player.HasPassedTutorial());
    // A player who passed it never sees a step again.
    tutorial->SetPlayer(&player);
    Trigger("open.title");
    EXPECT_EQ(tutorial->GetCurrentIndex(), -1);
}

TEST_F(TutorialTest, HidingRewindsToTheNearestCheckpoint) {
    // Step 3 is the only checkpoint and step 5 the only one that can be hidden.
    Load("<t><step open=\"a\" compleat=\"b\"/><step open=\"a\" compleat=\"b\"/><step open=\"a\" compleat=\"b\"/>"
         "<step open=\"a\" compleat=\"b\" checkpoint=\"true\"/><step open=\"a\" compleat=\"b\"/>"
         "<step open=\"a\" compleat=\"b\" hide=\"close.level||x\"/></t>");
    // Each round starts a step with "a" and completes it with "b", so five rounds finish steps 0
    // to 4.
    for (int i = 0; i < 5; ++i) {
        Trigger("a");
        Trigger("b");
    }
    EXPECT_EQ(tutorial->GetLastCompleted(), 4);
    Trigger("a");
    ASSERT_EQ(tutorial->GetCurrentIndex(), 5);
    // The attribute "close.level||x" is split at the double bar; either name alone hides the step.
    EXPECT_EQ(tutorial->GetStep(5)->GetHide(), (std::vector<std::string>{"close.level", "x"}));
    Trigger("close.level");
    EXPECT_EQ(tutorial->GetCurrentIndex(), -1);
    ASSERT_NE(tutorial->GetNextStep(), nullptr);
    // The rewind goes from step 5 to the checkpoint itself, so steps 3 and 4 have to be played
    // again.
    EXPECT_EQ(tutorial->GetNextStep()->GetIndex(), 3u);
}

TEST_F(TutorialTest, WithoutACheckpointAHideGoesBackToTheFirstStep) {
    Load("<t><step open=\"a\" compleat=\"b\"/><step open=\"a\" compleat=\"b\"/><step open=\"a\" hide=\"any\"/></t>");
    for (int i = 0; i < 2; ++i) {
        Trigger("a");
        Trigger("b");
    }
    Trigger("a");
    // Any name will do here, since the third step hides on "any".
    Trigger("whatever");
    EXPECT_EQ(tutorial->GetNextStep()->GetIndex(), 0u);
}

TEST_F(TutorialTest, TheLevelShownTriggerNamesTheLevelThenThePack) {
    Load("<t><step open=\"open.pack.2.level.0\"/></t>");
    App()->GetPacks()->Load();
    // Pack 0 and level 2 give "open.pack.2.level.0": the number after "pack" is the level and the
    // one after "level" is the pack. The two differ, so a swapped order would fail.
    App()->GetPacks()->SelectPack(0);
    App()->GetPacks()->SetCurrentLevel(2);
    SendGameEvent<GameEvent::LevelShown>(App()->GetEventBus());
    // Delivers the event before the position is checked.
    App()->GetEventBus()->Flush();
    EXPECT_EQ(tutorial->GetCurrentIndex(), 0);
}

TEST_F(TutorialTest, WindowReportsAreTriggers) {
    Load("<t><step open=\"open.title\"/></t>");
    gcTutorialObject::OnWindowReport(App()->GetGame()->GetTutorialObject(), "open.title");
    EXPECT_EQ(tutorial->GetCurrentIndex(), 0);
}

// A step that is hidden gives back the widgets it disabled, as a completed
// one does: the mode screen's back button works again at once.
TEST_F(TutorialTest, AHiddenStepGivesBackTheWidgetsItDisabled) {
    Load("<t><step open=\"open.mode_select\" compleat=\"click.mode_select.2\" hide=\"close.mode_select\">"
         "<disable_gui><item value=\"mode_select.1\"/><item value=\"mode_select.3\"/></disable_gui></step></t>");
    pugi::xml_document windowDocument;
    ASSERT_TRUE(windowDocument.load_string(
        "<window _type=\"SG_WINDOW_GAME_MODE\" _name=\"mode_select\"><GUI>"
        "<WLABEL ID=\"1\" FONT=\"f\" FONT_TEXTURE=\"t\" TEXT=\"back\"/>"
        "<WLABEL ID=\"2\" FONT=\"f\" FONT_TEXTURE=\"t\" TEXT=\"normal\"/>"
        "<WLABEL ID=\"3\" FONT=\"f\" FONT_TEXTURE=\"t\" TEXT=\"hard\"/></GUI></window>"));
    // The window is built before the step starts, so its widgets exist when "mode_select.1" and
    // "mode_select.3", a window's name and a widget's id, are looked up.
    SG_WINDOW_GAME_MODE window;
    window.Load(windowDocument.document_element());
    auto enabled = [&](int id) { return window.GetGuiRoot()->FindById(id)->IsEnabled(); };

    Trigger("open.mode_select");
    ASSERT_EQ(tutorial->GetCurrentIndex(), 0);
    EXPECT_FALSE(enabled(1));
    // Widget 2 is not on the step's list and stays usable: its click is what completes the step.
    EXPECT_TRUE(enabled(2));
    EXPECT_FALSE(enabled(3));
    Trigger("close.mode_select");
    EXPECT_EQ(tutorial->GetCurrentIndex(), -1);
    EXPECT_TRUE(enabled(1));
    EXPECT_TRUE(enabled(3));
    // A hidden step reports "done 0" like a completed one, but no "finished" follows, although it
    // is the only step.
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"start 0", "done 0"}));
    // The step runs again on its trigger and disables them again.
    Trigger("open.mode_select");
    EXPECT_FALSE(enabled(1));
}

}  // namespace

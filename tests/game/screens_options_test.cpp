// The options screen, help and credits driven by pointer: live changes reach
// the player and the bus, Cancel and OK, the face and back choices, the
// small-screen form, and the roads to help and credits and back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/gui/checkbox.h"
#include "engine/gui/label.h"
#include "engine/gui/slider.h"
#include "engine/services/event_bus.h"
#include "engine/sound/sound_bank.h"
#include "game/core/game_events.h"
#include "game/core/player.h"
#include "game/screens/help_window.h"
#include "game/screens/options_window.h"
#include "screens_fixture.h"

namespace {

using game_test::GameFolders;
using game_test::ScreensFixture;

// Records each option event as a number, so a test can compare order and repetition as well as
// occurrence. A test calls Start, which loads the windows and the sound bank, makes a player
// current and subscribes the recorder. OpenOptions then waits for the window to settle and empties
// the record, leaving only what the test's own clicks cause. Clicks go through the fixture's SDL
// events to the widgets, and their effect is read back from the player, the sound group and the
// record.
class OptionEvents : public KSM::gListener {
public:
    OptionEvents() {
        BindGameEvent<GameEvent::OptionSoundsChanged, &OptionEvents::Sounds>(this);
        BindGameEvent<GameEvent::OptionMusicChanged, &OptionEvents::Music>(this);
        BindGameEvent<GameEvent::OptionFullscreenChanged, &OptionEvents::Fullscreen>(this);
        BindGameEvent<GameEvent::OptionCursorChanged, &OptionEvents::Cursor>(this);
        BindGameEvent<GameEvent::OptionCardBackChanged, &OptionEvents::Back>(this);
        BindGameEvent<GameEvent::OptionCardFacesChanged, &OptionEvents::Faces>(this);
    }
    // The numbers belong to these tests alone, one per handler. An expected list of {0, 1, 4, 5,
    // 2, 3} therefore reads sounds, music, back, faces, fullscreen, cursor; renumbering a handler
    // means changing the lists in the tests.
    void Sounds() { ids.push_back(0); }
    void Music() { ids.push_back(1); }
    void Fullscreen() { ids.push_back(2); }
    void Cursor() { ids.push_back(3); }
    void Back() { ids.push_back(4); }
    void Faces() { ids.push_back(5); }
    std::vector<int> ids;
};

class OptionsScreenTest : public ScreensFixture {
protected:
    void Start(int width = 1600, int height = 1200, const std::string& language = "") {
        StartScreens(width, height, language);
        pugi::xml_document* sounds = KSM::gResourceRepository->GetXml("data/share/main/other sound.xml");
        ASSERT_NE(sounds, nullptr);
        // SoundsGain looks up the group "sounds" in this bank, so the bank is filled here before
        // any test reads a gain. The document is released under the same path it was fetched by.
        App()->GetSoundBank()->load(sounds->document_element());
        KSM::gResourceRepository->Release("data/share/main/other sound.xml");
        player = MakeCurrent(L"Olga");
        App()->GetEventBus()->Subscribe(&events);
    }
    void OpenOptions() {
        // The cast gives null both when nothing opened and when the window is of another class, so
        // the assertion below covers both.
        options = dynamic_cast<SG_WINDOW_OPTIONS*>(windows->Open("options"));
        ASSERT_NE(options, nullptr);
        // A widget's place is read at the moment of the click, so the showing has to finish first:
        // 60 frames of 1/60 s, one second in all. Events sent during that time are dropped by the
        // clear that follows.
        Settle();
        events.ids.clear();
    }
    float SoundsGain() { return App()->GetSoundBank()->getGroup("sounds")->volume; }
    // The item's checkbox is the click target, so its world position is used and not the item's
    // own. The cast is unchecked: index must exist and the pages must hold gOptionsPagesItem
    // objects.
    KSM::KS_VECTOR3 ItemCentre(gOptionsPages* pages, size_t index) {
        return static_cast<gOptionsPagesItem*>(pages->ItemAt(index))->GetCheckbox()->GetTransform()->GetWorld().position;
    }
    void ClickItem(gOptionsPages* pages, size_t index) {
        const KSM::KS_VECTOR3 p = ItemCentre(pages, index);
        Click(static_cast<int>(p.x), static_cast<int>(p.y));
    }
    // Gives the place of the moving runner, which differs from the slider's own place and changes
    // with its value. The id must be that of a slider in the open options window, since the cast
    // result is used directly.
    KSM::KS_VECTOR3 Runner(int32_t id) {
        auto* slider = dynamic_cast<KSM::KC_GUI_SIMPLE_SLIDER*>(options->GetGuiRoot()->FindById(id));
        return slider->GetRunnerTransform().GetWorld().position;
    }

    gPlayer_Solitaire* player = nullptr;
    SG_WINDOW_OPTIONS* options = nullptr;
    OptionEvents events;
};

TEST_F(OptionsScreenTest, DraggingTheSoundSliderChangesTheGainWhileItMovesAndCancelRestoresIt) {
    Start();
    // Set before the window opens, because the sliders take their values from the player on
    // showing. Two different values would also reveal sliders that had been swapped.
    player->SetSoundVolume(0.5f);
    player->SetMusicVolume(0.25f);
    OpenOptions();
    EXPECT_FLOAT_EQ(options->GetSlider9(), 0.5f);
    EXPECT_FLOAT_EQ(options->GetSlider10(), 0.25f);
    Screenshot("screen_options");

    // Read once, before the drag. The moves below are offsets from this fixed start, x + 20 to x +
    // 120 in steps of 20, which gives six gains; reading the runner again in the loop would add
    // its own movement to each offset.
    const KSM::KS_VECTOR3 runner = Runner(SG_WINDOW_OPTIONS::kSounds);
    MoveTo(static_cast<int>(runner.x), static_cast<int>(runner.y));
    Button(true);
    std::vector<float> gains;
    for (int dx = 20; dx <= 120; dx += 20) {
        MoveTo(static_cast<int>(runner.x) + dx, static_cast<int>(runner.y));
        gains.push_back(SoundsGain());
    }
    Button(false);
    ASSERT_EQ(gains.size(), 6u);
    for (size_t i = 1; i < gains.size(); ++i)
        EXPECT_GT(gains[i], gains[i - 1]) << "the gain follows the drag, step " << i;
    // The drag began at 0.5, so passing 0.6 shows a real change, and the next check shows that the
    // player's value and the group's gain moved together.
    EXPECT_GT(player->GetSoundVolume(), 0.6f);
    EXPECT_FLOAT_EQ(SoundsGain(), player->GetSoundVolume());
    ASSERT_FALSE(events.ids.empty());
    EXPECT_EQ(events.ids.front(), 0);

    // Drops the drag's events so the comparison below sees Cancel alone. Six events are expected
    // although only the sound volume was changed. The checks come before Settle, so the values
    // must be back after the click and its single frame, not once the window has finished hiding.
    events.ids.clear();
    ClickWidget("options", SG_WINDOW_OPTIONS::kCancel);
    EXPECT_EQ(events.ids, (std::vector<int>{0, 1, 4, 5, 2, 3})) << "every option is announced again, in order";
    EXPECT_FLOAT_EQ(player->GetSoundVolume(), 0.5f);
    EXPECT_FLOAT_EQ(SoundsGain(), 0.5f);
    Settle();
    EXPECT_FALSE(IsOpen("options"));
}

TEST_F(OptionsScreenTest, OkWritesTheProfilesAndTheSettings) {
    Start();
    OpenOptions();
    const std::string folder = GameFolders::UserFolder();
    // Any earlier copies are removed so that finding the files later proves OK wrote them.
    // Removing a file that does not exist is no error here.
    std::filesystem::remove(folder + "players.save");
    std::filesystem::remove(folder + "game.plist");
    ClickWidget("options", SG_WINDOW_OPTIONS::kCursor);
    EXPECT_EQ(events.ids, (std::vector<int>{3}));
    EXPECT_FALSE(player->HasGameCursor());
    ClickWidget("options", SG_WINDOW_OPTIONS::kOk);
    // Checked before Settle: both files must be written by the click itself, while the window may
    // still be hiding.
    EXPECT_TRUE(std::filesystem::exists(folder + "players.save"));
    EXPECT_TRUE(std::filesystem::exists(folder + "game.plist"));
    Settle();
    EXPECT_FALSE(IsOpen("options"));
    EXPECT_FALSE(player->HasGameCursor()) << "OK keeps the change";
}

TEST_F(OptionsScreenTest, AFaceClickReloadsTheTextureAndABackClickSendsItsEvent) {
    Start();
    OpenOptions();
    gOptionsPages* faces = options->GetFacesPages();
    gOptionsPages* backs = options->GetBacksPages();
    ASSERT_NE(faces, nullptr);
    ASSERT_NE(backs, nullptr);
    ASSERT_EQ(faces->GetItems().size(), App()->GetCardFaces().size()) << "one choice per face set";
    ASSERT_EQ(backs->GetItems().size(), 12u);
    EXPECT_EQ(faces->GetSelectedIndex(), 0u);

    // Index 1 is the second face set, and the same number must appear in the player's counter. The
    // first item must lose its mark, as only one face can be chosen.
    ClickItem(faces, 1);
    EXPECT_EQ(events.ids, (std::vector<int>{5}));
    EXPECT_EQ(player->GetCounter("player_faces_id"), 1);
    EXPECT_EQ(faces->GetSelectedIndex(), 1u);
    EXPECT_FALSE(static_cast<gOptionsPagesItem*>(faces->ItemAt(0))->GetCheckbox()->IsChecked());
    EXPECT_NE(player->GetFacesTexture(), nullptr);

    // A second click on a marked checkbox could clear it. Here the mark must stay and the event
    // must still be sent.
    events.ids.clear();
    ClickItem(faces, 1);
    EXPECT_EQ(events.ids, (std::vector<int>{5})) << "the selected face still reloads and announces";
    EXPECT_TRUE(static_cast<gOptionsPagesItem*>(faces->ItemAt(1))->GetCheckbox()->IsChecked());

    events.ids.clear();
    // Backs keep their own counter and event: index 7 gives a counter of 7 and event 4, with no
    // faces event beside it.
    ClickItem(backs, 7);
    EXPECT_EQ(events.ids, (std::vector<int>{4}));
    EXPECT_EQ(player->GetCounter("player_back_id"), 7);
    EXPECT_EQ(backs->GetSelectedIndex(), 7u);
    Screenshot("screen_options_choices");
}

// The box must be disabled as well as hidden, so it is out of use and not merely out of sight.
TEST_F(OptionsScreenTest, ASmallScreenHidesTheFullscreenChoice) {
    Start(800, 600);
    OpenOptions();
    KSM::KC_GUI_OBJECT* box = options->GetGuiRoot()->FindById(SG_WINDOW_OPTIONS::kFullscreen);
    KSM::KC_GUI_OBJECT* caption = options->GetGuiRoot()->FindById(SG_WINDOW_OPTIONS::kFullscreenCaption);
    EXPECT_FALSE(box->IsVisible());
    EXPECT_FALSE(box->IsEnabled());
    EXPECT_FALSE(caption->IsVisible());
}

TEST_F(OptionsScreenTest, HelpFromTheOptionsBringsThemBackOnceWithANewBackup) {
    Start();
    int titleCalls = 0;
    OpenOptions();
    // The counter's address is the listener's context, and the lambda casts it back to add one for
    // each call. It stays at 0 through the detour to help and reaches 1 when Cancel closes the
    // options for good.
    options->AddCloseListener(&titleCalls, [](void* calls) { ++*static_cast<int*>(calls); });
    ClickWidget("options", SG_WINDOW_OPTIONS::kHelp);
    Settle();
    EXPECT_FALSE(IsOpen("options"));
    ASSERT_TRUE(IsOpen("help"));
    EXPECT_EQ(titleCalls, 0) << "the empty pair was used up by that closing";
    // Changed while help is up, so the options' second showing starts from 0.9. If Cancel still
    // used the values of the first showing, the later check would find the older volume.
    player->SetSoundVolume(0.9f);
    ClickWidget("help", SG_WINDOW_HELP::kClose);
    Settle();
    ASSERT_TRUE(IsOpen("options")) << "closing help brings the options back";
    ClickWidget("options", SG_WINDOW_OPTIONS::kCancel);
    Settle();
    EXPECT_FLOAT_EQ(player->GetSoundVolume(), 0.9f) << "Cancel restores the second showing";
    EXPECT_EQ(titleCalls, 1) << "the title's listener runs on the final close";

    // Help is opened directly this time. A return to the options left over from the first trip
    // would show up here as an open options window.
    windows->Open("help");
    Settle();
    ClickWidget("help", SG_WINDOW_HELP::kClose);
    Settle();
    EXPECT_FALSE(IsOpen("options")) << "help opened elsewhere leaves the options closed";
}

TEST_F(OptionsScreenTest, CreditsFromTheOptionsCloseBackToThem) {
    Start();
    OpenOptions();
    ClickWidget("options", SG_WINDOW_OPTIONS::kCredits);
    Settle();
    ASSERT_TRUE(IsOpen("credits"));
    Screenshot("screen_credits");
    ClickWidget("credits", SG_WINDOW_CREDITS::kClose);
    Settle();
    EXPECT_FALSE(IsOpen("credits"));
    EXPECT_TRUE(IsOpen("options"));
}

// No close listener is added, so closing must leave no window open at all, not even one that the
// close itself brought up.
TEST_F(OptionsScreenTest, OptionsWithoutListenersRunNothingOnClose) {
    Start();
    OpenOptions();
    ClickWidget("options", SG_WINDOW_OPTIONS::kOk);
    Settle();
    EXPECT_TRUE(windows->GetOpenWindows().empty()) << "opened as from the pause, nothing opens after it";
}

TEST_F(OptionsScreenTest, HelpArrowsAlternateAndKeepTheirStateOnReopening) {
    Start();
    windows->Open("help");
    Settle();
    auto* help = dynamic_cast<SG_WINDOW_HELP*>(windows->FindOpen("help"));
    ASSERT_NE(help, nullptr);
    // Both pointers are fetched once and still used after help is closed and opened again, so the
    // test relies on the manager reopening the same window object. With two pages, exactly one
    // arrow shows at a time: forward on page 0, back on page 1.
    KSM::KC_GUI_OBJECT* back = help->GetGuiRoot()->FindById(SG_WINDOW_HELP::kPrevious);
    KSM::KC_GUI_OBJECT* forward = help->GetGuiRoot()->FindById(SG_WINDOW_HELP::kNext);
    EXPECT_FALSE(back->IsVisible());
    EXPECT_TRUE(forward->IsVisible());
    EXPECT_EQ(help->GetPages()->GetPageCount(), 2u);
    Screenshot("screen_help_page1");
    ClickWidget("help", SG_WINDOW_HELP::kNext);
    Settle();
    EXPECT_TRUE(back->IsVisible());
    EXPECT_FALSE(forward->IsVisible());
    EXPECT_EQ(help->GetPages()->GetCurrentPage(), 1u);
    Screenshot("screen_help_page2");
    ClickWidget("help", SG_WINDOW_HELP::kClose);
    Settle();
    windows->Open("help");
    Settle();
    EXPECT_TRUE(back->IsVisible()) << "the page and arrows are kept between openings";
    EXPECT_EQ(help->GetPages()->GetCurrentPage(), 1u);
    ClickWidget("help", SG_WINDOW_HELP::kPrevious);
    Settle();
    EXPECT_FALSE(back->IsVisible());
    EXPECT_EQ(help->GetPages()->GetCurrentPage(), 0u);
}

TEST_F(OptionsScreenTest, TheRussianTextsShowOnEveryScreen) {
    Start(1600, 1200, "data/ru");
    OpenOptions();
    auto* caption = dynamic_cast<KSM::KC_GUI_WLABEL*>(options->GetGuiRoot()->FindById(SG_WINDOW_OPTIONS::kFullscreenCaption));
    ASSERT_NE(caption, nullptr);
    // The escapes keep the expected text independent of the source file's encoding. This is the
    // one text compared; the other screens are only captured as pictures.
    EXPECT_EQ(caption->GetText(), L"\u0412\u0435\u0441\u044c \u044d\u043a\u0440\u0430\u043d");
    Screenshot("screen_options_ru");
    ClickWidget("options", SG_WINDOW_OPTIONS::kCredits);
    Settle();
    Screenshot("screen_credits_ru");
    ClickWidget("credits", SG_WINDOW_CREDITS::kClose);
    Settle();
    ClickWidget("options", SG_WINDOW_OPTIONS::kHelp);
    Settle();
    ClickWidget("help", SG_WINDOW_HELP::kNext);
    Settle();
    Screenshot("screen_help_page2_ru");
}

}  // namespace

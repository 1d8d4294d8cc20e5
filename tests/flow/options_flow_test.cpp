// The options as a player meets them: volumes dragged and put back, card
// faces and back chosen and seen on the table, the game cursor, fullscreen
// on a wide screen and a small one, and help and credits on the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "engine/app/application.h"
#include "engine/base/fatal_exit.h"
#include "engine/gui/checkbox.h"
#include "engine/gui/slider.h"
#include "engine/gui/window_manager.h"
#include "engine/platform/platform_window.h"
#include "engine/sound/sound_bank.h"
#include "flow_checks.h"
#include "game/core/app.h"
#include "game/core/card_atlas.h"
#include "game/core/game.h"
#include "game/core/player.h"
#include "game/screens/help_window.h"
#include "game/screens/options_window.h"
#include "game/screens/title.h"
#include "harness.h"
#include "support/table_names.h"

namespace {

using flow::KCFlowFolders;
using flow::KCGameHarness;
using Options = SG_WINDOW_OPTIONS;

gcGame* Game() { return gcApp::Instance()->GetGame(); }
gPlayer_Solitaire* Player() { return gcApp::Instance()->GetPlayer(); }

// Gives -1 when the bank or the group is missing. No real volume has that value, so a comparison
// in a test then fails instead of reading through a null pointer.
float GroupVolume(const char* group) {
    KCSoundBank* bank = gcApp::Instance()->GetSoundBank();
    const KSM::KCSoundGroup* found = bank ? bank->getGroup(group) : nullptr;
    return found ? found->volume : -1.0f;
}

// The profile as "players.save" holds it now.
struct KSSavedOptions {
    // The numbers start at -1, a value no profile in these tests is expected to hold, so a profile
    // that was not read stands out in the comparisons on them.
    float sounds = -1, music = -1;
    bool cursor = false;
    int faces = -1, back = -1;
};
// Loads a separate list from disk on every call, so the result shows what was written and not what
// the running game holds in memory. If the file does not load, has no current player, or holds
// another player type, the defaults come back.
KSSavedOptions ReadSaved() {
    KCPlayerList list;
    KSSavedOptions saved;
    if (!list.Load(gcApp::Instance()->GetUserDataPath()) || !list.GetCurrent()) return saved;
    const auto* p = dynamic_cast<const gPlayer_Solitaire*>(list.GetCurrent());
    if (!p) return saved;
    // The values are matched by position, so their order has to follow the fields of
    // KSSavedOptions: sounds, music, cursor, faces, back.
    saved = {p->GetSoundVolume(), p->GetMusicVolume(), p->HasGameCursor(), p->GetCounter("player_faces_id"),
             p->GetCounter("player_back_id")};
    return saved;
}

KSM::KS_POINT Shifted(const KSM::KS_POINT& p, int dx, int dy) { return KSM::KS_POINT(p.x + dx, p.y + dy); }

// Pixels lie row by row, so (x, y) is at y * width + x. There is no bounds check: a negative
// coordinate would turn into a huge size_t, so callers have to pass points inside the image.
uint32_t At(const KSM::KS_IMAGE& image, const KSM::KS_POINT& p) {
    return image.pixels[size_t(p.y) * size_t(image.width) + size_t(p.x)];
}

// Text for failure messages. A window still opening or closing is marked "(moving)", which tells a
// wait that ran out during a transition from a window that never came.
std::string OpenWindows() {
    std::string names;
    for (KSM::KCWindow* window : gcApp::Instance()->GetWindows()->GetOpenWindows())
        names += window->GetName() + (window->IsInTransition() ? "(moving) " : " ");
    return names;
}

// Each test begins with Play(), which starts the harness and waits for the title. Most then call
// OpenFromTitle() and work the screen through the points that Runner() and Choice() compute.
// Starting is left to the test and not to SetUp(), because the fullscreen tests need their own
// display size. GoogleTest builds a new fixture for every test, so each one has its own harness.
class OptionsFlow : public ::testing::Test {
protected:
    // The waits run in this order because the player is looked at only once loading is over and
    // the title is up. A failed ASSERT here ends this helper alone; the calling test goes on to
    // its next line.
    void Play(const flow::KSFlowOptions& options = flow::KSFlowOptions()) {
        ASSERT_TRUE(game.Start(options));
        ASSERT_TRUE(game.WaitForLoading());
        ASSERT_TRUE(game.WaitForShown("title"));
        ASSERT_NE(Player(), nullptr);
    }
    // Runs after a failed test too, hence the check that the game is running at all.
    void TearDown() override {
        if (game.IsRunning()) flow_checks::ExpectSettled(game, "after the flow");
    }
    // Looks the window up anew on each call. The result is null when nothing is found under the
    // name or the window has another type, which is why OpenFromTitle() checks it once before the
    // tests use it freely.
    Options* Screen() { return dynamic_cast<Options*>(game.Find("options")); }
    void OpenFromTitle() {
        ASSERT_TRUE(game.Click("title", SG_WINDOW_TITLE::kOptions));
        ASSERT_TRUE(game.WaitForShown("options"));
        ASSERT_NE(Screen(), nullptr);
    }
    // The slider's runner, and the point that far along its travel.
    KSM::KS_POINT Runner(int32_t id, float fraction = -1.0f) {
        auto* slider = dynamic_cast<KSM::KC_GUI_SIMPLE_SLIDER*>(game.Widget("options", id));
        // EXPECT and not ASSERT, because GoogleTest's fatal assertions need a function returning
        // void. The next line does the early exit instead.
        EXPECT_NE(slider, nullptr) << id;
        if (!slider) return KSM::KS_POINT();
        const KSM::KS_TRANSFORM runner = slider->GetRunnerTransform().GetWorld();
        float x = runner.position.x;
        // Moves from where the runner stands now by the missing part of the travel. With the value
        // at 0.75, a travel of 200 and a fraction of 0.25, x changes by (0.25 - 0.75) * 200 =
        // -100. A negative fraction, the default, leaves x at the runner itself, which gives the
        // start of a drag.
        if (fraction >= 0.0f) x += (fraction - slider->GetValue()) * slider->GetTravel();
        return KSM::KS_POINT(int32_t(std::lround(x)), int32_t(std::lround(runner.position.y)));
    }
    // The check box of a choice on the faces or backs pages.
    KSM::KS_POINT Choice(gOptionsPages* pages, size_t index) {
        // The index counts from zero through the whole item list, the same numbering that
        // GetSelectedIndex() is compared with.
        auto* item = dynamic_cast<gOptionsPagesItem*>(pages->GetItems().at(index));
        const KSM::KS_TRANSFORM at = item->GetCheckbox()->GetTransform()->GetWorld();
        return KSM::KS_POINT(int32_t(at.position.x), int32_t(at.position.y));
    }

    KCGameHarness game;
};

// --- volumes -----------------------------------------------------------------------

TEST_F(OptionsFlow, VolumesFollowTheDragAndCancelPutsThemBack) {
    Play();
    // Taken before the screen opens, as these are the values Cancel has to bring back.
    const float sounds = Player()->GetSoundVolume(), music = Player()->GetMusicVolume();
    OpenFromTitle();
    EXPECT_NEAR(Screen()->GetSlider9(), sounds, 0.01f);
    EXPECT_NEAR(Screen()->GetSlider10(), music, 0.01f);

    // The sound dragged down to a quarter: heard at once, while dragging.
    ASSERT_TRUE(game.Drag(Runner(Options::kSounds), Runner(Options::kSounds, 0.25f)));
    // The drag ends on a whole pixel, so the value lands near a quarter and not exactly on it. The
    // next check is much tighter, since the sound group has to carry the very value the player
    // holds.
    EXPECT_NEAR(Player()->GetSoundVolume(), 0.25f, 0.03f);
    EXPECT_NEAR(GroupVolume("sounds"), Player()->GetSoundVolume(), 1e-4f);
    // The music to the very end.
    ASSERT_TRUE(game.Drag(Runner(Options::kMusic), Shifted(Runner(Options::kMusic, 1.0f), 40, 0)));
    // The drag went 40 pixels past the end of the travel, so the value has to stop at the limit.
    // That is why it can be compared with 1 exactly.
    EXPECT_FLOAT_EQ(Player()->GetMusicVolume(), 1.0f);
    EXPECT_FLOAT_EQ(GroupVolume("music"), 1.0f);
    ASSERT_TRUE(game.Screenshot("options.png"));

    ASSERT_TRUE(game.Click("options", Options::kCancel));
    ASSERT_TRUE(game.WaitForGone("options"));
    EXPECT_FLOAT_EQ(Player()->GetSoundVolume(), sounds);
    EXPECT_FLOAT_EQ(Player()->GetMusicVolume(), music);
    EXPECT_FLOAT_EQ(GroupVolume("sounds"), sounds) << "the game hears the old volume again";
    EXPECT_FLOAT_EQ(GroupVolume("music"), music);
    // The file has to hold the old volume as well, whether or not the drag reached it in between.
    EXPECT_FLOAT_EQ(ReadSaved().sounds, sounds);
    EXPECT_TRUE(game.WaitForShown("title")) << "the title comes back";

    // Dragged again and kept with OK: saved.
    OpenFromTitle();
    ASSERT_TRUE(game.Drag(Runner(Options::kSounds), Runner(Options::kSounds, 0.5f)));
    // The value the drag really landed on. The file is compared with this and not with 0.5, which
    // is met only to within 0.03.
    const float kept = Player()->GetSoundVolume();
    EXPECT_NEAR(kept, 0.5f, 0.03f);
    // Has to be created before the click on OK: Written() is asked afterwards for what changed
    // since this moment, and players.save must be among it.
    const flow::KCHomeFiles before;
    ASSERT_TRUE(game.Click("options", Options::kOk));
    ASSERT_TRUE(game.WaitForGone("options"));
    EXPECT_FLOAT_EQ(ReadSaved().sounds, kept);
    const std::vector<std::string> written = before.Written();
    EXPECT_NE(std::find(written.begin(), written.end(), ".local/share/Kestrel Cards/Pair Patience/players.save"),
              written.end())
        << ::testing::PrintToString(written);
    EXPECT_TRUE(game.WaitForShown("title"));
}

// --- the cursor --------------------------------------------------------------------

// The pointer leaves the cursor box before it goes on to another button: the
// box's own "leave" takes the move that leaves it, as the widget walk ends
// at the first widget that reports, so a single jump onto the next button
// would not light it (a real mouse sends many moves on the way).
void LeaveTheBox(KCGameHarness& game) {
    game.MoveTo(KSM::KS_POINT(4, 4));
    ASSERT_TRUE(game.Flush());
}

TEST_F(OptionsFlow, TheGameCursorBoxSwapsTheCursorsAndOkKeepsIt) {
    Play();
    // The test needs the cursor on at the start, since the first click on the box is expected to
    // turn it off.
    ASSERT_TRUE(Player()->HasGameCursor()) << "the template plays with the game's cursor";
    ASSERT_TRUE(Game()->GetCursor()->IsShown());
    OpenFromTitle();
    EXPECT_TRUE(Screen()->GetCheckbox8());
    ASSERT_TRUE(game.Click("options", Options::kCursor));
    LeaveTheBox(game);
    EXPECT_FALSE(Screen()->GetCheckbox8());
    EXPECT_FALSE(Player()->HasGameCursor());
    EXPECT_FALSE(Game()->GetCursor()->IsShown()) << "the system's cursor instead";
    ASSERT_TRUE(game.Click("options", Options::kOk));
    ASSERT_TRUE(game.WaitForGone("options"));
    EXPECT_FALSE(ReadSaved().cursor);
    // A longer limit than the default is given here, and the open windows are listed if it still
    // runs out.
    ASSERT_TRUE(game.WaitForShown("title", 600)) << OpenWindows();

    // Back on, then Cancel: off again.
    OpenFromTitle();
    ASSERT_TRUE(game.Click("options", Options::kCursor));
    LeaveTheBox(game);
    EXPECT_TRUE(Game()->GetCursor()->IsShown());
    // Cancel goes back to what this showing opened with. That is "off", kept by the OK above, and
    // not the "on" the test started from.
    ASSERT_TRUE(game.Click("options", Options::kCancel));
    ASSERT_TRUE(game.WaitForGone("options"));
    EXPECT_FALSE(Player()->HasGameCursor());
    EXPECT_FALSE(Game()->GetCursor()->IsShown());
}

// --- faces and back, seen on the table ---------------------------------------------

TEST_F(OptionsFlow, FacesAndBackChosenFromThePauseShowOnTheTable) {
    Play();
    Player()->SetPassedTutorial(true);
    ASSERT_TRUE(Game()->StartLevel(0, "pack_01"));
    // Both are needed before going on: the board is read through Level() below, and the pause is
    // opened from a button on HUD_BASE.
    ASSERT_TRUE(game.WaitUntil([this] { return game.Level() && game.FindHud("HUD_BASE"); }));
    ASSERT_TRUE(game.WaitForTableAtRest());
    // A card face up and one face down, to look at.
    const gcCard* up = nullptr;
    const gcCard* down = nullptr;
    // Takes the first card of each kind still on the board. The pointers are used again for the
    // second screenshot, so the level must stay loaded through the pause and the options.
    for (const gcCard* card : game.Level()->GetBoard().GetBoardCards()) {
        if (card->IsRemoved()) continue;
        if (card->ShowsFace() && !up) up = card;
        if (!card->ShowsFace() && !down) down = card;
    }
    ASSERT_TRUE(up && down);
    // The pointer is parked at the same spot before both screenshots, so that the cursor makes no
    // difference between the pixels compared.
    game.MoveTo(KSM::KS_POINT(1010, 760));
    KSM::KS_IMAGE before;
    ASSERT_TRUE(game.Screenshot("options_table_before.png", &before));

    ASSERT_TRUE(game.ClickHud("HUD_BASE", 1));
    ASSERT_TRUE(game.WaitForShown("gameplay_pause"));
    ASSERT_TRUE(game.Click("gameplay_pause", 3));
    ASSERT_TRUE(game.WaitForShown("options"));
    gOptionsPages* faces = Screen()->GetFacesPages();
    gOptionsPages* backs = Screen()->GetBacksPages();
    ASSERT_TRUE(faces && backs);
    // Both sets have to start at choice 0, otherwise choosing 1 and 7 below would not prove a
    // change.
    ASSERT_EQ(faces->GetSelectedIndex(), 0u);
    ASSERT_EQ(backs->GetSelectedIndex(), 0u);
    KSM::KS_TEXTURE* firstFaces = Player()->GetFacesTexture();

    // Drops the events recorded so far, so that the list checked below holds only what the two
    // choices cause.
    game.ClearRecords();
    ASSERT_TRUE(game.ClickAt(Choice(faces, 1)));
    EXPECT_EQ(faces->GetSelectedIndex(), 1u);
    EXPECT_EQ(Player()->GetCounter("player_faces_id"), 1);
    EXPECT_NE(Player()->GetFacesTexture(), firstFaces);
    // The atlas that draws the cards has to take the new texture at once, while the options are
    // still open and before OK.
    EXPECT_EQ(Game()->GetCardAtlas()->GetTexture(), Player()->GetFacesTexture());
    ASSERT_TRUE(game.ClickAt(Choice(backs, 7)));
    EXPECT_EQ(backs->GetSelectedIndex(), 7u);
    EXPECT_EQ(Player()->GetCounter("player_back_id"), 7);
    EXPECT_EQ(Game()->GetCardAtlas()->GetBackId(), 7);
    // Exactly one box of each set is checked.
    for (gOptionsPages* pages : {faces, backs})
        for (size_t i = 0; i < pages->GetItems().size(); ++i)
            EXPECT_EQ(dynamic_cast<gOptionsPagesItem*>(pages->GetItems()[i])->GetCheckbox()->IsChecked(),
                      i == pages->GetSelectedIndex())
                << i;
    std::vector<int> heard;
    // Only events 4 and 5 count, the rest of the traffic is passed over. The faces are clicked
    // first and give 5, the back then gives 4. Comparing the whole list also catches an event sent
    // twice or in the wrong order.
    for (const flow::KSBusRecord& record : game.GetEvents())
        if (record.id == 4 || record.id == 5) heard.push_back(record.id);
    EXPECT_EQ(heard, (std::vector<int>{5, 4})) << "faces, then back announced";

    ASSERT_TRUE(game.Click("options", Options::kOk));
    ASSERT_TRUE(game.WaitForGone("options"));
    EXPECT_EQ(ReadSaved().faces, 1);
    EXPECT_EQ(ReadSaved().back, 7);
    // From the pause the options close back to the pause.
    ASSERT_TRUE(game.Click("gameplay_pause", 1));
    ASSERT_TRUE(game.WaitForGone("gameplay_pause"));
    ASSERT_TRUE(game.WaitForTableAtRest());
    game.MoveTo(KSM::KS_POINT(1010, 760));
    KSM::KS_IMAGE after;
    ASSERT_TRUE(game.Screenshot("options_table_after.png", &after));
    EXPECT_NE(At(before, KCGameHarness::CardCentre(down)), At(after, KCGameHarness::CardCentre(down)))
        << "another back on the covered card";
    int changed = 0;
    const KSM::KS_POINT face = KCGameHarness::CardCentre(up);
    // Samples 11 rows of 9 points, 99 in all, around the middle of the card, and counts those
    // whose colour differs. One point would not do, as two sets of faces can share a colour there;
    // more than 5 of the 99 have to differ.
    for (int dy = -30; dy <= 30; dy += 6)
        for (int dx = -20; dx <= 20; dx += 5)
            changed += At(before, Shifted(face, dx, dy)) != At(after, Shifted(face, dx, dy));
    EXPECT_GT(changed, 5) << "other faces on the open card";
}

// --- help and credits --------------------------------------------------------------

TEST_F(OptionsFlow, HelpFromTheTitleTurnsItsPagesAndLeavesTheTitleAsItWas) {
    Play();
    ASSERT_TRUE(game.Click("title", SG_WINDOW_TITLE::kHelp));
    ASSERT_TRUE(game.WaitForShown("help"));
    auto* help = dynamic_cast<SG_WINDOW_HELP*>(game.Find("help"));
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(game.IsShown("title")) << "over the title";
    // Help is expected to have two pages: the first hides "previous", and the second, checked
    // below, hides "next".
    EXPECT_FALSE(game.Widget("help", SG_WINDOW_HELP::kPrevious)->IsVisible());
    EXPECT_TRUE(game.Widget("help", SG_WINDOW_HELP::kNext)->IsVisible());
    EXPECT_EQ(help->GetPages()->GetCurrentPage(), 0u);
    game.MoveTo(KSM::KS_POINT(4, 760));
    ASSERT_TRUE(game.Screenshot("help_1.png"));

    ASSERT_TRUE(game.Click("help", SG_WINDOW_HELP::kNext));
    ASSERT_TRUE(game.WaitUntil([&] { return help->GetPages()->GetCurrentPage() == 1u; }));
    ASSERT_TRUE(game.Frames(30));  // the page slides in
    EXPECT_TRUE(game.Widget("help", SG_WINDOW_HELP::kPrevious)->IsVisible());
    EXPECT_FALSE(game.Widget("help", SG_WINDOW_HELP::kNext)->IsVisible());
    game.MoveTo(KSM::KS_POINT(4, 760));
    ASSERT_TRUE(game.Screenshot("help_2.png"));

    ASSERT_TRUE(game.Click("help", SG_WINDOW_HELP::kClose));
    ASSERT_TRUE(game.WaitForGone("help"));
    // Leaves time for a window to open by mistake. Help opened from the options brings them back
    // when it closes, and from the title that must not happen.
    ASSERT_TRUE(game.Frames(30));
    EXPECT_TRUE(game.IsShown("title"));
    EXPECT_FALSE(game.IsOpen("options"));
}

// One row for each window reached from the options: button is the widget in the options that opens
// it, close the widget in that window that shuts it.
struct KSInfoCase {
    const char* name;
    int32_t button;
    const char* window;
    int32_t close;
};

class OptionsInfo : public OptionsFlow, public ::testing::WithParamInterface<KSInfoCase> {};

// The options give way to help or credits and come back when they close;
// Cancel then restores what the second showing began with.
TEST_P(OptionsInfo, ClosingBringsTheOptionsBack) {
    const KSInfoCase& c = GetParam();
    Play();
    OpenFromTitle();
    ASSERT_TRUE(game.Drag(Runner(Options::kMusic), Runner(Options::kMusic, 0.2f)));
    // The volume as the first showing leaves it, without OK or Cancel. The second showing begins
    // with it, so it is also what Cancel must return to.
    const float changed = Player()->GetMusicVolume();
    ASSERT_TRUE(game.Click("options", c.button));
    ASSERT_TRUE(game.WaitForShown(c.window));
    EXPECT_TRUE(game.WaitForGone("options"));
    // The title must stay closed while help or credits are up: the options have only stepped aside
    // and have not finished.
    EXPECT_FALSE(game.IsOpen("title"));
    if (std::string(c.window) == "credits") {
        game.MoveTo(KSM::KS_POINT(4, 760));
        ASSERT_TRUE(game.Screenshot("credits.png"));
    }
    ASSERT_TRUE(game.Click(c.window, c.close));
    ASSERT_TRUE(game.WaitForGone(c.window));
    ASSERT_TRUE(game.WaitForShown("options"));
    EXPECT_FLOAT_EQ(Screen()->GetSlider10(), changed);

    ASSERT_TRUE(game.Drag(Runner(Options::kMusic), Runner(Options::kMusic, 0.9f)));
    ASSERT_TRUE(game.Click("options", Options::kCancel));
    ASSERT_TRUE(game.WaitForGone("options"));
    // Traced through: the first drag leaves about 0.2, the second showing opens with that, the
    // next drag goes to about 0.9, and Cancel returns to about 0.2. The volume from before the
    // first drag does not come back.
    EXPECT_FLOAT_EQ(Player()->GetMusicVolume(), changed) << "the values of the second showing";
    EXPECT_TRUE(game.WaitForShown("title")) << "the title's listener ran at the final close";
    // The title's listener has to outlast the first closing, when the options give way, and be
    // gone after the last one. Screen() is used here after the window has closed, so the harness
    // must still find it.
    EXPECT_EQ(Screen()->GetCloseListenerCount(), 0u);
}

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// KSInfoCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const KSInfoCase& c, std::ostream* out) { *out << c.name; }

INSTANTIATE_TEST_SUITE_P(Options, OptionsInfo,
                         ::testing::Values(KSInfoCase{"Help", Options::kHelp, "help", SG_WINDOW_HELP::kClose},
                                           KSInfoCase{"Credits", Options::kCredits, "credits", 1}),
                         table_names::ByPrint());

// --- fullscreen ------------------------------------------------------------------

TEST_F(OptionsFlow, FullscreenOnAWideScreenLetterboxesAndTheButtonsStillAnswer) {
    flow::KSFlowOptions wide;
    wide.displayWidth = 1920;
    wide.displayHeight = 1080;
    Play(wide);
    ASSERT_FALSE(KSM::gPlatformWindow->IsFullscreen());
    OpenFromTitle();
    EXPECT_TRUE(game.Widget("options", Options::kFullscreen)->IsVisible());
    ASSERT_FALSE(Screen()->GetCheckbox7());
    ASSERT_TRUE(game.Click("options", Options::kFullscreen));
    // The application's flag is expected right after the click, while the platform window may
    // follow some frames later, hence the wait on the next line.
    ASSERT_TRUE(gcApp::Instance()->IsFullscreen());
    ASSERT_TRUE(game.WaitUntil([] { return KSM::gPlatformWindow->IsFullscreen(); }, 60))
        << "application " << KSM::KCApplication::instance()->fullscreen << ", main thread "
        << KSM::IsMainThread();
    ASSERT_TRUE(KSM::gPlatformWindow->IsLetterbox());
    // The height sets the scale: 1080 / 768 = 1.40625. The 1024 wide picture becomes 1440 pixels,
    // which leaves (1920 - 1440) / 2 = 240 on each side.
    EXPECT_FLOAT_EQ(KSM::gPlatformWindow->GetScale(), 1080.0f / 768.0f);
    EXPECT_FLOAT_EQ(KSM::gPlatformWindow->GetOffsetX(), (1920.0f - 1024.0f * 1080.0f / 768.0f) / 2.0f);

    // OK through the letterbox: saved, and the title answers too.
    ASSERT_TRUE(game.Click("options", Options::kOk));
    ASSERT_TRUE(game.WaitForGone("options"));
    ASSERT_TRUE(game.WaitForShown("title"));
    // The file name is added without a separator, so the user data path has to end with one.
    const std::string settings =
        KCFlowFolders::Read(gcApp::Instance()->GetUserDataPath() + "game.plist");
    EXPECT_TRUE(std::regex_search(settings, std::regex("<key>fullscreen</key>\\s*<true\\s*/>"))) << settings;
    game.MoveTo(KSM::KS_POINT(4, 760));
    KSM::KS_IMAGE shot;
    ASSERT_TRUE(game.Screenshot("fullscreen_letterbox.png", &shot));
    // The screenshot has the size of the display and not of the 1024 by 768 picture, so positions
    // in the game's coordinates must go through ToWindowPixels() before they are looked up in it.
    ASSERT_EQ(shot.width, 1920);
    ASSERT_EQ(shot.height, 1080);
    // Every pixel of the display drawn, none left out of the back buffer.
    int unpainted = 0;
    // Checks a grid of 22 rows by 39 columns, one point every 50 pixels. The top byte of a pixel
    // is its alpha, and anything below 0xFF counts as not painted.
    for (int y = 5; y < 1080; y += 50)
        for (int x = 5; x < 1920; x += 50) unpainted += (At(shot, KSM::KS_POINT(x, y)) >> 24) != 0xFF;
    EXPECT_EQ(unpainted, 0) << "points outside the picture";
    // Art at both sides, not the bare clear colour (nor an empty band).
    const int side = int(KSM::gPlatformWindow->GetOffsetX());
    // Leaves the alpha out of the comparison and turns down both plain black and the renderer's
    // clear colour, as either would mean an empty band.
    const auto art = [](uint32_t pixel) { return (pixel & 0xFFFFFF) != 0 && (pixel & 0xFFFFFF) != (KSM::KCRender::kClearColor & 0xFFFFFF); };
    int litLeft = 0, litRight = 0;
    // With bands of 240 pixels this gives 13 rows of 6 points on each side, 78 in all, of which
    // more than 10 must show art. The right side is read at 1919 - x, the mirror image of the
    // left.
    for (int y = 40; y < 1080; y += 80)
        for (int x = 10; x < side - 10; x += 40) {
            litLeft += art(At(shot, KSM::KS_POINT(x, y)));
            litRight += art(At(shot, KSM::KS_POINT(1919 - x, y)));
        }
    EXPECT_GT(litLeft, 10) << "the side art is drawn on the left";
    EXPECT_GT(litRight, 10) << "the side art is drawn on the right";
    // The picture centred in between: the play button's amber where the
    // letterbox puts its middle.
    KSM::KS_POINT play;
    ASSERT_TRUE(game.WidgetCentre("title", SG_WINDOW_TITLE::kPlay, &play));
    const uint32_t button = At(shot, game.ToWindowPixels(KSM::KS_POINT(play.x - 100, play.y + 14)));
    // Amber has far more red than blue. The bytes are made int before the subtraction, since
    // unsigned values would wrap to a huge number if blue were the larger.
    EXPECT_GT(int((button >> 16) & 0xFF) - int(button & 0xFF), 80) << std::hex << button;
    // The middle of the picture must fall on the middle of the display: 512 * 1.40625 + 240 = 960.
    EXPECT_NEAR(game.ToWindowPixels(KSM::KS_POINT(512, 384)).x, 960, 1);

    // The title answers through the letterbox too.
    ASSERT_TRUE(game.Click("title", SG_WINDOW_TITLE::kHelp));
    EXPECT_TRUE(game.WaitForShown("help"));
}

TEST_F(OptionsFlow, ASmallScreenRunsFullscreenWithoutTheChoice) {
    flow::KSFlowOptions small;
    small.displayWidth = 800;
    small.displayHeight = 600;
    Play(small);
    // Nothing has been clicked yet: on a display smaller than the picture the game has to come up
    // fullscreen by itself.
    ASSERT_TRUE(KSM::gPlatformWindow->IsFullscreen());
    // 600 / 768 = 0.78125, and 1024 * 0.78125 = 800, so the picture fills this display exactly and
    // has no side bands.
    EXPECT_FLOAT_EQ(KSM::gPlatformWindow->GetScale(), 600.0f / 768.0f);
    OpenFromTitle();
    EXPECT_FALSE(game.Widget("options", Options::kFullscreen)->IsVisible());
    EXPECT_FALSE(game.Widget("options", Options::kFullscreenCaption)->IsVisible());
    // Where the box would be, a click changes nothing.
    KSM::KS_POINT box;
    // The hidden box still has a position, and ClickAt() presses that bare point, so the test
    // shows that an invisible widget does not react.
    ASSERT_TRUE(game.WidgetCentre("options", Options::kFullscreen, &box));
    ASSERT_TRUE(game.ClickAt(box));
    EXPECT_TRUE(KSM::gPlatformWindow->IsFullscreen());
    // The rest answers through the scale.
    ASSERT_TRUE(game.Click("options", Options::kCursor));
    LeaveTheBox(game);
    EXPECT_FALSE(Player()->HasGameCursor());
    ASSERT_TRUE(game.Click("options", Options::kCancel));
    ASSERT_TRUE(game.WaitForGone("options"));
    // The cursor was on when the options opened, so Cancel has to switch it on again.
    EXPECT_TRUE(Player()->HasGameCursor());
    EXPECT_TRUE(game.WaitForShown("title"));
}

}  // namespace

// The title as a player meets it: the real game, started headless, played by
// clicks and keys at the places the windows show their buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "engine/gui/button.h"
#include "engine/gui/label.h"
#include "engine/gui/linebox.h"
#include "engine/gui/window_manager.h"
#include "engine/platform/platform_window.h"
#include "game/core/app.h"
#include "game/core/game.h"
#include "game/core/player.h"
#include "game/core/startup.h"
#include "game/screens/title.h"
#include "flow_settings.h"
#include "harness.h"
#include "support/table_names.h"

namespace {

using flow::KCFlowFolders;
using flow::KCGameHarness;

using flow::EditionsWithoutDefaultPlayer;

// The app instance is used unchecked, so call this and Player() only once the game has started.
gcGame* Game() { return gcApp::Instance()->GetGame(); }
// Null while nobody is playing, which several tests below check for; a profile may exist all the
// same.
gPlayer_Solitaire* Player() { return gcApp::Instance()->GetPlayer(); }

// Null when the window is not open or is of another class. Tests that use the result directly wait
// for the window to be shown first.
KSM::KCWindow_Editbox* NameEntry(KCGameHarness& game) {
    return dynamic_cast<KSM::KCWindow_Editbox*>(game.Find("player_enter_name"));
}

// A missing window or button also gives false, so an expected false means "disabled" only after
// WaitForShown() has succeeded.
bool OkEnabled(KCGameHarness& game) {
    KSM::KCWindow_Editbox* entry = NameEntry(game);
    return entry && entry->GetOkButton() && entry->GetOkButton()->GetState() != KSM::KC_GUI_BUTTON5::kDisabled;
}

// The players as the profiles file holds them.
struct KSSavedPlayers {
    std::vector<std::wstring> names;
    std::wstring current;
};
// Loads a fresh list from the user data folder instead of asking the running game, so it proves
// what has reached the disk. Without a current player the name is empty.
KSSavedPlayers ReadSaved() {
    KCPlayerList list;
    list.Load(gcApp::Instance()->GetUserDataPath());
    KSSavedPlayers saved{list.GetNames(), list.GetCurrent() ? list.GetCurrent()->GetWideName() : L""};
    return saved;
}

// The title screen is three windows that come and go together; a test that looked at "title" alone
// would miss one left behind.
bool TitleGroupShown(KCGameHarness& game) {
    return game.IsShown("title") && game.IsShown("title_top") && game.IsShown("title_logo");
}
// Each of the three on its way out, or gone already.
bool TitleGroupLeaving(KCGameHarness& game) {
    for (const char* name : {"title", "title_top", "title_logo"}) {
        const KSM::KCWindow* window = game.Windows()->FindOpen(name);
        // A window not found counts as gone; only one that is open and not hiding makes the answer
        // false. This lets a test check the closing without waiting for its animation to end.
        if (window && !window->IsHiding()) return false;
    }
    return true;
}
// Stricter than TitleGroupLeaving(): a window that is still open fails it, even on its way out.
bool TitleGroupGone(KCGameHarness& game) {
    return !game.IsOpen("title") && !game.IsOpen("title_top") && !game.IsOpen("title_logo");
}

// googletest makes a new fixture object for each test, so every test has its own harness and its
// own start of the game.
class TitleFlow : public ::testing::Test {
protected:
    // Starts the game and waits for the title group to have come in.
    void Play(const flow::KSFlowOptions& options = flow::KSFlowOptions()) {
        // ASSERT macros need a function that returns void. A failure here leaves Play() and is
        // recorded, but does not by itself end the calling test.
        ASSERT_TRUE(game.Start(options));
        ASSERT_TRUE(game.WaitForLoading());
        ASSERT_TRUE(game.WaitUntil([this] { return TitleGroupShown(game); }));
    }

    // Built before the test body runs, so a test can change settings and data files first and then
    // call Play().
    KCGameHarness game;
};

// --- the first player ---------------------------------------------------------

TEST_F(TitleFlow, PlayWithoutAPlayerAsksForANameAndOkMakesTheFirstPlayer) {
    // Must precede Play(): with the sample editions the game makes a first player while it starts,
    // and the name entry would not be asked for.
    EditionsWithoutDefaultPlayer();
    Play();
    ASSERT_EQ(Player(), nullptr);

    ASSERT_TRUE(game.Click("title", SG_WINDOW_TITLE::kPlay));
    ASSERT_TRUE(game.WaitForShown("player_enter_name"));
    EXPECT_TRUE(game.IsOpen("title")) << "the title waits beneath the name entry";
    EXPECT_FALSE(OkEnabled(game)) << "nothing typed yet";

    ASSERT_TRUE(game.Type("Anna"));
    EXPECT_EQ(NameEntry(game)->GetText(), L"Anna");
    EXPECT_TRUE(OkEnabled(game));
    ASSERT_TRUE(game.Click("player_enter_name", 3));

    ASSERT_NE(Player(), nullptr);
    EXPECT_EQ(Player()->GetWideName(), L"Anna");
    // Read back from the file while the game still runs: the new profile is saved when it is made,
    // not first at exit.
    const KSSavedPlayers saved = ReadSaved();
    EXPECT_EQ(saved.names, std::vector<std::wstring>{L"Anna"});
    EXPECT_EQ(saved.current, L"Anna");
    // One OK press carries on with the interrupted Play: the title goes, the mode selection comes
    // and the name entry closes.
    EXPECT_TRUE(game.WaitForGone("title"));
    EXPECT_TRUE(game.WaitForShown("mode_select"));
    EXPECT_TRUE(game.WaitForGone("player_enter_name"));
    EXPECT_TRUE(game.Reported("close.title"));
    EXPECT_TRUE(game.Reported("open.mode_select"));
}

TEST_F(TitleFlow, ANameThatIsTakenKeepsOkDisabledAndCancelKeepsTheTitle) {
    EditionsWithoutDefaultPlayer();
    Play();
    // A player exists, but nobody is playing (as after the current profile
    // was deleted).
    ASSERT_NE(Game()->CreatePlayer(L"Anna"), nullptr);
    // Deselecting does not delete: Anna stays in the list, so her name is still taken, and the
    // count at the end is still 1.
    Game()->SelectPlayer(nullptr);
    ASSERT_EQ(Player(), nullptr);

    ASSERT_TRUE(game.Click("title", SG_WINDOW_TITLE::kPlay));
    ASSERT_TRUE(game.WaitForShown("player_enter_name"));
    ASSERT_TRUE(game.Type("Anna"));
    EXPECT_FALSE(OkEnabled(game));
    EXPECT_TRUE(NameEntry(game)->GetErrorHint()->IsVisible()) << "the player is told why";
    // Clicking the disabled OK does nothing.
    ASSERT_TRUE(game.Click("player_enter_name", 3));
    EXPECT_TRUE(game.IsShown("player_enter_name"));
    EXPECT_EQ(Player(), nullptr);

    // The click took the focus from the edit line: a click gives it back.
    ASSERT_TRUE(game.Click("player_enter_name", 2));
    // Typing adds to what the line holds: "Anna" was refused, and one more letter makes "Annaa",
    // which no profile has.
    ASSERT_TRUE(game.Type("a"));
    EXPECT_TRUE(OkEnabled(game)) << "\"Annaa\" is free";

    game.ClearRecords();
    ASSERT_TRUE(game.Click("player_enter_name", 4));
    ASSERT_TRUE(game.WaitForGone("player_enter_name"));
    EXPECT_EQ(Player(), nullptr);
    // Still only Anna: the free name that was typed made no profile, since the entry was
    // cancelled.
    EXPECT_EQ(gcApp::Instance()->GetPlayers()->Count(), 1);
    EXPECT_TRUE(TitleGroupShown(game));
    EXPECT_FALSE(game.IsOpen("mode_select"));
}

// Options and the shop need a player: the name entry comes first, and its
// cancel brings back the title group that closed for it.
class TitleWithoutPlayer : public TitleFlow, public ::testing::WithParamInterface<int32_t> {};

TEST_P(TitleWithoutPlayer, CancelOfTheNameEntryBringsTheTitleGroupBack) {
    EditionsWithoutDefaultPlayer();
    Play();
    ASSERT_TRUE(game.Click("title", GetParam()));
    ASSERT_TRUE(game.WaitForShown("player_enter_name"));
    // Here the group leaves as the name entry comes, whereas after a press on Play the title stays
    // open beneath it.
    EXPECT_TRUE(TitleGroupLeaving(game));
    // The screen asked for must not open before there is a player; the parameter tells which of
    // the two it is.
    EXPECT_FALSE(game.IsOpen(GetParam() == SG_WINDOW_TITLE::kOptions ? "options" : "shop"));

    ASSERT_TRUE(game.Click("player_enter_name", 4));
    ASSERT_TRUE(game.WaitForGone("player_enter_name"));
    // The group closed for the name entry, so it has to come in again, and the test waits for that
    // instead of checking at once.
    EXPECT_TRUE(game.WaitUntil([this] { return TitleGroupShown(game); }));
    EXPECT_TRUE(game.IsShown("window_background"));
    EXPECT_EQ(Player(), nullptr);
}

TEST_P(TitleWithoutPlayer, OkOfTheNameEntryOpensTheScreen) {
    EditionsWithoutDefaultPlayer();
    Play();
    ASSERT_TRUE(game.Click("title", GetParam()));
    ASSERT_TRUE(game.WaitForShown("player_enter_name"));
    ASSERT_TRUE(game.Type("Boris"));
    ASSERT_TRUE(game.Click("player_enter_name", 3));
    // The button pressed at first is remembered across the name entry: OK leads on to that screen
    // without a second click.
    EXPECT_TRUE(game.WaitForShown(GetParam() == SG_WINDOW_TITLE::kOptions ? "options" : "shop"));
    ASSERT_NE(Player(), nullptr);
    EXPECT_EQ(ReadSaved().current, L"Boris");
    EXPECT_TRUE(TitleGroupGone(game));
}

// googletest adds this to the test's name, so it must be unique within the suite and made of
// letters, digits or underscores.
std::string ScreenName(const ::testing::TestParamInfo<int32_t>& info) {
    return info.param == SG_WINDOW_TITLE::kOptions ? "Options" : "Shop";
}

// The casts turn the button ids into the int32_t the suite takes as its parameter. Two values and
// two TEST_P bodies make four tests.
INSTANTIATE_TEST_SUITE_P(Title, TitleWithoutPlayer,
                         ::testing::Values(int32_t(SG_WINDOW_TITLE::kOptions), int32_t(SG_WINDOW_TITLE::kShop)),
                         ScreenName);

// --- the menu with a player ---------------------------------------------------------

struct KSMenuCase {
    const char* name;
    int32_t button;
    const char* opens;
    // True when the title's three windows must go as the screen opens, false when the screen lies
    // over them.
    bool groupCloses;
};

class TitleMenu : public TitleFlow, public ::testing::WithParamInterface<KSMenuCase> {};

TEST_P(TitleMenu, EachButtonOpensItsScreen) {
    const KSMenuCase& c = GetParam();
    Play();
    ASSERT_NE(Player(), nullptr) << "the sample editions make a first player";
    ASSERT_TRUE(game.Click("title", c.button));
    ASSERT_TRUE(game.WaitForShown(c.opens));
    if (c.groupCloses) {
        // The new screen may be shown while the old windows are still on their way out, so their
        // end is waited for.
        EXPECT_TRUE(game.WaitUntil([this] { return TitleGroupGone(game); }));
    } else {
        // That nothing closes has no event to wait for, so 60 frames give a wrong closing the time
        // to show.
        game.Frames(60);
        EXPECT_TRUE(TitleGroupShown(game)) << "the title stays beneath";
    }
    EXPECT_TRUE(game.IsShown("window_background"));
}

// googletest finds this by the argument's namespace, so it has to stay in the same one as
// KSMenuCase. It prints the case by name instead of as raw bytes.
void PrintTo(const KSMenuCase& c, std::ostream* out) { *out << c.name; }

// Help is the one case that leaves the title group open; the other five replace it. A new menu
// button needs a row here with the window it opens.
INSTANTIATE_TEST_SUITE_P(
    Title, TitleMenu,
    ::testing::Values(KSMenuCase{"PlayLeavesForTheModes", SG_WINDOW_TITLE::kPlay, "mode_select", true},
                      KSMenuCase{"OptionsCloseTheGroup", SG_WINDOW_TITLE::kOptions, "options", true},
                      KSMenuCase{"TrophiesCloseTheGroup", SG_WINDOW_TITLE::kTrophies, "trophy", true},
                      KSMenuCase{"HelpOpensOverTheTitle", SG_WINDOW_TITLE::kHelp, "help", false},
                      KSMenuCase{"PlayersCloseTheGroup", SG_WINDOW_TITLE::kPlayers, "player_list", true},
                      KSMenuCase{"ShopClosesTheGroup", SG_WINDOW_TITLE::kShop, "shop", true}),
    table_names::ByPrint());

// --- leaving --------------------------------------------------------------------------

TEST_F(TitleFlow, ExitNoKeepsTheGameAndYesEndsIt) {
    Play();
    ASSERT_TRUE(game.Click("title", SG_WINDOW_TITLE::kExit));
    ASSERT_TRUE(game.WaitForShown("title_exit"));
    ASSERT_TRUE(game.Click("title_exit", 4));
    ASSERT_TRUE(game.WaitForGone("title_exit"));
    // A wrongly started exit might take some frames to end the run, so the checks come after 30
    // more.
    ASSERT_TRUE(game.Frames(30));
    EXPECT_TRUE(game.IsRunning());
    EXPECT_TRUE(TitleGroupShown(game));

    // The bar's exit asks the same.
    ASSERT_TRUE(game.Click("title_top", 3));
    ASSERT_TRUE(game.WaitForShown("title_exit"));
    ASSERT_TRUE(game.Click("title_exit", 3));
    ASSERT_TRUE(game.WaitForExit());
    // The same exit code as in the exit tests of the start and exit flow, here reached through the
    // bar's button.
    EXPECT_EQ(game.GetExitCode(), 100500);
}

// A title file with the offer-wall button: with no provider behind it, a
// click changes nothing.
TEST_F(TitleFlow, TheOfferWallButtonIsInertWithoutAProvider) {
    // Read from the source tree's test data, not from the game's resources, which is why the
    // result is checked for being empty before it replaces the title file.
    const std::string withOfferwall = KCFlowFolders::Read(std::string(KSM_SOURCE_ROOT) + "/tests/flow/data/window_title_offerwall.xml");
    ASSERT_FALSE(withOfferwall.empty());
    KCFlowFolders::Write("data/share/main/other/window_title.xml", withOfferwall);
    Play();
    // Proves that the replaced title file was loaded; without the button the rest of the test
    // would show nothing.
    ASSERT_NE(game.Widget("title", SG_WINDOW_TITLE::kOfferwall), nullptr);
    // The start has already reported the windows it opened; clearing leaves only what follows the
    // click.
    game.ClearRecords();
    ASSERT_TRUE(game.Click("title", SG_WINDOW_TITLE::kOfferwall));
    ASSERT_TRUE(game.Frames(60));
    EXPECT_TRUE(TitleGroupShown(game));
    // rfind with position 0 matches only at the very start, so each report must begin with
    // "click."; a report such as "open.shop" fails.
    for (const std::string& report : game.GetReports())
        EXPECT_EQ(report.rfind("click.", 0), 0u) << "nothing opened or closed: " << report;
    EXPECT_TRUE(game.IsRunning());
}

// --- other displays --------------------------------------------------------------------

struct KSDisplayCase {
    const char* name;
    int width, height;
    // Written into the game's settings before the start; the width and height describe the
    // display, not the window.
    bool fullscreen;
};

class TitleOnDisplay : public TitleFlow, public ::testing::WithParamInterface<KSDisplayCase> {};

// On a display smaller than the design, or in fullscreen, the picture is
// letterboxed, and the pointer reaches the buttons through the same fit.
TEST_P(TitleOnDisplay, PlayIsClickedWhereItIsDrawn) {
    const KSDisplayCase& c = GetParam();
    // With no player, a press on Play opens the name entry, and that window is the sign that the
    // click landed on the button.
    EditionsWithoutDefaultPlayer();
    if (c.fullscreen) {
        const std::string settings = KCFlowFolders::Read(KCFlowFolders::Resources() + "/game.plist");
        // Only a "false" value is matched, with or without whitespace after the key; settings
        // already set to fullscreen stay as they are.
        KCFlowFolders::Write("game.plist", std::regex_replace(settings, std::regex("<key>fullscreen</key>\\s*<false/>"),
                                                              "<key>fullscreen</key><true/>"));
    }
    flow::KSFlowOptions options;
    options.displayWidth = c.width;
    options.displayHeight = c.height;
    Play(options);
    // A display smaller than 1024 by 768 in either direction is expected to force fullscreen even
    // when the settings do not ask for it. 800 by 600 therefore gives true, and 1024 by 768 in a
    // window gives false.
    const bool letterboxed = c.fullscreen || c.width < 1024 || c.height < 768;
    ASSERT_EQ(KSM::gPlatformWindow->IsFullscreen(), letterboxed);
    if (letterboxed) {
        // The smaller ratio lets the whole design fit. For 1920 by 1080 the ratios are 1.875 and
        // 1.40625, so the height decides; for 800 by 600 both are 0.78125.
        const float scale = std::min(c.width / 1024.0f, c.height / 768.0f);
        EXPECT_FLOAT_EQ(KSM::gPlatformWindow->GetScale(), scale);
        KSM::KS_POINT play;
        ASSERT_TRUE(game.WidgetCentre("title", SG_WINDOW_TITLE::kPlay, &play));
        const KSM::KS_POINT pixels = game.ToWindowPixels(play);
        // Design point times scale plus the letterbox offset must agree with the harness's own
        // conversion; two pixels of tolerance leave room for rounding to whole pixels.
        EXPECT_NEAR(pixels.x, play.x * scale + KSM::gPlatformWindow->GetOffsetX(), 2.0);
        EXPECT_NEAR(pixels.y, play.y * scale + KSM::gPlatformWindow->GetOffsetY(), 2.0);
    }
    // Runs for all three displays, so the unscaled case is tested by the click alone.
    ASSERT_TRUE(game.Click("title", SG_WINDOW_TITLE::kPlay));
    EXPECT_TRUE(game.WaitForShown("player_enter_name"));
}

void PrintTo(const KSDisplayCase& c, std::ostream* out) { *out << c.name; }

// One case for each way through the test: a display too small for the design, one that fits it
// exactly, and a wide one in fullscreen whose shape differs from the design's.
INSTANTIATE_TEST_SUITE_P(Title, TitleOnDisplay,
                         ::testing::Values(KSDisplayCase{"Small800x600", 800, 600, false},
                                           KSDisplayCase{"Design1024x768", 1024, 768, false},
                                           KSDisplayCase{"WideFullscreen1920x1080", 1920, 1080, true}),
                         table_names::ByPrint());

}  // namespace

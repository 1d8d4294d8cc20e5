// The run from its start to its exit as a player meets it: the loading
// screen, a level named on the command line, the game in Russian, and the
// confirmed exit that opens the edition's two files.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include "engine/data/localization.h"
#include "engine/files/file_system.h"
#include "engine/gui/label.h"
#include "engine/platform/platform_window.h"
#include "flow_checks.h"
#include "flow_settings.h"
#include "game/core/app.h"
#include "game/core/game.h"
#include "game/core/loading_screen.h"
#include "game/core/player.h"
#include "game/core/startup.h"
#include "game/play/gameplay.h"
#include "game/screens/title.h"
#include "harness.h"

namespace {

using flow::KCFlowFolders;
using flow::KCGameHarness;

// Relative on purpose: ExitFiles puts Resources() in front of it for the read and hands it to
// Write as it stands.
const char* const kEditions = "data/share/main/other/editions.plist";

// Every edition names the same two files to open at exit.
void ExitFiles(const std::string& url, const std::string& exe) {
    // The whole plist is read, changed as text and written back, so every other key keeps its
    // value. Call this before Start(), as the exit test does, so that the game starts with the
    // changed file.
    std::string text = KCFlowFolders::Read(KCFlowFolders::Resources() + "/" + kEditions);
    // The value pattern stops at the next "<", so one match covers one value only, and the
    // optional whitespace lets key and value stand on separate lines. regex_replace changes every
    // match, which gives all editions the same file. The name becomes part of the replacement
    // format, where "$" has a meaning of its own, so pass names without it.
    text = std::regex_replace(text, std::regex("<key>url_file</key>\\s*<string>[^<]*</string>"),
                              "<key>url_file</key><string>" + url + "</string>");
    text = std::regex_replace(text, std::regex("<key>exe_file</key>\\s*<string>[^<]*</string>"),
                              "<key>exe_file</key><string>" + exe + "</string>");
    KCFlowFolders::Write(kEditions, text);
}

// One character from U+0400 to U+04FF is enough, so a text that mixes Cyrillic with digits or
// Latin passes. An empty text gives false.
bool HasCyrillic(const std::wstring& text) {
    for (wchar_t c : text)
        if (c >= 0x0400 && c <= 0x04FF) return true;
    return false;
}

std::wstring LabelText(KSM::KCWindow* window, int32_t id) {
    auto* label = window ? dynamic_cast<KSM::KC_GUI_WLABEL*>(window->GetGuiRoot()->FindById(id)) : nullptr;
    return label ? label->GetText() : L"<none>";
}

// The level is made last in the game's data initialisation: holding its
// making there keeps the loading screen up as long as the test needs.
struct HeldLevel {
    // Runs on a thread other than the test's: it blocks here while the test goes on running frames
    // and polling Reached().
    static KIGameplay* Make() {
        std::unique_lock<std::mutex> hold(lock);
        reached = true;
        // The wait gives up the mutex, which lets Reached() and Release() in. The predicate covers
        // spurious wake-ups and also a Release() that came first, when the wait returns at once.
        changed.wait(hold, [] { return released; });
        // The mutex is held again here until the real level is made, so a call of Reached() or
        // Release() meanwhile waits for that.
        return gcGameplay::Make();
    }
    static void Release() {
        std::lock_guard<std::mutex> hold(lock);
        // The flag stays set, so a later Make() passes straight through until a test resets it.
        released = true;
        changed.notify_all();
    }
    static bool Reached() {
        std::lock_guard<std::mutex> hold(lock);
        return reached;
    }
    // All state is static because Make is handed over as a plain function with no object behind
    // it. Both flags are read and written under this mutex once loading runs.
    static inline std::mutex lock;
    static inline std::condition_variable changed;
    static inline bool reached = false;
    static inline bool released = false;
};

TEST(StartFlow, TheLoadingScreenShowsUntilLoadingEnds) {
    KCGameHarness game;
    // The maker belongs to gcGame and not to this harness, so the former one is kept and put back
    // below for the tests that follow.
    const KIGameplay::Maker before = gcGame::GetGameplayMaker();
    // Statics outlive a test, so a repeated run would otherwise find the level already released.
    // No lock is needed, as this run's loading has not begun.
    HeldLevel::reached = HeldLevel::released = false;
    // Must come before Start(), which sets off the loading that calls the maker.
    gcGame::SetGameplayMaker(&HeldLevel::Make);
    ASSERT_TRUE(game.Start());
    // Every splash skipped with a key, as a player in a hurry would.
    ASSERT_TRUE(game.WaitUntil([&] {
        // Fetched anew on each pass, since the screen may not exist yet on the first ones.
        gcLoadingScreen* screen = GameGetLoadingScreen();
        if (screen && !screen->AllSplashesStarted()) game.PressKey(SDLK_SPACE, SDL_SCANCODE_SPACE);
        // Both conditions matter: the splashes are through, and the loading is parked inside
        // Make(), so it cannot finish during the checks below.
        return screen && screen->AllSplashesStarted() && HeldLevel::Reached();
    }));
    ASSERT_TRUE(game.Frames(40));  // the last splash fades, the animation plays
    EXPECT_EQ(GameGetPhase(), 0);
    ASSERT_NE(GameGetLoadingScreen(), nullptr);
    EXPECT_LT(GameGetLoadingScreen()->GetProgress(), 100);
    KSM::KS_IMAGE shot;
    ASSERT_TRUE(game.Screenshot("loading.png", &shot));
    // Has to come before WaitForLoading(), which could not succeed while Make() is still blocked.
    HeldLevel::Release();
    gcGame::SetGameplayMaker(before);
    ASSERT_TRUE(game.WaitForLoading());
    EXPECT_TRUE(game.WaitForShown("title"));
    // Not one colour all over.
    size_t differ = 0;
    // Samples every 97th pixel against the first. For 1024 by 768 that is 786432 pixels: 786432 /
    // 97 / 10 gives 810 in whole numbers, so at least 811 samples must differ.
    for (size_t i = 0; i < shot.pixels.size(); i += 97) differ += shot.pixels[i] != shot.pixels[0];
    EXPECT_GT(differ, shot.pixels.size() / 97 / 10);
    flow_checks::ExpectSettled(game);
}

TEST(StartFlow, TheLevelKeyStartsStraightInThatLevel) {
    KCGameHarness game;
    flow::KSFlowOptions options;
    options.arguments = {"-level", "Pack01/level_03.xml"};
    ASSERT_TRUE(game.Start(options));
    ASSERT_TRUE(game.WaitForLoading());
    ASSERT_TRUE(game.WaitUntil([&] { return game.Level() && game.FindHud("HUD_BASE"); }));
    ASSERT_TRUE(game.WaitForTableAtRest());
    EXPECT_FALSE(game.IsOpen("title"));
    EXPECT_FALSE(game.IsOpen("window_background"));
    // IsOpen() only sees the present moment; the report would also betray a title that opened and
    // closed again during the start.
    EXPECT_FALSE(game.Reported("open.title"));
    size_t cards = 0;
    // Removed cards stay in the board's list, so its size alone would not tell what lies on the
    // table.
    for (const gcCard* card : game.Level()->GetBoard().GetBoardCards()) cards += !card->IsRemoved();
    EXPECT_EQ(cards, 37u) << "level 3 of the first pack lies on the table";
    // The level answers the pointer: the pause button opens the pause.
    ASSERT_TRUE(game.ClickHud("HUD_BASE", 1));
    ASSERT_TRUE(game.WaitForShown("gameplay_pause"));
    EXPECT_TRUE(game.Level()->IsPaused());
    ASSERT_TRUE(game.Click("gameplay_pause", 1));
    ASSERT_TRUE(game.WaitForGone("gameplay_pause"));
    flow_checks::ExpectSettled(game);
}

TEST(StartFlow, InRussianTheTitleAndTheLevelSpeakCyrillic) {
    KCGameHarness game;
    // Chosen before Start(), so the strings are Russian from the first load on.
    flow::SelectLanguage("ru");
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.WaitForLoading());
    ASSERT_TRUE(game.WaitForShown("title"));
    KSM::KCLocalization* strings = gcApp::Instance()->GetStrings();
    // The title's buttons, each with its Russian text.
    for (int32_t id : {91, 92, 93, 94, 95}) {
        const std::wstring text = LabelText(game.Find("title"), id);
        EXPECT_TRUE(HasCyrillic(text)) << id << " " << KSM::WideToUtf8(text);
    }
    // HasCyrillic() proves only the alphabet; this comparison proves that the button carries the
    // right string.
    EXPECT_EQ(LabelText(game.Find("title"), 91), strings->GetTextW("button_play"));
    // SDL keeps window titles in UTF-8, hence the conversion of the wide string.
    EXPECT_EQ(SDL_GetWindowTitle(KSM::gPlatformWindow->GetSDLWindow()), KSM::WideToUtf8(strings->GetTextW("windowtitle")));

    gcApp::Instance()->GetPlayer()->SetPassedTutorial(true);
    ASSERT_TRUE(gcApp::Instance()->GetGame()->StartLevel(0, "pack_01"));
    ASSERT_TRUE(game.WaitUntil([&] { return game.Level() && game.FindHud("HUD_BASE"); }));
    ASSERT_TRUE(game.WaitForTableAtRest());
    const std::wstring score = LabelText(game.FindHud("HUD_BASE"), 20);
    EXPECT_TRUE(HasCyrillic(score)) << KSM::WideToUtf8(score);
    EXPECT_EQ(score, strings->GetTextW("hud_score"));
    game.MoveTo(KSM::KS_POINT(1010, 760));
    ASSERT_TRUE(game.Screenshot("level_ru.png"));
    ASSERT_TRUE(game.ClickHud("HUD_BASE", 1));
    ASSERT_TRUE(game.WaitForShown("gameplay_pause"));
    EXPECT_TRUE(HasCyrillic(LabelText(game.Find("gameplay_pause"), 10)));
    ASSERT_TRUE(game.Click("gameplay_pause", 1));
    ASSERT_TRUE(game.WaitForGone("gameplay_pause"));
    flow_checks::ExpectSettled(game);
}

TEST(ExitFlow, YesEndsTheRunAndOpensTheEditionsFiles) {
    KCGameHarness game;
    // Paths relative to the working path; the check at the end expects them with that path in
    // front.
    ExitFiles("readme.html", "bin/patience");
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.WaitForLoading());
    ASSERT_TRUE(game.Click("title", SG_WINDOW_TITLE::kExit));
    ASSERT_TRUE(game.WaitForShown("title_exit"));
    game.MoveTo(KSM::KS_POINT(4, 760));
    ASSERT_TRUE(game.Screenshot("exit_confirm.png"));
    flow_checks::ExpectSettled(game, "asking");
    // Taken while the game still runs, because the comparison needs it after the exit.
    const std::string working = KSM::KCFileSystem::Instance().GetWorkingPath();
    EXPECT_TRUE(KCFlowFolders::Opened().empty()) << "nothing opened before the end";
    // The snapshot is made just before the confirming click, so Written() leaves out what the
    // start and the title wrote.
    const flow::KCHomeFiles before;

    ASSERT_TRUE(game.Click("title_exit", 3));
    ASSERT_TRUE(game.WaitForExit());
    EXPECT_EQ(game.GetExitCode(), 100500);
    // The files are opened by separate processes whose calls may be recorded after the game has
    // ended, so the test waits for both.
    ASSERT_TRUE(KCFlowFolders::WaitForOpened(2));
    std::vector<std::vector<std::string>> opened = KCFlowFolders::Opened();
    // The two calls may arrive in either order; sorted, "bin/patience" comes before "readme.html".
    std::sort(opened.begin(), opened.end());
    EXPECT_EQ(opened, (std::vector<std::vector<std::string>>{{working + "bin/patience"}, {working + "readme.html"}}));
    // The profiles and the settings written on the way out.
    const std::vector<std::string> written = before.Written();
    const std::string user = ".local/share/Kestrel Cards/Pair Patience/";
    // The whole list is compared, so an additional file written at exit fails the test as surely
    // as a missing one.
    EXPECT_EQ(written, (std::vector<std::string>{user + "game.plist", user + "players.save"}));
}

TEST(ExitFlow, AnEditionWithoutFilesOpensNothing) {
    KCGameHarness game;
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.WaitForLoading());
    ASSERT_TRUE(game.Click("title", SG_WINDOW_TITLE::kExit));
    ASSERT_TRUE(game.Click("title_exit", 3));
    ASSERT_TRUE(game.WaitForExit());
    EXPECT_EQ(game.GetExitCode(), 100500);
    // A stub started now would be the only one: its call shows up behind it.
    ASSERT_TRUE(KSM::OpenURL("marker"));
    ASSERT_TRUE(KCFlowFolders::WaitForOpened(1));
    // Exactly one call, the test's own: anything the exit had opened would stand in the list
    // beside it.
    EXPECT_EQ(KCFlowFolders::Opened(), (std::vector<std::vector<std::string>>{{"marker"}}));
}

}  // namespace

// The game from its entry to its end, in this process: the loading screen,
// the title, input and focus on either side of the end of loading, a close
// during loading, a level named on the command line, and the failed starts.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/app/core/callback.h"
#include "engine/sound/sound_bank.h"
#include "fake_gameplay.h"
#include "game/core/loading_screen.h"
#include "game/core/player.h"
#include "game_run_fixture.h"

namespace {

using namespace game_test;
namespace fs = std::filesystem;

float GroupVolume(const char* group) {
    KCSoundBank* bank = gcApp::Instance()->GetSoundBank();
    const KSM::KCSoundGroup* found = bank ? bank->getGroup(group) : nullptr;
    return found ? found->volume : -1.0f;
}

bool AllCallbacksFreed() {
    for (KSM::KCCallback* slot : {KSM::OnEntry, KSM::OnInit, KSM::OnUpdate, KSM::OnRender, KSM::OnPress,
                                  KSM::OnRelease, KSM::OnPointerMove, KSM::OnClose, KSM::OnActivate,
                                  KSM::OnDeactivate, KSM::OnShutdown})
        if (slot)
            return false;
    return true;
}

// The worker is held inside the game's data initialisation (making the level
// is its last step) while the window is closed.
class HeldWorker {
public:
    static KIGameplay* Make() {
        std::unique_lock<std::mutex> hold(lock);
        entered = true;
        changed.notify_all();
        changed.wait(hold, [] { return released; });
        return new FakeGameplay;
    }
    static bool WaitEntered() {
        std::unique_lock<std::mutex> hold(lock);
        // Only a worker that hangs is given up on; a slow one is waited for.
        return changed.wait_for(hold, std::chrono::seconds(240), [] { return entered; });
    }
    static void Release() {
        std::lock_guard<std::mutex> hold(lock);
        released = true;
        changed.notify_all();
    }
    static inline std::mutex lock;
    static inline std::condition_variable changed;
    static inline bool entered = false;
    static inline bool released = false;
};

// Every run here keeps game time, and each step waits for what it needs (a
// window at rest, the worker at its last step) rather than a count of frames.
class DrivenRunFixture : public GameRunFixture {
protected:
    DrivenClock clock;
};

class GameRunTest : public DrivenRunFixture {};

TEST_F(GameRunTest, TheLoadingScreenGivesWayToTheTitleAndTheGameEndsCleanly) {
    // The worker waits at its last step, so the sound groups are there when
    // the focus changes during loading.
    HeldWorker::entered = HeldWorker::released = false;
    gcGame::SetGameplayMaker(&HeldWorker::Make);
    int firstTitleFrame = 0;
    int skippedAt = 0;
    std::string windowTitle;
    bool titleOpen = false;
    bool titleShot = false;
    float loadingMusic = -1.0f;
    float deactivated = -1.0f, activatedMusic = -1.0f, activatedSounds = -1.0f;
    KSM::KS_IMAGE loading, title;
    driver.onFrame = [&](int frame) {
        if (GameGetPhase() == 0) {
            gcLoadingScreen* screen = GameGetLoadingScreen();
            if (!screen) {
                ADD_FAILURE() << "no loading screen while loading";
                HeldWorker::Release();
                return;
            }
            // Early, well inside the splash however slowly the frames come.
            if (frame == 3) {
                EXPECT_EQ(SDL_GetWindowTitle(KSM::gPlatformWindow->GetSDLWindow()), std::string())
                    << "untitled while loading";
                loading = Shot("game_loading.png");
                const bool held = HeldWorker::WaitEntered();
                // Focus changes while loading leave the sounds alone.
                if (KCSoundBank* bank = gcApp::Instance()->GetSoundBank())
                    bank->setGroupVolume("music", 0.3f);
                EXPECT_EQ(GameDeactivate(0), 1);
                EXPECT_EQ(GameActivate(0), 1);
                loadingMusic = GroupVolume("music");
                // Releases and moves reach nothing; a press skips the splash.
                GameRelease(1);
                GamePointerMove(0);
                EXPECT_EQ(screen->GetCurrentSplash(), 0u);
                GamePress(32);
                EXPECT_EQ(screen->GetCurrentSplash(), 1u);
                skippedAt = frame;
                HeldWorker::Release();
                ASSERT_TRUE(held) << "the worker never reached its last step";
            }
            return;
        }
        if (!firstTitleFrame) {
            firstTitleFrame = frame;
            windowTitle = SDL_GetWindowTitle(KSM::gPlatformWindow->GetSDLWindow());
            titleOpen = IsOpen("title") && IsOpen("window_background");
        }
        // The play button is read once the title has come in.
        if (!titleShot && IsAtRest("title")) {
            titleShot = true;
            title = Shot("game_title.png");
            EXPECT_EQ(GameDeactivate(0), 0);
            deactivated = GroupVolume("music") + GroupVolume("sounds");
            EXPECT_EQ(GameActivate(0), 0);
            activatedMusic = GroupVolume("music");
            activatedSounds = GroupVolume("sounds");
            GameClose(0);
        }
    };

    EXPECT_EQ(Run(), kGameExitCode);

    ASSERT_GT(skippedAt, 0) << "the loading screen never showed";
    ASSERT_GT(firstTitleFrame, skippedAt);
    EXPECT_TRUE(titleOpen);
    EXPECT_EQ(windowTitle, "Pair Patience");
    EXPECT_FLOAT_EQ(loadingMusic, 0.3f);
    EXPECT_EQ(deactivated, 0.0f);
    // The default player is a copy of the template: music 0.75, sounds 0.8.
    EXPECT_FLOAT_EQ(activatedMusic, 0.75f);
    EXPECT_FLOAT_EQ(activatedSounds, 0.8f);

    // The splash's back colour fills the corners while the studio mark shows.
    ASSERT_EQ(loading.width, 1024);
    EXPECT_EQ(At(loading, 3, 3), 0xFF12161Eu);
    // The title: the play button's amber beside its label.
    ASSERT_EQ(title.width, 1024);
    const uint32_t button = At(title, 512 - 100, 400 + 14);
    EXPECT_GT(int((button >> 16) & 0xff) - int(button & 0xff), 80) << std::hex << button;

    // Saved at the end; everything the run made is gone.
    KCPlayerList players;
    ASSERT_TRUE(players.Load(GameFolders::UserFolder()));
    ASSERT_EQ(players.Count(), 1);
    EXPECT_EQ(players.GetCurrent()->GetWideName(), L"player");
    EXPECT_TRUE(fs::exists(GameFolders::UserFolder() + "game.plist"));
    EXPECT_EQ(gcApp::Instance()->GetGame(), nullptr);
    EXPECT_EQ(KSM::gRender, nullptr);
    EXPECT_EQ(GameGetLoadingScreen(), nullptr);
    EXPECT_TRUE(AllCallbacksFreed());
}

// Screens over the title as a player sees them once they have come in.
TEST_F(GameRunTest, ScreensWithoutTheirOwnClassStillShowTheirBackgroundAndHeading) {
    const std::vector<std::string> screens = {"title_exit", "player_enter_name", "options", "gameplay_pause",
                                              "window_black_screen"};
    size_t next = 0;
    std::vector<KSM::KS_IMAGE> shots;
    driver.onFrame = [&](int frame) {
        if (GameGetPhase() == 0) {
            if (frame == 2)
                GamePress(1);
            return;
        }
        // Each screen is shot once it has come in; the first opens over the
        // title at rest.
        if (!IsAtRest(next == 0 ? std::string("title") : screens[next - 1]))
            return;
        KCWindowManager* windows = gcApp::Instance()->GetWindows();
        if (next > 0) {
            shots.push_back(Shot("game_screen_" + screens[next - 1] + ".png"));
            windows->Close(screens[next - 1], true);
        }
        if (next == screens.size()) {
            GameClose(0);
            return;
        }
        EXPECT_NE(windows->Open(screens[next]), nullptr) << screens[next];
        ++next;
    };
    EXPECT_EQ(Run(), kGameExitCode);
    ASSERT_EQ(shots.size(), screens.size());
    // The black screen covers everything (the game's cursor is drawn over it).
    const KSM::KS_IMAGE& black = shots.back();
    for (int y = 50; y < 768; y += 150)
        for (int x = 10; x < 1024; x += 200)
            EXPECT_EQ(At(black, x, y) & 0xFFFFFF, 0u) << x << "," << y;
    // A question shows its dialog (dark blue) in the middle of the table.
    const uint32_t dialog = At(shots[0], 512, 300);
    EXPECT_GT(int(dialog & 0xff), int((dialog >> 16) & 0xff) + 20) << std::hex << dialog;
}

// The same title in Russian: the texts come from the language folder that
// the settings name, and the window takes its title from them.
class RussianRunTest : public DrivenRunFixture {
protected:
    void PrepareResources() override {
        std::string settings = GameFolders::Read(GameFolders::Resources() + "/game.plist");
        const size_t at = settings.find("<string>en</string>");
        ASSERT_NE(at, std::string::npos);
        settings.replace(at, 19, "<string>ru</string>");
        GameFolders::Write("game.plist", settings);
    }
};

TEST_F(RussianRunTest, TheTitleSpeaksRussian) {
    bool firstTitleFrame = true;
    std::string windowTitle;
    KSM::KS_IMAGE title;
    driver.onFrame = [&](int frame) {
        if (GameGetPhase() == 0) {
            if (frame == 2)
                GamePress(1);
            return;
        }
        if (firstTitleFrame) {
            firstTitleFrame = false;
            windowTitle = SDL_GetWindowTitle(KSM::gPlatformWindow->GetSDLWindow());
        }
        if (IsAtRest("title") && !title.width) {
            title = Shot("game_title_ru.png");
            GameClose(0);
        }
    };
    EXPECT_EQ(Run(), kGameExitCode);
    EXPECT_EQ(windowTitle, "Пасьянс «Пары»");
    EXPECT_EQ(title.width, 1024);
}

TEST_F(GameRunTest, AClosedWindowDuringLoadingWaitsForTheWorkerAndSavesNothing) {
    HeldWorker::entered = HeldWorker::released = false;
    gcGame::SetGameplayMaker(&HeldWorker::Make);
    std::thread releaser;
    driver.onFrame = [&](int frame) {
        if (frame != 5)
            return;
        EXPECT_EQ(GameGetPhase(), 0);
        if (!HeldWorker::WaitEntered()) {
            HeldWorker::Release();  // so that the shutdown's wait ends
            FAIL() << "the worker never reached its last step";
        }
        // What the worker saved when it chose the player goes; nothing may
        // write it again.
        fs::remove(GameFolders::UserFolder() + "players.save");
        fs::remove(GameFolders::UserFolder() + "game.plist");
        GameClose(0);
        // The worker goes on only once the shutdown is waiting for it.
        releaser = std::thread([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            HeldWorker::Release();
        });
    };

    EXPECT_EQ(Run(), kGameExitCode);
    releaser.join();

    EXPECT_EQ(driver.frames, 5);
    // The worker finished its work, and the game it filled was freed after.
    EXPECT_EQ(FakeGameplay::live.load(), 0);
    EXPECT_EQ(gcApp::Instance()->GetGame(), nullptr);
    EXPECT_EQ(KSM::gRender, nullptr);
    EXPECT_FALSE(KSM::KCApplication::instance()->isSoundThreadRunning());
    EXPECT_FALSE(fs::exists(GameFolders::UserFolder() + "players.save"));
    EXPECT_FALSE(fs::exists(GameFolders::UserFolder() + "game.plist"));
    EXPECT_TRUE(AllCallbacksFreed());
}

// "-level": what opens when the loading is over.
struct LevelCase {
    const char* name;
    std::vector<std::string> arguments;
    bool gameplay;     // a level in play is registered
    bool accepts;      // and it opens what it is given
    bool levelOpened;  // the level shows, no window is open
    const char* asked; // the resource name the level got ("" for none)
};
void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.name; }

class LevelArgumentTest : public DrivenRunFixture, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(LevelArgumentTest, OpensTheLevelOrElseTheTitle) {
    const LevelCase& c = GetParam();
    FakeGameplay::acceptAll = c.accepts;
    gcGame::SetGameplayMaker(c.gameplay ? &FakeGameplay::Make : nullptr);
    bool title = false, anyOpen = true, opened = false;
    std::vector<std::string> calls;
    driver.onFrame = [&](int frame) {
        if (GameGetPhase() == 0) {
            if (frame == 2)
                GamePress(1);  // no need to watch the splash
            return;
        }
        title = IsOpen("title");
        anyOpen = !gcApp::Instance()->GetWindows()->GetOpenWindows().empty();
        if (FakeGameplay* level = FakeGameplay::last) {
            opened = level->IsLevelLoaded();
            calls = level->calls;
        }
        GameClose(0);
    };
    EXPECT_EQ(Run(c.arguments), kGameExitCode);
    FakeGameplay::acceptAll = true;

    EXPECT_EQ(opened, c.levelOpened);
    EXPECT_EQ(title, !c.levelOpened);
    if (c.levelOpened) {
        EXPECT_FALSE(anyOpen);
        // Opened by resource name, then no background (the pack gives none).
        ASSERT_GE(calls.size(), 2u);
        EXPECT_NE(std::find(calls.begin(), calls.end(), std::string("open ") + c.asked), calls.end());
        EXPECT_NE(std::find(calls.begin(), calls.end(), "background "), calls.end());
    } else if (*c.asked) {
        EXPECT_NE(std::find(calls.begin(), calls.end(), std::string("open ") + c.asked), calls.end());
    }
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, LevelArgumentTest,
    ::testing::Values(
        LevelCase{"FolderAndFileOpenTheLevel", {"-level", "Pack01/level_03.xml"}, true, true, true,
                  "Pack01 level_03.xml"},
        LevelCase{"ALevelThatDoesNotOpenShowsTheTitle", {"-level", "Pack09/none.xml"}, true, false, false,
                  "Pack09 none.xml"},
        LevelCase{"TheKeyWithoutATextShowsTheTitle", {"-level"}, true, false, false, ""},
        LevelCase{"WithoutALevelInPlayTheTitleShows", {"-level", "Pack01/level_01.xml"}, false, true, false, ""},
        LevelCase{"NoKeyShowsTheTitle", {}, true, true, false, ""}),
    [](const ::testing::TestParamInfo<LevelCase>& info) { return std::string(info.param.name); });

// Failed starts: no loading screen operation after the failure, no end of
// loading, no save; the entry returns -112.
class FailedStartTest : public DrivenRunFixture {};

TEST_F(FailedStartTest, WithoutTheSettingsFileTheLoopNeverRuns) {
    GameFolders::Remove("game.plist");
    testing::internal::CaptureStderr();
    EXPECT_EQ(Run(), -112);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(driver.frames, 0);
    EXPECT_NE(errors.find("could not start"), std::string::npos) << errors;
    EXPECT_EQ(gcApp::Instance()->GetGame(), nullptr);
    EXPECT_EQ(KSM::gRender, nullptr);
    EXPECT_TRUE(AllCallbacksFreed());
}

TEST_F(FailedStartTest, AWorkerThatFailsEndsTheRunWithoutFinishingTheLoading) {
    GameFolders::Remove("data/share/main/other/gCursor.xml");
    bool sawTitle = false;
    driver.onFrame = [&](int) { sawTitle = sawTitle || GameGetPhase() == 1; };
    testing::internal::CaptureStderr();
    EXPECT_EQ(Run(), -112);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(sawTitle);
    EXPECT_TRUE(GameStartFailed());
    EXPECT_LT(driver.loadingFrames, driver.maxLoadingFrames) << "the run ended by itself";
    EXPECT_NE(errors.find("could not start"), std::string::npos) << errors;
    EXPECT_EQ(gcApp::Instance()->GetGame(), nullptr);
    EXPECT_EQ(GameGetLoadingScreen(), nullptr);
    EXPECT_TRUE(AllCallbacksFreed());
}

}  // namespace

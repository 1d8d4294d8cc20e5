#pragma once
// The whole game run in this process, the way main runs it: the command line
// parsed, the registered entry called, the application's own loop. A loop
// driver does what the engine's does and lets a test act on every frame,
// after the game has drawn it and before it is presented, so a test can take
// screenshots, press keys or close the window at the moment it chooses.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/application.h"
#include "engine/app/command_line.h"
#include "engine/app/core/clock.h"
#include "engine/app/core/globals.h"
#include "engine/platform/frame_timer.h"
#include "engine/platform/input.h"
#include "engine/platform/platform_window.h"
#include "engine/render/image_io.h"
#include "engine/render/render.h"
#include "engine/sound/sound_device.h"
#include "game/core/game.h"
#include "game/core/loading_screen.h"
#include "game/core/startup.h"
#include "game_fixture.h"

namespace game_test {

// Game time while it lives: the loop's sleep until its next slot moves the
// clock on instead of waiting, so frames come 1/60 s of game time apart
// however slowly they are drawn. Other threads (the loader) keep real time.
class DrivenClock {
public:
    DrivenClock() {
        s_owner = std::this_thread::get_id();
        KSM::SetClockHook(&Now);
        KSM::SetSleepHook(&Sleep);
    }
    ~DrivenClock() {
        KSM::SetClockHook(nullptr);
        KSM::SetSleepHook(nullptr);
    }
    DrivenClock(const DrivenClock&) = delete;
    DrivenClock& operator=(const DrivenClock&) = delete;

private:
    static uint32_t Now() { return s_ms.load(); }
    static void Sleep(uint32_t ms) {
        if (std::this_thread::get_id() != s_owner.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            return;
        }
        // A sleep of 0 would leave the loop short of its slot for ever.
        s_ms += std::max<uint32_t>(ms, 1u);
    }
    static inline std::atomic<uint32_t> s_ms{100000};
    static inline std::atomic<std::thread::id> s_owner{};
};

class ScriptedDriver : public KSM::KIAppDriver {
public:
    // Called once per drawn frame with its number (from 1); the game's phase
    // is GameGetPhase().
    std::function<void(int frame)> onFrame;
    int frames = 0;
    // A run that never reaches its end is closed after this many frames.
    int maxFrames = 60 * 30;

    // Frames while loading are counted against this limit instead: on a
    // driven clock they only spin until the loader, working in real time,
    // is done.
    int maxLoadingFrames = 60 * 60 * 10;
    int loadingFrames = 0;

    bool CanRun() override { return KSM::gInput && KSM::gRender; }
    int32_t BeginFrame() override { return KSM::gRender ? KSM::gRender->BeginFrame() : -1; }
    void EndFrame() override {
        ++frames;
        const bool loading = GameGetPhase() == 0;
        if (loading)
            ++loadingFrames;
        if (onFrame)
            onFrame(frames);
        if (loading) {
            // The loader gets the processor while the frames spin.
            const gcLoadingScreen* screen = GameGetLoadingScreen();
            if (screen && screen->GetProgress() < 100)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (loading ? loadingFrames >= maxLoadingFrames : frames - loadingFrames >= maxFrames) {
            ADD_FAILURE() << "the run did not end by itself";
            GameClose(0);
        }
        if (KSM::gRender)
            KSM::gRender->EndFrame();
    }
    void TickFrameTimer() override {
        if (KSM::gFrameTimer)
            KSM::gFrameTimer->Tick();
    }
    void AgeKeys() override {
        if (KSM::gInput)
            KSM::gInput->Update();
    }
    void PumpMessages() override { KSM::KCInput::PumpMessages(KSM::gInput, KSM::gPlatformWindow); }
    void SetVideoMode(int32_t width, int32_t height, bool fullscreen, bool letterbox) override {
        if (KSM::gPlatformWindow)
            KSM::gPlatformWindow->SetMode(width, height, fullscreen, letterbox);
        if (KSM::gRender)
            KSM::gRender->SetMode(width, height, fullscreen, letterbox);
    }
    void UpdateSound() override {
        if (KSM::gSoundDevice)
            KSM::gSoundDevice->Update();
    }
};

class GameRunFixture : public ::testing::Test {
protected:
    void SetUp() override {
        GameFolders::RestoreSample();
        PrepareResources();
        KSM::KCApplication* app = KSM::KCApplication::instance();
        app->fullscreen = false;
        app->letterbox = false;
        app->setDriver(&driver);
        // The previous run freed the entry record with the others.
        KSM::KCApplication::registerEntry(&GameMain);
    }

    void TearDown() override {
        KSM::KCApplication::instance()->setDriver(nullptr);
        gcGame::SetGameplayMaker(nullptr);
    }

    virtual void PrepareResources() {}

    // main's road: the arguments after the program name.
    int Run(std::vector<std::string> arguments = {}) {
        arguments.insert(arguments.begin(), "game");
        std::vector<const char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(argument.c_str());
        return KSM::RunMain(static_cast<int>(argv.size()), argv.data());
    }

    static std::string ShotFolder() {
        const std::string folder = std::string(std::getenv("KSM_BINARY_DIR")) + "/screenshots/";
        std::filesystem::create_directories(folder);
        return folder;
    }

    // The frame just drawn, written to the screenshots folder and read back.
    static KSM::KS_IMAGE Shot(const std::string& name) {
        KSM::KS_IMAGE image;
        const std::string path = ShotFolder() + name;
        EXPECT_TRUE(KSM::gRender && KSM::gRender->SaveScreenshot(path)) << path;
        EXPECT_TRUE(KSM::DecodeImageFile(path, image)) << path;
        return image;
    }

    static uint32_t At(const KSM::KS_IMAGE& image, int x, int y) {
        return image.pixels[size_t(y) * size_t(image.width) + size_t(x)] | 0xFF000000u;
    }

    static bool IsOpen(const char* window) {
        KCWindowManager* windows = gcApp::Instance()->GetWindows();
        return windows && windows->FindOpen(window) != nullptr;
    }

    // Open and done with its show, every effect of it landed: the move and
    // the background's fade end a frame after the show reports itself done.
    static bool IsAtRest(const std::string& window) {
        KCWindowManager* windows = gcApp::Instance()->GetWindows();
        KSM::KCWindow* open = windows ? windows->FindOpen(window) : nullptr;
        if (!open || !open->IsOpen() || open->IsInTransition() || !open->GetEffectBots().Empty())
            return false;
        const KSM::KS_VECTOR3 at = open->GetTransform()->position, rest = open->GetRest().position;
        return std::fabs(at.x - rest.x) < 0.5f && std::fabs(at.y - rest.y) < 0.5f;
    }

    ScriptedDriver driver;
};

}  // namespace game_test

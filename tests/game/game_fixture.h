#pragma once
// The game's test bench: a working folder holding a copy of the sample
// Resources and a user's application-data folder, the engine brought up the
// way the game's start-up does (window on a display of a chosen size,
// renderer, repository, the start-up mounts), and the facade initialised on
// the sample settings. Headless: offscreen video, no audio device.

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app/application.h"
#include "engine/app/core/callback.h"
#include "engine/app/core/globals.h"
#include "engine/base/property_map.h"
#include "engine/base/types.h"
#include "engine/files/file_system.h"
#include "engine/files/resource_repository.h"
#include "engine/platform/platform_window.h"
#include "game/core/app.h"
#include "game/core/game.h"

namespace game_test {

namespace fs = std::filesystem;

// Stands in for the gameplay: keeps every "level_" command the controller
// hands it.
class RecordingGameplay : public KIGameplayCommands {
public:
    int OnCommand(const char* command) override {
        commands.push_back(command);
        return 1;
    }
    std::vector<std::string> commands;
};

// The process's working folder: made, filled with the sample Resources and
// entered on first use; the file system keeps it for the whole run.
class GameFolders {
public:
    static const std::string& Root() {
        static const std::string root = Make();
        return root;
    }
    static std::string Resources() { return Root() + "/Resources"; }
    static std::string AppData() { return Root() + "/home/.local/share"; }
    // The sample edition's user folder.
    static std::string UserFolder() { return AppData() + "/Kestrel Cards/Pair Patience/"; }
    static std::string SampleSource() { return std::string(std::getenv("KSM_SOURCE_DIR")) + "/resources/Resources"; }

    // Puts the sample Resources back as they are in the source tree and
    // empties the user's folder.
    static void RestoreSample() {
        Root();
        std::error_code error;
        fs::remove_all(Resources(), error);
        fs::copy(SampleSource(), Resources(), fs::copy_options::recursive, error);
        fs::remove_all(Root() + "/home", error);
        fs::create_directories(AppData(), error);
    }

    static void Write(const std::string& relative, const std::string& text) {
        const fs::path path = fs::path(Resources()) / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    static void Remove(const std::string& relative) {
        std::error_code error;
        fs::remove_all(fs::path(Resources()) / relative, error);
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

private:
    static std::string Make() {
        // SDL's video and the GL driver stay loaded for the whole run, so that
        // a driver unloaded with each window leaves no one-time allocations.
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
            SDL_GL_LoadLibrary(nullptr);
        setenv("ALSOFT_DRIVERS", "no_such_backend", 1);
        std::string pattern = (fs::temp_directory_path() / "ksm_game_XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        fs::create_directories(pattern + "/Resources");
        fs::create_directories(pattern + "/home/.local/share");
        setenv("HOME", (pattern + "/home").c_str(), 1);
        setenv("XDG_DATA_HOME", (pattern + "/home/.local/share").c_str(), 1);
        if (chdir(pattern.c_str()) != 0)
            std::abort();
        KSM::KCFileSystem::Instance();
        static const std::string removed = pattern;
        std::atexit([] {
            std::error_code error;
            fs::remove_all(removed, error);
        });
        return pattern;
    }
};

// The engine up, the start-up mounts made; the facade is left to the test.
class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        GameFolders::RestoreSample();
        PrepareResources();
    }

    void TearDown() override { StopEngine(); }

    // Hook for a test's own changes to the Resources before the engine starts.
    virtual void PrepareResources() {}

    // The application's engine objects on a display of the given size, and
    // the mounts the game's init makes before the facade.
    void StartEngine(int displayWidth = 1600, int displayHeight = 1200) {
        KSM::KCApplication* app = KSM::KCApplication::instance();
        app->fullscreen = false;
        app->letterbox = false;
        app->width = gcApp::kDesignWidth;
        app->height = gcApp::kDesignHeight;
        // The window is made here, on a display of the chosen size; the
        // application's init then finds it and builds the rest on it.
        KSM::gPlatformWindow = new KSM::KCPlatformWindow(KSM::KS_POINT(displayWidth, displayHeight));
        KSM::gPlatformWindow->SetSize(app->width, app->height);
        KSM::gPlatformWindow->Create("game test");
        if (!KSM::gCommandLine)
            KSM::gCommandLine = new KSM::KCPropertyMap;
        KSM::OnInit = KSM::KCCallback::Create(&InitDone);
        app->init("");
        delete KSM::OnInit;
        KSM::OnInit = nullptr;
        KSM::gResourceRepository->Load("");
        KSM::gResourceRepository->Load("data");
        KSM::gResourceRepository->Load("data/share/main/other");
        KSM::gResourceRepository->Load("data/share/image/gui");
        KSM::gResourceRepository->Load("data/share/image/title");
        m_engine = true;
    }

    // The engine up and the facade initialised; Init's answer.
    bool StartGame(int displayWidth = 1600, int displayHeight = 1200) {
        StartEngine(displayWidth, displayHeight);
        m_game = true;
        return gcApp::Instance()->Init(gcApp::kSettingsFile);
    }

    void StopEngine() {
        if (m_game)
            gcApp::Instance()->Shutdown();
        m_game = false;
        if (m_engine)
            KSM::KCApplication::instance()->shutdown();
        m_engine = false;
    }

    static gcApp* App() { return gcApp::Instance(); }

private:
    static int32_t InitDone(uintptr_t) { return 1; }

    bool m_engine = false;
    bool m_game = false;
};

}  // namespace game_test

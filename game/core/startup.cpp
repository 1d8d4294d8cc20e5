#include "startup.h"

#include <cstdio>
#include <string>

#include "engine/app/application.h"
#include "engine/app/core/callback.h"
#include "engine/app/core/globals.h"
#include "engine/base/property_map.h"
#include "engine/data/localization.h"
#include "engine/files/archive_password.h"
#include "engine/files/file_system.h"
#include "engine/files/resource_repository.h"
#include "engine/gui/window_manager.h"
#include "engine/platform/platform_window.h"
#include "engine/sound/sound_bank.h"
#include "game/core/app.h"
#include "game/core/game.h"
#include "game/core/loading_screen.h"
#include "game/core/player.h"
#include "game/core/settings_values.h"

namespace {

constexpr int32_t kStartFailed = -112;
constexpr float kVolumeWithoutPlayer = 0.8f;

// The groups mounted before the facade, in mounting order; the last three
// are the archive groups.
const char* const kPlainGroups[] = {"", "data"};
const char* const kArchiveGroups[] = {"data/share/main/other", "data/share/image/gui", "data/share/image/title"};

// Only the main thread reads and writes these.
KSM::KCApplication* gApp = nullptr;
gcLoadingScreen* gLoadingScreen = nullptr;
int gPhase = 0;
bool gStartFailed = false;

// Before main: the engine calls GameMain from its own main.
const bool kEntryRegistered = (KSM::KCApplication::registerEntry(&GameMain, "", ""), true);

gcGame* Game() { return gcApp::Instance()->GetGame(); }

void Install(KSM::KCCallback*& slot, KSM::KCCallbackFunc function) {
    delete slot;
    slot = KSM::KCCallback::Create(function);
}

void Free(KSM::KCCallback*& slot) {
    delete slot;
    slot = nullptr;
}

void FreeCallbacks() {
    for (KSM::KCCallback** slot : {&KSM::OnUpdate, &KSM::OnRender, &KSM::OnInit, &KSM::OnPress, &KSM::OnRelease,
                                   &KSM::OnPointerMove, &KSM::OnShutdown, &KSM::OnClose, &KSM::OnActivate,
                                   &KSM::OnDeactivate, &KSM::OnEntry})
        Free(*slot);
}

void UnmountAll() {
    KSM::KCResourceRepository* repository = KSM::gResourceRepository;
    if (!repository)
        return;
    repository->CollectGarbage();
    gcApp::Instance()->UnmountLanguage();
    for (int i = 2; i >= 0; --i)
        repository->Unload(kArchiveGroups[i]);
    for (int i = 1; i >= 0; --i)
        repository->Unload(kPlainGroups[i]);
    repository->CollectGarbage();
}

// A path of the edition's, opened with the desktop's program when set.
void OpenExitFile(const char* key) {
    const std::string text = settings_values::Text(*gcApp::Instance()->GetEdition(), key);
    if (!text.empty())
        KSM::OpenURL(KSM::KCFileSystem::Instance().GetWorkingPath() + text);
}

// The end of a run whose loading never finished (a close during loading, or
// a failed start): the worker is waited for, then everything is freed.
// Nothing is saved.
void ShutdownWithoutSaving() {
    if (gLoadingScreen) {
        // The wait serves a fatal error the worker reports meanwhile.
        gLoadingScreen->Join();
        delete gLoadingScreen;
        gLoadingScreen = nullptr;
    }
    gcApp::Instance()->Shutdown();
    UnmountAll();
    if (gApp)
        gApp->shutdown();
}

void EndWithFailure() {
    gStartFailed = true;
    if (gApp)
        gApp->running = false;
}

}  // namespace

int GameGetPhase() { return gPhase; }

gcLoadingScreen* GameGetLoadingScreen() { return gLoadingScreen; }

bool GameStartFailed() { return gStartFailed; }

int32_t GameMain(uintptr_t /*argument*/) {
    (void)kEntryRegistered;
    gApp = KSM::KCApplication::instance();
    gPhase = 0;
    gStartFailed = false;

    Install(KSM::OnUpdate, &GameFrame);
    Install(KSM::OnRender, &GameTick);
    Install(KSM::OnInit, &GameInit);
    Install(KSM::OnPress, &GamePress);
    Install(KSM::OnRelease, &GameRelease);
    Install(KSM::OnPointerMove, &GamePointerMove);
    Install(KSM::OnShutdown, &GameShutdown);
    // The engine's default close ends the process at once; ours ends the
    // loop so that the game shuts down.
    Install(KSM::OnClose, &GameClose);
    Install(KSM::OnActivate, &GameActivate);
    Install(KSM::OnDeactivate, &GameDeactivate);

    // The window stays untitled until loading has finished.
    if (gApp->init("") == 1) {
        gApp->run();
    } else {
        // Without a loading screen there is nothing to run.
        gStartFailed = true;
        ShutdownWithoutSaving();
        FreeCallbacks();
    }
    if (gStartFailed) {
        std::fprintf(stderr, "The game could not start: its data failed to load (-112).\n");
        return kStartFailed;
    }
    return kGameExitCode;
}

int32_t GameInit(uintptr_t /*argument*/) {
    gApp->updateRate = 60;
    gApp->renderRate = 60;

    KSM::KCResourceRepository* repository = KSM::gResourceRepository;
    for (const char* group : kPlainGroups)
        repository->Load(group, "");
    for (const char* group : kArchiveGroups)
        repository->Load(group, KSM::kArchivePassword);

    gcApp* app = gcApp::Instance();
    if (!app->Init(gcApp::kSettingsFile))
        return kStartFailed;
    if (!app->MountLanguage("data/share/main/other resource_list.xml"))
        return kStartFailed;

    gLoadingScreen = new gcLoadingScreen(&LoadingWorker, app->GetWindows());
    gLoadingScreen->LoadResources();
    gLoadingScreen->Start();
    return 1;
}

int32_t GameFrame(uintptr_t /*argument*/) { return 1; }

int32_t LoadingWorker(KSM::KC_LOADER* loader) {
    loader->SetProgress(10);
    gcGame* game = Game();
    if (!game || !game->Init())
        return kStartFailed;
    if (!game->PreloadTitle())
        return kStartFailed;
    game->PreloadGameplay();
    if (KCWindowManager* windows = gcApp::Instance()->GetWindows())
        windows->RefreshAll();

    // "-level Pack01/level_03.xml" starts in that level. A key without a
    // text, or a level that does not open, shows the title instead of
    // leaving the game without any window.
    bool levelOpened = false;
    if (KSM::gCommandLine && KSM::gCommandLine->Has("level"))
        levelOpened = game->OpenLevelFile(KSM::gCommandLine->Get("level").GetString());
    if (!levelOpened)
        game->ShowTitle(true);

    loader->SetProgress(100);
    return 1;
}

int32_t GameTick(uintptr_t /*argument*/) {
    gcApp* app = gcApp::Instance();
    gcGame* game = Game();

    // The update half.
    if (gPhase == 0) {
        if (gLoadingScreen) {
            // A worker that failed leaves the progress at 10, so the screen
            // would never report done: its result is read every frame.
            if (gLoadingScreen->GetResult() < 0) {
                EndWithFailure();
                app->LayoutEars();
                return 1;
            }
            gLoadingScreen->Update();
        }
    } else if (game) {
        game->ApplyQueuedOptions();
        game->Update();
        if (KCSoundBank* bank = app->GetSoundBank())
            bank->update();
    }

    // The draw half.
    if (gPhase == 0) {
        if (gLoadingScreen) {
            gLoadingScreen->Draw();
            if (gLoadingScreen->IsDone()) {
                if (gLoadingScreen->GetResult() < 0) {
                    EndWithFailure();
                } else {
                    OnLoadingFinished();
                    gPhase = 1;
                    gLoadingScreen->ReleaseResources();
                    delete gLoadingScreen;
                    gLoadingScreen = nullptr;
                }
            }
        }
    } else if (game) {
        game->Render();
    }

    app->LayoutEars();
    return 1;
}

int32_t OnLoadingFinished() {
    gcApp* app = gcApp::Instance();
    if (gcGame* game = Game()) {
        // What the worker asked of the main thread (window mode, cursor)
        // waited until its work was over: it reads the settings and the
        // window sizes those changes write.
        game->ApplyQueuedOptions();
        KCPlayerList* players = app->GetPlayers();
        game->SelectPlayer(players ? static_cast<gPlayer_Solitaire*>(players->GetCurrent()) : nullptr);
    }
    if (KSM::gPlatformWindow) {
        KCLocalization* strings = app->GetStrings();
        KSM::gPlatformWindow->SetTitle(strings ? strings->GetText("windowtitle") : "windowtitle");
    }
    return 1;
}

int32_t GamePress(uintptr_t code) {
    if (gPhase == 0) {
        // Any button or key skips the splash; nothing else sees it.
        if (gLoadingScreen)
            gLoadingScreen->SkipSplash();
    } else if (gcGame* game = Game()) {
        game->OnPress(static_cast<int>(code));
    }
    return 1;
}

int32_t GameRelease(uintptr_t code) {
    if (gPhase == 1)
        if (gcGame* game = Game())
            game->OnRelease(static_cast<int>(code));
    return 1;
}

int32_t GamePointerMove(uintptr_t /*argument*/) {
    if (gPhase == 1)
        if (gcGame* game = Game())
            game->OnMouseMove();
    return 1;
}

int32_t GameClose(uintptr_t /*argument*/) {
    if (gApp)
        gApp->running = false;
    return 1;
}

int32_t GameActivate(uintptr_t /*argument*/) {
    gcApp* app = gcApp::Instance();
    if (!Game())
        return 0;
    if (gPhase == 0)
        return 1;
    const gPlayer_Solitaire* player = app->GetPlayer();
    const float music = player ? player->GetMusicVolume() : kVolumeWithoutPlayer;
    const float sounds = player ? player->GetSoundVolume() : kVolumeWithoutPlayer;
    if (KCSoundBank* bank = app->GetSoundBank()) {
        bank->setGroupVolume("music", music);
        bank->setGroupVolume("sounds", sounds);
    }
    return 0;
}

int32_t GameDeactivate(uintptr_t /*argument*/) {
    gcApp* app = gcApp::Instance();
    if (!Game())
        return 0;
    if (gPhase == 0)
        return 1;
    if (KCSoundBank* bank = app->GetSoundBank()) {
        bank->setGroupVolume("music", 0.0f);
        bank->setGroupVolume("sounds", 0.0f);
    }
    return 0;
}

int32_t GameShutdown(uintptr_t /*argument*/) {
    // Loading never finished: wait for the worker and free everything,
    // saving nothing (the worker may be half way through the game's data).
    if (gLoadingScreen || gStartFailed) {
        ShutdownWithoutSaving();
        FreeCallbacks();
        return 1;
    }
    gcApp* app = gcApp::Instance();
    if (gcGame* game = Game()) {
        game->UnloadGameplay();
        game->Shutdown();
    }
    app->Shutdown();
    UnmountAll();
    // The edition's page, then its program.
    OpenExitFile("url_file");
    OpenExitFile("exe_file");
    if (gApp)
        gApp->shutdown();
    FreeCallbacks();
    return 1;
}

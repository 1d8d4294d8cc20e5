// The game's side of the engine's application frame: the entry callback
// registered before main, the callbacks it installs, the loader worker that
// runs the game's data initialisation behind the loading screen, and the
// shutdown. All game logic runs on the main thread inside these callbacks;
// only the data initialisation and the preloading of the first windows run
// on the loader thread.
#pragma once

#include <cstdint>

namespace KSM {
class KC_LOADER;
}
class gcLoadingScreen;

// What GameMain returns after a normal run.
constexpr int32_t kGameExitCode = 100500;

// The entry: makes the application, installs the callbacks, initialises and
// runs it. 100500 after a normal run; -112, with one line on stderr, when
// the start-up failed.
int32_t GameMain(uintptr_t argument);

int32_t GameInit(uintptr_t argument);
int32_t GameFrame(uintptr_t argument);
int32_t GameTick(uintptr_t argument);
int32_t GamePress(uintptr_t code);
int32_t GameRelease(uintptr_t code);
int32_t GamePointerMove(uintptr_t argument);
int32_t GameClose(uintptr_t argument);
int32_t GameActivate(uintptr_t argument);
int32_t GameDeactivate(uintptr_t argument);
int32_t GameShutdown(uintptr_t argument);

// The loader thread's work: 1, or -112 at the first failing step.
int32_t LoadingWorker(KSM::KC_LOADER* loader);
// The main thread's end of loading: the player selected again, the window
// title.
int32_t OnLoadingFinished();

// 0 while the loading screen runs, 1 once loading has finished.
int GameGetPhase();
// The loading screen while it exists.
gcLoadingScreen* GameGetLoadingScreen();
// True once the start-up has failed (init or worker): the run ends without
// saving anything.
bool GameStartFailed();

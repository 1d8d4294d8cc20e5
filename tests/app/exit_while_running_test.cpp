// An exit() while the engine runs (a library's handler when the X server
// goes away, the default close callback) ends the process with its status and
// no crash, whichever thread calls it; and an exit after the loop, with the
// sound thread never stopped, stops it on the way out.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "engine/app/application.h"
#include "engine/app/core/callback.h"
#include "engine/app/core/loader.h"
#include "engine/app/core/status.h"
#include "spin_driver.h"
#include "support/table_names.h"

namespace KSM {
namespace {

// Neither AddressSanitizer's error status (1) nor one the engine uses.
constexpr int kStatus = 77;
// A thread found state that the exit had already destroyed.
constexpr int kReadDestroyedState = 3;
constexpr auto kGenerous = std::chrono::seconds(30);

SpinDriver* gDriver = nullptr;

// State that the loader makes once the loop runs (as the game's singletons
// are made on the loader thread) and that the loader and every frame read.
// exit() destroys it before anything made earlier; its destructor marks it
// gone and gives a reader time to notice, so that destroying it under a live
// engine shows every time rather than now and then.
struct LateState {
    std::vector<int> values = std::vector<int>(64, 1);
    std::atomic<bool> alive{true};
    ~LateState() {
        alive.store(false);
        const auto until = std::chrono::steady_clock::now() + kGenerous;
        while (std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};
std::atomic<LateState*> gLateState{nullptr};
std::atomic<int> gFrames{0};

void ReadLateState() {
    LateState* state = gLateState.load();
    if (!state) return;
    if (!state->alive.load()) {
        std::fprintf(stderr, "a thread read state that the exit had destroyed\n");
        std::_Exit(kReadDestroyedState);
    }
    int sum = 0;
    for (int value : state->values) sum += value;
    if (sum != 64) std::_Exit(kReadDestroyedState);
}

// Who calls exit() once the loader and the sound thread are at work.
enum class Caller { Frame, Loader, Close };
Caller gCaller = Caller::Frame;

bool EveryThreadAtWork() { return gLateState.load() && gDriver->soundRounds.load() > 0 && gFrames.load() > 10; }

// A loader that never ends by itself (the game's may wait on the main thread).
int32_t LoadForever(KC_LOADER*) {
    while (gFrames.load() == 0) std::this_thread::yield();
    static LateState state;
    gLateState.store(&state);
    for (;;) {
        ReadLateState();
        if (gCaller == Caller::Loader && EveryThreadAtWork()) std::exit(kStatus);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

class EndlessLoader : public KC_LOADER {
public:
    EndlessLoader() : KC_LOADER(&LoadForever) {}
    void Draw() override {}
    void Update() override {}
};

int32_t Frame(uintptr_t) {
    ReadLateState();
    gFrames.fetch_add(1);
    if (gCaller == Caller::Frame && EveryThreadAtWork()) std::exit(kStatus);
    return KS_SUCCESS;
}

// A close request before the game has put its own close callback in place.
void CloseFromThePump() {
    if (gCaller == Caller::Close && EveryThreadAtWork()) KCCallback::Invoke(OnClose, 0);
}

int32_t Entry(uintptr_t) { return KS_EXIT_NORMAL; }

struct ExitCase {
    const char* name;
    Caller caller;
    int status;
};
void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }

class ExitWhileRunningDeathTest : public ::testing::TestWithParam<ExitCase> {};

TEST_P(ExitWhileRunningDeathTest, EndsWithItsStatusAndNoCrash) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const ExitCase& c = GetParam();
    EXPECT_EXIT(
        {
            gCaller = c.caller;
            // As in the game: the application is the first static, the
            // thread records come after it, the default close is in place.
            KCApplication* app = KCApplication::instance();
            KCApplication::registerEntry(&Entry);
            SpinDriver driver;
            driver.pump = &CloseFromThePump;
            gDriver = &driver;
            app->setDriver(&driver);
            app->updateRate = 0;
            app->renderRate = 0;
            OnRender = KCCallback::Create(&Frame);
            (new EndlessLoader)->Start();
            app->run();
            std::fprintf(stderr, "the loop returned\n");
            std::_Exit(5);
        },
        ::testing::ExitedWithCode(c.status), "");
}

INSTANTIATE_TEST_SUITE_P(Callers, ExitWhileRunningDeathTest,
                         ::testing::Values(ExitCase{"AFrameOnTheMainThread", Caller::Frame, kStatus},
                                           ExitCase{"TheLoaderThread", Caller::Loader, kStatus},
                                           ExitCase{"TheDefaultClose", Caller::Close, KS_EXIT_CLOSED & 0xFF}),
                         table_names::ByPrint());

int32_t StopOnceTheSoundThreadRan(uintptr_t) {
    if (gDriver->soundRounds.load() > 0) KCApplication::instance()->running = false;
    return KS_SUCCESS;
}

// The loop has ended but nobody shut the application down: its destructor,
// among the static ones, stops the sound thread and removes its record.
TEST(ExitDeathTest, AnExitAfterTheLoopStopsTheSoundThreadOnTheWayOut) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            KCApplication* app = KCApplication::instance();
            SpinDriver driver;
            gDriver = &driver;
            app->setDriver(&driver);
            app->updateRate = 0;
            app->renderRate = 0;
            OnRender = KCCallback::Create(&StopOnceTheSoundThreadRan);
            app->run();
            if (!app->isSoundThreadRunning()) std::_Exit(5);
            std::exit(kStatus);
        },
        ::testing::ExitedWithCode(kStatus), "");
}

}  // namespace
}  // namespace KSM

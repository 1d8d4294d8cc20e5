// A required XML file that fails to load on the loader thread: the main thread
// shows the message and ends the process, whether it is running frames or
// waiting for the worker, and no thread runs the static destructors while the
// main thread still reads engine state.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "engine/app/application.h"
#include "engine/app/core/callback.h"
#include "engine/app/core/globals.h"
#include "engine/app/core/loader.h"
#include "engine/app/core/status.h"
#include "engine/app/core/thread.h"
#include "engine/base/xml_check.h"
#include "spin_driver.h"
#include "support/table_names.h"

namespace KSM {
namespace {

// Says on which thread the message was shown.
void ReportingHook(const std::string& caption, const std::string& /*text*/) {
    std::fprintf(stderr, "[%s] shown on %s\n", caption.c_str(), IsMainThread() ? "the main thread" : "another thread");
}

class TestLoader : public KC_LOADER {
public:
    explicit TestLoader(Worker worker) : KC_LOADER(worker) {}
    ~TestLoader() override { Join(); }
    void Draw() override {}
    void Update() override {}
};

std::atomic<int> gFramesRendered{0};
std::atomic<size_t> gStateSum{0};
KCThread* gWatchedThread = nullptr;

// What a frame of the game does on the main thread: it reads engine state
// that the static destructors would free.
int32_t ReadEngineState(uintptr_t) {
    size_t sum = 0;
    for (char c : gLastError) sum += static_cast<unsigned char>(c);
    if (gWatchedThread && KCThread::IsRegistered(gWatchedThread)) ++sum;
    gStateSum.store(sum);
    gFramesRendered.fetch_add(1);
    return 1;
}

// The worker fails only once the main thread is where the case puts it.
int32_t FailOnceServed(KC_LOADER*) {
    while (!IsFatalServing()) std::this_thread::yield();
    checkXmlLoad(nullptr, "level.xml");
    return 1;
}

int32_t FailAfterFrames(KC_LOADER*) {
    while (gFramesRendered.load() < 20) std::this_thread::yield();
    checkXmlLoad(nullptr, "level.xml");
    return 1;
}

int32_t FailOnThread(void*) { return FailOnceServed(nullptr); }

const char* const kShownOnTheMainThread = "\\[level.xml\\] shown on the main thread";

TEST(FatalExitDeathTest, TheRunningLoopShowsTheLoaderThreadsMessageAndEnds) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            SetFatalMessageHook(&ReportingHook);
            SpinDriver driver;
            KCApplication app;
            app.setDriver(&driver);
            app.updateRate = 0;
            app.renderRate = 0;
            OnRender = KCCallback::Create(&ReadEngineState);
            TestLoader loader(&FailAfterFrames);
            loader.Start();
            app.run();  // ends only through the process's end
            std::fprintf(stderr, "the loop returned\n");
        },
        ::testing::ExitedWithCode(255), kShownOnTheMainThread);
}

// The ways the main thread waits for a worker.
enum class Wait { LoaderJoin, LoaderDestructor, ThreadTerminate, ApplicationShutdown };
struct WaitCase {
    const char* name;
    Wait wait;
};
void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }

class FatalExitWhileWaiting : public ::testing::TestWithParam<WaitCase> {};

TEST_P(FatalExitWhileWaiting, TheWaitingMainThreadShowsTheMessageAndEnds) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const Wait wait = GetParam().wait;
    EXPECT_EXIT(
        {
            SetFatalMessageHook(&ReportingHook);
            if (wait == Wait::ThreadTerminate) {
                KCThread::Create(&FailOnThread, nullptr)->Terminate();
            } else if (wait == Wait::ApplicationShutdown) {
                TestLoader* loader = new TestLoader(&FailOnceServed);
                loader->Start();
                KCApplication app;
                app.shutdown();
            } else {
                TestLoader* loader = new TestLoader(&FailOnceServed);
                loader->Start();
                if (wait == Wait::LoaderJoin) loader->Join();
                delete loader;
            }
            std::fprintf(stderr, "the wait returned\n");
            std::exit(0);
        },
        ::testing::ExitedWithCode(255), kShownOnTheMainThread);
}

INSTANTIATE_TEST_SUITE_P(Waits, FatalExitWhileWaiting,
                         ::testing::Values(WaitCase{"LoaderJoin", Wait::LoaderJoin},
                                           WaitCase{"LoaderDestructor", Wait::LoaderDestructor},
                                           WaitCase{"ThreadTerminate", Wait::ThreadTerminate},
                                           WaitCase{"ApplicationShutdown", Wait::ApplicationShutdown}),
                         table_names::ByPrint());

// No loop and no wait: the worker writes the message to stderr and ends the
// process itself, without the static destructors that the main thread would
// trip over.
int32_t FailAtOnce(KC_LOADER*) {
    checkXmlLoad(nullptr, "level.xml");
    return 1;
}

TEST(FatalExitDeathTest, WithoutAMainLoopTheWorkerEndsAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            SetFatalMessageHook(&ReportingHook);
            TestLoader* loader = new TestLoader(&FailAtOnce);
            loader->Start();
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (std::chrono::steady_clock::now() < until) ReadEngineState(0);
            std::fprintf(stderr, "the main thread ran out of time\n");
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(255), "level.xml\nОшибка загрузки \"level.xml\"\\.");
}

}  // namespace
}  // namespace KSM

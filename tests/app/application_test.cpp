// The main loop driven by a stand-in for the engine objects and an injected
// clock and sleep.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/application.h"
#include "engine/app/core/callback.h"
#include "engine/app/core/clock.h"
#include "engine/app/core/globals.h"
#include "engine/app/core/loader.h"
#include "engine/app/core/status.h"
#include "engine/app/core/thread.h"
#include "engine/base/property_map.h"
#include "engine/platform/frame_timer.h"
#include "support/table_names.h"

namespace KSM {
namespace {

uint32_t gNow = 0;
std::vector<uint32_t> gSleeps;
bool gSleepPassesTime = false;  // whether a sleep moves the fake clock on
uint32_t FakeClock() { return gNow; }
void FakeSleep(uint32_t ms) {
    gSleeps.push_back(ms);
    if (gSleepPassesTime) gNow += ms > 0 ? ms : 1;  // some time always passes
}

// Records what the loop asks for, in order: T tick, U OnUpdate, A age, P pump,
// B begin, R OnRender, E end.
class FakeDriver : public KIAppDriver {
public:
    std::string log;
    std::vector<int32_t> beginAnswers;  // answered in turn, then 1
    size_t nextAnswer = 0;
    uint32_t presentMs = 0;  // what presenting costs on the fake clock
    // When set, presenting waits for the next vertical blank of a 60 Hz display
    // whose blanks fall on the whole milliseconds nearest to k / 60 s from here.
    bool vsync = false;
    uint32_t vsyncOrigin = 0;
    uint32_t pumpMs = 0;  // what a pump costs on the fake clock
    uint32_t stopAtMs = 0;  // when non-zero: the pump that sees this time clears running
    uint32_t minimisedFrom = 0, minimisedTo = 0;  // begin-frame answers -1 in [from, to)
    uint32_t lastTickMs = 0;  // clock time of the latest global timer tick
    int stopAfterPumps = -1;  // clears the running flag in that pump
    int pumps = 0;
    bool canRun = true;
    KCApplication* app = nullptr;
    KCFrameTimer timer{&gFrameTime};  // stands for the global frame timer
    std::vector<std::vector<int32_t>> modes;

    std::mutex soundLock;
    std::condition_variable soundRound;
    int soundRounds = 0;

    bool CanRun() override { return canRun; }
    int32_t BeginFrame() override {
        log += 'B';
        if (gNow >= minimisedFrom && gNow < minimisedTo) return KS_FAILURE;
        return nextAnswer < beginAnswers.size() ? beginAnswers[nextAnswer++] : KS_SUCCESS;
    }
    void EndFrame() override {
        log += 'E';
        gNow += presentMs;
        if (vsync) {
            uint32_t k = 0;
            while (vsyncOrigin + (k * 1000 + 30) / 60 <= gNow) ++k;
            gNow = vsyncOrigin + (k * 1000 + 30) / 60;
        }
    }
    void TickFrameTimer() override {
        log += 'T';
        timer.Tick();
        lastTickMs = gNow;
    }
    void AgeKeys() override { log += 'A'; }
    void PumpMessages() override {
        log += 'P';
        gNow += pumpMs;
        if (++pumps == stopAfterPumps && app) app->running = false;
        if (stopAtMs != 0 && gNow >= stopAtMs && app) app->running = false;
    }
    void SetVideoMode(int32_t w, int32_t h, bool fs, bool lb) override { modes.push_back({w, h, fs, lb}); }
    void UpdateSound() override {
        std::lock_guard<std::mutex> guard(soundLock);
        ++soundRounds;
        soundRound.notify_all();
    }
};

FakeDriver* gDriver = nullptr;
int32_t LogUpdate(uintptr_t) {
    gDriver->log += 'U';
    return 1;
}
int32_t LogRender(uintptr_t) {
    gDriver->log += 'R';
    return 1;
}
double gRenderedTime = 0.0;  // the frame times OnRender saw, added up
int32_t SumRender(uintptr_t) {
    gDriver->log += 'R';
    gRenderedTime += gFrameTime;
    return 1;
}
int gRunStarted = 0;
int gShutdowns = 0;
int32_t CountRunStarted(uintptr_t) { return ++gRunStarted; }
int32_t CountShutdown(uintptr_t) { return ++gShutdowns; }

size_t Count(const std::string& s, char c) { return static_cast<size_t>(std::count(s.begin(), s.end(), c)); }

class LoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        gNow = 1000;
        gSleeps.clear();
        gSleepPassesTime = false;
        gFrameTime = 0.0f;
        SetClockHook(&FakeClock);
        SetSleepHook(&FakeSleep);
        driver = new FakeDriver;
        gDriver = driver;
        app = new KCApplication;  // its own timer starts now
        driver->app = app;
        app->setDriver(driver);
        OnUpdate = KCCallback::Create(&LogUpdate);
        OnRender = KCCallback::Create(&LogRender);
        OnRunStarted = KCCallback::Create(&CountRunStarted);
        OnShutdown = KCCallback::Create(&CountShutdown);
        gRunStarted = gShutdowns = 0;
    }
    void TearDown() override {
        app->shutdown();
        delete app;
        delete driver;
        gDriver = nullptr;
        for (KCCallback** slot : {&OnUpdate, &OnRender, &OnRunStarted, &OnShutdown}) {
            delete *slot;
            *slot = nullptr;
        }
        SetClockHook(nullptr);
        SetSleepHook(nullptr);
        gFrameTime = 0.0f;
    }
    // One pass of the loop with the clock first moved on by ms.
    void Pass(uint32_t ms) {
        gNow += ms;
        app->updateStep();
        app->renderStep();
    }

    FakeDriver* driver = nullptr;
    KCApplication* app = nullptr;
};

TEST(Application, DescriptionDefaultsAndTheOneInstance) {
    KCApplication* a = KCApplication::instance();
    EXPECT_EQ(a, KCApplication::instance());
    EXPECT_EQ(gApplication, a);
    KCApplication fresh;
    EXPECT_FALSE(fresh.fullscreen);
    EXPECT_FALSE(fresh.letterbox);
    EXPECT_FALSE(fresh.running);
    EXPECT_EQ(fresh.title, "KestRUM Game");
    EXPECT_EQ(fresh.name, "KestRUM");
    EXPECT_EQ(fresh.screenWidth, 0);
    EXPECT_EQ(fresh.screenHeight, 0);
    EXPECT_EQ(fresh.width, 1024);
    EXPECT_EQ(fresh.height, 768);
    EXPECT_EQ(fresh.framesPerSecond, 0);
    EXPECT_EQ(fresh.renderRate, 60);
    EXPECT_EQ(fresh.updatesPerSecond, 0);
    EXPECT_EQ(fresh.updateRate, 0);
    EXPECT_FALSE(fresh.isSoundThreadRunning());
}

int32_t GameEntry(uintptr_t) { return KS_EXIT_NORMAL; }

TEST(ApplicationDeathTest, RegisterEntryInstallsTheEntryAndTheDefaultClose) {
    KCApplication::registerEntry(&GameEntry, "", "");
    ASSERT_NE(OnEntry, nullptr);
    EXPECT_EQ(OnEntry->user, 0u);
    EXPECT_EQ(OnEntry->name, "");
    EXPECT_EQ(KCCallback::Invoke(OnEntry, 0), 100500);
    ASSERT_NE(OnClose, nullptr);
    EXPECT_EQ(OnClose->function, &KCApplication::exitOnClose);
    // A close before the game installed its own callback ends the process with
    // -100500, of which Linux keeps the low 8 bits.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(KCCallback::Invoke(OnClose, 0), ::testing::ExitedWithCode(-100500 & 0xFF), "");
    delete OnEntry;
    delete OnClose;
    OnEntry = OnClose = nullptr;
}

TEST_F(LoopTest, UpdateCapSleepsTheTruncatedRestOfTheSlot) {
    app->updateRate = 60;
    app->renderRate = 0;
    struct Step {
        uint32_t advanceMs;
        int expectedSleep;  // -1: the step passed its cap and ticked
    };
    // Slots at 1/60 s: 16.67 ms, 33.33 ms, 50 ms, 66.67 ms.
    const Step steps[] = {{10, 6}, {7, -1}, {3, 13}, {14, -1}, {19, -1}, {1, 12}, {13, -1}};
    for (size_t i = 0; i < sizeof(steps) / sizeof(steps[0]); ++i) {
        gSleeps.clear();
        driver->log.clear();
        gNow += steps[i].advanceMs;
        app->updateStep();
        if (steps[i].expectedSleep < 0) {
            EXPECT_TRUE(gSleeps.empty()) << "step " << i;
            EXPECT_EQ(driver->log, "TUAP") << "step " << i;
        } else {
            EXPECT_EQ(gSleeps, std::vector<uint32_t>{static_cast<uint32_t>(steps[i].expectedSleep)})
                << "step " << i;
            EXPECT_EQ(driver->log, "") << "step " << i;
        }
    }
}

TEST_F(LoopTest, WithoutCapsEveryPassUpdatesAndRenders) {
    app->updateRate = 0;
    app->renderRate = 0;
    for (int i = 0; i < 5; ++i) Pass(0);
    EXPECT_TRUE(gSleeps.empty());
    EXPECT_EQ(driver->log, "TUAPBRE" "TUAPBRE" "TUAPBRE" "TUAPBRE" "TUAPBRE");
}

TEST_F(LoopTest, CountsBecomeTheRatesOnceASecond) {
    app->updateRate = 0;
    app->renderRate = 0;
    for (int i = 0; i < 3; ++i) Pass(250);
    EXPECT_EQ(app->updatesPerSecond, 0);
    EXPECT_EQ(app->framesPerSecond, 0);
    Pass(250);  // one second on both accumulators
    EXPECT_EQ(app->updatesPerSecond, 4);
    EXPECT_EQ(app->framesPerSecond, 4);
    Pass(500);
    Pass(500);
    EXPECT_EQ(app->updatesPerSecond, 2);
    EXPECT_EQ(app->framesPerSecond, 2);
}

TEST_F(LoopTest, RenderCapSkipsWithoutSleeping) {
    app->updateRate = 0;
    app->renderRate = 2;  // one frame per half second
    std::string frames;
    for (int i = 0; i < 4; ++i) {
        driver->log.clear();
        Pass(250);
        frames += Count(driver->log, 'R') ? 'R' : '-';
    }
    EXPECT_EQ(frames, "-R-R");
    EXPECT_TRUE(gSleeps.empty());
    EXPECT_EQ(app->framesPerSecond, 2);
}

TEST_F(LoopTest, AFrameThatCannotBeginIsSkippedAndTheNextPassRenders) {
    app->updateRate = 0;
    app->renderRate = 0;
    driver->beginAnswers = {KS_RESET, KS_FAILURE, KS_NOTHING, KS_SUCCESS};
    std::string frames;
    for (int i = 0; i < 5; ++i) {
        driver->log.clear();
        Pass(16);
        frames += Count(driver->log, 'R') ? 'R' : '-';
        EXPECT_EQ(Count(driver->log, 'R'), Count(driver->log, 'E'));
    }
    EXPECT_EQ(frames, "---RR");
}

TEST_F(LoopTest, AFrameTimeIsRenderedOnlyOnce) {
    // The game advances by gFrameTime in OnRender: a pass whose update step
    // only slept must not render the same frame time again.
    app->updateRate = 60;
    app->renderRate = 0;
    Pass(17);  // ticks and renders
    EXPECT_EQ(driver->log, "TUAPBRE");
    driver->log.clear();
    Pass(1);  // sleeps: no tick, so no frame
    EXPECT_EQ(gSleeps.size(), 1u);
    EXPECT_EQ(driver->log, "");
    Pass(16);
    EXPECT_EQ(driver->log, "TUAPBRE");
}

TEST_F(LoopTest, ATickWhoseFrameFailedIsRenderedOnTheNextPass) {
    app->updateRate = 60;
    app->renderRate = 0;
    driver->beginAnswers = {KS_RESET};
    Pass(17);
    EXPECT_EQ(driver->log, "TUAPB");
    driver->log.clear();
    Pass(1);  // no tick, but the last one has not been rendered yet
    EXPECT_EQ(driver->log, "BRE");
    driver->log.clear();
    Pass(1);
    EXPECT_EQ(driver->log, "");
}

TEST_F(LoopTest, AtSixtyAndSixtyEveryTickIsRenderedOnceWithItsFrameTime) {
    // A 60 Hz display: every frame time is 16 or 17 ms, as a player's are.
    app->updateRate = 60;
    app->renderRate = 60;
    OnRender->function = &SumRender;
    gRenderedTime = 0.0;
    driver->vsync = true;
    driver->vsyncOrigin = gNow;
    const uint32_t start = gNow;
    driver->stopAtMs = start + 10000;
    gSleepPassesTime = true;
    app->run();
    // The pump that stopped the loop came after the last tick.
    app->renderStep();
    const std::string& log = driver->log;
    EXPECT_GE(Count(log, 'U'), 600u);
    EXPECT_EQ(Count(log, 'R'), Count(log, 'U'));
    EXPECT_EQ(Count(log, 'R'), Count(log, 'E'));
    // Between two render callbacks there is always a tick.
    size_t last = log.find('R');
    for (size_t next = log.find('R', last + 1); next != std::string::npos; next = log.find('R', last + 1)) {
        EXPECT_NE(log.find('T', last), std::string::npos);
        EXPECT_LT(log.find('T', last), next) << "two renders on one tick at " << next;
        last = next;
    }
    const double driven = (driver->lastTickMs - start) / 1000.0;
    EXPECT_NEAR(gRenderedTime, driven, 1.0 / 60.0);
    EXPECT_EQ(app->updatesPerSecond, 60);
    EXPECT_EQ(app->framesPerSecond, 60);
}

// Rates and a minimised stretch: whatever is rendered, the render callback
// sees all of the game time that the ticks measured.
struct RenderedTimeCase {
    const char* name;
    int32_t updateRate;
    int32_t renderRate;
    uint32_t pumpMs;                       // time a pass costs besides sleeping and presenting
    uint32_t minimisedFrom, minimisedTo;   // ms after the start
    bool everyTickRendered;
};
void PrintTo(const RenderedTimeCase& c, std::ostream* os) { *os << c.name; }

class LoopRenderedTime : public LoopTest, public ::testing::WithParamInterface<RenderedTimeCase> {};

TEST_P(LoopRenderedTime, TheRenderCallbackSeesTheWholeDrivenTime) {
    const RenderedTimeCase& c = GetParam();
    app->updateRate = c.updateRate;
    app->renderRate = c.renderRate;
    OnRender->function = &SumRender;
    gRenderedTime = 0.0;
    driver->vsync = true;
    driver->vsyncOrigin = gNow;
    driver->pumpMs = c.pumpMs;
    const uint32_t start = gNow;
    if (c.minimisedTo != 0) {
        driver->minimisedFrom = start + c.minimisedFrom;
        driver->minimisedTo = start + c.minimisedTo;
    }
    driver->stopAtMs = start + 10000;
    gSleepPassesTime = true;
    app->run();
    // The pump that stopped the loop came after the last tick.
    app->renderStep();
    const std::string& log = driver->log;
    const double driven = (driver->lastTickMs - start) / 1000.0;
    EXPECT_NEAR(gRenderedTime, driven, 1.0 / 60.0);
    if (c.everyTickRendered) {
        EXPECT_EQ(Count(log, 'R'), Count(log, 'U'));
    }
    if (c.renderRate != 0) {
        EXPECT_LE(Count(log, 'R'), 10u * static_cast<size_t>(c.renderRate) + 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rates, LoopRenderedTime,
    ::testing::Values(RenderedTimeCase{"Update30Render60", 30, 60, 0, 0, 0, true},
                      RenderedTimeCase{"Update120Render60", 120, 60, 0, 0, 0, false},
                      RenderedTimeCase{"UncappedUpdatesRender60", 0, 60, 2, 0, 0, false},
                      RenderedTimeCase{"Update60Render30", 60, 30, 0, 0, 0, false},
                      RenderedTimeCase{"Update60Render60MinimisedForASecond", 60, 60, 0, 2000, 3000, false},
                      RenderedTimeCase{"Update60UncappedRenders", 60, 0, 0, 0, 0, true}),
    table_names::ByPrint());

TEST_F(LoopTest, ClearingRunningWhilePumpingEndsTheLoopBeforeTheRenderStep) {
    app->updateRate = 0;
    app->renderRate = 0;
    driver->stopAfterPumps = 3;
    app->run();
    EXPECT_EQ(driver->log, "TUAPBRE" "TUAPBRE" "TUAP");
    EXPECT_FALSE(app->running);
    EXPECT_EQ(gRunStarted, 1);
    EXPECT_EQ(gShutdowns, 1);
}

TEST_F(LoopTest, RunNeedsTheInputStateAndTheRenderer) {
    driver->canRun = false;
    app->run();
    EXPECT_EQ(driver->log, "");
    EXPECT_FALSE(app->running);
    EXPECT_FALSE(app->isSoundThreadRunning());
    EXPECT_EQ(gRunStarted, 0);
    EXPECT_EQ(gShutdowns, 0);
}

TEST_F(LoopTest, FrameIsOnePassOfAnOutsideLoop) {
    app->updateRate = 0;
    app->renderRate = 0;
    EXPECT_EQ(app->frame(), KS_STOP);
    EXPECT_EQ(driver->log, "");
    app->running = true;
    EXPECT_EQ(app->frame(), KS_SUCCESS);
    EXPECT_EQ(driver->log, "TUAPBRE");
    driver->log.clear();
    driver->stopAfterPumps = driver->pumps + 1;
    EXPECT_EQ(app->frame(), KS_STOP);
    EXPECT_EQ(driver->log, "TUAP");
}

TEST_F(LoopTest, SoundThreadRunsFromRunUntilShutdownStopsIt) {
    app->updateRate = 0;
    app->renderRate = 0;
    driver->stopAfterPumps = 1;
    const size_t before = KCThread::RegistrySize();
    app->run();
    EXPECT_TRUE(app->isSoundThreadRunning());
    EXPECT_EQ(KCThread::RegistrySize(), before + 1);
    {
        std::unique_lock<std::mutex> lock(driver->soundLock);
        EXPECT_TRUE(driver->soundRound.wait_for(lock, std::chrono::seconds(30),
                                                [&] { return driver->soundRounds > 0; }));
    }
    EXPECT_EQ(app->shutdown(), KS_SUCCESS);
    EXPECT_FALSE(app->isSoundThreadRunning());
    EXPECT_EQ(KCThread::RegistrySize(), before);
    std::lock_guard<std::mutex> guard(driver->soundLock);
    const int rounds = driver->soundRounds;
    EXPECT_GT(rounds, 0);
}

TEST_F(LoopTest, SetVideoModeHandsOnlyChangesOn) {
    app->setVideoMode(1024, 768, false, false);  // the current mode
    EXPECT_TRUE(driver->modes.empty());
    app->setVideoMode(1024, 768, true, true);
    app->setVideoMode(1024, 768, true, true);
    app->setVideoMode(800, 600, true, true);
    ASSERT_EQ(driver->modes.size(), 2u);
    EXPECT_EQ(driver->modes[0], (std::vector<int32_t>{1024, 768, 1, 1}));
    EXPECT_EQ(driver->modes[1], (std::vector<int32_t>{800, 600, 1, 1}));
    EXPECT_EQ(app->width, 800);
    EXPECT_EQ(app->height, 600);
    EXPECT_TRUE(app->fullscreen);
    EXPECT_TRUE(app->letterbox);
}

// A close during loading: the engine objects the loader thread uses are freed
// only once it has finished.
int32_t SlowWorker(KC_LOADER* loader) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    loader->SetProgress(100);
    return 1;
}

class SlowLoader : public KC_LOADER {
public:
    SlowLoader() : KC_LOADER(&SlowWorker) {}
    ~SlowLoader() override { Join(); }
    void Draw() override {}
    void Update() override {}
};

TEST_F(LoopTest, ShutdownWaitsForTheLoaderThreadToFinish) {
    SlowLoader loader;
    loader.Start();
    EXPECT_EQ(app->shutdown(), KS_SUCCESS);
    EXPECT_TRUE(loader.IsDone());
    EXPECT_EQ(loader.GetResult(), 1);
}

TEST_F(LoopTest, ShutdownFreesWhatExistsAndReturnsOne) {
    gCommandLine = new KCPropertyMap;
    OnReleaseResource = KCCallback::Create(nullptr);
    OnExternalFrame = KCCallback::Create(nullptr);
    EXPECT_EQ(app->shutdown(), KS_SUCCESS);
    EXPECT_EQ(gCommandLine, nullptr);
    EXPECT_EQ(OnReleaseResource, nullptr);
    EXPECT_EQ(OnExternalFrame, nullptr);
    EXPECT_EQ(app->shutdown(), KS_SUCCESS);  // nothing left: every step skipped
    EXPECT_EQ(app->releaseResourceByHandle(1234), 0);  // no repository
}

}  // namespace
}  // namespace KSM

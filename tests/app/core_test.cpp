// Callback records, the engine globals and the injectable clock.

#include <gtest/gtest.h>

#include <vector>

#include "engine/app/core/callback.h"
#include "engine/app/core/clock.h"
#include "engine/app/core/globals.h"
#include "engine/app/core/status.h"

namespace KSM {
namespace {

uintptr_t gSeenArgument = 0;
int gCalls = 0;

// Keeps the argument and counts the call. The fixed 42 lets a test see that Invoke passes the
// function's result through.
int32_t Record(uintptr_t argument) {
    gSeenArgument = argument;
    ++gCalls;
    return 42;
}

TEST(Callback, InvokeHandsTheArgumentOrTheUserValue) {
    struct Case {
        uintptr_t user;
        uintptr_t argument;
        uintptr_t expectedSeen;
    };
    // A non-zero argument wins and zero falls back to the record's user value: user 7 with
    // argument 5 sees 5, with argument 0 it sees 7. A function whose record has a non-zero user
    // value is thus never handed 0.
    const Case cases[] = {{7, 0, 7}, {7, 5, 5}, {0, 0, 0}, {0, 9, 9}};
    for (const Case& c : cases) {
        KCCallback* record = KCCallback::Create(&Record, "label", c.user);
        ASSERT_NE(record, nullptr);
        // No case expects 12345, so a value left from the previous round cannot pass for a fresh
        // one.
        gSeenArgument = 12345;
        EXPECT_EQ(KCCallback::Invoke(record, c.argument), 42);
        EXPECT_EQ(gSeenArgument, c.expectedSeen) << "user " << c.user << " argument " << c.argument;
        delete record;
    }
}

// The two failures have different results: KS_NO_RECORD when there is no record, KS_NOTHING when
// the record has no function to call.
TEST(Callback, NullRecordAndRecordWithoutFunction) {
    EXPECT_EQ(KCCallback::Invoke(nullptr, 3), KS_NO_RECORD);
    KCCallback* empty = KCCallback::Create(nullptr);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->name, "");
    EXPECT_EQ(empty->user, 0u);
    EXPECT_EQ(KCCallback::Invoke(empty, 3), KS_NOTHING);
    delete empty;

    KCCallback* named = KCCallback::Create(&Record, "press", 4);
    EXPECT_EQ(named->name, "press");
    EXPECT_EQ(named->function, &Record);
    delete named;
}

TEST(Callback, AllSlotsStartEmpty) {
    // Nothing in this test program fills the slots before its tests run.
    KCCallback* const slots[] = {OnInit, OnUpdate, OnRender, OnPress, OnRelease, OnPointerMove,
                                 OnActivate, OnDeactivate, OnShutdown, OnError, OnDeviceReset,
                                 OnRunStarted, OnReleaseResource, OnExternalFrame};
    // This also relies on tests that fill one of these slots setting it back to null, as the next
    // test does with OnError.
    for (KCCallback* slot : slots) EXPECT_EQ(slot, nullptr);
}

TEST(Globals, LastErrorStartsWithTheEngineTextAndReportErrorInvokesOnError) {
    EXPECT_EQ(gLastError, "Created with Kestrum2");
    gCalls = 0;
    ReportError("Cant load res ");  // no OnError yet: harmless
    EXPECT_EQ(gLastError, "Cant load res ");
    EXPECT_EQ(gCalls, 0);

    OnError = KCCallback::Create(&Record, nullptr, 0);
    // The record's user value is 0, so the 99 must be overwritten with 0 by the call itself;
    // finding 99 afterwards would mean that Record never ran.
    gSeenArgument = 99;
    ReportError("second");
    EXPECT_EQ(gLastError, "second");
    EXPECT_EQ(gCalls, 1);
    EXPECT_EQ(gSeenArgument, 0u);
    delete OnError;
    OnError = nullptr;
    // The first expectation of this test needs the starting text, so it is put back for a repeated
    // run in the same process.
    gLastError = "Created with Kestrum2";
}

uint32_t gFakeNow = 0;
std::vector<uint32_t> gSleeps;
uint32_t FakeClock() { return gFakeNow; }
void FakeSleep(uint32_t ms) { gSleeps.push_back(ms); }

TEST(Clock, HooksReplaceTheClockAndTheSleepUntilCleared) {
    SetClockHook(&FakeClock);
    SetSleepHook(&FakeSleep);
    // Sixteen milliseconds before the 32-bit counter wraps. Moving on to 0x10 adds sixteen more,
    // and the subtraction modulo 2^32 gives 0x20, or 32 ms.
    gFakeNow = 0xFFFFFFF0u;
    EXPECT_EQ(GetTimeMs(), 0xFFFFFFF0u);
    const uint32_t before = GetTimeMs();
    gFakeNow = 0x10u;  // the clock wrapped: the unsigned difference still holds
    EXPECT_EQ(GetTimeMs() - before, 0x20u);
    gSleeps.clear();
    SleepMs(16);
    // A zero sleep must reach the hook as well, so the list holds two entries.
    SleepMs(0);
    EXPECT_EQ(gSleeps, (std::vector<uint32_t>{16, 0}));

    SetClockHook(nullptr);
    SetSleepHook(nullptr);
    gFakeNow = 5;
    SleepMs(0);  // the real sleep again
    // Still the two entries from before: the cleared hook no longer records anything.
    EXPECT_EQ(gSleeps.size(), 2u);
    EXPECT_NE(GetTimeMs(), 5u);  // the real clock again
}

}  // namespace
}  // namespace KSM

// Thread records and their registry, the recursive locks and the loader base.

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "engine/app/core/loader.h"
#include "engine/app/core/status.h"
#include "engine/app/core/thread.h"

namespace KSM {
namespace {

// A one-shot latch that a test holds closed to pin a worker in place. The opened member is built
// from open, so open has to stay declared first. The worker holds a bare pointer to it, so the
// gate must outlive the thread.
struct Gate {
    std::promise<void> open;
    std::shared_future<void> opened{open.get_future().share()};
    // Set before the thread is created and read after the gate opens, so it needs no lock.
    int32_t result = 0;
};

// Ignores the stop flag, so the tests open the gate before they wait for this thread; otherwise
// the wait would not end.
int32_t WaitAtGate(void* argument) {
    Gate* gate = static_cast<Gate*>(argument);
    gate->opened.wait();
    return gate->result;
}

// Ends only on a stop request: a caller that joined it without asking first would hang.
int32_t RunUntilStopped(void* argument) {
    auto* rounds = static_cast<std::atomic<int>*>(argument);
    while (!KCThread::IsStopRequested()) {
        rounds->fetch_add(1);
        std::this_thread::yield();
    }
    return KS_FINISHED;
}

TEST(Thread, ExitCodeIsStillActiveWhileRunningThenTheResult) {
    Gate gate;
    gate.result = -112;
    // Counts are compared with a baseline, so records left by other code in the process do not
    // matter.
    const size_t before = KCThread::RegistrySize();
    KCThread* thread = KCThread::Create(&WaitAtGate, &gate);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(thread->id, 0u);
    EXPECT_TRUE(KCThread::IsRegistered(thread));
    EXPECT_EQ(KCThread::RegistrySize(), before + 1);
    // The gate is still closed, so the worker cannot have returned yet and the check does not
    // depend on timing.
    EXPECT_EQ(thread->GetExitCode(), KS_THREAD_STILL_ACTIVE);

    gate.open.set_value();
    // Joins the handle directly, which makes the result final while the record is still there to
    // be asked. The code comes back unsigned: -112 reads as 4294967184 until it is cast back.
    thread->handle.join();
    EXPECT_EQ(static_cast<int32_t>(thread->GetExitCode()), -112);
    EXPECT_TRUE(thread->Terminate());  // ended before: still true, and the record goes
    EXPECT_EQ(KCThread::RegistrySize(), before);
}

TEST(Thread, TerminateStopsALoopThatChecksTheFlagAndRemovesTheRecord) {
    std::atomic<int> rounds{0};
    const size_t before = KCThread::RegistrySize();
    KCThread* first = KCThread::Create(&RunUntilStopped, &rounds);
    Gate gate;
    KCThread* second = KCThread::Create(&WaitAtGate, &gate);
    EXPECT_GT(second->id, first->id);  // ids follow the creation order

    EXPECT_TRUE(first->Terminate());
    // The record is gone, so the pointer serves only as a key to look up. No thread is created in
    // between that could reuse its address.
    EXPECT_FALSE(KCThread::IsRegistered(first));
    EXPECT_TRUE(KCThread::IsRegistered(second));
    EXPECT_EQ(KCThread::RegistrySize(), before + 1);

    gate.open.set_value();
    EXPECT_TRUE(second->Terminate());
    EXPECT_EQ(KCThread::RegistrySize(), before);
}

// The test's own thread was not made by KCThread::Create, so it has no stop flag to see.
TEST(Thread, StopFlagIsOnlyVisibleOnEngineThreads) { EXPECT_FALSE(KCThread::IsStopRequested()); }

TEST(Thread, UnregisterOfARecordOutsideTheRegistryChangesNothing) {
    Gate gate;
    KCThread* registered = KCThread::Create(&WaitAtGate, &gate);
    const size_t before = KCThread::RegistrySize();
    KCThread stranger;  // id 0: no registered record has it
    // Unregister deletes the record it finds, so this one on the stack must not be taken for a
    // registered one.
    KCThread::Unregister(&stranger);
    KCThread::Unregister(nullptr);
    EXPECT_EQ(KCThread::RegistrySize(), before);
    EXPECT_TRUE(KCThread::IsRegistered(registered));
    EXPECT_EQ(stranger.GetExitCode(), 0xFFFFFFFFu);  // no thread to ask
    gate.open.set_value();
    registered->Terminate();
}

TEST(Thread, UnregisterJoinsTheThreadBeforeDeletingTheRecord) {
    std::atomic<int> rounds{0};
    const size_t before = KCThread::RegistrySize();
    KCThread* thread = KCThread::Create(&RunUntilStopped, &rounds);
    KCThread::Unregister(thread);  // asks the loop to stop, waits, deletes
    EXPECT_EQ(KCThread::RegistrySize(), before);
}

TEST(Mutex, LocksAreRecursiveAndExclusive) {
    // One lock on the heap and the engine's global one go through the same steps; only the first
    // is deleted at the end.
    for (KCMutex* mutex : {new KCMutex, &gSoundLock}) {
        mutex->Lock();
        {
            std::lock_guard<KCMutex> again(*mutex);  // the same thread may take it again
        }
        // Starts as true, so the check below passes only if the other thread really ran and was
        // refused.
        bool otherGotIt = true;
        // Needs a second thread, as this one would get a recursive lock again. The inner guard has
        // released one of two levels, so the lock is still held here. The join makes reading the
        // plain bool race-free.
        std::thread other([&] {
            otherGotIt = mutex->TryLock();
            if (otherGotIt) mutex->Unlock();
        });
        other.join();
        EXPECT_FALSE(otherGotIt);
        mutex->Unlock();
        std::thread after([&] {
            otherGotIt = mutex->TryLock();
            if (otherGotIt) mutex->Unlock();
        });
        after.join();
        EXPECT_TRUE(otherGotIt);
        if (mutex != &gSoundLock) delete mutex;
    }
}

class TestLoader : public KC_LOADER {
public:
    using KC_LOADER::KC_LOADER;
    // Members are destroyed before the base destructor runs, so a wait left to the base would come
    // after the gate is gone.
    ~TestLoader() override { Join(); }  // its worker uses the gate below
    void Draw() override {}
    void Update() override {}
    Gate gate;
};

// For a loader that leaves the waiting to the base destructor.
Gate* gLoaderGate = nullptr;

// The cast holds only for a TestLoader; another loader type needs its own worker.
int32_t FailingWorker(KC_LOADER* loader) {
    auto* self = static_cast<TestLoader*>(loader);
    self->SetProgress(10);
    self->gate.opened.wait();
    return KS_INIT_FAILED;
}

class PlainLoader : public KC_LOADER {
public:
    using KC_LOADER::KC_LOADER;
    void Draw() override {}
    void Update() override {}
};

int32_t FinishingWorker(KC_LOADER* loader) {
    gLoaderGate->opened.wait();
    // Touches the loader after the main thread may already be deleting it.
    loader->SetProgress(100);
    return KS_SUCCESS;
}

TEST(Loader, ResultBeforeStartWhileRunningAndAfterAFailure) {
    const size_t before = KCThread::RegistrySize();
    TestLoader loader(&FailingWorker);
    EXPECT_EQ(loader.GetResult(), 0);
    EXPECT_EQ(loader.GetProgress(), 0);
    loader.Start();
    // The worker is held at the gate, so 259 is the result of a loader still running.
    EXPECT_EQ(loader.GetResult(), 259);
    EXPECT_EQ(KCThread::RegistrySize(), before + 1);
    loader.gate.open.set_value();
    loader.Join();
    // Join has already removed the thread record, so the loader itself must keep the result.
    EXPECT_EQ(loader.GetResult(), KS_INIT_FAILED);
    EXPECT_EQ(loader.GetProgress(), 10);
    EXPECT_FALSE(loader.IsDone());
    EXPECT_EQ(KCThread::RegistrySize(), before);
}

// The loader is not started: IsDone follows from the progress alone, and the destructor's Join has
// to cope with no worker. 150 shows that the limit is a threshold, not an exact match.
TEST(Loader, DoneFromOneHundredOn) {
    TestLoader loader(&FailingWorker);
    struct Case {
        int32_t progress;
        bool done;
    };
    for (const Case& c : {Case{0, false}, Case{99, false}, Case{100, true}, Case{150, true}}) {
        loader.SetProgress(c.progress);
        EXPECT_EQ(loader.IsDone(), c.done) << c.progress;
    }
}

TEST(Loader, DestructorWaitsForTheWorkerAndRemovesItsRecord) {
    Gate gate;
    gLoaderGate = &gate;
    const size_t before = KCThread::RegistrySize();
    KC_LOADER* loader = new PlainLoader(&FinishingWorker);
    loader->Start();
    loader->Start();  // a loader starts once
    EXPECT_EQ(KCThread::RegistrySize(), before + 1);
    // Opened just before the delete, so the worker is likely to be still busy; left closed, the
    // destructor would wait forever.
    gate.open.set_value();
    delete loader;  // the worker may still be running: the destructor waits for it
    EXPECT_EQ(KCThread::RegistrySize(), before);
    // Cleared only after the delete, because the worker reads this pointer until the destructor
    // has waited for it.
    gLoaderGate = nullptr;
}

}  // namespace
}  // namespace KSM

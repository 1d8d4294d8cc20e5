#pragma once
// Engine threads, the recursive lock and the global sound lock.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

namespace KSM {

// What a thread runs: one pointer-size argument, a signed result that becomes
// the thread's exit code.
using KCThreadFunc = int32_t (*)(void* argument);

// One record per started thread, owned by the thread registry (creation order).
// A thread is stopped by its stop flag and joined, never killed.
class KCThread {
public:
    uint32_t id = 0;               // unique, non-zero for a registered record
    std::thread handle;            // not joinable when the start failed
    KCThreadFunc function = nullptr;
    void* argument = nullptr;
    std::atomic<bool> stopRequested{false};
    bool started = false;          // a thread was started for the record
    std::atomic<bool> finished{false};  // the function has returned

    KCThread() = default;
    KCThread(const KCThread&) = delete;
    KCThread& operator=(const KCThread&) = delete;
    ~KCThread();

    // Appends a new record to the registry and starts function(argument) on a
    // new thread, which may run before Create returns. When the thread cannot
    // be started the record stays registered without a thread.
    static KCThread* Create(KCThreadFunc function, void* argument);

    // Waits for the thread's end and joins it. On the main thread the wait
    // serves fatal requests, so a thread that fails meanwhile ends the
    // process rather than waiting for this one. Nothing on the record's own
    // thread or without a joinable thread.
    void Join();

    // 259 while the thread runs, its result once it has ended, all bits set
    // when there is no thread to ask.
    uint32_t GetExitCode() const;

    // Requests the stop, waits for the thread's end, then removes the record
    // from the registry and deletes it. True when the thread ended. Called on
    // the record's own thread it does nothing and returns false; a record that
    // is not in the registry stays its creator's.
    bool Terminate();

    // Removes the registry entry with the record's id and deletes that record
    // (its thread is asked to stop and joined first); nothing when no entry
    // has that id.
    static void Unregister(KCThread* record);

    // Asks every registered thread but the calling one to stop and waits for
    // each to end (serving fatal requests on the main thread), so that none
    // outlives what the caller frees next. The records stay registered; a
    // thread that finishes its work without looking at the flag (a loader)
    // is waited for to its end.
    static void JoinAll();

    // True when the calling engine thread has been asked to stop; false on a
    // thread that KCThread did not start.
    static bool IsStopRequested();

    // How many records the registry holds, and whether it holds this one.
    static size_t RegistrySize();
    static bool IsRegistered(const KCThread* record);

private:
    std::atomic<uint32_t> m_exitCode{0xFFFFFFFFu};
    static void Trampoline(KCThread* record);
};

// A recursive lock. lock/unlock make it usable with std::lock_guard.
class KCMutex {
public:
    KCMutex() = default;
    KCMutex(const KCMutex&) = delete;
    KCMutex& operator=(const KCMutex&) = delete;

    void Lock() { m_mutex.lock(); }
    void Unlock() { m_mutex.unlock(); }
    bool TryLock() { return m_mutex.try_lock(); }
    void lock() { m_mutex.lock(); }
    void unlock() { m_mutex.unlock(); }
    bool try_lock() { return m_mutex.try_lock(); }

private:
    std::recursive_mutex m_mutex;
};

// Guards the sound device's list of sounds and every operation on a sound.
extern KCMutex gSoundLock;

}  // namespace KSM

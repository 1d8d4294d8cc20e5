/*
 * Brings a fatal error from whichever thread hits it to one message and one process end. FatalExit
 * off the main thread stores its message in the shared state and blocks; the main thread picks it
 * up in ServeFatalExit, directly or from WaitServingFatal, and ends the process. The servers
 * count, raised by KCFatalServer, decides whether a failing thread may wait for the main thread or
 * must end the process itself.
 */
#include "fatal_exit.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace KSM {

namespace {

// The thread that runs the program's entry: the process's first thread,
// unless the entry is run on another one.
std::atomic<std::thread::id> gMainThreadId{std::this_thread::get_id()};

std::atomic<KCFatalMessageHook> gFatalMessageHook{nullptr};

struct FatalState {
    std::mutex lock;
    std::condition_variable changed;
    // A count and not a flag, because servers nest: WaitServingFatal creates its own inside one
    // that may already live.
    int servers = 0;
    // Set after the message fields and never cleared. Being atomic, it lets ServeFatalExit return
    // without taking the lock when nothing is pending.
    std::atomic<bool> pending{false};
    std::string caption;
    std::string text;
    int code = 0;
};

// Never destroyed: a worker may still wait on it while the process ends.
FatalState& State() {
    static FatalState* state = new FatalState;
    return *state;
}

void WriteToStderr(const std::string& caption, const std::string& text) {
    std::fprintf(stderr, "%s\n%s\n", caption.c_str(), text.c_str());
}

[[noreturn]] void ShowAndEnd(const std::string& caption, const std::string& text, int code) {
    if (KCFatalMessageHook hook = gFatalMessageHook.load()) hook(caption, text);
    else WriteToStderr(caption, text);
    EndProcessNow(code);
}

}  // namespace

void SetFatalMessageHook(KCFatalMessageHook hook) { gFatalMessageHook.store(hook); }

KCFatalMessageHook GetFatalMessageHook() { return gFatalMessageHook.load(); }

bool IsMainThread() { return std::this_thread::get_id() == gMainThreadId.load(); }

std::thread::id SetMainThread(std::thread::id thread) { return gMainThreadId.exchange(thread); }

void EndProcessNow(int code) {
    // _Exit need not flush stdio buffers, so this comes first.
    std::fflush(nullptr);
    std::_Exit(code);
}

void FatalExit(const std::string& caption, const std::string& text, int code) {
    if (IsMainThread()) ShowAndEnd(caption, text, code);
    FatalState& state = State();
    {
        std::unique_lock<std::mutex> lock(state.lock);
        if (state.servers > 0) {
            // The first request wins; a thread that fails later keeps the stored message and just
            // waits.
            if (!state.pending.load()) {
                state.caption = caption;
                state.text = text;
                state.code = code;
                state.pending.store(true);
            }
            state.changed.notify_all();
            // The main thread shows the message and ends the process.
            for (;;) state.changed.wait(lock);
        }
    }
    WriteToStderr(caption, text);
    EndProcessNow(code);
}

void ServeFatalExit() {
    FatalState& state = State();
    if (!state.pending.load() || !IsMainThread()) return;
    std::string caption;
    std::string text;
    int code = 0;
    {
        // The message is copied so that the hook runs without the lock held.
        std::lock_guard<std::mutex> lock(state.lock);
        caption = state.caption;
        text = state.text;
        code = state.code;
    }
    ShowAndEnd(caption, text, code);
}

KCFatalServer::KCFatalServer() : m_active(IsMainThread()) {
    if (!m_active) return;
    FatalState& state = State();
    std::lock_guard<std::mutex> lock(state.lock);
    ++state.servers;
}

KCFatalServer::~KCFatalServer() {
    if (!m_active) return;
    FatalState& state = State();
    {
        std::lock_guard<std::mutex> lock(state.lock);
        --state.servers;
    }
    // Called after the lock is released, since ServeFatalExit takes the same non-recursive mutex.
    ServeFatalExit();
}

bool IsFatalServing() {
    FatalState& state = State();
    std::lock_guard<std::mutex> lock(state.lock);
    return state.servers > 0;
}

void WaitServingFatal(const std::function<bool()>& done) {
    // Must be declared before the lock: destruction runs in reverse, so the mutex is free when the
    // server's destructor locks it.
    KCFatalServer server;
    FatalState& state = State();
    std::unique_lock<std::mutex> lock(state.lock);
    for (;;) {
        if (state.pending.load() && IsMainThread()) {
            lock.unlock();
            ServeFatalExit();
        }
        // Evaluated with the state lock held, so done() must not call anything that takes it, such
        // as IsFatalServing.
        if (done()) return;
        state.changed.wait(lock);
    }
}

void WakeFatalWaiters() {
    FatalState& state = State();
    { std::lock_guard<std::mutex> lock(state.lock); }
    // The empty locked block above closes a gap: a waiter that has just seen done() false is
    // already waiting once the lock can be taken, so this wake reaches it. Callers must make their
    // condition true before calling.
    state.changed.notify_all();
}

}  // namespace KSM

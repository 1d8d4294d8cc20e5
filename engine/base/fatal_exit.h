#pragma once

#include <thread>
// Ending the process on a fatal error, from any thread. Only the main thread
// shows the message and ends the process: a thread that ran the static
// destructors while the main thread still draws would pull the engine's
// state from under it. Another thread hands its message to the main thread
// and waits; the main thread takes it at its next safe point (each pass of
// the main loop, and every wait on another thread).

#include <functional>
#include <string>

namespace KSM {

// Shows a fatal message (caption, text) without blocking a headless run; the
// platform layer installs its message box here. Without a hook both go to
// stderr.
using KCFatalMessageHook = void (*)(const std::string& caption, const std::string& text);
void SetFatalMessageHook(KCFatalMessageHook hook);
KCFatalMessageHook GetFatalMessageHook();

// True on the main thread: the one that runs the entry (main's, unless
// the entry is run on another thread), or before any entry ran the one that
// ran the static initialisation.
bool IsMainThread();
// Makes the given thread the main one (the thread that runs the entry and
// its loop); returns the one before.
std::thread::id SetMainThread(std::thread::id thread);

// Flushes the standard streams and ends the process at once with the code:
// no exit handlers, no static destructors.
[[noreturn]] void EndProcessNow(int code);

// Shows the message through the hook and ends the process with the code. On
// the main thread at once. On another thread while the main thread serves
// (a KCFatalServer lives): the main thread does it and the caller waits for
// the end. With no one serving: caption and text to stderr, then the end.
[[noreturn]] void FatalExit(const std::string& caption, const std::string& text, int code);

// On the main thread: carries out a request handed over by another thread
// (and then does not return). Elsewhere, or with nothing pending, nothing.
void ServeFatalExit();

// While one lives on the main thread, other threads' fatal requests wait for
// the main thread to serve them. Its end serves a request still pending, so
// none is left waiting. Off the main thread it does nothing.
class KCFatalServer {
public:
    KCFatalServer();
    ~KCFatalServer();
    KCFatalServer(const KCFatalServer&) = delete;
    KCFatalServer& operator=(const KCFatalServer&) = delete;

private:
    bool m_active;
};

// True while the main thread serves fatal requests.
bool IsFatalServing();

// Blocks until done() is true; on the main thread it serves fatal requests
// meanwhile, so a worker that fails while the main thread waits for it ends
// the process instead of deadlocking with it. done() is evaluated again after
// each WakeFatalWaiters and must only read atomics.
void WaitServingFatal(const std::function<bool()>& done);
// Lets the waits of WaitServingFatal look at their condition again.
void WakeFatalWaiters();

}  // namespace KSM

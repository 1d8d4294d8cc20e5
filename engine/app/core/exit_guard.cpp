#include "exit_guard.h"

#include <atomic>
#include <cstdlib>

#include "engine/base/fatal_exit.h"

namespace KSM {

namespace {

std::atomic<int> gGuards{0};

void LeaveWhileGuarded(int status, void* /*unused*/) {
    if (gGuards.load() > 0) EndProcessNow(status);
}

// exit() runs the calling thread's thread_local destructors before any exit
// handler (glibc), and a handler registered then is the newest, so it runs
// first of all: this destructor registers LeaveWhileGuarded at that moment.
// A handler registered once beforehand would come after every handler and
// static made since. on_exit rather than atexit: it is told the status.
struct ExitWatch {
    bool watching = false;
    ~ExitWatch() {
        if (watching && gGuards.load() > 0) on_exit(&LeaveWhileGuarded, nullptr);
    }
};
thread_local ExitWatch tExitWatch;

}  // namespace

KCExitGuard::KCExitGuard() {
    // For an exit() on a thread that does not watch (the GL driver's, the
    // sound library's): registered once, after the application and the
    // libraries loaded at start-up, it still runs before their destructors.
    static const bool registered = on_exit(&LeaveWhileGuarded, nullptr) == 0;
    (void)registered;
    gGuards.fetch_add(1);
    WatchExitOnThisThread(true);
}

KCExitGuard::~KCExitGuard() {
    WatchExitOnThisThread(false);
    gGuards.fetch_sub(1);
}

void WatchExitOnThisThread(bool watch) { tExitWatch.watching = watch; }

}  // namespace KSM

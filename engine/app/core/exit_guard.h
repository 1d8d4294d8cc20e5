#pragma once
// An exit() while the engine runs ends the process at once with its status.
// Whoever calls it (a library's handler when the X server goes away, the
// default close callback), the loader and sound threads would otherwise go on
// using what the static destructors and the other exit handlers free, and
// joining the loader may never end: it can wait on the main thread. Nothing
// is lost by leaving: saves are renamed into place whole, so a save cut short
// leaves the old file.

namespace KSM {

// While one lives the engine runs (the application's run holds one around
// its loop and the shutdown callback that joins the threads). It watches
// exit() on the thread that makes it; the engine's own threads watch theirs.
// Once none lives, exit() takes its usual course (static destructors, the
// leak check of a sanitised build).
class KCExitGuard {
public:
    KCExitGuard();
    ~KCExitGuard();
    KCExitGuard(const KCExitGuard&) = delete;
    KCExitGuard& operator=(const KCExitGuard&) = delete;
};

// An exit() on this thread while a guard lives ends the process before any
// exit handler or static destructor, however late it was made (a singleton
// that the loader made, a library loaded on the way). False stops watching:
// a thread whose work is done.
void WatchExitOnThisThread(bool watch);

}  // namespace KSM

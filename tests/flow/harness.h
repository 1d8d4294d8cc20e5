#pragma once
// The game harness: the real game, run in this process through its own
// entry (the command line, the registered entry callback, the application's
// init, the loader thread, the main loop and the shutdown) on a copy of the
// build's Resources, headless and silent, in a temporary home.
//
// The game runs on a thread of its own and the test drives it frame by
// frame: the engine's clock and sleep are replaced, so one frame is one
// sixtieth of a second of game time however long it takes to draw, and the
// game waits after each frame until the test asks for the next one. Nothing
// of the game runs while the test looks at it (the loader thread aside,
// until loading has finished).
//
// Input is SDL events pushed into the platform pump, one step per frame, at
// window pixels worked out from design coordinates through the letterbox.
// The window manager's reports and the controller's commands are recorded
// from the start, the bus's events from the end of loading; a screenshot is
// the back buffer of the next frame.
//
//   KCGameHarness game;
//   ASSERT_TRUE(game.Start());
//   ASSERT_TRUE(game.WaitForLoading());
//   ASSERT_TRUE(game.Click("title", 1));
//   ASSERT_TRUE(game.WaitForShown("player_enter_name"));

#include <SDL.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/application.h"
#include "engine/base/types.h"
#include "engine/render/image_io.h"

namespace KSM {
class KCWindow;
class KCWindowManager;
class KC_GUI_OBJECT;
}  // namespace KSM
class gcCard;
class gcGameplay;

namespace flow {

// The run's folders: one temporary root per process holding the Resources
// (a fresh copy of the build's before every game) and the home folder
// (HOME and XDG_DATA_HOME point into it). KSM_FLOW_ROOT, when set, names the
// root instead (a child process working on its parent's folders).
//
// "xdg-open" on PATH is a stub in the root's "bin" that records the
// arguments of every call (Opened).
class KCFlowFolders {
public:
    static const std::string& Root();
    static std::string Resources() { return Root() + "/Resources"; }
    static std::string Home() { return Root() + "/home"; }
    static std::string AppData() { return Root() + "/home/.local/share"; }
    // The build's Resources again, and an empty home (kept on request).
    static void Restore(bool keepHome = false);
    // The calls of the "xdg-open" stub so far, oldest first, each its
    // argument vector after the program name.
    static std::vector<std::vector<std::string>> Opened();
    // The stub runs as a process of its own, started without a wait: waits
    // (in real time, bounded) until it has recorded that many calls.
    static bool WaitForOpened(size_t count);
    // Files under the Resources.
    static void Write(const std::string& relative, const std::string& text);
    static void Remove(const std::string& relative);
    static std::string Read(const std::string& path);
    // Where screenshots go (made when missing), ending in "/".
    static std::string Shots();
};

// The files under the home folder at one moment, to tell what a run wrote.
class KCHomeFiles {
public:
    // Takes the snapshot now.
    KCHomeFiles();
    // Files made or written since the snapshot (a rewrite with the same
    // bytes too), paths relative to the home folder, sorted.
    std::vector<std::string> Written() const;
    // Files gone since the snapshot.
    std::vector<std::string> Removed() const;
    static std::map<std::string, std::string> Read();

private:
    std::map<std::string, std::string> m_files;  // relative path -> time and bytes
};

// How a game starts.
struct KSFlowOptions {
    // The display the game finds: 1024 x 768 and larger show the window at
    // the design size; a smaller one forces fullscreen, letterboxed.
    int displayWidth = 1600;
    int displayHeight = 1200;
    // The command line after the program name ("-level", "Pack01/...").
    std::vector<std::string> arguments;
    // WaitForLoading presses a key to skip each splash.
    bool skipSplashes = true;
    // Every wait closes a trophy popup with its OK, as a player would, so
    // that flows about something else are not held up by a trophy their
    // moves happen to reach. Flows about trophies turn it off.
    bool closeTrophies = true;
};

// One event of the bus as the recorder heard it.
struct KSBusRecord {
    int id = 0;
    std::string key;  // the counter's name for a variable change
    int frame = 0;
};

class KCGameHarness {
public:
    // Default limits, in frames of 1/60 s.
    static constexpr int kMaxFrames = 60 * 60;
    static constexpr int kLoadingFrames = 60 * 60 * 10;

    // Fresh Resources and an empty home; keepHome leaves the home folder as
    // an earlier run left it (a second start of the game).
    explicit KCGameHarness(bool keepHome = false);
    // Closes a game that still runs, as a player closing the window would.
    ~KCGameHarness();
    KCGameHarness(const KCGameHarness&) = delete;
    KCGameHarness& operator=(const KCGameHarness&) = delete;

    // Starts the game on the Resources as they are now (see KCFlowFolders)
    // and runs it up to its first frame; false when it ended before one.
    bool Start(const KSFlowOptions& options = KSFlowOptions());

    // --- time ---
    // False once the game has ended (before or during the frames).
    bool Frames(int count);
    // Runs frames until the condition holds (checked before each frame);
    // false when the limit passed or the game ended first.
    bool WaitUntil(const std::function<bool()>& condition, int maxFrames = kMaxFrames);
    // The loading screen gone and the game running.
    bool WaitForLoading(int maxFrames = kLoadingFrames);
    // On the open stack, done with its show and standing where it rests.
    bool WaitForShown(const std::string& window, int maxFrames = kMaxFrames);
    // Off the open stack.
    bool WaitForGone(const std::string& window, int maxFrames = kMaxFrames);
    int GetFrame() const { return m_frame; }

    // --- input (each step is pumped in a frame of its own) ---
    void MoveTo(const KSM::KS_POINT& design);
    // With closeTrophies, runs frames until no trophy popup is open.
    bool WaitForTrophiesClosed();
    // Pointer there, left button down, left button up: three frames.
    bool ClickAt(const KSM::KS_POINT& design);
    // Waits until the window is shown, then clicks the middle of the widget.
    bool Click(const std::string& window, int32_t guiId);
    // Left button down at one point, the pointer moved in steps to the
    // other, the button up there.
    bool Drag(const KSM::KS_POINT& from, const KSM::KS_POINT& to, int steps = 4);
    // Each character as its key going down with its text, then up.
    bool Type(const std::string& utf8);
    // A key without text, down then up.
    bool PressKey(SDL_Keycode key, SDL_Scancode scancode);
    // The window's close button (the game ends its loop).
    void CloseWindow();
    // Runs frames until every queued input step has been pumped.
    bool Flush(int maxFrames = kMaxFrames);

    // --- where things are ---
    KSM::KCWindowManager* Windows() const;
    KSM::KCWindow* Find(const std::string& window) const;
    KSM::KC_GUI_OBJECT* Widget(const std::string& window, int32_t guiId) const;
    bool IsOpen(const std::string& window) const;
    bool IsShown(const std::string& window) const;
    // The widget's middle in design coordinates (its world position).
    bool WidgetCentre(const std::string& window, int32_t guiId, KSM::KS_POINT* design) const;
    // Window pixels that the platform turns back into exactly this design
    // point, wherever one exists.
    KSM::KS_POINT ToWindowPixels(const KSM::KS_POINT& design) const;

    // --- the level in play ---
    // Null outside a level (and before the game has made one).
    gcGameplay* Level() const;
    // A window of the level's HUD, and a click on one of its widgets.
    KSM::KCWindow* FindHud(const std::string& window) const;
    bool ClickHud(const std::string& window, int32_t guiId);
    // The card's middle in design coordinates.
    static KSM::KS_POINT CardCentre(const gcCard* card);
    bool ClickCard(const gcCard* card);
    // The stock, where a press takes from the add deck.
    bool ClickStock();
    // No card of the table, the stock, the slots or the abyss in flight, no
    // window of the game or the HUD in a transition or queued.
    bool IsTableAtRest() const;
    bool WaitForTableAtRest(int maxFrames = kMaxFrames);

    // --- what happened ---
    // Writes the back buffer of the next frame to Shots() + name and reads it
    // back; false when it could not be written.
    bool Screenshot(const std::string& name, KSM::KS_IMAGE* image = nullptr);
    std::vector<std::string> GetReports() const;
    std::vector<std::string> GetCommands() const;
    std::vector<KSBusRecord> GetEvents() const;
    void ClearRecords();
    bool Reported(const std::string& report) const;

    // --- the end ---
    bool IsRunning() const;
    bool WaitForExit(int maxFrames = kMaxFrames);
    // What the entry returned; only meaningful once the game has ended.
    int GetExitCode() const { return m_exitCode; }

    // The harness of the game being run, for the recorders' callbacks.
    static KCGameHarness* Current();

private:
    class Driver;
    class BusRecorder;
    friend class Driver;

    void GameThread(KSFlowOptions options);
    // The game's side of the hand-over after each frame.
    void Park();
    // The test's side: one frame; false once the game has ended.
    bool Step();
    // The first moment after the game's init, before the loop: recorders in.
    void InstallRecorders();
    void ListenToTheBus();
    void RemoveRecorders();
    void PumpInput();
    void OnFrameEnd();
    void Record(std::string report);
    void Enqueue(std::vector<SDL_Event> step);
    void EnqueueKey(SDL_Keycode key, SDL_Scancode scancode);
    bool InputDone() const;
    // A click on a trophy popup's OK when one rests there and no input waits.
    void CloseTrophyPopup();

    static void OnReport(void* context, const std::string& report);
    static void OnCommand(void* context, const char* command);

    KSFlowOptions m_options;
    std::unique_ptr<Driver> m_driver;
    std::unique_ptr<BusRecorder> m_bus;
    std::thread m_thread;
    std::thread::id m_gameThreadId;

    mutable std::mutex m_lock;
    std::condition_variable m_turn;
    bool m_gameTurn = false;
    bool m_finished = false;
    bool m_started = false;
    int m_exitCode = 0;
    std::atomic<int> m_frame{0};

    std::deque<std::vector<SDL_Event>> m_input;
    std::string m_shotPath;
    bool m_shotWritten = false;

    mutable std::mutex m_recordLock;  // the loader thread reports too
    std::vector<std::string> m_reports;
    std::vector<std::string> m_commands;
    std::vector<KSBusRecord> m_events;
    void* m_chainedContext = nullptr;
    void (*m_chainedReport)(void*, const std::string&) = nullptr;
};

}  // namespace flow

/*
 * Runs the game on a thread of its own, one frame per Step(), on a clock that moves only when that
 * thread sleeps. The test queues input in steps; the relay driver gives SDL one step at a message
 * pump and, once a frame has ended, parks the game thread until the test hands it the next turn.
 * Between turns the test can look at the game's objects while its loop stands still. Window
 * reports, commands and bus events are gathered under a lock of their own and read as copies. The
 * folders are restored on construction, settings may then be changed, and Start() works once per
 * harness.
 */
#include "harness.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <utility>

#include "engine/app/command_line.h"
#include "engine/app/core/clock.h"
#include "engine/base/text.h"
#include "engine/files/file_system.h"
#include "engine/gui/gui_object.h"
#include "engine/gui/window_manager.h"
#include "engine/platform/platform_window.h"
#include "engine/render/render.h"
#include "game/core/app.h"
#include "game/core/game.h"
#include "game/core/game_events.h"
#include "game/core/loading_screen.h"
#include "game/core/startup.h"
#include "game/play/gameplay.h"
#include "game/table_flight.h"
#include "gui/sdl_events.h"
#include "support/driver_relay.h"
#include "support/working_root.h"

namespace flow {

namespace fs = std::filesystem;
using sdl_events::Key;
using sdl_events::Text;

namespace {

// --- the driven clock ------------------------------------------------------------

// Game time in milliseconds. The main loop sleeps until its next slot; that
// sleep moves the clock on instead of waiting, so frames come 1/60 s of game
// time apart (16 or 17 ms, as the loop's own arithmetic gives them).
std::atomic<uint32_t> gGameClockMs{100000};
// The default id belongs to no thread, so until GameThread() stores its own, a sleep through the
// hook is a real one.
std::atomic<std::thread::id> gGameThread{};
// The harness that set the clock and sleep hooks last. The destructor takes the hooks down only if
// it is still this one, so an older harness that dies late does not stop a newer one's clock.
std::atomic<KCGameHarness*> gCurrent{nullptr};

// Reading does not move the clock: code on the game thread that polls it without sleeping sees the
// same value again and again.
uint32_t GameClock() { return gGameClockMs.load(); }

// On the game thread a sleep of 16 ms at 100000 returns at once with the clock at 100016.
void GameSleep(uint32_t ms) {
    if (std::this_thread::get_id() == gGameThread.load()) {
        // A sleep of 0 would leave the loop short of its slot for ever.
        gGameClockMs += std::max<uint32_t>(ms, 1u);
        return;
    }
    // Other threads (the loader) keep to real time.
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The key a character is typed with on a Latin layout; others come as a key
// without a name of its own, their text carried by the text event.
std::pair<SDL_Keycode, SDL_Scancode> KeyFor(wchar_t c) {
    // Capitals are folded first, since SDL names a key by its unshifted character: 'Q' becomes
    // 'q', 16 places after 'a', and so SDL_SCANCODE_A + 16.
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    if (c >= L'a' && c <= L'z')
        return {static_cast<SDL_Keycode>(c), static_cast<SDL_Scancode>(SDL_SCANCODE_A + (c - L'a'))};
    // Zero stands apart because SDL's scancodes run from 1 to 9 and then 0: counted from
    // SDL_SCANCODE_1 it would land on the key before it, Z.
    if (c == L'0') return {SDLK_0, SDL_SCANCODE_0};
    if (c >= L'1' && c <= L'9')
        return {static_cast<SDL_Keycode>(c), static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (c - L'1'))};
    if (c == L' ') return {SDLK_SPACE, SDL_SCANCODE_SPACE};
    return {static_cast<SDL_Keycode>(c), SDL_SCANCODE_UNKNOWN};
}

}  // namespace

// --- folders ---------------------------------------------------------------------

namespace {

// Both are overwritten, because programs that follow the XDG rules prefer XDG_DATA_HOME to HOME: a
// value left from the user's session would send saves out of the test's folder.
void UseHomeIn(const std::string& folder) {
    setenv("HOME", (folder + "/home").c_str(), 1);
    setenv("XDG_DATA_HOME", (folder + "/home/.local/share").c_str(), 1);
}

// "xdg-open" for the game to find first on PATH: each call leaves a file
// with its arguments, one a line, in "opened" (written aside, then renamed,
// so that a reader never sees half a record).
void InstallOpenerStub(const std::string& root) {
    const fs::path bin = fs::path(root) / "bin";
    fs::create_directories(bin);
    const fs::path stub = bin / "xdg-open";
    // The unfinished file's name starts with a dot, which Opened() skips. The final name starts
    // with the time in nanoseconds, so sorting by name gives the order of the calls, and the
    // process id keeps two calls of the same moment apart. The stream is a temporary, closed at
    // the end of the statement, so the script is complete before it can be run.
    std::ofstream(stub, std::ios::binary)
        << "#!/bin/sh\n"
           "dir='"
        << root
        << "/opened'\n"
           "mkdir -p \"$dir\"\n"
           "tmp=\"$dir/.$$\"\n"
           ": > \"$tmp\"\n"
           "for argument in \"$@\"; do printf '%s\\n' \"$argument\" >> \"$tmp\"; done\n"
           "mv \"$tmp\" \"$dir/$(date +%s%N).$$\"\n";
    // A file made by a stream has no execute bit, and the search on PATH passes over a file that
    // cannot be executed.
    fs::permissions(stub, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    const char* path = std::getenv("PATH");
    // Put in front, so that the stub is found before a real xdg-open. The fallback for an unset
    // PATH keeps the tools the script itself calls, such as mkdir, date and mv, within reach.
    setenv("PATH", (bin.string() + ":" + (path ? path : "/usr/bin:/bin")).c_str(), 1);
}

}  // namespace

// The work is done on the first call and holds for the whole process: later calls return the same
// folder, and a change of KSM_FLOW_ROOT after that has no effect.
const std::string& KCFlowFolders::Root() {
    static const std::string root = [] {
        // SDL's video and the GL driver stay loaded for the whole run, so
        // that a driver unloaded with each game leaves no one-time
        // allocations behind.
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) SDL_GL_LoadLibrary(nullptr);
        // A real OpenAL device that plays into nothing (a value already set
        // is kept, so a run can go without sound).
        setenv("ALSOFT_DRIVERS", "null", 0);
        std::string folder;
        // An empty KSM_FLOW_ROOT counts as unset.
        if (const char* given = std::getenv("KSM_FLOW_ROOT"); given && *given) {
            // Another process's folders: used as they are, left for it to remove.
            folder = given;
            UseHomeIn(folder);
            fs::create_directories(folder + "/Resources");
            // Going on after a failure would leave relative paths pointing into whatever directory
            // the run began in.
            if (chdir(folder.c_str()) != 0) std::abort();
            // Comes after the home and the working directory are set, so that a file system
            // created here starts with both in place.
            KSM::KCFileSystem::Instance();
        } else {
            folder = ksm_test::MakeWorkingRoot("ksm_flow_", &UseHomeIn);
        }
        InstallOpenerStub(folder);
        return folder;
    }();
    return root;
}

// Replaces the whole Resources copy with the build's, so what Write() and Remove() changed lasts
// until the next harness is made. With keepHome the saves stay, which lets a second game start on
// what the first one left. Errors go into a code instead of being thrown: on the first call, for
// instance, there is no "opened" folder to clear.
void KCFlowFolders::Restore(bool keepHome) {
    // Called for its effects, not its value: the first call makes the folders and sets the
    // environment that the paths below rest on.
    Root();
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(Resources(), error))
        fs::remove_all(entry.path(), error);
    const char* binary = std::getenv("KSM_BINARY_DIR");
    fs::copy(fs::path(binary ? binary : ".") / "Resources", Resources(), fs::copy_options::recursive, error);
    fs::remove_all(Root() + "/opened", error);
    if (keepHome) {
        fs::create_directories(AppData(), error);
        return;
    }
    fs::remove_all(Home(), error);
    fs::create_directories(AppData(), error);
}

// The calls come oldest first, each as its list of arguments. With no call made yet the folder is
// missing, which the error code absorbs, and the result is empty.
std::vector<std::vector<std::string>> KCFlowFolders::Opened() {
    std::vector<fs::path> records;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(Root() + "/opened", error))
        if (entry.path().filename().string()[0] != '.') records.push_back(entry.path());
    // Named by the time of the call.
    std::sort(records.begin(), records.end());
    std::vector<std::vector<std::string>> calls;
    for (const fs::path& record : records) {
        std::istringstream lines(Read(record.string()));
        std::vector<std::string> arguments;
        // The stub ends every argument with a newline, so an empty argument still gives an entry
        // and the last newline adds none.
        for (std::string line; std::getline(lines, line);) arguments.push_back(line);
        calls.push_back(std::move(arguments));
    }
    return calls;
}

// Waits up to about 20 s of real time (2000 looks, 10 ms apart). It steps no frame, so the click
// that opens something must have been played through before this is called.
bool KCFlowFolders::WaitForOpened(size_t count) {
    // A process of its own: its end is not a frame of the game.
    for (int i = 0; i < 2000; ++i) {
        if (Opened().size() >= count) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One more look, for a record that came during the last sleep.
    return Opened().size() >= count;
}

// The snapshot is taken here and stays as it is: Written() and Removed() both compare the home of
// the moment with it, however often they are called.
KCHomeFiles::KCHomeFiles() : m_files(Read()) {}

// Maps each file's path, relative to the home, to its write time and contents. A home that does
// not exist sets the error at once and gives an empty map; an error on the way ends the walk with
// what was gathered so far.
std::map<std::string, std::string> KCHomeFiles::Read() {
    std::map<std::string, std::string> files;
    const fs::path home = KCFlowFolders::Home();
    std::error_code error;
    for (fs::recursive_directory_iterator it(home, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file(error)) {
            // The same bytes written again count as written: the time tells.
            const auto stamp = fs::last_write_time(it->path(), error).time_since_epoch().count();
            files[fs::relative(it->path(), home, error).string()] =
                std::to_string(stamp) + ":" + KCFlowFolders::Read(it->path().string());
        }
    return files;
}

// New files count as well as changed ones, and the paths come sorted, as the map keeps them.
std::vector<std::string> KCHomeFiles::Written() const {
    std::vector<std::string> written;
    for (const auto& [path, bytes] : Read()) {
        const auto before = m_files.find(path);
        if (before == m_files.end() || before->second != bytes) written.push_back(path);
    }
    return written;
}

// A renamed file shows up twice: its old path here, its new one in Written().
std::vector<std::string> KCHomeFiles::Removed() const {
    const std::map<std::string, std::string> now = Read();
    std::vector<std::string> removed;
    for (const auto& entry : m_files)
        if (!now.count(entry.first)) removed.push_back(entry.first);
    return removed;
}

// Replaces the file whole and makes the folders on its way. Binary mode keeps the text byte for
// byte, and the temporary stream is closed on return, so a game started afterwards reads all of
// it.
void KCFlowFolders::Write(const std::string& relative, const std::string& text) {
    const fs::path path = fs::path(Resources()) / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Takes a file or a folder with all it holds; a path that is not there passes without complaint.
void KCFlowFolders::Remove(const std::string& relative) {
    std::error_code error;
    fs::remove_all(fs::path(Resources()) / relative, error);
}

// A file that cannot be opened gives an empty string, so the caller cannot tell it from an empty
// file.
std::string KCFlowFolders::Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Kept apart from the folders Restore() empties, so pictures outlive the harness that took them.
// The slash at the end is needed: Screenshot() appends the bare file name.
std::string KCFlowFolders::Shots() {
    const char* binary = std::getenv("KSM_BINARY_DIR");
    const fs::path dir = fs::path(binary ? binary : ".") / "screenshots" / "flow";
    fs::create_directories(dir);
    return dir.string() + "/";
}

// --- the loop's road to the engine, with the harness's stops on it ------------

class KCGameHarness::Driver final : public KCDriverRelay {
public:
    explicit Driver(KCGameHarness* harness) : m_harness(harness) {}

    bool CanRun() override {
        // The game's init has run; its loop is about to start.
        m_harness->InstallRecorders();
        return m_inner->CanRun();
    }
    // The order matters. The screenshot is taken before the inner driver ends the frame, and the
    // thread parks after it has, so the test gets its turn between whole frames and not in the
    // middle of one.
    void EndFrame() override {
        m_harness->OnFrameEnd();
        m_inner->EndFrame();
        m_harness->Park();
    }
    // The events go into SDL's queue first, so the pump that follows can take them in the same
    // call.
    void PumpMessages() override {
        m_harness->PumpInput();
        m_inner->PumpMessages();
    }

private:
    // Not owned: the harness holds this driver in m_driver and outlives it.
    KCGameHarness* m_harness;
};

// --- the bus recorder: every event of the game's catalogue ---------------------

class KCGameHarness::BusRecorder final : public KSM::gListener {
public:
    explicit BusRecorder(KCGameHarness* harness) : m_harness(harness) {
        // Ids 0 to 34 without 31. Each id here needs its GameEventTraits, and an id added to the
        // catalogue is recorded only once it joins this list.
        BindAll(std::integer_sequence<int, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                      20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 32, 33, 34>());
    }

private:
    // Declared without a body: an event whose signature does not return void matches no
    // specialization and stops the build.
    template <int Id, typename Signature>
    struct Binder;
    // Takes the signature apart, so that Heard() gets exactly the parameters the closure calls
    // with. The closure carries only the listener, so the id travels as a template argument: every
    // id has a Heard() of its own.
    template <int Id, typename... A>
    struct Binder<Id, void(A...)> {
        static void Heard(void* self, A... args) {
            static_cast<BusRecorder*>(self)->Heard(Id, KeyOf(args...));
        }
        static void Bind(BusRecorder* self) { self->gListener::Bind(Id, KSM::Closure<void(A...)>(self, &Heard)); }
    };

    template <int... Ids>
    void BindAll(std::integer_sequence<int, Ids...>) {
        (Binder<Ids, typename GameEventTraits<Ids>::Signature>::Bind(this), ...);
    }

    // Chosen over the template only when the types match exactly. An event with these two
    // parameters is recorded with its key, a null key as an empty one; other signatures, even one
    // that differs by a const, fall to the template and get an empty key.
    static std::string KeyOf(const char* key, const KSM::gPlist*) { return key ? key : ""; }
    template <typename... A>
    static std::string KeyOf(A...) {
        return std::string();
    }

    // The key is a string of its own by now, so the record does not depend on the sender's memory.
    // The frame number moves on in OnFrameEnd(), so events heard between two frame ends share one.
    void Heard(int id, std::string key) {
        std::lock_guard<std::mutex> lock(m_harness->m_recordLock);
        m_harness->m_events.push_back({id, std::move(key), m_harness->m_frame.load()});
    }

    KCGameHarness* m_harness;
};

// --- the harness -------------------------------------------------------------------

KCGameHarness::KCGameHarness(bool keepHome) : m_driver(std::make_unique<Driver>(this)) {
    // Done here and not in Start(), so that a test can change the Resources copy between the two.
    KCFlowFolders::Restore(keepHome);
}

// Asks the game to close as a player would and plays the frames it needs for that. The steps are
// needed: a parked game thread cannot end by itself, and the join below would wait for ever.
KCGameHarness::~KCGameHarness() {
    if (m_started && IsRunning()) {
        CloseWindow();
        if (!WaitForExit(kMaxFrames)) {
            // A game that does not hear the close ends its loop anyway.
            KSM::KCApplication::instance()->running = false;
            while (Step()) {
            }
        }
    }
    // Needed also for a game that ended by itself: a std::thread destroyed while still joinable
    // terminates the process. After WaitForExit() has joined it, this does nothing.
    if (m_thread.joinable()) m_thread.join();
    // The hooks go after the join, since the game reads the clock up to its last moment.
    if (gCurrent.load() == this) {
        KSM::SetClockHook(nullptr);
        KSM::SetSleepHook(nullptr);
        gCurrent = nullptr;
    }
}

KCGameHarness* KCGameHarness::Current() { return gCurrent.load(); }

// Returns with the game parked at the end of its first frame, or false if it finished before
// getting that far. A second call on the same harness is refused.
bool KCGameHarness::Start(const KSFlowOptions& options) {
    if (m_started) return false;
    m_started = true;
    m_options = options;
    gCurrent = this;
    // Set before the thread exists, so that the game's first reading already comes from the driven
    // clock.
    KSM::SetClockHook(&GameClock);
    KSM::SetSleepHook(&GameSleep);
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // The turn is given before the thread starts. Otherwise the wait below would find it with
        // the test already and return before the game had done anything.
        m_gameTurn = true;
    }
    m_thread = std::thread(&KCGameHarness::GameThread, this, options);
    std::unique_lock<std::mutex> lock(m_lock);
    m_turn.wait(lock, [this] { return !m_gameTurn || m_finished; });
    return !m_finished;
}

// The game's whole life on its own thread: the window and driver, the run, the shutdown, and last
// the word to the test that it is over.
void KCGameHarness::GameThread(KSFlowOptions options) {
    m_gameThreadId = std::this_thread::get_id();
    // Stored before any game code runs, because GameSleep() moves the clock for this thread alone.
    gGameThread = m_gameThreadId;
    KSM::KCApplication* app = KSM::KCApplication::instance();
    // A window of the design size: until the game goes fullscreen, design points and window pixels
    // are the same to ToWindowPixels().
    app->fullscreen = false;
    app->letterbox = false;
    app->width = gcApp::kDesignWidth;
    app->height = gcApp::kDesignHeight;
    // The window on the display the test chose; the application's init
    // finds it and builds the rest on it.
    if (!KSM::gPlatformWindow) {
        KSM::gPlatformWindow =
            new KSM::KCPlatformWindow(KSM::KS_POINT(options.displayWidth, options.displayHeight));
        KSM::gPlatformWindow->SetSize(app->width, app->height);
        KSM::gPlatformWindow->Create("game");
    }
    // The application's driver is fetched before the relay takes its place; the other way round
    // the relay would be handed itself and call itself without end.
    m_driver->SetInner(app->driver());
    app->setDriver(m_driver.get());

    // A run frees every callback record, the entry's among them.
    KSM::KCApplication::registerEntry(&GameMain);

    // The first word stands where a program's name does. The pointers in argv lead into these
    // strings, so the list must not change once argv is filled.
    std::vector<std::string> words = {"game"};
    words.insert(words.end(), options.arguments.begin(), options.arguments.end());
    std::vector<const char*> argv;
    for (const std::string& word : words) argv.push_back(word.c_str());
    const int result = KSM::RunMain(static_cast<int>(argv.size()), argv.data());

    // The application outlives the harness and must not keep a pointer to its relay.
    app->setDriver(nullptr);
    // An entry that never reached the shutdown leaves the engine up.
    if (KSM::gPlatformWindow) app->shutdown();
    RemoveRecorders();
    // What SDL keeps for this thread (its error text) goes with it; SDL only
    // cleans up after threads of its own.
    SDL_TLSCleanup();
    // The exit code and the end are set under one lock, so whoever sees m_finished also sees the
    // code. The waiting test goes on from here, so nothing of the game may run after this point.
    std::lock_guard<std::mutex> lock(m_lock);
    m_exitCode = result;
    m_finished = true;
    m_gameTurn = false;
    m_turn.notify_all();
}

// The game thread's half of the hand-over: gives the turn to the test and waits to get it back.
// The wait lets go of the lock, so the test can queue input meanwhile.
void KCGameHarness::Park() {
    std::unique_lock<std::mutex> lock(m_lock);
    m_gameTurn = false;
    m_turn.notify_all();
    m_turn.wait(lock, [this] { return m_gameTurn; });
}

// The test's half: gives the game the turn and waits until Park() returns it or the thread ends.
// It is for the test thread only; on the game thread it would wait for a frame end that it holds
// up itself.
bool KCGameHarness::Step() {
    std::unique_lock<std::mutex> lock(m_lock);
    // Without a running game nobody would give the turn back.
    if (m_finished || !m_started) return false;
    m_gameTurn = true;
    m_turn.notify_all();
    m_turn.wait(lock, [this] { return !m_gameTurn || m_finished; });
    return !m_finished;
}

// Runs on the game thread while the test waits in Step() or Start(), so the shot's path and result
// need no lock: the test touches them only while the game is parked.
void KCGameHarness::OnFrameEnd() {
    ListenToTheBus();
    if (!m_shotPath.empty()) {
        m_shotWritten = KSM::gRender && KSM::gRender->SaveScreenshot(m_shotPath);
        // Cleared so that one request takes one picture.
        m_shotPath.clear();
    }
    ++m_frame;
}

// Gives SDL one step per pump. A press and its release, queued as two steps, therefore reach the
// game in two pumps and not as one burst.
void KCGameHarness::PumpInput() {
    std::vector<SDL_Event> step;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_input.empty()) return;
        step = std::move(m_input.front());
        m_input.pop_front();
    }
    // Pushed with the lock already released, since SDL calls its event filter and watchers from
    // inside the push.
    for (SDL_Event& event : step) SDL_PushEvent(&event);
}

void KCGameHarness::InstallRecorders() {
    gcApp* app = gcApp::Instance();
    if (KSM::KCWindowManager* windows = app->GetWindows()) {
        // CanRun() may be asked more than once. Without this check the second call would chain the
        // harness to itself, and OnReport() would call itself without end.
        if (windows->GetEventFunction() != &KCGameHarness::OnReport) {
            m_chainedContext = windows->GetEventContext();
            m_chainedReport = windows->GetEventFunction();
            windows->SetEventCallback(this, &KCGameHarness::OnReport);
        }
    }
    if (gcGame* game = app->GetGame()) game->SetCommandObserver(this, &KCGameHarness::OnCommand);
}

// Tried at each frame end until the recorder has joined. Events sent before that, during loading
// for one, are not in GetEvents().
void KCGameHarness::ListenToTheBus() {
    // The loader thread sends on the bus too, and the bus has no lock: the
    // recorder joins once loading has ended, on the main thread.
    if (m_bus || GameGetPhase() != 1) return;
    if (KSM::gEventBus* bus = gcApp::Instance()->GetEventBus()) {
        m_bus = std::make_unique<BusRecorder>(this);
        bus->Subscribe(m_bus.get());
    }
}

void KCGameHarness::RemoveRecorders() {
    // The bus has gone with the game; the listener forgot it then.
    m_bus.reset();
    m_chainedContext = nullptr;
    m_chainedReport = nullptr;
}

// Recorded first, then passed on to the callback that was there before, with its own context, so
// its owner goes on hearing the reports.
void KCGameHarness::OnReport(void* context, const std::string& report) {
    auto* self = static_cast<KCGameHarness*>(context);
    self->Record(report);
    if (self->m_chainedReport) self->m_chainedReport(self->m_chainedContext, report);
}

// A null command is kept as an empty string, so the list still has one entry per call.
void KCGameHarness::OnCommand(void* context, const char* command) {
    auto* self = static_cast<KCGameHarness*>(context);
    std::lock_guard<std::mutex> lock(self->m_recordLock);
    self->m_commands.push_back(command ? command : "");
}

void KCGameHarness::Record(std::string report) {
    std::lock_guard<std::mutex> lock(m_recordLock);
    m_reports.push_back(std::move(report));
}

// --- time ----------------------------------------------------------------------------

bool KCGameHarness::Frames(int count) {
    for (int i = 0; i < count; ++i)
        if (!Step()) return false;
    return true;
}

bool KCGameHarness::WaitUntil(const std::function<bool()>& condition, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        // Asked before each step, so a condition that already holds costs no frame. It runs on the
        // test thread while the game is parked.
        if (condition()) return true;
        // Done in every wait, so a trophy popup that comes up in the middle of one is clicked away
        // before it can block what the test waits for.
        if (m_options.closeTrophies) CloseTrophyPopup();
        // The condition has the last word even when the game has ended: WaitForExit() waits for
        // just that.
        if (!Step()) return condition();
    }
    return condition();
}

bool KCGameHarness::WaitForLoading(int maxFrames) {
    const bool arrived = WaitUntil(
        [this] {
            // A failed start ends the wait as well, rather than using up all the frames; the
            // return below tells the two apart.
            if (GameGetPhase() == 1 || GameStartFailed()) return true;
            gcLoadingScreen* screen = GameGetLoadingScreen();
            // No screen yet: step on and ask again.
            if (!screen) return false;
            // A key skips the splash in front, as a player's would.
            if (m_options.skipSplashes && !screen->AllSplashesStarted() && InputDone())
                EnqueueKey(SDLK_SPACE, SDL_SCANCODE_SPACE);
            // The loader works in real time: frames drawn meanwhile only
            // spin, so the test gives it the processor.
            if (screen->GetProgress() < 100) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return false;
        },
        maxFrames);
    return arrived && GameGetPhase() == 1 && IsRunning();
}

bool KCGameHarness::WaitForShown(const std::string& window, int maxFrames) {
    // Stricter than being open: the window must also have finished its move, so that a click at a
    // widget's centre meets it.
    return WaitUntil([&] { return IsShown(window); }, maxFrames);
}

bool KCGameHarness::WaitForGone(const std::string& window, int maxFrames) {
    return WaitUntil([&] { return !IsOpen(window); }, maxFrames);
}

// --- input ---------------------------------------------------------------------------

void KCGameHarness::Enqueue(std::vector<SDL_Event> step) {
    // One step is what reaches SDL in one pump; the game thread takes the steps in the order they
    // were queued.
    std::lock_guard<std::mutex> lock(m_lock);
    m_input.push_back(std::move(step));
}

bool KCGameHarness::InputDone() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_input.empty();
}

void KCGameHarness::CloseTrophyPopup() {
    // The popup's OK (its id 2), pressed once it rests.
    const std::string popup = "trophy_get";
    KSM::KS_POINT centre;
    // With input still queued it does nothing, so a click already on its way is not doubled. A
    // popup still moving is tried again at the next frame.
    if (!InputDone() || !IsShown(popup) || !WidgetCentre(popup, 2, &centre)) return;
    // Queued by hand and not with ClickAt(), which waits for its input: this runs inside
    // WaitUntil() and would start another wait within it.
    const KSM::KS_POINT pixels = ToWindowPixels(centre);
    Enqueue({sdl_events::Motion(pixels.x, pixels.y)});
    Enqueue({sdl_events::MouseButton(true, SDL_BUTTON_LEFT)});
    Enqueue({sdl_events::MouseButton(false, SDL_BUTTON_LEFT)});
}

bool KCGameHarness::Flush(int maxFrames) {
    // True means that SDL got the last step and the game then ran on to a frame end, not that
    // anything reacted to the input.
    return WaitUntil([this] { return InputDone(); }, maxFrames);
}

// Only queues the move; the pointer gets there during the frames the test steps next.
void KCGameHarness::MoveTo(const KSM::KS_POINT& design) {
    const KSM::KS_POINT pixels = ToWindowPixels(design);
    Enqueue({sdl_events::Motion(pixels.x, pixels.y)});
}

bool KCGameHarness::WaitForTrophiesClosed() {
    // With the option off nothing would click the popup away, so there is no wait.
    return !m_options.closeTrophies || WaitUntil([this] { return !IsOpen("trophy_get"); });
}

bool KCGameHarness::ClickAt(const KSM::KS_POINT& design) {
    const KSM::KS_POINT pixels = ToWindowPixels(design);
    Enqueue({sdl_events::Motion(pixels.x, pixels.y)});
    Enqueue({sdl_events::MouseButton(true, SDL_BUTTON_LEFT)});
    Enqueue({sdl_events::MouseButton(false, SDL_BUTTON_LEFT)});
    return Flush();
}

bool KCGameHarness::Drag(const KSM::KS_POINT& from, const KSM::KS_POINT& to, int steps) {
    const KSM::KS_POINT start = ToWindowPixels(from);
    Enqueue({sdl_events::Motion(start.x, start.y)});
    Enqueue({sdl_events::MouseButton(true, SDL_BUTTON_LEFT)});
    // With no steps at all the button would be released where it was pressed.
    steps = std::max(steps, 1);
    for (int i = 1; i <= steps; ++i) {
        // Multiplied before divided, so the last point is exactly the target: from 10 to 21 in 4
        // steps gives 12, 15, 18 and 21.
        const KSM::KS_POINT at(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps);
        const KSM::KS_POINT pixels = ToWindowPixels(at);
        Enqueue({sdl_events::Motion(pixels.x, pixels.y)});
    }
    Enqueue({sdl_events::MouseButton(false, SDL_BUTTON_LEFT)});
    return Flush();
}

bool KCGameHarness::Click(const std::string& window, int32_t guiId) {
    if (!WaitForShown(window)) return false;
    KSM::KS_POINT centre;
    if (!WidgetCentre(window, guiId, &centre)) return false;
    return ClickAt(centre);
}

bool KCGameHarness::Type(const std::string& utf8) {
    for (wchar_t c : KSM::Utf8ToWide(utf8)) {
        const std::pair<SDL_Keycode, SDL_Scancode> key = KeyFor(c);
        // The press and its text go in one step, the release in the next, so "ab" takes four
        // steps. The text event carries the character as it was written, capitals included, though
        // KeyFor() folds them.
        Enqueue({Key(true, key.first, key.second), Text(KSM::WideToUtf8(std::wstring(1, c)).c_str())});
        Enqueue({Key(false, key.first, key.second)});
    }
    return Flush();
}

// Queues without stepping, so that it can be used inside a wait's condition, as WaitForLoading()
// does; PressKey() is the one that waits.
void KCGameHarness::EnqueueKey(SDL_Keycode key, SDL_Scancode scancode) {
    Enqueue({Key(true, key, scancode)});
    Enqueue({Key(false, key, scancode)});
}

bool KCGameHarness::PressKey(SDL_Keycode key, SDL_Scancode scancode) {
    EnqueueKey(key, scancode);
    return Flush();
}

// Only queues the request; the game hears it in later frames, which WaitForExit() steps through.
void KCGameHarness::CloseWindow() {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Enqueue({quit});
}

// --- where things are -----------------------------------------------------------------

KSM::KCWindowManager* KCGameHarness::Windows() const { return gcApp::Instance()->GetWindows(); }

KSM::KCWindow* KCGameHarness::Find(const std::string& window) const {
    KSM::KCWindowManager* windows = Windows();
    return windows ? windows->Find(window) : nullptr;
}

KSM::KC_GUI_OBJECT* KCGameHarness::Widget(const std::string& window, int32_t guiId) const {
    KSM::KCWindow* found = Find(window);
    return found ? found->GetGuiRoot()->FindById(guiId) : nullptr;
}

bool KCGameHarness::IsOpen(const std::string& window) const {
    KSM::KCWindowManager* windows = Windows();
    return windows && windows->FindOpen(window) != nullptr;
}

bool KCGameHarness::IsShown(const std::string& window) const {
    KSM::KCWindowManager* windows = Windows();
    KSM::KCWindow* open = windows ? windows->FindOpen(window) : nullptr;
    if (!open || !open->IsOpen() || open->IsInTransition()) return false;
    // The move of a show lands a frame after the show reports itself done.
    const KSM::KS_VECTOR3 at = open->GetTransform()->position, rest = open->GetRest().position;
    // Up to half a pixel counts as arrived: with the rest at 512, 512.4 passes and 512.5 does not.
    return std::fabs(at.x - rest.x) < 0.5f && std::fabs(at.y - rest.y) < 0.5f;
}

bool KCGameHarness::WidgetCentre(const std::string& window, int32_t guiId, KSM::KS_POINT* design) const {
    KSM::KC_GUI_OBJECT* widget = Widget(window, guiId);
    if (!widget) return false;
    const KSM::KS_TRANSFORM world = widget->GetTransform()->GetWorld();
    *design = KSM::KS_POINT(static_cast<int32_t>(world.position.x), static_cast<int32_t>(world.position.y));
    return true;
}

KSM::KS_POINT KCGameHarness::ToWindowPixels(const KSM::KS_POINT& design) const {
    const KSM::KCPlatformWindow* window = KSM::gPlatformWindow;
    // Without a fullscreen letterbox the point goes through as it is.
    if (!window || !window->IsFullscreen() || !window->IsLetterbox()) return design;
    const KSM::KS_LETTERBOX& box = window->GetLetterbox();
    // Scaled, shifted and rounded: at a scale of 1.5 and an offset of 240, design 101 gives 151.5
    // + 240 + 0.5, so pixel 392.
    const int x = static_cast<int>(static_cast<float>(design.x) * box.scale + box.offsetX + 0.5f);
    const int y = static_cast<int>(static_cast<float>(design.y) * box.scale + box.offsetY + 0.5f);
    // The platform truncates on the way back: take a neighbour that lands on
    // the very design pixel.
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const KSM::KS_POINT back = window->ToDesign(x + dx, y + dy);
            if (back.x == design.x && back.y == design.y) return KSM::KS_POINT(x + dx, y + dy);
        }
    // No neighbour leads back exactly. At a scale below 1 this must happen to some points, as
    // there are fewer window pixels than design pixels; the rounded one is then used.
    return KSM::KS_POINT(x, y);
}

// --- the level in play ------------------------------------------------------------------

gcGameplay* KCGameHarness::Level() const {
    // Gives null for a controller of another kind and for a level still loading, so callers need a
    // single null check before they use the board or the HUD.
    gcGame* game = gcApp::Instance()->GetGame();
    auto* level = game ? dynamic_cast<gcGameplay*>(game->GetGameplayController()) : nullptr;
    return level && level->IsLevelLoaded() ? level : nullptr;
}

KSM::KCWindow* KCGameHarness::FindHud(const std::string& window) const {
    gcGameplay* level = Level();
    return level ? level->GetHUD().FindOpen(window) : nullptr;
}

bool KCGameHarness::ClickHud(const std::string& window, int32_t guiId) {
    if (!WaitUntil([&] {
            KSM::KCWindow* hud = FindHud(window);
            return hud && hud->IsOpen() && !hud->IsInTransition();
        }))
        return false;
    // Safe to use without a check: no frame runs between the condition coming true and this line,
    // so the window is still there.
    KSM::KC_GUI_OBJECT* widget = FindHud(window)->GetGuiRoot()->FindById(guiId);
    if (!widget) return false;
    const KSM::KS_TRANSFORM world = widget->GetTransform()->GetWorld();
    return ClickAt(KSM::KS_POINT(static_cast<int32_t>(world.position.x), static_cast<int32_t>(world.position.y)));
}

KSM::KS_POINT KCGameHarness::CardCentre(const gcCard* card) {
    const KSM::KS_VECTOR2 at = card->GetTransform().GetPosition();
    // Rounded and not cut, so a card at 99.6 is clicked at 100.
    return KSM::KS_POINT(static_cast<int32_t>(std::lround(at.x)), static_cast<int32_t>(std::lround(at.y)));
}

bool KCGameHarness::ClickCard(const gcCard* card) { return card && ClickAt(CardCentre(card)); }

bool KCGameHarness::ClickStock() {
    gcGameplay* level = Level();
    if (!level) return false;
    const KSM::KS_VECTOR2 at = level->GetBoard().GetAddDeck().GetStock().GetBackSprite().GetTransform()->GetPosition();
    return ClickAt(KSM::KS_POINT(static_cast<int32_t>(std::lround(at.x)), static_cast<int32_t>(std::lround(at.y))));
}

// Looks at the main windows first, then the HUD's, then the cards in flight. Without a loaded
// level the main windows decide alone, and a board that is not active is not asked about its
// cards.
bool KCGameHarness::IsTableAtRest() const {
    // A missing manager counts as settled. The queue must be empty too, since a window waiting
    // there has yet to appear.
    auto settled = [](KSM::KCWindowManager* windows) {
        if (!windows) return true;
        for (KSM::KCWindow* window : windows->GetOpenWindows())
            if (window->IsInTransition()) return false;
        return windows->GetQueue().empty();
    };
    if (!settled(Windows())) return false;
    gcGameplay* level = Level();
    if (!level) return true;
    if (!settled(&level->GetHUD())) return false;
    gcCardsBoard& board = level->GetBoard();
    if (!board.IsActive()) return true;
    return !table_pointer::AnythingFlies(board);
}

bool KCGameHarness::WaitForTableAtRest(int maxFrames) {
    return WaitUntil([this] { return IsTableAtRest(); }, maxFrames);
}

// --- what happened ---------------------------------------------------------------------

bool KCGameHarness::Screenshot(const std::string& name, KSM::KS_IMAGE* image) {
    m_shotPath = KCFlowFolders::Shots() + name;
    // Copied, because OnFrameEnd() clears m_shotPath once the picture is taken.
    const std::string path = m_shotPath;
    // Reset so that an earlier success is not taken for this one.
    m_shotWritten = false;
    if (!Step() || !m_shotWritten) return false;
    // A null image asks for the file alone; otherwise the file is read back and its decoding
    // decides the result.
    return !image || KSM::DecodeImageFile(path, *image);
}

std::vector<std::string> KCGameHarness::GetReports() const {
    std::lock_guard<std::mutex> lock(m_recordLock);
    return m_reports;
}

std::vector<std::string> KCGameHarness::GetCommands() const {
    std::lock_guard<std::mutex> lock(m_recordLock);
    return m_commands;
}

std::vector<KSBusRecord> KCGameHarness::GetEvents() const {
    std::lock_guard<std::mutex> lock(m_recordLock);
    return m_events;
}

// The frame counter is left alone, so the numbers of later events go on from where they were.
void KCGameHarness::ClearRecords() {
    std::lock_guard<std::mutex> lock(m_recordLock);
    m_reports.clear();
    m_commands.clear();
    m_events.clear();
}

// Compares whole reports; a part of one does not match.
bool KCGameHarness::Reported(const std::string& report) const {
    const std::vector<std::string> reports = GetReports();
    return std::find(reports.begin(), reports.end(), report) != reports.end();
}

// --- the end ------------------------------------------------------------------------------

bool KCGameHarness::IsRunning() const {
    // Still true while the game is parked between steps; it turns false only once the thread has
    // shut the game down.
    std::lock_guard<std::mutex> lock(m_lock);
    return m_started && !m_finished;
}

bool KCGameHarness::WaitForExit(int maxFrames) {
    // The result is not needed, as the state is asked again below. A harness that was never
    // started counts as exited and gives true at once.
    WaitUntil([this] { return !IsRunning(); }, maxFrames);
    if (IsRunning()) return false;
    if (m_thread.joinable()) m_thread.join();
    return true;
}

}  // namespace flow

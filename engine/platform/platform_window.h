#pragma once
// The one game window on SDL2: windowed and fullscreen modes, the letterbox
// that fits the design area into a fullscreen display, cursor and title, and
// the small platform services (shell open, calendar time, locale, platform
// kind).

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/types.h"

struct SDL_Window;
union SDL_Event;

namespace KSM {

// Fit of the design area into a fullscreen display: the picture is drawn
// scaled by `scale` at (offsetX, offsetY); the pointer is confined to the clip
// rectangle (left, top, right, bottom in display pixels).
struct KS_LETTERBOX {
    float scale = 1.0f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    bool clipped = false;  // false: the clip in force before the window came
    int clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;
};

// The letterbox arithmetic on its own, for a fullscreen mode of width x height
// on a display of displayWidth x displayHeight.
KS_LETTERBOX ComputeLetterbox(int displayWidth, int displayHeight, int width, int height);

class KCPlatformWindow {
public:
    // Reads the display's size (initialising SDL's video subsystem).
    KCPlatformWindow();
    // The same for a display of the given size: lets tests place the window
    // on a display other than the one the machine has.
    explicit KCPlatformWindow(const KS_POINT& displaySize);
    ~KCPlatformWindow();
    KCPlatformWindow(const KCPlatformWindow&) = delete;
    KCPlatformWindow& operator=(const KCPlatformWindow&) = delete;

    // Client size used by Create and kept by SetMode (1024 x 768 by default).
    void SetSize(int width, int height);

    // Creates the SDL window (OpenGL, hidden until the mode is applied) with a
    // UTF-8 title and applies the current mode. Returns 1 in every case; on
    // failure GetSDLWindow() stays null.
    int Create(const std::string& title);

    // Windowed or fullscreen (desktop resolution, our own letterbox).
    // Called from another thread, the change is applied at the next pump.
    void SetMode(int width, int height, bool fullscreen, bool letterbox);
    // A plain OK message box owned by the window (never blocks a headless
    // run, see ShowMessageBox).
    void MessageBox(const std::string& caption, const std::string& text);
    // UTF-8 title; queued when called from another thread.
    void SetTitle(const std::string& title);
    // Shows or hides the system cursor; queued when called from another thread.
    void ShowCursor(bool show);

    // The display's size read at construction.
    KS_POINT GetScreenSize() const { return KS_POINT(m_screenWidth, m_screenHeight); }

    SDL_Window* GetSDLWindow() const { return m_window; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    bool IsFullscreen() const { return m_fullscreen; }
    bool IsLetterbox() const { return m_letterbox; }
    bool IsCursorShown() const { return m_cursorShown; }
    float GetScale() const { return m_box.scale; }
    float GetOffsetX() const { return m_box.offsetX; }
    float GetOffsetY() const { return m_box.offsetY; }
    const KS_LETTERBOX& GetLetterbox() const { return m_box; }

    // Window coordinates (SDL's, client pixels) to design coordinates: the
    // letterbox is undone in a letterboxed fullscreen mode.
    KS_POINT ToDesign(int x, int y) const;

    // The window part of the message pump: focus gained / lost invoke
    // OnActivate / OnDeactivate, a close request invokes OnClose. Returns true
    // when the event was a close request (the pump folds the window's close
    // and the SDL_QUIT that follows it into one OnClose).
    bool HandleWindowEvent(const SDL_Event& event);

    // Applies the mode, cursor and title requests queued by other threads;
    // the pump calls it on the main thread.
    void ApplyQueuedRequests();

private:
    void Init(int displayWidth, int displayHeight, bool readDisplay);
    bool OnOwnerThread() const;
    void Queue(std::function<void()> request);
    void ApplyMode();
    void ApplyCursor();
    void ApplyClip();

    SDL_Window* m_window = nullptr;
    int m_width = 1024;
    int m_height = 768;
    bool m_fullscreen = false;
    // Windowed decoration: a caption, no resizable frame.
    bool m_caption = true;
    bool m_resizable = false;
    bool m_cursorShown = true;
    bool m_letterbox = false;
    KS_LETTERBOX m_box;
    int m_screenWidth = 0;
    int m_screenHeight = 0;
    bool m_videoInit = false;
    std::thread::id m_owner;
    std::mutex m_queueLock;
    std::vector<std::function<void()>> m_queue;
};

// The published window (set by the application while the window exists).
extern KCPlatformWindow* gPlatformWindow;
// The display's size, read when the window object is made.
extern int gScreenWidth;
extern int gScreenHeight;

// Opens a file or an address with the desktop's program (xdg-open, started
// with an argument vector, no shell). True when the program could be started.
bool OpenURL(const std::string& pathOrAddress);
// Whole seconds of the calendar clock.
int GetCalendarTime();
// The answer of GetDeviceLocale when the user's locale names no language.
inline constexpr const char* kNoDeviceLocale = "no locale";
// The user's language, as the locale of messages names it: the first of
// LC_ALL, LC_MESSAGES and LANG that is set and not empty ("ru_RU.UTF-8"
// gives "ru"); kNoDeviceLocale when that is "C", "POSIX" or names no
// language, or when none is set. Read from the environment: the C
// library's locale is never changed.
std::string GetDeviceLocale();
// The language of one locale name: its leading two or three letters, in
// small letters, before any territory, codeset or modifier ("sr@latin"
// gives "sr", "pt_BR" "pt"); empty for "C", "POSIX", "C.UTF-8" and for
// anything that does not begin with a language.
std::string LocaleLanguage(const std::string& locale);
// Platform kind: 0 desktop (1 the other desktop, 2 and 3 the mobile ones).
int GetPlatform();
// The application drives its own loop here.
bool IsExternalLoop();

}  // namespace KSM

#include "platform_window.h"

#include <SDL.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "engine/app/core/callback.h"
#include "engine/base/xml_check.h"
#include "message_box.h"

extern char** environ;

namespace KSM {

KCPlatformWindow* gPlatformWindow = nullptr;
int gScreenWidth = 0;
int gScreenHeight = 0;

namespace {

// The fatal message of the XML load check: our message box, owned by the
// window when there is one.
void FatalMessage(const std::string& caption, const std::string& text) {
    SDL_Window* parent = nullptr;
    if (IsMainThread() && gPlatformWindow != nullptr) parent = gPlatformWindow->GetSDLWindow();
    ShowMessageBox(caption, text, parent);
}

}  // namespace

KS_LETTERBOX ComputeLetterbox(int displayWidth, int displayHeight, int width, int height) {
    KS_LETTERBOX box;
    if (width == displayWidth && height == displayHeight) return box;
    if (width <= 0 || height <= 0) return box;
    const float sx = static_cast<float>(displayWidth) / static_cast<float>(width);
    const float sy = static_cast<float>(displayHeight) / static_cast<float>(height);
    box.scale = sx < sy ? sx : sy;
    box.offsetX = (static_cast<float>(displayWidth) - static_cast<float>(width) * box.scale) * 0.5f;
    box.offsetY = (static_cast<float>(displayHeight) - static_cast<float>(height) * box.scale) * 0.5f;
    box.clipped = true;
    box.clipLeft = static_cast<int>(box.offsetX);
    box.clipTop = static_cast<int>(box.offsetY);
    box.clipRight = static_cast<int>(static_cast<float>(displayWidth) - box.offsetX);
    box.clipBottom = static_cast<int>(static_cast<float>(displayHeight) - box.offsetY);
    return box;
}

KCPlatformWindow::KCPlatformWindow() { Init(0, 0, true); }

KCPlatformWindow::KCPlatformWindow(const KS_POINT& displaySize) { Init(displaySize.x, displaySize.y, false); }

void KCPlatformWindow::Init(int displayWidth, int displayHeight, bool readDisplay) {
    m_owner = std::this_thread::get_id();
    // One close request is one OnClose: the window's close event alone, not
    // an SDL_QUIT after it as well. Our own letterbox, never HiDPI scaling.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "1");
    m_videoInit = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (!m_videoInit) std::fprintf(stderr, "Video initialisation failed: %s\n", SDL_GetError());
    if (readDisplay) {
        SDL_DisplayMode mode;
        if (m_videoInit && SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
            displayWidth = mode.w;
            displayHeight = mode.h;
        } else {
            // Without a readable display, assume one of the design size rather
            // than a zero size that would force fullscreen.
            displayWidth = m_width;
            displayHeight = m_height;
        }
    }
    m_screenWidth = displayWidth;
    m_screenHeight = displayHeight;
    gScreenWidth = displayWidth;
    gScreenHeight = displayHeight;
    SetFatalMessageHook(&FatalMessage);
}

KCPlatformWindow::~KCPlatformWindow() {
    if (gPlatformWindow == this) gPlatformWindow = nullptr;
    if (m_window != nullptr) {
        SDL_SetWindowMouseRect(m_window, nullptr);
        SDL_DestroyWindow(m_window);
        m_window = nullptr;
    }
    if (m_videoInit) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void KCPlatformWindow::SetSize(int width, int height) {
    m_width = width;
    m_height = height;
}

int KCPlatformWindow::Create(const std::string& title) {
    if (!m_videoInit || m_window != nullptr) return 1;
    // The renderer's context must match the window's pixel format, and cards
    // in flight need a depth test finer than SDL's default 16 bits.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    m_window = SDL_CreateWindow(title.c_str(), 0, 0, m_width, m_height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (m_window == nullptr) {
        std::fprintf(stderr, "Window creation failed: %s\n", SDL_GetError());
        return 1;
    }
    ApplyMode();
    SDL_ShowWindow(m_window);
    // Typed characters come from SDL's text input, which must be on.
    if (!SDL_IsTextInputActive()) SDL_StartTextInput();
    return 1;
}

void KCPlatformWindow::SetMode(int width, int height, bool fullscreen, bool letterbox) {
    if (!OnOwnerThread()) {
        Queue([this, width, height, fullscreen, letterbox] { SetMode(width, height, fullscreen, letterbox); });
        return;
    }
    m_width = width;
    m_height = height;
    m_fullscreen = fullscreen;
    m_letterbox = letterbox;
    ApplyMode();
}

void KCPlatformWindow::ApplyMode() {
    // The letterbox only exists in fullscreen; windowed there is none.
    m_box = m_fullscreen ? ComputeLetterbox(m_screenWidth, m_screenHeight, m_width, m_height) : KS_LETTERBOX();
    if (m_window == nullptr) return;
    if (m_fullscreen) {
        SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        // A display that is not the screen the window was made for (a
        // headless one) leaves the window at its own size: a borderless
        // window of the screen's size stands in, so that the letterbox fits.
        int w = 0, h = 0;
        SDL_GetWindowSize(m_window, &w, &h);
        if (w != m_screenWidth || h != m_screenHeight) {
            SDL_SetWindowFullscreen(m_window, 0);
            SDL_SetWindowBordered(m_window, SDL_FALSE);
            SDL_SetWindowSize(m_window, m_screenWidth, m_screenHeight);
            SDL_SetWindowPosition(m_window, 0, 0);
        }
    } else {
        SDL_SetWindowFullscreen(m_window, 0);
        SDL_SetWindowBordered(m_window, m_caption ? SDL_TRUE : SDL_FALSE);
        SDL_SetWindowResizable(m_window, (m_caption && m_resizable) ? SDL_TRUE : SDL_FALSE);
        SDL_SetWindowAlwaysOnTop(m_window, SDL_FALSE);
        SDL_SetWindowSize(m_window, m_width, m_height);
        // Centre the outer frame on the display.
        int top = 0, left = 0, bottom = 0, right = 0;
        if (SDL_GetWindowBordersSize(m_window, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
        SDL_Rect bounds{0, 0, m_screenWidth, m_screenHeight};
        SDL_GetDisplayBounds(0, &bounds);
        const int outerWidth = m_width + left + right;
        const int outerHeight = m_height + top + bottom;
        SDL_SetWindowPosition(m_window, bounds.x + m_screenWidth / 2 - outerWidth / 2 + left,
                              bounds.y + m_screenHeight / 2 - outerHeight / 2 + top);
    }
    ApplyClip();
}

void KCPlatformWindow::ApplyClip() {
    if (m_window == nullptr) return;
    if (!m_box.clipped) {
        SDL_SetWindowMouseRect(m_window, nullptr);
        return;
    }
    // The fullscreen window covers the display, so its coordinates are the
    // display's.
    const SDL_Rect rect{m_box.clipLeft, m_box.clipTop, m_box.clipRight - m_box.clipLeft,
                        m_box.clipBottom - m_box.clipTop};
    SDL_SetWindowMouseRect(m_window, &rect);
}

KS_POINT KCPlatformWindow::ToDesign(int x, int y) const {
    if (!m_fullscreen || !m_letterbox) return KS_POINT(x, y);
    return KS_POINT(static_cast<int32_t>((static_cast<float>(x) - m_box.offsetX) / m_box.scale),
                    static_cast<int32_t>((static_cast<float>(y) - m_box.offsetY) / m_box.scale));
}

void KCPlatformWindow::MessageBox(const std::string& caption, const std::string& text) {
    ShowMessageBox(caption, text, OnOwnerThread() ? m_window : nullptr);
}

void KCPlatformWindow::SetTitle(const std::string& title) {
    if (!OnOwnerThread()) {
        Queue([this, title] { SetTitle(title); });
        return;
    }
    if (m_window != nullptr) SDL_SetWindowTitle(m_window, title.c_str());
}

void KCPlatformWindow::ShowCursor(bool show) {
    if (!OnOwnerThread()) {
        Queue([this, show] { ShowCursor(show); });
        return;
    }
    m_cursorShown = show;
    ApplyCursor();
}

void KCPlatformWindow::ApplyCursor() {
    if (m_videoInit) SDL_ShowCursor(m_cursorShown ? SDL_ENABLE : SDL_DISABLE);
}

bool KCPlatformWindow::HandleWindowEvent(const SDL_Event& event) {
    if (event.type == SDL_QUIT) return true;
    if (event.type != SDL_WINDOWEVENT) return false;
    switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            KCCallback::Invoke(OnActivate, 0);
            return false;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            KCCallback::Invoke(OnDeactivate, 0);
            return false;
        case SDL_WINDOWEVENT_CLOSE:
            return true;
        default:
            return false;
    }
}

bool KCPlatformWindow::OnOwnerThread() const { return std::this_thread::get_id() == m_owner; }

void KCPlatformWindow::Queue(std::function<void()> request) {
    std::lock_guard<std::mutex> hold(m_queueLock);
    m_queue.push_back(std::move(request));
}

void KCPlatformWindow::ApplyQueuedRequests() {
    if (!OnOwnerThread()) return;
    std::vector<std::function<void()>> requests;
    {
        std::lock_guard<std::mutex> hold(m_queueLock);
        requests.swap(m_queue);
    }
    for (auto& request : requests) request();
}

bool OpenURL(const std::string& pathOrAddress) {
    std::string program = "xdg-open";
    std::string argument = pathOrAddress;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
    // Reap the opener whenever it ends; nobody waits for it.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

int GetCalendarTime() { return static_cast<int>(std::time(nullptr)); }

std::string GetDeviceLocale() {
    // The order in which the C library picks the locale of messages: the
    // first variable that is set and not empty decides, so LC_ALL=C
    // stands for no language whatever LANG says.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value == nullptr || *value == '\0') continue;
        const std::string language = LocaleLanguage(value);
        return language.empty() ? kNoDeviceLocale : language;
    }
    return kNoDeviceLocale;
}

std::string LocaleLanguage(const std::string& locale) {
    const size_t end = locale.find_first_of("_.@");
    const std::string head = locale.substr(0, end);
    if (head.size() < 2 || head.size() > 3) return std::string();
    std::string language;
    for (char c : head) {
        // ASCII only: the C library's own idea of a letter is not asked.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c < 'a' || c > 'z') return std::string();
        language += c;
    }
    return language;
}

int GetPlatform() { return 0; }

bool IsExternalLoop() { return false; }

}  // namespace KSM

#pragma once
// Key and mouse-button states by Windows virtual-key code, the characters
// typed by the last key press, the pointer in design coordinates, and the
// message pump that turns SDL events into the press, release, pointer-move,
// close and activation callbacks.

#include <cstdint>

#include "engine/base/types.h"

union SDL_Event;

namespace KSM {

class KCPlatformWindow;

// Input codes: mouse buttons and the keys the engine names.
enum : int {
    KS_VK_LBUTTON = 1,
    KS_VK_RBUTTON = 2,
    KS_VK_MBUTTON = 4,
    KS_VK_BACK = 8,
    KS_VK_TAB = 9,
    KS_VK_RETURN = 13,
    KS_VK_SHIFT = 16,
    KS_VK_CONTROL = 17,
    KS_VK_CAPITAL = 20,
    KS_VK_ESCAPE = 27,
    KS_VK_SPACE = 32,
    KS_VK_END = 35,
    KS_VK_HOME = 36,
    KS_VK_LEFT = 37,
    KS_VK_UP = 38,
    KS_VK_RIGHT = 39,
    KS_VK_DOWN = 40,
    KS_VK_INSERT = 45,
    KS_VK_DELETE = 46,
};

// Key states: 0 up, 1 went down this step, 2..125 held (counting steps,
// wrapping from 125 to 2), 255 went up this step.
enum : uint8_t { KS_KEY_UP = 0, KS_KEY_PRESSED = 1, KS_KEY_RELEASED = 255 };

// Windows virtual-key code of an SDL key (letters and digits by the layout's
// key symbol, everything else by position); never 0.
int VirtualKeyFromSdl(int sdlKeycode, int sdlScancode);

class KCInput {
public:
    static const int kMaxTypedChars = 6;

    // All clear; publishes itself in gInput and its pointer in gPointerPosition.
    KCInput();
    ~KCInput();
    KCInput(const KCInput&) = delete;
    KCInput& operator=(const KCInput&) = delete;

    uint8_t GetKey(int code) const;
    bool IsPressed(int code) const { return GetKey(code) == KS_KEY_PRESSED; }
    bool IsReleased(int code) const { return GetKey(code) == KS_KEY_RELEASED; }
    // Backspace, enter, shift, control, escape, end, home, arrows, insert, delete.
    static bool IsControlKey(int code);

    // What the last key press typed (null-terminated, empty for control keys).
    const wchar_t* GetChars() const { return m_chars; }
    // Code of the last press this step, 0 after ageing.
    int GetLastKey() const { return m_lastKey; }
    const KS_POINT& GetPointer() const { return m_pointer; }
    const KS_POINT& GetPreviousPointer() const { return m_previousPointer; }

    // Ageing, once per update step: released keys go up, held ones count on.
    void Update();

    // Takes every waiting SDL event and acts on it; first applies the window
    // requests queued by other threads. Either argument may be null.
    static void PumpMessages(KCInput* input, KCPlatformWindow* window);

private:
    void KeyDown(int code, const wchar_t* typed);
    void KeyUp(int code);
    void ButtonDown(int code);
    void ButtonUp(int code);
    void PointerMoved(const KS_POINT& design);
    void CountUp(int code);

    uint8_t m_keys[256] = {};
    wchar_t m_chars[kMaxTypedChars + 1] = {};
    int m_lastKey = 0;
    KS_POINT m_pointer;
    KS_POINT m_previousPointer;
};

// The published input state and its pointer position (null while there is none).
extern KCInput* gInput;
extern const KS_POINT* gPointerPosition;

}  // namespace KSM

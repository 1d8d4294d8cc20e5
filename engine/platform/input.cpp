/*
 * Turns SDL events into virtual-key codes, a table of key states, a pointer position and
 * callbacks. PumpMessages empties the event queue and passes each key, button or motion event to
 * the input object, which stores the new state first and then calls back. Update ages the stored
 * states and clears the last key and the typed text, so whoever polls these must do so after the
 * pump and before the next Update. Keys and mouse buttons share one table and the same press and
 * release callbacks.
 */
#include "input.h"

#include <SDL.h>

#include <string>

#include "engine/app/core/callback.h"
#include "engine/base/text.h"
#include "platform_window.h"

namespace KSM {

KCInput* gInput = nullptr;
const KS_POINT* gPointerPosition = nullptr;

namespace {

// Buttons other than these three give 0, which PumpMessages takes as a sign to drop the event.
int ButtonCode(uint8_t sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return KS_VK_LBUTTON;
        case SDL_BUTTON_RIGHT: return KS_VK_RBUTTON;
        case SDL_BUTTON_MIDDLE: return KS_VK_MBUTTON;
        default: return 0;
    }
}

// Virtual-key code by key position, for keys whose code does not follow the
// layout's symbol. 0 when the key has no code of its own.
int CodeFromScancode(int scancode) {
    // SDL numbers the letter positions in alphabetical order, so the offset carries over: the
    // third one gives 'A' + 2 = 'C'. The digits run from 1 to 9 with 0 after them, on the main row
    // and the keypad alike, which is why both zeros are cases of the switch below.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return 'A' + (scancode - SDL_SCANCODE_A);
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) return '1' + (scancode - SDL_SCANCODE_1);
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) return 112 + (scancode - SDL_SCANCODE_F1);
    // SDL keeps F13 to F24 in a separate run from F1 to F12, but the codes go on without a gap:
    // F12 is 112 + 11 = 123 and F13 is 124.
    if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24) return 124 + (scancode - SDL_SCANCODE_F13);
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9) return 97 + (scancode - SDL_SCANCODE_KP_1);
    switch (scancode) {
        case SDL_SCANCODE_0: return '0';
        case SDL_SCANCODE_BACKSPACE: return 8;
        case SDL_SCANCODE_TAB: return 9;
        case SDL_SCANCODE_CLEAR: return 12;
        case SDL_SCANCODE_RETURN: return 13;
        case SDL_SCANCODE_RETURN2: return 13;
        case SDL_SCANCODE_KP_ENTER: return 13;
        // Left and right modifiers share one code, so the state table can't tell the two sides
        // apart.
        case SDL_SCANCODE_LSHIFT: return 16;
        case SDL_SCANCODE_RSHIFT: return 16;
        case SDL_SCANCODE_LCTRL: return 17;
        case SDL_SCANCODE_RCTRL: return 17;
        case SDL_SCANCODE_LALT: return 18;
        case SDL_SCANCODE_RALT: return 18;
        case SDL_SCANCODE_PAUSE: return 19;
        case SDL_SCANCODE_CAPSLOCK: return 20;
        case SDL_SCANCODE_ESCAPE: return 27;
        case SDL_SCANCODE_SPACE: return 32;
        case SDL_SCANCODE_PAGEUP: return 33;
        case SDL_SCANCODE_PAGEDOWN: return 34;
        case SDL_SCANCODE_END: return 35;
        case SDL_SCANCODE_HOME: return 36;
        case SDL_SCANCODE_LEFT: return 37;
        case SDL_SCANCODE_UP: return 38;
        case SDL_SCANCODE_RIGHT: return 39;
        case SDL_SCANCODE_DOWN: return 40;
        case SDL_SCANCODE_SELECT: return 41;
        case SDL_SCANCODE_EXECUTE: return 43;
        case SDL_SCANCODE_PRINTSCREEN: return 44;
        case SDL_SCANCODE_INSERT: return 45;
        case SDL_SCANCODE_DELETE: return 46;
        case SDL_SCANCODE_HELP: return 47;
        case SDL_SCANCODE_LGUI: return 91;
        case SDL_SCANCODE_RGUI: return 92;
        case SDL_SCANCODE_APPLICATION: return 93;
        case SDL_SCANCODE_SLEEP: return 95;
        case SDL_SCANCODE_KP_0: return 96;
        case SDL_SCANCODE_KP_MULTIPLY: return 106;
        case SDL_SCANCODE_KP_PLUS: return 107;
        case SDL_SCANCODE_SEPARATOR: return 108;
        case SDL_SCANCODE_KP_MINUS: return 109;
        case SDL_SCANCODE_KP_PERIOD: return 110;
        case SDL_SCANCODE_KP_DECIMAL: return 110;
        case SDL_SCANCODE_KP_DIVIDE: return 111;
        case SDL_SCANCODE_NUMLOCKCLEAR: return 144;
        case SDL_SCANCODE_SCROLLLOCK: return 145;
        case SDL_SCANCODE_AC_BACK: return 166;
        case SDL_SCANCODE_AC_FORWARD: return 167;
        case SDL_SCANCODE_AC_REFRESH: return 168;
        case SDL_SCANCODE_AC_STOP: return 169;
        case SDL_SCANCODE_AC_SEARCH: return 170;
        case SDL_SCANCODE_AC_BOOKMARKS: return 171;
        case SDL_SCANCODE_AC_HOME: return 172;
        case SDL_SCANCODE_MUTE: return 173;
        case SDL_SCANCODE_VOLUMEDOWN: return 174;
        case SDL_SCANCODE_VOLUMEUP: return 175;
        case SDL_SCANCODE_AUDIONEXT: return 176;
        case SDL_SCANCODE_AUDIOPREV: return 177;
        case SDL_SCANCODE_AUDIOSTOP: return 178;
        case SDL_SCANCODE_AUDIOPLAY: return 179;
        case SDL_SCANCODE_MAIL: return 180;
        case SDL_SCANCODE_MEDIASELECT: return 181;
        case SDL_SCANCODE_SEMICOLON: return 186;
        case SDL_SCANCODE_EQUALS: return 187;
        case SDL_SCANCODE_COMMA: return 188;
        case SDL_SCANCODE_MINUS: return 189;
        case SDL_SCANCODE_PERIOD: return 190;
        case SDL_SCANCODE_SLASH: return 191;
        case SDL_SCANCODE_GRAVE: return 192;
        case SDL_SCANCODE_LEFTBRACKET: return 219;
        case SDL_SCANCODE_BACKSLASH: return 220;
        case SDL_SCANCODE_RIGHTBRACKET: return 221;
        case SDL_SCANCODE_APOSTROPHE: return 222;
        case SDL_SCANCODE_NONUSBACKSLASH: return 226;
        case SDL_SCANCODE_NONUSHASH: return 220;
        default: return 0;
    }
}

// The first event waiting in the queue, when it is the text that the key-down
// just taken produced: taken off the queue and converted.
void TakeTypedText(wchar_t* out) {
    // The buffer needs room for kMaxTypedChars characters and the terminator. It is made empty
    // first, so each early return leaves a valid empty string.
    out[0] = 0;
    SDL_Event next;
    // Only looks at the front event over the full type range; taking it at once would lose an
    // event that belongs to the main loop when it is not text.
    if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) != 1) return;
    if (next.type != SDL_TEXTINPUT) return;
    if (SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT) != 1) return;
    const std::wstring text = Utf8ToWide(next.text.text);
    size_t count = 0;
    // Text beyond kMaxTypedChars is dropped, since its event has already left the queue.
    for (; count < text.size() && count < static_cast<size_t>(KCInput::kMaxTypedChars); ++count) out[count] = text[count];
    out[count] = 0;
}

}  // namespace

// On a French layout the key right of Tab has the symbol 'a' and gives 'A', while the unshifted
// key at the 1 position has '&', fails both symbol tests and gives '1' by its position.
int VirtualKeyFromSdl(int sdlKeycode, int sdlScancode) {
    // Letters and digits follow the layout where its symbol is one of them
    // (as the virtual-key codes do); other layouts fall back to the position.
    if (sdlKeycode >= 'a' && sdlKeycode <= 'z') return 'A' + (sdlKeycode - 'a');
    if (sdlKeycode >= '0' && sdlKeycode <= '9') return sdlKeycode;
    const int code = CodeFromScancode(sdlScancode);
    if (code != 0) return code;
    // Any other key: a code of the range no named key uses (0xC1..0xD7).
    const int unnamed = sdlScancode > 0 ? sdlScancode : 0;
    // Scancode 200, for example, gives 200 % 23 = 16 and so 0xD1. Scancodes 23 apart share a code,
    // so these codes don't identify a key uniquely.
    return 0xC1 + unnamed % 23;
}

KCInput::KCInput() {
    // The object constructed last becomes the global one. gPointerPosition points into it, so
    // readers see each move without fetching the pointer again.
    gInput = this;
    gPointerPosition = &m_pointer;
}

KCInput::~KCInput() {
    // An object that a later one has replaced must leave the globals alone, as they point to the
    // newer one.
    if (gInput == this) {
        gInput = nullptr;
        gPointerPosition = nullptr;
    }
}

uint8_t KCInput::GetKey(int code) const {
    if (code < 0 || code > 255) return KS_KEY_UP;
    return m_keys[code];
}

// KeyDown leaves the typed text as it was for these keys; any other key except shift replaces it,
// if only with an empty string.
bool KCInput::IsControlKey(int code) {
    switch (code) {
        case KS_VK_BACK:
        case KS_VK_RETURN:
        case KS_VK_SHIFT:
        case KS_VK_CONTROL:
        case KS_VK_ESCAPE:
        case KS_VK_END:
        case KS_VK_HOME:
        case KS_VK_LEFT:
        case KS_VK_UP:
        case KS_VK_RIGHT:
        case KS_VK_DOWN:
        case KS_VK_INSERT:
        case KS_VK_DELETE:
            return true;
        default:
            return false;
    }
}

void KCInput::Update() {
    m_lastKey = 0;
    m_chars[0] = 0;
    for (int code = 0; code < 256; ++code) {
        uint8_t& state = m_keys[code];
        // A release stays visible until the next Update and then becomes up. Caps lock takes this
        // step too but is left out of the counting below, so it keeps the value its last press
        // gave it.
        if (state == KS_KEY_RELEASED) {
            state = KS_KEY_UP;
        } else if (state != KS_KEY_UP && code != KS_VK_CAPITAL) {
            // Held keys count the steps from 2 to 125 and round again.
            state = state >= 125 ? 2 : static_cast<uint8_t>(state + 1);
        }
    }
}

// Shared by keys and mouse buttons. The mask keeps the index inside the table. Update may have
// counted a held key past 121, and a repeat then starts it again at 2: 120 becomes 121, but 123
// becomes 2.
void KCInput::CountUp(int code) {
    uint8_t& state = m_keys[code & 0xFF];
    // A press from up or from just released is a new press; a repeat counts on.
    if (state == KS_KEY_UP || state == KS_KEY_RELEASED)
        state = KS_KEY_PRESSED;
    else if (state < 121)
        state = static_cast<uint8_t>(state + 1);
    else
        state = 2;
}

void KCInput::KeyDown(int code, const wchar_t* typed) {
    m_lastKey = code;
    if (code == KS_VK_SHIFT) {
        // Shift is mirrored into caps lock, whose state the typing reads.
        m_keys[KS_VK_SHIFT] = KS_KEY_PRESSED;
        // Set outright and not counted, so each repeat of shift puts both entries back to pressed.
        m_keys[KS_VK_CAPITAL] = KS_KEY_PRESSED;
    } else {
        CountUp(code);
        if (!IsControlKey(code)) {
            int count = 0;
            for (; typed != nullptr && typed[count] != 0 && count < kMaxTypedChars; ++count) m_chars[count] = typed[count];
            // Written even when nothing was typed, so text from an earlier key in the same step
            // can't be taken for this one's.
            m_chars[count] = 0;
        }
    }
    // Runs last, so a listener that receives only the code can already read the state, the last
    // key and the typed text.
    KCCallback::Invoke(OnPress, static_cast<uintptr_t>(code));
}

void KCInput::KeyUp(int code) {
    if (code == KS_VK_SHIFT) {
        m_keys[KS_VK_SHIFT] = KS_KEY_RELEASED;
        // Undoes the mirroring done in KeyDown; without it caps lock would stay pressed after
        // shift is let go.
        m_keys[KS_VK_CAPITAL] = KS_KEY_RELEASED;
    } else {
        m_keys[code & 0xFF] = KS_KEY_RELEASED;
    }
    KCCallback::Invoke(OnRelease, static_cast<uintptr_t>(code));
}

void KCInput::ButtonDown(int code) {
    m_lastKey = code;
    CountUp(code);
    KCCallback::Invoke(OnPress, static_cast<uintptr_t>(code));
}

void KCInput::ButtonUp(int code) {
    m_keys[code & 0xFF] = KS_KEY_RELEASED;
    KCCallback::Invoke(OnRelease, static_cast<uintptr_t>(code));
}

void KCInput::PointerMoved(const KS_POINT& design) {
    // The previous position belongs to the last motion event, not to the last frame: moves to x =
    // 10, 20 and 25 in one pump leave 20 as previous and 25 as current.
    m_previousPointer = m_pointer;
    m_pointer = design;
    KCCallback::Invoke(OnPointerMove, 0);
}

void KCInput::PumpMessages(KCInput* input, KCPlatformWindow* window) {
    // Comes before the test for SDL's event system, so queued window requests are applied even
    // when there are no events to poll.
    if (window != nullptr) window->ApplyQueuedRequests();
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return;
    bool closeSeen = false;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        switch (event.type) {
            case SDL_MOUSEMOTION:
                if (input != nullptr) {
                    // Without a window there is nothing to convert with, and the event's own
                    // coordinates are used.
                    const KS_POINT design = window != nullptr ? window->ToDesign(event.motion.x, event.motion.y)
                                                              : KS_POINT(event.motion.x, event.motion.y);
                    input->PointerMoved(design);
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                const int code = ButtonCode(event.button.button);
                if (input == nullptr || code == 0) break;
                if (event.type == SDL_MOUSEBUTTONDOWN)
                    input->ButtonDown(code);
                else
                    input->ButtonUp(code);
                break;
            }
            case SDL_KEYDOWN: {
                // Repeats are presses too.
                const int code = VirtualKeyFromSdl(event.key.keysym.sym, event.key.keysym.scancode);
                wchar_t typed[kMaxTypedChars + 1] = {};
                // The text arrives as an event of its own behind the key-down, and is fetched here
                // so that OnPress finds key and text together.
                if (code != KS_VK_SHIFT && !IsControlKey(code)) TakeTypedText(typed);
                if (input != nullptr) input->KeyDown(code, typed);
                break;
            }
            case SDL_KEYUP:
                // Uses the same mapping as the key-down, so that the release reaches the entry the
                // press has set.
                if (input != nullptr) input->KeyUp(VirtualKeyFromSdl(event.key.keysym.sym, event.key.keysym.scancode));
                break;
            case SDL_QUIT:
            case SDL_WINDOWEVENT: {
                // The window decides which events mean closing; without one, only SDL_QUIT does.
                const bool close = window != nullptr ? window->HandleWindowEvent(event) : event.type == SDL_QUIT;
                // However many close events one request makes, OnClose runs once.
                if (close && !closeSeen) {
                    // The flag lasts for one call, so a close request in a later pump is reported
                    // again. The loop goes on with the remaining events.
                    closeSeen = true;
                    KCCallback::Invoke(OnClose, 0);
                }
                break;
            }
            // Text that did not directly follow its key-down, or that followed a control key, ends
            // here and is ignored.
            default:
                break;
        }
    }
}

}  // namespace KSM

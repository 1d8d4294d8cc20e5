/*
 * Drives the platform layer with synthetic events and records what comes out. The helpers put
 * events into SDL's queue, Pump() runs them through KCInput::PumpMessages, and the callbacks write
 * their slot name and argument into one shared log, which tests read with Log().Of(). A pushed
 * event has no effect on the input state until Pump() is called. SetUp replaces the callback slots
 * and empties the log; TearDown puts the old callbacks back, so that tests do not affect each
 * other through these globals.
 */
#pragma once
// A real offscreen SDL window with the input state, the callback slots
// recording what they receive, and helpers that push SDL events.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/core/callback.h"
#include "engine/base/types.h"
#include "engine/platform/input.h"
#include "engine/platform/platform_window.h"

namespace ksm_test {

struct CallLog {
    std::vector<std::pair<std::string, uintptr_t>> calls;
    std::vector<uintptr_t> Of(const std::string& slot) const {
        std::vector<uintptr_t> out;
        for (const auto& c : calls)
            if (c.first == slot) out.push_back(c.second);
        return out;
    }
};

inline CallLog& Log() {
    // A static inside an inline function is one object for the whole program, so recorders and
    // tests in different files share it.
    static CallLog log;
    return log;
}

inline int32_t RecordPress(uintptr_t a) { Log().calls.emplace_back("press", a); return 0; }
inline int32_t RecordRelease(uintptr_t a) { Log().calls.emplace_back("release", a); return 0; }
inline int32_t RecordMove(uintptr_t a) { Log().calls.emplace_back("move", a); return 0; }
inline int32_t RecordClose(uintptr_t a) { Log().calls.emplace_back("close", a); return 0; }
inline int32_t RecordActivate(uintptr_t a) { Log().calls.emplace_back("activate", a); return 0; }
inline int32_t RecordDeactivate(uintptr_t a) { Log().calls.emplace_back("deactivate", a); return 0; }

class PlatformTest : public ::testing::Test {
protected:
    // Display size the window believes in; {0, 0} reads the real one.
    virtual KSM::KS_POINT Display() const { return KSM::KS_POINT(0, 0); }

    void SetUp() override {
        const KSM::KS_POINT display = Display();
        // Only x is tested: a display of {0, 600} would also select the real size.
        window = display.x == 0 ? std::make_unique<KSM::KCPlatformWindow>()
                                : std::make_unique<KSM::KCPlatformWindow>(display);
        window->Create("test");
        // A failure here ends SetUp, and GoogleTest then skips the test body but still runs
        // TearDown, which copes with an empty slot list and null pointers.
        ASSERT_NE(window->GetSDLWindow(), nullptr) << SDL_GetError();
        input = std::make_unique<KSM::KCInput>();
        Install(KSM::OnPress, &RecordPress);
        Install(KSM::OnRelease, &RecordRelease);
        Install(KSM::OnPointerMove, &RecordMove);
        Install(KSM::OnClose, &RecordClose);
        Install(KSM::OnActivate, &RecordActivate);
        Install(KSM::OnDeactivate, &RecordDeactivate);
        Pump();  // whatever creating the window queued
        Log().calls.clear();
    }

    void TearDown() override {
        // Each replacement was made by Install and is deleted here; the saved original goes back
        // untouched.
        for (auto& slot : installed) {
            delete *slot.first;
            *slot.first = slot.second;
        }
        installed.clear();
        input.reset();
        window.reset();
        Log().calls.clear();
    }

    void Install(KSM::KCCallback*& slot, KSM::KCCallbackFunc f) {
        // Saves the slot's address and old value before the overwrite; the reference parameter
        // makes the address that of the global slot itself.
        installed.emplace_back(&slot, slot);
        slot = KSM::KCCallback::Create(f, "test");
    }

    void Pump() { KSM::KCInput::PumpMessages(input.get(), window.get()); }

    // SDL_PushEvent returns 1 on success, 0 when a filter drops the event and a negative value on
    // error. The assert leaves only this helper, so the test body runs on.
    static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

    static void Key(Uint32 type, SDL_Keycode sym, SDL_Scancode sc, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = sc;
        Push(e);
    }
    static void KeyDown(SDL_Keycode sym, SDL_Scancode sc, bool repeat = false) { Key(SDL_KEYDOWN, sym, sc, repeat); }
    static void KeyUp(SDL_Keycode sym, SDL_Scancode sc) { Key(SDL_KEYUP, sym, sc); }
    static void Text(const char* utf8) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        // The zeroed event keeps the last byte 0, so longer text is cut but still terminated.
        std::strncpy(e.text.text, utf8, sizeof(e.text.text) - 1);
        Push(e);
    }
    static void Button(Uint32 type, Uint8 button) {
        SDL_Event e{};
        e.type = type;
        e.button.button = button;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        Push(e);
    }
    static void Motion(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        Push(e);
    }
    static void WindowEvent(Uint8 which) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = which;
        Push(e);
    }

    std::unique_ptr<KSM::KCPlatformWindow> window;
    std::unique_ptr<KSM::KCInput> input;
    std::vector<std::pair<KSM::KCCallback**, KSM::KCCallback*>> installed;
};

}  // namespace ksm_test

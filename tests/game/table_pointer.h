#pragma once
// The pointer on the card table as a player moves it: real SDL events
// through the message pump and the engine's input callbacks. And whether
// anything of the table is still in the air.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>

#include "engine/platform/input.h"
#include "engine/platform/platform_window.h"
#include "game/play/cards_board.h"
#include "gui/sdl_events.h"
#include "table_flight.h"

namespace table_pointer {

inline void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

inline void Pump() {
    KSM::gInput->Update();
    KSM::KCInput::PumpMessages(KSM::gInput, KSM::gPlatformWindow);
}

inline void MoveTo(int x, int y) {
    Push(sdl_events::Motion(x, y));
    Pump();
}

// A press and its release.
inline void Press(Uint8 button = SDL_BUTTON_LEFT) {
    Push(sdl_events::MouseButton(true, button));
    Pump();
    Push(sdl_events::MouseButton(false, button));
    Pump();
}

inline void ClickAt(float x, float y) {
    MoveTo(int(std::lround(x)), int(std::lround(y)));
    Press();
}

}  // namespace table_pointer

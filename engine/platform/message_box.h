#pragma once
// Message boxes that never block a headless run.

#include <string>

#include "engine/base/fatal_exit.h"  // IsMainThread

struct SDL_Window;

namespace KSM {

// With a display and on the main thread: an OK message box (owned by `parent`
// when given). Otherwise (offscreen or dummy video, another thread, or SDL
// fails) caption and text go to stderr and the call returns at once.
void ShowMessageBox(const std::string& caption, const std::string& text, SDL_Window* parent = nullptr);

}  // namespace KSM

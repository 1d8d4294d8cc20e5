// Shared by the benchmarks: a render device that does nothing (which leaves
// the renderer's own CPU work to measure) and the headless OpenGL setup.
#pragma once

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "engine/render/render.h"
#include "support/null_render_device.h"

namespace bench {

// The benchmarks' null device: a draw touches memory, so that the compiler
// keeps the renderer's work that leads up to it.
class KCNullDevice : public ksm_test::KCNullRenderDevice {
public:
    void DrawIndexed(KSM::KE_PRIMITIVE, int, int) override { benchmark::ClobberMemory(); }
};

// Runs `run(state, render)` on a renderer over the null device.
template <typename Run>
void RunOnNullDevice(benchmark::State& state, Run run) {
    KSM::KCRender render;
    if (render.Init(std::make_unique<KCNullDevice>(), nullptr) != 1) {
        state.SkipWithError("no renderer");
        return;
    }
    run(state, render);
}

// Runs `run(state, render)` on the OpenGL device in a hidden 1024x768 window
// (headless unless SDL_VIDEODRIVER says otherwise).
template <typename Run>
void RunOnOpenGL(benchmark::State& state, Run run) {
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError("no video");
        return;
    }
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, 1024, 768, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) {
        state.SkipWithError("no window");
        return;
    }
    {
        KSM::KCRender render;
        if (render.Init(window) == 1) run(state, render);
        else state.SkipWithError("no GL device");
    }
    SDL_DestroyWindow(window);
}

}  // namespace bench

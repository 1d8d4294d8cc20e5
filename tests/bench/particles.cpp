// A sprite particle system with 10,000 live particles, updated and drawn once
// per iteration (one frame): on a device that does nothing, which leaves the
// particle step and the renderer's CPU work, and on the OpenGL device
// (headless with SDL_VIDEODRIVER=offscreen). Items are particles.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "engine/app/core/globals.h"
#include "engine/fx/particle_system.h"
#include "engine/render/quad.h"
#include "engine/render/render.h"
#include "bench_support.h"

using namespace KSM;

namespace {

constexpr int kParticles = 10000;

// Fills the system with particles that move, turn, shrink, fade and animate
// for longer than any run lasts, so the count stays at 10,000.
void Fill(KC_APARTICLE_SYSTEM_S& system) {
    system.SetCountMax(kParticles);
    system.SetPosition(512.0f, 384.0f);
    system.SetFrameCount(4);
    system.SetFrameRate(12);
    system.SetRows(2);
    system.SetColumns(2);
    KS_PARTICLE_SETTINGS s;
    s.spread = 180.0f;
    s.lifeMin = 1.0e6f;
    s.lifeMax = 2.0e6f;
    s.speedMin = 1.0f;
    s.speedMax = 20.0f;
    s.accelerationMin = -0.5f;
    s.accelerationMax = 0.5f;
    s.tangentialMin = -0.1f;
    s.tangentialMax = 0.1f;
    s.gravitationMin = 0.0f;
    s.gravitationMax = 1.0f;
    s.sizeStart = KS_VECTOR2(16.0f, 16.0f);
    s.sizeEnd = KS_VECTOR2(4.0f, 4.0f);
    s.spinMin = -90.0f;
    s.spinMax = 90.0f;
    s.colorStart = KS_COLORf(0xFFFFE080u);
    s.colorEnd = KS_COLORf(0x00FF8000u);
    system.SetSettings(s);
    ParticleRandom().SetSeed(1u);
    for (int i = 0; i < kParticles; ++i) system.Emit();
}

void Run(benchmark::State& state, KCRender& render) {
    KS_TEXTURE* texture = render.CreateTexture(32, 32);
    KS_QUAD quad(texture);
    KC_APARTICLE_SYSTEM_S system(&quad);
    Fill(system);
    system.SetLoop(true);
    system.Start();
    gFrameTime = 1.0f / 60.0f;
    int batches = 0;
    for (auto _ : state) {
        if (render.BeginFrame() != 1) {
            state.SkipWithError("no frame");
            break;
        }
        const int before = render.GetBatches();
        system.Update();
        system.Draw();
        render.Flush();
        batches = render.GetBatches() - before;
        render.EndFrame();
    }
    if (system.GetLiveCount() != kParticles) state.SkipWithError("particles died during the run");
    state.SetItemsProcessed(int64_t(state.iterations()) * kParticles);  // particles per second
    state.counters["batches_per_frame"] = batches;
    render.ReleaseTexture(texture);
}

void BM_SpriteParticlesNullDevice(benchmark::State& state) {
    bench::RunOnNullDevice(state, Run);
}
BENCHMARK(BM_SpriteParticlesNullDevice)->Unit(benchmark::kMicrosecond);

void BM_SpriteParticlesOpenGL(benchmark::State& state) {
    bench::RunOnOpenGL(state, Run);
}
BENCHMARK(BM_SpriteParticlesOpenGL)->Unit(benchmark::kMicrosecond);

}  // namespace

// A sprite particle system with 10,000 live particles, updated and drawn once
// per iteration (one frame): on a device that does nothing, which leaves the
// particle step and the renderer's CPU work, and on the OpenGL device
// (headless with SDL_VIDEODRIVER=offscreen). Beside it, in the same binary,
// the floor it is measured against: a naive loop that writes each particle's
// four vertices from its position, angle, size and colour. Items are
// particles.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/app/core/globals.h"
#include "engine/fx/particle_system.h"
#include "engine/render/quad.h"
#include "engine/render/render.h"
#include "bench_ratio.h"
#include "bench_support.h"

using namespace KSM;

namespace {

constexpr int kParticles = 10000;

// The particles are made again after this many frames (ten seconds, outside
// the timing), so that their angles stay in the range a real particle's
// angle covers in its life rather than winding up over a long run (which
// would make sincosf slower than any game sees it).
constexpr int kFramesPerFill = 600;

// Fills the system with particles that move, turn, shrink, fade and animate
// for longer than one fill lasts, so the count stays at 10,000.
void Fill(KC_APARTICLE_SYSTEM_S& system) {
    system.SetCountMax(0);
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
    s.angleMin = -180.0f;
    s.angleMax = 180.0f;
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
    int frames = 0;
    for (auto _ : state) {
        if (++frames == kFramesPerFill) {
            state.PauseTiming();
            Fill(system);
            frames = 0;
            state.ResumeTiming();
        }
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

// The same 10,000 particles, as they are half-way through a fill, each
// written as a centred quad turned by its angle (sincosf), sized and
// coloured, into one vertex array: no update, no renderer.
void BM_NaiveParticleLoop(benchmark::State& state) {
    KS_QUAD quad;
    KC_APARTICLE_SYSTEM_S system(&quad);
    Fill(system);
    gFrameTime = 1.0f / 60.0f;
    for (int i = 0; i < kFramesPerFill / 2; ++i) system.UpdateParticles();
    const KS_PARTICLE* particles = system.GetParticles();
    const int count = system.GetLiveCount();
    std::vector<KS_VERTEX> out(size_t(count) * 4);
    for (auto _ : state) {
        KS_VERTEX* v = out.data();
        for (int i = count - 1; i >= 0; --i, v += 4) {
            const KS_PARTICLE& p = particles[i];
            float s, c;
            sincosf(p.angle, &s, &c);
            const float hw = p.size.x * 0.5f, hh = p.size.y * 0.5f;
            const uint32_t color = p.color.ToU32();
            const float cx[4] = {-hw, hw, hw, -hw}, cy[4] = {-hh, -hh, hh, hh};
            const float cu[4] = {0.0f, 0.5f, 0.5f, 0.0f}, cv[4] = {0.0f, 0.0f, 0.5f, 0.5f};
            for (int k = 0; k < 4; ++k) {
                v[k].x = p.position.x + cx[k] * c - cy[k] * s;
                v[k].y = p.position.y + cx[k] * s + cy[k] * c;
                v[k].z = 0.0f;
                v[k].nx = v[k].ny = v[k].nz = 0.0f;
                v[k].color = color;
                v[k].u = cu[k];
                v[k].v = cv[k];
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
}
BENCHMARK(BM_NaiveParticleLoop)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::RunWithRatios(argc, argv,
                                {
                                    {"particle frame (null device) / naive particle loop",
                                     "BM_SpriteParticlesNullDevice", "BM_NaiveParticleLoop", true, 2.0},
                                });
}

// A sprite particle system with 10,000 live particles, updated and drawn once
// per iteration (one frame): on a device that does nothing, which leaves the
// particle step and the renderer's CPU work, and on the OpenGL device
// (headless with SDL_VIDEODRIVER=offscreen). Items are particles.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/app/core/globals.h"
#include "engine/fx/particle_system.h"
#include "engine/render/device.h"
#include "engine/render/quad.h"
#include "engine/render/render.h"

using namespace KSM;

namespace {

constexpr int kParticles = 10000;

class KCNullDevice : public KIRenderDevice {
public:
    bool Create(const KS_PRESENT_PARAMS&) override { return true; }
    bool Reset(const KS_PRESENT_PARAMS&) override { return true; }
    KE_DEVICE_STATUS TestCooperativeLevel() override { return KE_DEVICE_STATUS::Ok; }
    KS_DEVICE_CAPS GetCaps() const override { return KS_DEVICE_CAPS(); }
    bool BeginScene() override { return true; }
    void EndScene() override {}
    bool Clear(uint32_t, float, uint32_t) override { return true; }
    void Present() override {}
    bool CreateBuffers(int vertexCount, int indexCount) override {
        m_vertices.resize(size_t(vertexCount));
        m_indices.resize(size_t(indexCount));
        return true;
    }
    void ReleaseBuffers() override {}
    KS_VERTEX* LockVertices(int offset, int, bool) override { return m_vertices.data() + offset; }
    void UnlockVertices() override {}
    uint16_t* LockIndices(int offset, int, bool) override { return m_indices.data() + offset; }
    void UnlockIndices() override {}
    void SetTransform(KE_TRANSFORM, const KS_MATRIX4&) override {}
    void SetAlphaBlend(bool) override {}
    void SetAdditive(bool) override {}
    void SetFilter(KE_FILTER, KE_FILTER) override {}
    void SetZEnable(bool) override {}
    void SetLighting(bool) override {}
    void SetPointSprites(bool) override {}
    void SetAddressMode(bool, bool) override {}
    void SetAntialias(bool) override {}
    void SetDefaultStates() override {}
    void SetTexture(KCDeviceTexture*) override {}
    void DrawIndexed(KE_PRIMITIVE, int, int) override { benchmark::ClobberMemory(); }
    void Draw(KE_PRIMITIVE, int) override {}
    KCDeviceTexture* CreateTexture(int width, int height) override {
        auto* t = new KCDeviceTexture;
        t->width = width;
        t->height = height;
        return t;
    }
    void ReleaseTexture(KCDeviceTexture* texture) override { delete texture; }
    bool LockTexture(KCDeviceTexture*, void**, int*) override { return false; }
    void UnlockTexture(KCDeviceTexture*) override {}
    bool ReadBackBuffer(int*, int*, std::vector<uint32_t>&) override { return false; }

private:
    std::vector<KS_VERTEX> m_vertices;
    std::vector<uint16_t> m_indices;
};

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
    KCRender render;
    if (render.Init(std::make_unique<KCNullDevice>(), nullptr) != 1) {
        state.SkipWithError("no renderer");
        return;
    }
    Run(state, render);
}
BENCHMARK(BM_SpriteParticlesNullDevice)->Unit(benchmark::kMicrosecond);

void BM_SpriteParticlesOpenGL(benchmark::State& state) {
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
        KCRender render;
        if (render.Init(window) == 1) Run(state, render);
        else state.SkipWithError("no GL device");
    }
    SDL_DestroyWindow(window);
}
BENCHMARK(BM_SpriteParticlesOpenGL)->Unit(benchmark::kMicrosecond);

}  // namespace

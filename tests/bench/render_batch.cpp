// Submitting 2048 textured quads (one full batch) and flushing: on the OpenGL
// device (headless with SDL_VIDEODRIVER=offscreen) and on a device that does
// nothing, which leaves the renderer's own CPU work (state check, transform,
// copy, index rebasing).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/render/device.h"
#include "engine/render/render.h"

using namespace KSM;

namespace {

constexpr int kQuads = 2048;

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

struct Quads {
    std::vector<KS_VERTEX> vertices;
    uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    Quads() : vertices(size_t(kQuads) * 4) {
        for (int i = 0; i < kQuads; ++i) {
            const float x = float(i % 64) * 16.0f, y = float(i / 64) * 24.0f;
            KS_VERTEX* v = &vertices[size_t(i) * 4];
            v[0].SetPosition(x, y);
            v[1].SetPosition(x + 8, y);
            v[2].SetPosition(x, y + 8);
            v[3].SetPosition(x + 8, y + 8);
            v[0].SetUV(0, 0);
            v[1].SetUV(1, 0);
            v[2].SetUV(0, 1);
            v[3].SetUV(1, 1);
            for (int k = 0; k < 4; ++k) v[k].SetColor(0xFFFFFFFFu);
        }
    }
};

void Run(benchmark::State& state, KCRender& render) {
    Quads quads;
    KS_TEXTURE* texture = render.CreateTexture(32, 32);
    const KS_RENDER_STATE key(0x2432);
    KS_TRANSFORM t;
    t.SetPosition(1, 2, 0);
    render.SetTransform(t);
    if (render.BeginFrame() != 1) {
        state.SkipWithError("no frame");
        return;
    }
    int batches = 0, submits = 0;
    for (auto _ : state) {
        const int before = render.GetBatches();
        const int drawsBefore = render.GetDrawCalls();
        for (int i = 0; i < kQuads; ++i)
            render.DrawTriangles(&quads.vertices[size_t(i) * 4], texture, &key, 4, quads.indices, 6);
        render.Flush();
        batches = render.GetBatches() - before;
        submits = render.GetDrawCalls() - drawsBefore;
    }
    render.EndFrame();
    state.SetItemsProcessed(int64_t(state.iterations()) * kQuads);  // quads per second
    state.counters["device_draw_calls"] = batches;
    state.counters["submits"] = submits;
    render.ReleaseTexture(texture);
}

void BM_RenderBatchNullDevice(benchmark::State& state) {
    KCRender render;
    if (render.Init(std::make_unique<KCNullDevice>(), nullptr) != 1) {
        state.SkipWithError("no renderer");
        return;
    }
    Run(state, render);
}
BENCHMARK(BM_RenderBatchNullDevice);

void BM_RenderBatchOpenGL(benchmark::State& state) {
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
BENCHMARK(BM_RenderBatchOpenGL)->Unit(benchmark::kMicrosecond);

}  // namespace

// Submitting 2048 textured quads (one full batch) and flushing: on the OpenGL
// device (headless with SDL_VIDEODRIVER=offscreen) and on a device that does
// nothing, which leaves the renderer's own CPU work (state check, transform,
// copy, index rebasing).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/render/render.h"
#include "bench_support.h"

using namespace KSM;

namespace {

constexpr int kQuads = 2048;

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
    bench::RunOnNullDevice(state, Run);
}
BENCHMARK(BM_RenderBatchNullDevice);

void BM_RenderBatchOpenGL(benchmark::State& state) {
    bench::RunOnOpenGL(state, Run);
}
BENCHMARK(BM_RenderBatchOpenGL)->Unit(benchmark::kMicrosecond);

}  // namespace

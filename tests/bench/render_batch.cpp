// Submitting 2048 textured quads (one full batch) and flushing: on the OpenGL
// device (headless with SDL_VIDEODRIVER=offscreen) and on a device that does
// nothing, which leaves the renderer's own CPU work (state check, transform,
// copy, index rebasing). Beside it, in the same binary, the floor it is
// measured against: a plain copy of the same vertex bytes, and a naive loop
// that applies a 2D affine transform to the same vertices and writes them
// out. Items are quads.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/render/render.h"
#include "bench_ratio.h"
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

void BM_VertexMemcpy(benchmark::State& state) {
    Quads quads;
    std::vector<KS_VERTEX> out(quads.vertices.size());
    for (auto _ : state) {
        std::memcpy(out.data(), quads.vertices.data(), quads.vertices.size() * sizeof(KS_VERTEX));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kQuads);
}
BENCHMARK(BM_VertexMemcpy);

// Each vertex copied whole with its position through (a b / c d / tx ty),
// the coefficients unknown to the compiler.
void BM_NaiveTransformLoop(benchmark::State& state) {
    Quads quads;
    std::vector<KS_VERTEX> out(quads.vertices.size());
    float a = 1, b = 0, c = 0, d = 1, tx = 1, ty = 2;
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
    benchmark::DoNotOptimize(c);
    benchmark::DoNotOptimize(d);
    benchmark::DoNotOptimize(tx);
    benchmark::DoNotOptimize(ty);
    for (auto _ : state) {
        const KS_VERTEX* in = quads.vertices.data();
        KS_VERTEX* o = out.data();
        for (size_t i = 0, n = quads.vertices.size(); i < n; ++i) {
            KS_VERTEX v = in[i];
            const float x = v.x, y = v.y;
            v.x = x * a + y * c + tx;
            v.y = x * b + y * d + ty;
            o[i] = v;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kQuads);
}
BENCHMARK(BM_NaiveTransformLoop);

}  // namespace

int main(int argc, char** argv) {
    return bench::RunWithRatios(
        argc, argv,
        {
            {"batch (null device) / naive transform loop", "BM_RenderBatchNullDevice", "BM_NaiveTransformLoop", true,
             2.0},
            {"batch (null device) / memcpy", "BM_RenderBatchNullDevice", "BM_VertexMemcpy", true, 0},
            {"naive transform loop / memcpy", "BM_NaiveTransformLoop", "BM_VertexMemcpy", true, 0},
        });
}

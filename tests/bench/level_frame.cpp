// A level frame: the render callback's update and drawing of a laid-out level
// with its HUD, with the end of the frame and its present, finished with
// glFinish, per edition, at rest and during the fly-in (the level restarted,
// and some frames into the flight, outside the timing of each iteration).
// Beside it, in the same binary, the minimal SDL + OpenGL program drawing the
// same number of textured quads in as many draw calls (one full-screen, the
// others 64 x 64), held to at most 1.5 times that. Real time: on Mesa's
// software rasteriser the drawing runs on its own threads, which the
// present waits for.
//
// The game is the real one (tests/flow/harness.h) on the first level of the
// first pack, opened as a player opens it (from the title, so with the pack's
// background under the table); its frames run on its own thread, where its GL
// context is current.
#include <SDL_opengl.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "bench_ratio.h"
#include "engine/app/core/callback.h"
#include "engine/app/core/clock.h"
#include "engine/app/core/globals.h"
#include "engine/render/render.h"
#include "figures/game_tour.h"
#include "figures/minimal_gl.h"
#include "game/core/packs.h"
#include "game/core/player.h"

namespace {

const char* const kEditions[] = {"pair", "chain", "bowling"};
constexpr int kFramesIntoTheFlight = 10;
constexpr float kQuadSize = 64.0f;

struct KSFrameCounts {
    int quads = 0;  // meshes submitted (sprites, glyphs and cards are quads)
    int draws = 0;  // device draw calls
};
std::map<std::string, KSFrameCounts> gCounts;

// The ratio reporter on real time.
class KCRealTimeReporter : public bench::KCRatioReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        bench::KCRatioReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.iterations <= 0) continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && !median) continue;
            const std::string name = run.run_name.function_name;
            if (!median && m_fromMedian.count(name)) continue;
            SetSeconds(name, run.real_accumulated_time / double(run.iterations));
            if (median) m_fromMedian[name] = true;
        }
    }

private:
    std::map<std::string, bool> m_fromMedian;
};

// One frame as the loop's render step makes it, on the game's thread: a
// sixtieth of a second of game time, the render callback, the present.
bool Frame(KSM::KIAppDriver* device) {
    KSM::SleepMs(16);  // the driven clock moves on
    KSM::gFrameTime = 1.0f / 60.0f;
    if (device->BeginFrame() != 1) return false;
    KSM::KCCallback::Invoke(KSM::OnRender, 0);
    device->EndFrame();
    glFinish();
    return true;
}

// CPU time of the whole process (every thread: the rasteriser's too), in
// milliseconds. Under a shared machine's load it moves less than real time.
double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void SetCpuCounter(benchmark::State& state, double cpuMs) {
    state.counters["all_threads_cpu_ms"] = benchmark::Counter(cpuMs, benchmark::Counter::kAvgIterations);
}

void SettleLevel(KSM::KIAppDriver* device) {
    for (int i = 0; i < 60 * 20 && !figures::LevelAtRest(); ++i) Frame(device);
}

void LevelAtRest(benchmark::State& state, KSM::KIAppDriver* device, const std::string& edition) {
    SettleLevel(device);
    const double cpuStart = ProcessCpuMs();
    for (auto _ : state)
        if (!Frame(device)) {
            state.SkipWithError("no frame");
            return;
        }
    SetCpuCounter(state, ProcessCpuMs() - cpuStart);
    KSFrameCounts counts{KSM::gRender->GetDrawCalls(), KSM::gRender->GetBatches()};
    gCounts[edition] = counts;
    state.counters["quads"] = counts.quads;
    state.counters["draw_calls"] = counts.draws;
}

void LevelFlyIn(benchmark::State& state, KSM::KIAppDriver* device) {
    gcGameplay* gameplay = figures::Gameplay();
    int flying = 0;
    double cpuMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SettleLevel(device);
        gameplay->Restart();
        for (int i = 0; i < kFramesIntoTheFlight; ++i) Frame(device);
        if (figures::AnythingFlies(gameplay->GetBoard())) ++flying;
        state.ResumeTiming();
        const double cpuStart = ProcessCpuMs();
        if (!Frame(device)) {
            state.SkipWithError("no frame");
            return;
        }
        cpuMs += ProcessCpuMs() - cpuStart;
    }
    state.counters["quads"] = KSM::gRender->GetDrawCalls();
    state.counters["draw_calls"] = KSM::gRender->GetBatches();
    SetCpuCounter(state, cpuMs);
    state.counters["cards_flying"] = benchmark::Counter(flying, benchmark::Counter::kAvgIterations);
    SettleLevel(device);
}

// Starts the edition's game on its first level, runs its benchmarks on the
// game's thread once the level rests, and closes the game.
bool RunEdition(const std::string& edition, int flyInIterations, KCRealTimeReporter& reporter) {
    flow::KCGameHarness game;
    figures::ChooseEdition(edition);
    KSM::KCApplication* app = KSM::KCApplication::instance();
    figures::KCFrameHook hook(app->driver());
    // The driven frames have no vertical blank to wait for: without a wait
    // the software rasteriser queues them, and the first timed glFinish
    // would pay for them all.
    hook.afterPresent = [] { glFinish(); };
    app->setDriver(&hook);
    bool ok = game.Start() && game.WaitForLoading() && game.WaitUntil([&] { return game.IsShown("title"); });
    if (ok) {
        gcApp* solitaire = gcApp::Instance();
        if (gPlayer_Solitaire* player = solitaire->GetPlayer()) player->SetPassedTutorial(true);
        const gcPack* pack = solitaire->GetPacks()->GetPack(0);
        ok = pack && solitaire->GetGame()->StartLevel(0, pack->GetName());
    }
    // Long enough for the title's windows to have left.
    ok = ok && game.WaitUntil(figures::LevelAtRest, 60 * 20) && game.Frames(120) && figures::Gameplay();
    if (ok) {
        KSM::KIAppDriver* device = hook.Inner();
        benchmark::RegisterBenchmark(("BM_LevelFrame/" + edition + "/rest").c_str(), LevelAtRest, device, edition)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_LevelFrame/" + edition + "/flyin").c_str(), LevelFlyIn, device)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(flyInIterations);
        bool pending = true;
        hook.afterPresent = [&] {
            if (!pending) return;
            pending = false;
            benchmark::RunSpecifiedBenchmarks(&reporter);
        };
        ok = game.Frames(1);
        hook.afterPresent = [] { glFinish(); };
        benchmark::ClearRegisteredBenchmarks();
    }
    if (!ok) std::fprintf(stderr, "%s: the level did not come to rest\n", edition.c_str());
    game.CloseWindow();
    game.WaitForExit();
    app->setDriver(nullptr);
    return ok;
}

void MinimalQuads(benchmark::State& state, figures::KCMinimalGL* gl, KSFrameCounts counts) {
    gl->Layout(counts.quads, counts.draws, kQuadSize);
    const double cpuStart = ProcessCpuMs();
    for (auto _ : state) {
        gl->Draw();
        gl->Present();
    }
    SetCpuCounter(state, ProcessCpuMs() - cpuStart);
    state.counters["quads"] = counts.quads;
    state.counters["draw_calls"] = counts.draws;
}

// Each fly-in iteration settles and restarts the level outside the timing
// (about a second of frames), so their count follows the asked minimum time
// rather than the time measured: 2 for a brief run, 40 from 1.3 s up and
// without the flag.
int FlyInIterations(int argc, char** argv) {
    int iterations = 40;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--benchmark_min_time=", 21) == 0)
            iterations = std::max(2, std::min(40, int(std::atof(argv[i] + 21) * 30.0)));
    return iterations;
}

}  // namespace

int main(int argc, char** argv) {
    const int flyInIterations = FlyInIterations(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    KCRealTimeReporter reporter;
    for (const char* edition : kEditions) RunEdition(edition, flyInIterations, reporter);

    // The baseline, in a window of its own once the games have gone.
    figures::KCMinimalGL gl;
    if (!gl.Open(1024, 768)) return 1;
    for (const auto& entry : gCounts)
        benchmark::RegisterBenchmark(("BM_MinimalQuads/" + entry.first).c_str(), MinimalQuads, &gl, entry.second)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    gl.Close();

    static std::vector<std::string> names;  // the ratios keep pointers into these
    names.clear();
    names.reserve(64);
    std::vector<bench::KS_RATIO> ratios;
    for (const char* edition : kEditions) {
        const std::string e = edition;
        names.push_back("level frame at rest (" + e + ") / minimal quads");
        names.push_back("BM_LevelFrame/" + e + "/rest");
        names.push_back("BM_MinimalQuads/" + e);
        names.push_back("level frame in the fly-in (" + e + ") / minimal quads");
        names.push_back("BM_LevelFrame/" + e + "/flyin");
        const size_t n = names.size();
        ratios.push_back({names[n - 5].c_str(), names[n - 4].c_str(), names[n - 3].c_str(), true, 1.5});
        ratios.push_back({names[n - 2].c_str(), names[n - 1].c_str(), names[n - 3].c_str(), true, 1.5});
    }
    reporter.PrintRatios(ratios);
    benchmark::Shutdown();
    return 0;
}

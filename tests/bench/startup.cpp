// First frame and loading: the game started as a player starts it, each run
// beside a run of the minimal SDL + OpenGL program (tests/bench/figures), the
// two alternating so that a busy moment of the machine falls on both.
//
// - first frame: main to the loading screen's first present, held to within
//   30 ms of the minimal program's main to its first present (medians);
// - loading: the loader's own time from its start to its progress of 100 on
//   the sample data, and main to the title open and accepting a press
//   (splashes skipped by presses), with the title's show apart; median and
//   worst.
//
// Each run is a process of its own in a fresh temporary home. "--runs N"
// sets the number of runs (7); a brief "--benchmark_min_time" (CI's) makes
// it one.
#include <cstdio>
#include <string>
#include <vector>

#include "figures/figures.h"

int main(int argc, char** argv) {
    using figures::Median;
    using figures::Worst;
    const int runs = figures::RunsFromArguments(argc, argv, 7);
    std::vector<double> minimal, minimalLaunch, game, gameLaunch, loader, title, titleShow;
    int failures = 0;
    for (int run = 0; run < runs; ++run) {
        figures::KSReport m = figures::RunChild(FIGURES_MINIMAL, {}, KSM_BINARY_ROOT);
        figures::KSReport g = figures::RunChild(FIGURES_GAME, {"start"}, KSM_BINARY_ROOT);
        if (m["exit"] != 0 || g["exit"] != 0 || !g.count("main_to_title_ready_ms")) {
            std::fprintf(stderr, "run %d failed (minimal %g, game %g)\n", run, m["exit"], g["exit"]);
            ++failures;
            continue;
        }
        minimal.push_back(m["main_to_present_ms"]);
        minimalLaunch.push_back(m["launch_to_present_ms"]);
        game.push_back(g["main_to_first_present_ms"]);
        gameLaunch.push_back(g["launch_to_first_present_ms"]);
        loader.push_back(g["loader_ms"]);
        title.push_back(g["main_to_title_ready_ms"]);
        titleShow.push_back(g["title_show_ms"]);
    }
    if (minimal.empty()) return 1;
    std::printf("%zu runs each, alternating (median / worst, ms)\n", minimal.size());
    const auto line = [](const char* what, const std::vector<double>& v) {
        std::printf("  %-52s %8.1f / %8.1f\n", what, Median(v), Worst(v));
    };
    line("minimal program: main -> first present", minimal);
    line("minimal program: launch -> first present", minimalLaunch);
    line("game: main -> loading screen's first present", game);
    line("game: launch -> loading screen's first present", gameLaunch);
    line("game: loader start -> progress 100", loader);
    line("game: main -> title open and accepting a press", title);
    line("game: the title's show (open -> at rest)", titleShow);
    const double over = Median(game) - Median(minimal);
    figures::PrintTarget("first frame: game - minimal (medians)", over, "ms", "<= 30 ms", over <= 30.0);
    return failures ? 1 : 0;
}

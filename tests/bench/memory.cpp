// Peak memory: the maximum resident size (getrusage) of a run that starts,
// visits every screen (the shop, the money shop and the trophy album among
// them), plays a level and exits, one run per edition (the
// edition is fixed at start-up), the maximum taken; held to at most the
// minimal SDL + OpenGL program's (median of its runs here) + 15 MB + the
// bytes of the textures alive at that run's peak, as the renderer counts
// them. Each run is a process of its own in a fresh temporary home.
// A brief "--benchmark_min_time" (CI's) runs the pair edition only.
#include <cstdio>
#include <string>
#include <vector>

#include "figures/figures.h"

int main(int argc, char** argv) {
    const bool brief = figures::RunsFromArguments(argc, argv, 3) == 1;
    std::vector<double> minimal;
    for (int run = 0; run < (brief ? 1 : 3); ++run) {
        figures::KSReport m = figures::RunChild(FIGURES_MINIMAL, {}, KSM_BINARY_ROOT);
        if (m["exit"] == 0) minimal.push_back(m["max_rss_kb"]);
    }
    if (minimal.empty()) return 1;
    const double base = figures::Median(minimal) / 1024.0;
    std::printf("minimal program: peak resident %.1f MB\n", base);

    const std::vector<std::string> editions =
        brief ? std::vector<std::string>{"pair"} : std::vector<std::string>{"pair", "chain", "bowling"};
    double worst = 0, worstTextures = 0;
    std::string worstEdition;
    int failures = 0;
    for (const std::string& edition : editions) {
        figures::KSReport g = figures::RunChild(FIGURES_GAME, {"tour", edition}, KSM_BINARY_ROOT);
        if (g["exit"] != 0 || g["tour_done"] != 1) {
            std::fprintf(stderr, "%s: the tour failed (exit %g)\n", edition.c_str(), g["exit"]);
            ++failures;
            continue;
        }
        const double peak = g["max_rss_kb"] / 1024.0, textures = g["texture_bytes_at_peak"] / 1048576.0;
        std::printf("%-8s peak resident %.1f MB; textures alive at the peak %.1f MB (most at once %.1f MB); %g frames%s\n",
                    edition.c_str(), peak, textures, g["texture_bytes_max"] / 1048576.0, g["frames"],
                    g["trophy_popup"] == 1 ? "; a trophy's popup came up" : "");
        if (peak > worst) {
            worst = peak;
            worstTextures = textures;
            worstEdition = edition;
        }
    }
    if (worstEdition.empty()) return 1;
    const double limit = base + 15.0 + worstTextures;
    char target[96];
    std::snprintf(target, sizeof target, "<= %.1f + 15 + %.1f = %.1f MB", base, worstTextures, limit);
    figures::PrintTarget(("peak memory (" + worstEdition + ")").c_str(), worst, "MB", target, worst <= limit);
    return failures ? 1 : 0;
}

// Shared by the benchmarks: a main that runs them as usual and then prints
// the ratio of pairs that ran side by side in the same binary (the engine's
// path against a baseline), with the target each ratio is held to.
//
// A ratio compares CPU time per iteration; with --benchmark_repetitions the
// median of the repetitions is used.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

struct KS_RATIO {
    const char* label;
    const char* numerator;    // benchmark names, as registered
    const char* denominator;
    bool atMost;              // target: numerator / denominator <= limit, else >= limit
    double limit;             // 0: reported only, no target
};

// The console reporter that also keeps each benchmark's CPU time.
class KCRatioReporter : public benchmark::ConsoleReporter {
public:
    KCRatioReporter()
        : benchmark::ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Color : OO_None) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        benchmark::ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.iterations <= 0) continue;
            const std::string name = run.run_name.function_name;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && !median) continue;
            if (!median && m_fromMedian.count(name)) continue;
            m_seconds[name] = run.cpu_accumulated_time / double(run.iterations);
            if (median) m_fromMedian[name] = true;
        }
    }

    // One line per ratio whose two benchmarks both ran.
    void PrintRatios(const std::vector<KS_RATIO>& ratios) const {
        for (const KS_RATIO& r : ratios) {
            auto n = m_seconds.find(r.numerator);
            auto d = m_seconds.find(r.denominator);
            if (n == m_seconds.end() || d == m_seconds.end() || d->second <= 0.0) continue;
            const double ratio = n->second / d->second;
            if (r.limit <= 0.0) {
                std::printf("ratio %-52s %6.2fx\n", r.label, ratio);
                continue;
            }
            const bool met = r.atMost ? ratio <= r.limit : ratio >= r.limit;
            std::printf("ratio %-52s %6.2fx  (target %s %.2fx: %s)\n", r.label, ratio, r.atMost ? "<=" : ">=",
                        r.limit, met ? "met" : "MISSED");
        }
        std::fflush(stdout);
    }

private:
    std::map<std::string, double> m_seconds;
    std::map<std::string, bool> m_fromMedian;
};

// The body of a benchmark program's main. A missed target is reported, not
// turned into a failing exit status: timings on a shared machine vary.
inline int RunWithRatios(int argc, char** argv, const std::vector<KS_RATIO>& ratios) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    KCRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios(ratios);
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench

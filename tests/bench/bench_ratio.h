// Shared by the benchmarks: a main that runs them as usual and then prints
// the ratio of pairs that ran side by side in the same binary (the engine's
// path against a baseline), with the target each ratio is held to.
//
// A ratio compares CPU time per iteration; with --benchmark_repetitions the
// median of the repetitions is used.
#pragma once

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <regex>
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

    // Names in a column of the given width; the context and the header only
    // for the first of several processes that print one table.
    void SetTable(size_t nameWidth, bool first) {
        m_nameWidth = nameWidth;
        m_quiet = !first;
    }

    bool ReportContext(const Context& context) override {
        bool go = true;
        if (!m_quiet) go = benchmark::ConsoleReporter::ReportContext(context);
        else printed_header_ = true;
        if (m_nameWidth) name_field_width_ = m_nameWidth;
        return go;
    }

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

    const std::map<std::string, double>& Seconds() const { return m_seconds; }
    void SetSeconds(const std::string& name, double seconds) { m_seconds[name] = seconds; }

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
    bool m_quiet = false;
    size_t m_nameWidth = 0;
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

// The same, with every benchmark of `names` run in a process of its own,
// forked from this one as it stands: each starts from the same memory state,
// so that what one benchmark leaves in the allocator cannot speed up or slow
// down the next. A --benchmark_filter (a regular expression, as usual; a
// leading "-" excludes) picks among `names`.
inline int RunIsolated(int argc, char** argv, const std::vector<const char*>& names,
                       const std::vector<KS_RATIO>& ratios) {
    std::vector<char*> rest;  // the arguments without the filter
    std::string pattern = ".";
    bool exclude = false;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--benchmark_list_tests", 22) == 0) return RunWithRatios(argc, argv, ratios);
        if (std::strncmp(argv[i], "--benchmark_filter=", 19) == 0) {
            pattern = argv[i] + 19;
            exclude = !pattern.empty() && pattern[0] == '-';
            if (exclude) pattern.erase(0, 1);
            continue;
        }
        rest.push_back(argv[i]);
    }
    const std::regex filter(pattern);
    std::vector<const char*> chosen;
    for (const char* name : names)
        if (std::regex_search(name, filter) != exclude) chosen.push_back(name);

    size_t width = 0;
    for (const char* name : chosen) width = std::max(width, std::strlen(name) + 7);  // "_median"
    KCRatioReporter total;
    bool first = true;
    for (const char* name : chosen) {
        int fds[2];
        if (pipe(fds) != 0) return 1;
        std::fflush(stdout);
        const pid_t child = fork();
        if (child < 0) return 1;
        if (child == 0) {
            close(fds[0]);
            std::vector<char*> args = rest;
            std::string only = std::string("--benchmark_filter=^") + name + "$";
            args.push_back(only.data());
            int count = int(args.size());
            args.push_back(nullptr);
            benchmark::Initialize(&count, args.data());
            if (benchmark::ReportUnrecognizedArguments(count, args.data())) _exit(1);
            KCRatioReporter reporter;
            reporter.SetTable(width, first);
            benchmark::RunSpecifiedBenchmarks(&reporter);
            std::fflush(stdout);
            for (const auto& entry : reporter.Seconds()) {
                char line[512];
                const int n = std::snprintf(line, sizeof line, "%s %.9g\n", entry.first.c_str(), entry.second);
                if (n <= 0 || write(fds[1], line, size_t(n)) < 0) break;
            }
            close(fds[1]);
            _exit(0);
        }
        close(fds[1]);
        std::string text;
        char buffer[256];
        for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
        close(fds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        size_t at = 0;
        while (at < text.size()) {
            const size_t end = text.find('\n', at);
            const std::string line = text.substr(at, end - at);
            const size_t space = line.find(' ');
            if (space != std::string::npos) total.SetSeconds(line.substr(0, space), std::strtod(line.c_str() + space + 1, nullptr));
            at = end == std::string::npos ? text.size() : end + 1;
        }
        first = false;
    }
    total.PrintRatios(ratios);
    return 0;
}

}  // namespace bench

// Shared by the figure programs: the clock they all read, the report a child
// program writes as "key value" lines, the children started side by side
// (each in a fresh temporary home, headless and silent), and the median and
// worst of several runs.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace figures {

// Milliseconds of the system-wide monotonic clock, so that a parent and its
// children read one clock.
inline double NowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The process's peak resident size in kilobytes.
inline long PeakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

using KSReport = std::map<std::string, double>;

// The child's side: "--report <file>" and "--launched <ms>" from its
// command line (the rest is left to the program), and the lines it writes.
class KCChildReport {
public:
    KCChildReport(int argc, char** argv) {
        for (int i = 1; i + 1 < argc; ++i) {
            if (std::strcmp(argv[i], "--report") == 0) m_path = argv[i + 1];
            if (std::strcmp(argv[i], "--launched") == 0) m_launched = std::atof(argv[i + 1]);
        }
    }
    // When the parent started this process (0 when not told).
    double Launched() const { return m_launched; }
    void Set(const std::string& key, double value) { m_values[key] = value; }
    // Writes the values (to stdout without a report file).
    void Write() const {
        FILE* out = m_path.empty() ? stdout : std::fopen(m_path.c_str(), "w");
        if (!out) return;
        for (const auto& entry : m_values) std::fprintf(out, "%s %.6f\n", entry.first.c_str(), entry.second);
        if (out != stdout) std::fclose(out);
    }

private:
    std::string m_path;
    double m_launched = 0;
    KSReport m_values;
};

// The parent's side: runs `program` with `arguments` in `folder`, in a new
// temporary HOME and XDG_DATA_HOME, with SDL on its offscreen driver and
// OpenAL Soft on its null driver; its output goes to /dev/null. The report
// it wrote, with "exit" its exit status (-1 when it did not end normally).
inline KSReport RunChild(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& folder) {
    namespace fs = std::filesystem;
    std::string home = (fs::temp_directory_path() / "ksm_figures_XXXXXX").string();
    if (!mkdtemp(home.data())) return {{"exit", -1}};
    const std::string report = home + "/report.txt";
    fs::create_directories(home + "/.local/share");
    char launched[64];
    std::snprintf(launched, sizeof launched, "%.6f", NowMs());
    std::vector<std::string> words = {program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    words.insert(words.end(), {"--report", report, "--launched", launched});
    const pid_t child = fork();
    if (child == 0) {
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
        if (chdir(folder.c_str()) != 0) _exit(127);
        const int null = open("/dev/null", O_WRONLY);
        const int errors = open((home + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (null >= 0) dup2(null, STDOUT_FILENO);
        if (errors >= 0) dup2(errors, STDERR_FILENO);
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) status = -1;
    KSReport values;
    std::ifstream in(report);
    std::string key;
    double value = 0;
    while (in >> key >> value) values[key] = value;
    values["exit"] = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (values["exit"] != 0) {
        // What a failed child said, for the reader of the figures.
        std::ifstream errors(home + "/stderr.txt");
        std::stringstream text;
        text << errors.rdbuf();
        const std::string said = text.str();
        std::fprintf(stderr, "%s: %s\n", program.c_str(), said.substr(said.size() > 2000 ? said.size() - 2000 : 0).c_str());
    }
    std::error_code error;
    fs::remove_all(home, error);
    return values;
}

inline double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

inline double Worst(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

// How many runs: "--runs N", else `normal`; one when Google Benchmark's
// "--benchmark_min_time" asks for a brief run (below a second), as CI does.
// Other Google Benchmark flags are accepted and ignored.
inline int RunsFromArguments(int argc, char** argv, int normal) {
    int runs = normal;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) runs = std::max(1, std::atoi(argv[i + 1]));
        if (std::strncmp(argv[i], "--benchmark_min_time=", 21) == 0 && std::atof(argv[i] + 21) < 1.0) runs = 1;
    }
    return runs;
}

// One result line: the figure, its baseline and the target it is held to.
inline void PrintTarget(const char* label, double value, const char* unit, const char* target, bool met) {
    std::printf("target %-44s %9.1f %-3s (%s: %s)\n", label, value, unit, target, met ? "met" : "MISSED");
}

}  // namespace figures

#pragma once
// A full disk without root: a forked child whose files may not grow past a
// limit (RLIMIT_FSIZE, with SIGXFSZ ignored, so that a write past it fails
// with EFBIG instead of killing the process). The child goes on after the
// failure and reports through its exit status; what it writes to stderr
// comes back through a pipe (a pipe is no file, so the limit does not cut
// it short).

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace file_size_limit {

struct ChildRun {
    int status = -1;  // the child's exit status; -1 when it did not exit
    std::string errors;
};

// Runs `body` in a child whose files stop at `limit` bytes; its answer is the
// child's exit status (0 when every check in it held).
inline ChildRun Run(rlim_t limit, const std::function<int()>& body) {
    ChildRun run;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return run;
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        return run;
    }
    if (child == 0) {
        close(pipeEnds[0]);
        dup2(pipeEnds[1], STDERR_FILENO);
        close(pipeEnds[1]);
        signal(SIGXFSZ, SIG_IGN);
        rlimit size{};
        getrlimit(RLIMIT_FSIZE, &size);
        size.rlim_cur = limit;
        if (setrlimit(RLIMIT_FSIZE, &size) != 0)
            _exit(125);
        const int status = body();
        std::fflush(stderr);
        _exit(status);
    }
    close(pipeEnds[1]);
    char buffer[512];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0)
            break;
        run.errors.append(buffer, static_cast<size_t>(n));
    }
    close(pipeEnds[0]);
    int status = 0;
    if (waitpid(child, &status, 0) == child && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    return run;
}

// In the child: files may grow again (the soft limit back to the hard one).
inline bool Lift() {
    rlimit size{};
    getrlimit(RLIMIT_FSIZE, &size);
    size.rlim_cur = size.rlim_max;
    return setrlimit(RLIMIT_FSIZE, &size) == 0;
}

// The lines of a text, without their line feeds.
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        const size_t end = std::min(text.find('\n', start), text.size());
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// What a save that ran out of room leaves on stderr: one line, naming the
// file and the error.
inline ::testing::AssertionResult SaysOnceThatItFailed(const std::string& errors, const std::string& path) {
    const std::vector<std::string> lines = Lines(errors);
    if (lines.size() != 1)
        return ::testing::AssertionFailure() << lines.size() << " lines: " << errors;
    if (lines[0].find(path) == std::string::npos || lines[0].find("File too large") == std::string::npos)
        return ::testing::AssertionFailure() << "the line does not name " << path << " and the error: " << lines[0];
    return ::testing::AssertionSuccess();
}

}  // namespace file_size_limit

#pragma once
// A test of this binary run in a process of its own, on this process's
// folders (KSM_FLOW_ROOT), with lines of report sent back through a pipe:
// for runs that must die hard, or that need settings a library reads once
// per process.
//
//   flow::KCChildRun child("KilledRun.DISABLED_Child", {{"SOME_ENV", "1"}});
//   while (child.ReadLine(&line)) ...;       // the child's flow::ReportToParent
//   child.Kill();  or  child.Wait();

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "harness.h"

namespace flow {

// In the child: one line to the parent (nothing when run on its own).
inline void ReportToParent(const std::string& line) {
    const char* fd = std::getenv("KSM_FLOW_REPORT_FD");
    if (!fd) return;
    const std::string text = line + "\n";
    if (write(std::atoi(fd), text.data(), text.size()) != ssize_t(text.size())) _exit(3);
}

// True in a child started by KCChildRun.
inline bool IsChildRun() { return std::getenv("KSM_FLOW_REPORT_FD") != nullptr; }

class KCChildRun {
public:
    KCChildRun(const std::string& test, const std::vector<std::pair<std::string, std::string>>& environment = {}) {
        const std::string root = KCFlowFolders::Root();
        int fds[2];
        if (pipe(fds) != 0) return;
        m_pid = fork();
        if (m_pid == 0) {
            close(fds[0]);
            setenv("KSM_FLOW_ROOT", root.c_str(), 1);
            setenv("KSM_FLOW_REPORT_FD", std::to_string(fds[1]).c_str(), 1);
            for (const auto& [key, value] : environment) setenv(key.c_str(), value.c_str(), 1);
            const std::string filter = "--gtest_filter=" + test;
            const char* argv[] = {"test_flow", filter.c_str(), "--gtest_also_run_disabled_tests", nullptr};
            execv("/proc/self/exe", const_cast<char* const*>(argv));
            _exit(2);
        }
        close(fds[1]);
        if (m_pid > 0) m_in = fdopen(fds[0], "r");
    }
    ~KCChildRun() {
        if (m_pid > 0 && !m_reaped) Kill();
        if (m_in) std::fclose(m_in);
    }
    KCChildRun(const KCChildRun&) = delete;
    KCChildRun& operator=(const KCChildRun&) = delete;

    bool Started() const { return m_pid > 0 && m_in; }
    // The next line the child reported; false once it has closed its end
    // (it ended).
    bool ReadLine(std::string* line) {
        if (!m_in) return false;
        char* text = nullptr;
        size_t capacity = 0;
        const ssize_t length = getline(&text, &capacity, m_in);
        if (length > 0) line->assign(text, size_t(length) - (text[length - 1] == '\n' ? 1 : 0));
        std::free(text);
        return length > 0;
    }
    // SIGKILL, then its status.
    int Kill() {
        if (m_pid > 0 && !m_reaped) kill(m_pid, SIGKILL);
        return Wait();
    }
    // Its wait status once it has ended.
    int Wait() {
        if (m_pid > 0 && !m_reaped) {
            while (waitpid(m_pid, &m_status, 0) < 0 && errno == EINTR) {
            }
            m_reaped = true;
        }
        return m_status;
    }

private:
    pid_t m_pid = -1;
    FILE* m_in = nullptr;
    bool m_reaped = false;
    int m_status = 0;
};

}  // namespace flow

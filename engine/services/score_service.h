// The platform's score boards: signing in and reporting scores. Here signing
// in always succeeds and reports go nowhere.
#pragma once

#include <cstdint>
#include <string>

namespace KSM {

// One instance through Instance(), living to the end of the program.
class KCScoreService {
public:
    static KCScoreService& Instance();

    KCScoreService() = default;
    KCScoreService(const KCScoreService&) = delete;
    KCScoreService& operator=(const KCScoreService&) = delete;

    // Signs in; true.
    bool SignIn();
    // Does nothing on this platform.
    void ReportScore(const std::string& leaderboardId, long long value);

    // Set at creation; the game clears it right after signing in.
    void SetFirst(bool first) { m_first = first; }
    bool IsFirst() const { return m_first; }
    bool IsSignedIn() const { return m_signedIn; }

private:
    bool m_first = true;
    bool m_signedIn = false;
};

}  // namespace KSM

// The platform's score boards: signing in and reporting scores. Here signing
// in always succeeds and reports go nowhere, unless a provider is given.
#pragma once

#include <cstdint>
#include <string>

namespace KSM {

// Where score reports go on a platform that has score boards; this platform
// has none, so only a test gives one (to record the reports).
class KIScoreProvider {
public:
    virtual ~KIScoreProvider();
    virtual void ReportScore(const std::string& leaderboardId, long long value) = 0;
};

// One instance through Instance(), living to the end of the program.
class KCScoreService {
public:
    static KCScoreService& Instance();

    KCScoreService() = default;
    KCScoreService(const KCScoreService&) = delete;
    KCScoreService& operator=(const KCScoreService&) = delete;

    // Signs in; true.
    bool SignIn();
    // Handed to the provider; nothing without one (as on this platform).
    void ReportScore(const std::string& leaderboardId, long long value);

    // Not owned; null, the default, sends reports nowhere.
    void SetProvider(KIScoreProvider* provider) { m_provider = provider; }
    KIScoreProvider* GetProvider() const { return m_provider; }

    // Set at creation; the game clears it right after signing in.
    void SetFirst(bool first) { m_first = first; }
    bool IsFirst() const { return m_first; }
    bool IsSignedIn() const { return m_signedIn; }

private:
    bool m_first = true;
    bool m_signedIn = false;
    KIScoreProvider* m_provider = nullptr;  // not owned
};

}  // namespace KSM

/*
 * Forwards score reports to the provider, if one is set; signing in only sets a flag, which
 * reporting does not check.
 */
#include "score_service.h"

namespace KSM {

KCScoreService& KCScoreService::Instance() {
    static KCScoreService service;
    return service;
}

bool KCScoreService::SignIn() {
    m_signedIn = true;
    return true;
}

KIScoreProvider::~KIScoreProvider() = default;

void KCScoreService::ReportScore(const std::string& leaderboardId, long long value) {
    if (m_provider) m_provider->ReportScore(leaderboardId, value);
}

}  // namespace KSM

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

void KCScoreService::ReportScore(const std::string&, long long) {}

}  // namespace KSM

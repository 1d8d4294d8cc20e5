#pragma once
// The score service's reports, kept while a test holds this recorder; the
// service gets its provider back as it was when the recorder goes.

#include <string>
#include <utility>
#include <vector>

#include "engine/services/score_service.h"

namespace game_test {

using ScoreReports = std::vector<std::pair<std::string, long long>>;

class RecordingScores : public KSM::KIScoreProvider {
public:
    RecordingScores() : m_previous(KSM::KCScoreService::Instance().GetProvider()) {
        KSM::KCScoreService::Instance().SetProvider(this);
    }
    ~RecordingScores() override { KSM::KCScoreService::Instance().SetProvider(m_previous); }
    RecordingScores(const RecordingScores&) = delete;
    RecordingScores& operator=(const RecordingScores&) = delete;

    void ReportScore(const std::string& leaderboardId, long long value) override {
        reports.emplace_back(leaderboardId, value);
    }

    ScoreReports reports;

private:
    KSM::KIScoreProvider* m_previous;
};

}  // namespace game_test

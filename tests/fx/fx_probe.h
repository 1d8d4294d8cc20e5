#pragma once
// A live object for the list and queue tests: it writes every message it gets
// and its own deletion into a shared log, and answers with scripted results.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/app/core/globals.h"
#include "engine/fx/live_object.h"

namespace fx_test {

using Log = std::vector<std::string>;

class KCProbe : public KSM::KC_BASE {
public:
    KCProbe(Log* log, std::string tag, float prio = 0.0f, int32_t tickResult = 0)
        : m_log(log), m_tag(std::move(tag)), m_tickResult(tickResult) {
        name = m_tag;
        priority = prio;
    }
    ~KCProbe() override { m_log->push_back("~" + m_tag); }

    int32_t Message(int32_t id, float, float, float, intptr_t data) override {
        m_log->push_back(m_tag + ":" + std::to_string(id));
        lastData = data;
        if (onMessage) return onMessage(id);
        if (id == KSM::KM_TICK) return m_tickResult;
        if (id == KSM::KM_DRAW) return drawResult;
        return otherResult;
    }

    // Runs instead of the scripted results when set.
    std::function<int32_t(int32_t id)> onMessage;
    int32_t drawResult = 0;
    int32_t otherResult = 0;
    intptr_t lastData = 0;

private:
    Log* m_log;
    std::string m_tag;
    int32_t m_tickResult;
};

// The log as one line, entries separated by blanks.
inline std::string Joined(const Log& log) {
    std::string out;
    for (const std::string& entry : log) out += (out.empty() ? "" : " ") + entry;
    return out;
}

// Sends message 1 to one object with the given frame time.
inline int32_t TickWith(KSM::KC_BASE& object, float dt) {
    KSM::gFrameTime = dt;
    return object.Message(KSM::KM_TICK, 0.0f, 0.0f, 0.0f, 0);
}

}  // namespace fx_test

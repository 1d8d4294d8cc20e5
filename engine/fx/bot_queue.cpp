#include "bot_queue.h"

#include "engine/app/core/status.h"

namespace KSM {

KCBotQueue::~KCBotQueue() {
    m_updating = false;
    Clear();
    std::vector<KC_BASE*> doomed;
    doomed.swap(m_doomed);
    for (KC_BASE* bot : doomed) delete bot;
}

void KCBotQueue::Add(KC_BASE* bot) {
    if (bot) m_bots.push_back(bot);
}

void KCBotQueue::Clear() {
    if (m_updating) {
        // The front bot may be the one clearing: delete after its tick.
        m_doomed.insert(m_doomed.end(), m_bots.begin(), m_bots.end());
        m_bots.clear();
        return;
    }
    std::deque<KC_BASE*> bots;
    bots.swap(m_bots);
    for (KC_BASE* bot : bots) delete bot;
}

bool KCBotQueue::Update() {
    if (m_bots.empty()) return false;
    const bool outermost = !m_updating;
    m_updating = true;
    // A finished bot hands the frame on to the next one at once.
    while (!m_bots.empty()) {
        KC_BASE* bot = m_bots.front();
        if (bot->Message(KM_TICK, 0.0f, 0.0f, 0.0f, 0) != KS_FINISHED) break;
        if (!m_bots.empty() && m_bots.front() == bot) {
            m_bots.pop_front();
            delete bot;
        }
    }
    if (outermost) {
        m_updating = false;
        std::vector<KC_BASE*> doomed;
        doomed.swap(m_doomed);
        for (KC_BASE* bot : doomed) delete bot;
    }
    return true;
}

}  // namespace KSM

// Runs bots one after another: only the front bot is ticked.
#pragma once

#include <deque>
#include <vector>

#include "live_object.h"

namespace KSM {

// Owns its bots: finished ones are deleted, and Clear and the destructor
// delete the rest. A bot may add bots to, or clear, the queue from inside its
// own tick.
class KCBotQueue {
public:
    KCBotQueue() = default;
    ~KCBotQueue();
    KCBotQueue(const KCBotQueue&) = delete;
    KCBotQueue& operator=(const KCBotQueue&) = delete;

    // Appends at the back (null is ignored).
    void Add(KC_BASE* bot);
    // Deletes every bot, front first.
    void Clear();
    // False when empty. Otherwise message 1 to the front bot; when it reports
    // -113 it is deleted and the next bot gets its first tick at once.
    // -109 means nothing here. True.
    bool Update();

    size_t Size() const { return m_bots.size(); }
    bool Empty() const { return m_bots.empty(); }
    KC_BASE* Front() const { return m_bots.empty() ? nullptr : m_bots.front(); }

private:
    std::deque<KC_BASE*> m_bots;
    bool m_updating = false;
    std::vector<KC_BASE*> m_doomed;  // cleared during Update, deleted when it ends
};

}  // namespace KSM

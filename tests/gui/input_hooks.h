#pragma once
// The engine's input callback slots, pointed at a fixture's own functions for
// the length of a test and put back afterwards.

#include <utility>
#include <vector>

#include "engine/app/core/callback.h"

namespace input_hooks {

class KCInputHooks {
public:
    explicit KCInputHooks(const char* name) : m_name(name) {}
    ~KCInputHooks() { Restore(); }
    KCInputHooks(const KCInputHooks&) = delete;
    KCInputHooks& operator=(const KCInputHooks&) = delete;

    // Points the slot at a new record for `f`, keeping what it held.
    void Install(KSM::KCCallback*& slot, KSM::KCCallbackFunc f) {
        m_installed.emplace_back(&slot, slot);
        slot = KSM::KCCallback::Create(f, m_name);
    }

    // Deletes the records made here and puts back what the slots held.
    void Restore() {
        for (auto& slot : m_installed) {
            delete *slot.first;
            *slot.first = slot.second;
        }
        m_installed.clear();
    }

private:
    const char* m_name;
    std::vector<std::pair<KSM::KCCallback**, KSM::KCCallback*>> m_installed;
};

}  // namespace input_hooks

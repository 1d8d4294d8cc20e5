#include "bot_list.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/app/core/status.h"

namespace KSM {

namespace {

// Sort key: a NaN priority sorts like the lowest one, so the order stays a
// strict weak ordering whatever the objects hold.
float SortKey(const KC_BASE* object) {
    if (!object || std::isnan(object->priority)) return -std::numeric_limits<float>::infinity();
    return object->priority;
}

}  // namespace

bool PassesFilter(uint8_t group, uint8_t value, int32_t mode) {
    switch (mode) {
        case KS_FILTER_LESS_EQUAL: return group <= value;
        case KS_FILTER_EQUAL: return group == value;
        case KS_FILTER_GREATER_EQUAL: return group >= value;
        case KS_FILTER_NOT_EQUAL: return group != value;
        default: return true;
    }
}

KCBotList::~KCBotList() {
    m_passDepth = 0;
    Clear();
    std::vector<KC_BASE*> doomed;
    doomed.swap(m_doomed);
    for (KC_BASE* object : doomed) delete object;
}

void KCBotList::Add(KC_BASE* object) {
    if (object) m_objects.push_back(object);
}

bool KCBotList::Remove(KC_BASE* object) {
    if (!object) return false;
    auto it = std::find(m_objects.begin(), m_objects.end(), object);
    if (it == m_objects.end()) return false;
    if (object == m_current) m_current = nullptr;
    if (object == m_previous) m_previous = nullptr;
    if (m_passDepth > 0) {
        // A pass walks the slots by index: empty this one, compact later.
        *it = nullptr;
        m_holes = true;
    } else {
        m_objects.erase(it);
    }
    return true;
}

void KCBotList::Clear() {
    m_current = nullptr;
    m_previous = nullptr;
    if (m_passDepth > 0) {
        // An object of this list is running (it may be the one clearing):
        // nothing is deleted before the pass is over.
        for (KC_BASE*& object : m_objects) {
            if (object) m_doomed.push_back(object);
            object = nullptr;
        }
        m_holes = true;
        return;
    }
    // Take the objects out first: their destructors may use the list.
    std::vector<KC_BASE*> objects;
    objects.swap(m_objects);
    for (KC_BASE* object : objects) delete object;
}

void KCBotList::Update() {
    if (Empty()) return;
    m_current = nullptr;
    BeginPass();
    // The length is read again at every step: objects appended by the pass are
    // visited by it. Slots are never erased while a pass runs.
    for (size_t i = 0; i < m_objects.size(); ++i) {
        KC_BASE* object = m_objects[i];
        if (!object) continue;
        m_previous = m_current ? m_current : object;
        m_current = object;
        if (object->priority > m_previous->priority && m_outOfOrder < 255) ++m_outOfOrder;
        if (!PassesFilter(object->updateGroup, m_updateValue, m_updateMode)) continue;

        const int32_t result = object->Message(KM_TICK, 0.0f, 0.0f, 0.0f, 0);
        if (result == KS_FINISHED) {
            // Unless the object was taken out (removed or cleared) during its
            // own tick, it is ours to delete.
            if (m_objects[i] == object) {
                m_objects[i] = nullptr;
                m_holes = true;
                if (m_passDepth == 1)
                    delete object;
                else
                    m_doomed.push_back(object);
            }
            m_current = nullptr;
        } else if (result == KS_STOP) {
            // The rest waits for the next frame; the order is fixed then.
            EndPass();
            return;
        }
    }
    EndPass();
    if (m_outOfOrder >= 1) Sort();
    m_outOfOrder = 0;
}

void KCBotList::Draw() {
    if (Empty()) return;
    BeginPass();
    for (size_t i = m_objects.size(); i-- > 0;) {
        KC_BASE* object = m_objects[i];
        if (!object) continue;
        if (!PassesFilter(object->drawGroup, m_drawValue, m_drawMode)) continue;
        if (object->Message(KM_DRAW, 0.0f, 0.0f, 0.0f, 0) == KS_STOP) break;
    }
    EndPass();
}

int32_t KCBotList::Send(int32_t id, float a, float b, float c, intptr_t data, const char* name,
                        const char* lastName, uint32_t idFilter) {
    int32_t result = 0;
    BeginPass();
    for (size_t i = 0; i < m_objects.size(); ++i) {
        KC_BASE* object = m_objects[i];
        if (!object) continue;
        if (name && object->name != name) continue;
        if (lastName && object->lastName != lastName) continue;
        if (idFilter != 0 && object->id != idFilter) continue;
        result = object->Message(id, a, b, c, data);
    }
    EndPass();
    return result;
}

void KCBotList::Sort() {
    if (m_passDepth > 0) {
        // Reordering under a running pass would skip or repeat objects.
        m_sortPending = true;
        return;
    }
    std::stable_sort(m_objects.begin(), m_objects.end(), [](const KC_BASE* x, const KC_BASE* y) {
        return SortKey(x) > SortKey(y);
    });
}

size_t KCBotList::Size() const {
    if (!m_holes) return m_objects.size();
    return size_t(std::count_if(m_objects.begin(), m_objects.end(),
                                [](const KC_BASE* object) { return object != nullptr; }));
}

KC_BASE* KCBotList::At(size_t index) const {
    if (!m_holes) return index < m_objects.size() ? m_objects[index] : nullptr;
    for (KC_BASE* object : m_objects) {
        if (!object) continue;
        if (index == 0) return object;
        --index;
    }
    return nullptr;
}

bool KCBotList::Contains(const KC_BASE* object) const {
    return object && std::find(m_objects.begin(), m_objects.end(), object) != m_objects.end();
}

void KCBotList::EndPass() {
    if (--m_passDepth > 0) return;
    if (m_holes) {
        m_objects.erase(std::remove(m_objects.begin(), m_objects.end(), nullptr), m_objects.end());
        m_holes = false;
    }
    if (m_objects.empty()) m_objects.shrink_to_fit();
    // Deleted after the pass, when none of them can still be running.
    std::vector<KC_BASE*> doomed;
    doomed.swap(m_doomed);
    for (KC_BASE* object : doomed) delete object;
    if (m_sortPending) {
        m_sortPending = false;
        Sort();
    }
}

}  // namespace KSM

// A priority-ordered list of live objects with an update pass (message 1), a
// draw pass (message 2) and a filtered broadcast of any other message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "live_object.h"

namespace KSM {

// Filter modes: how an object's group is compared with the filter value
// (unsigned 8-bit). Any other mode passes every object.
enum KS_FILTER_MODE : int32_t {
    KS_FILTER_LESS_EQUAL = 2,
    KS_FILTER_EQUAL = 3,
    KS_FILTER_GREATER_EQUAL = 5,
    KS_FILTER_NOT_EQUAL = 6,
};

// True when the group passes a filter of the given value and mode.
bool PassesFilter(uint8_t group, uint8_t value, int32_t mode);

// The list owns its objects: the update pass deletes the ones that report
// -113, Clear deletes all of them, and so does the destructor. Objects may add
// objects, remove objects or clear the list from inside its own passes: such
// slots are emptied at once and the list is compacted when the pass ends.
// Main thread only.
class KCBotList {
public:
    KCBotList() = default;
    ~KCBotList();
    KCBotList(const KCBotList&) = delete;
    KCBotList& operator=(const KCBotList&) = delete;

    // Appends at the back (null is ignored); the next update pass that finds
    // the order broken sorts the list.
    void Add(KC_BASE* object);
    // Takes the object out without deleting it (the caller owns it then);
    // false when it is not in the list.
    bool Remove(KC_BASE* object);
    // Deletes every object, first to last, and empties the list.
    void Clear();

    // Message 1 to every object that passes the update filter, front first.
    void Update();
    // Message 2 to every object that passes the draw filter, back first (so
    // the highest priority ends on top).
    void Draw();
    // Message id to every object that matches the filters (null name, null
    // last name and id filter 0 apply no filter). -109 does not stop it and
    // -113 deletes nothing. The result of the last receiver, 0 when none.
    int32_t Send(int32_t id, float a = 0.0f, float b = 0.0f, float c = 0.0f, intptr_t data = 0,
                 const char* name = nullptr, const char* lastName = nullptr,
                 uint32_t idFilter = 0);
    // Highest priority first (not stable).
    void Sort();

    void SetUpdateFilter(uint8_t value, int32_t mode) { m_updateValue = value; m_updateMode = mode; }
    void SetDrawFilter(uint8_t value, int32_t mode) { m_drawValue = value; m_drawMode = mode; }
    uint8_t GetUpdateFilterValue() const { return m_updateValue; }
    int32_t GetUpdateFilterMode() const { return m_updateMode; }
    uint8_t GetDrawFilterValue() const { return m_drawValue; }
    int32_t GetDrawFilterMode() const { return m_drawMode; }

    // Objects in the list (slots emptied during a running pass not counted).
    size_t Size() const;
    bool Empty() const { return Size() == 0; }
    // The i-th object in list order, null past the end (or for a slot emptied
    // during a running pass).
    KC_BASE* At(size_t index) const;
    bool Contains(const KC_BASE* object) const;
    // The object the running pass is visiting (null between passes).
    KC_BASE* GetCurrent() const { return m_current; }
    // Places found out of order by the update passes since the last sort.
    uint8_t GetOutOfOrderCount() const { return m_outOfOrder; }

private:
    void BeginPass() { ++m_passDepth; }
    void EndPass();

    KC_BASE* m_current = nullptr;
    uint8_t m_outOfOrder = 0;
    KC_BASE* m_previous = nullptr;
    uint8_t m_updateValue = 1;
    int32_t m_updateMode = KS_FILTER_GREATER_EQUAL;
    uint8_t m_drawValue = 1;
    int32_t m_drawMode = KS_FILTER_GREATER_EQUAL;
    std::vector<KC_BASE*> m_objects;

    // Pass bookkeeping: nesting depth, whether slots were emptied, objects
    // whose deletion waits for the outermost pass to end, a sort asked for
    // while a pass ran.
    int32_t m_passDepth = 0;
    bool m_holes = false;
    bool m_sortPending = false;
    std::vector<KC_BASE*> m_doomed;
};

}  // namespace KSM

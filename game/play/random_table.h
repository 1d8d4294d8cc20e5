// A weighted table of named types, drawn from a generator of its own that is
// seeded from the calendar clock before every draw.
#pragma once

#include "engine/base/random.h"

#include <pugixml.hpp>

#include <cstdint>
#include <string>
#include <vector>

class KCRandomTable {
public:
    struct Entry {
        std::string type;
        float probability = 0.0f;
    };

    // One entry per child element (its name does not matter), from the
    // attributes "type" and "probability", in file order. Replaces the table.
    void LoadXml(const pugi::xml_node& element);
    void Add(const std::string& type, float probability);
    void Clear() { m_entries.clear(); }

    // Seeds with the calendar time in whole seconds times 1000, then draws.
    std::string Pick();
    // The same from a given seed.
    std::string PickSeeded(uint32_t seed);
    // The entry for a draw r: the first whose running sum of probabilities
    // exceeds r; the empty type when none does.
    std::string TypeFor(float r) const;

    // A further draw without reseeding, by weight among the entries whose
    // type begins with the prefix (entries of no positive weight never come);
    // empty when there is none.
    std::string PickWithPrefix(const std::string& prefix);

    static uint32_t ClockSeed();

    const std::vector<Entry>& GetEntries() const { return m_entries; }

private:
    KSM::KCRandom m_random;
    std::vector<Entry> m_entries;
};

/*
 * Draws a type by adding up weights in table order until the running sum passes a random number.
 * Pick and PickSeeded seed the generator and compare against a number from 0 to 1, so weights that
 * sum to less leave a share of empty results. PickWithPrefix goes on from the state the last draw
 * left and scales its number by the total of the eligible weights.
 */
#include "game/play/random_table.h"

#include "engine/base/text.h"

#include <ctime>

void KCRandomTable::LoadXml(const pugi::xml_node& element) {
    m_entries.clear();
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        Add(child.attribute("type").value(), KSM::StringToFloat(child.attribute("probability").value()));
    }
}

void KCRandomTable::Add(const std::string& type, float probability) { m_entries.push_back({type, probability}); }

uint32_t KCRandomTable::ClockSeed() {
    // Whole seconds times 1000, kept to 32 bits.
    return static_cast<uint32_t>(static_cast<unsigned long long>(std::time(nullptr)) * 1000ull);
}

std::string KCRandomTable::Pick() { return PickSeeded(ClockSeed()); }

std::string KCRandomTable::PickSeeded(uint32_t seed) {
    m_random.SetSeed(seed);
    return TypeFor(m_random.GetFloat(0.0f, 1.0f));
}

// With weights 0.5 and 0.3, a draw of 0.6 gives the second entry (0.8 exceeds it) and 0.9 gives
// the empty type.
std::string KCRandomTable::TypeFor(float r) const {
    float sum = 0.0f;
    for (const Entry& entry : m_entries) {
        sum += entry.probability;
        if (sum > r)
            return entry.type;
    }
    return std::string();
}

std::string KCRandomTable::PickWithPrefix(const std::string& prefix) {
    const auto eligible = [&prefix](const Entry& entry) {
        return entry.type.compare(0, prefix.size(), prefix) == 0 && entry.probability > 0.0f;
    };
    double total = 0.0;
    for (const Entry& entry : m_entries)
        if (eligible(entry))
            total += entry.probability;
    // Past this point at least one entry is eligible, so last is set when the loop below ends.
    if (!(total > 0.0))
        return std::string();
    const double r = static_cast<double>(m_random.GetFloat(0.0f, 1.0f)) * total;
    double sum = 0.0;
    const Entry* last = nullptr;
    for (const Entry& entry : m_entries) {
        if (!eligible(entry))
            continue;
        sum += entry.probability;
        last = &entry;
        if (sum > r)
            return entry.type;
    }
    // r at the very top of the range.
    return last->type;
}

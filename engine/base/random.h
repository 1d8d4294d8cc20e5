// The engine's linear congruential generator. The shared instance is never
// seeded, so every run draws the same sequence.
#pragma once

#include <cstdint>

namespace KSM {

class KCRandom {
public:
    explicit KCRandom(uint32_t seed = 0) : m_state(seed) {}

    // The shared generator (state 0 on first use).
    static KCRandom& Instance();

    void SetSeed(uint32_t seed) { m_state = seed; }
    uint32_t GetState() const { return m_state; }

    // low included, high excluded; equal bounds give low without a step.
    uint32_t GetInt(uint32_t low, uint32_t high);
    // Both bounds reachable.
    float GetFloat(float low, float high);

private:
    void Step() { m_state = m_state * 1664525u + 1013904223u; }

    uint32_t m_state;
};

}  // namespace KSM

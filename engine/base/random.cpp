/*
 * Draws integers and floats by advancing one 32-bit state, so both kinds of draw share a single
 * sequence.
 */
#include "random.h"

namespace KSM {

KCRandom& KCRandom::Instance() {
    static KCRandom instance;
    return instance;
}

uint32_t KCRandom::GetInt(uint32_t low, uint32_t high) {
    if (low == high) return low;
    Step();
    return low + m_state % (high - low);
}

float KCRandom::GetFloat(float low, float high) {
    Step();
    // The upper 16 bits, 0 to 65535, are scaled to about 0 to 1.
    return static_cast<float>(m_state >> 16) * 1.5259022e-5f * (high - low) + low;
}

}  // namespace KSM

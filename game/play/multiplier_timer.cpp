#include "game/play/multiplier_timer.h"

#include "engine/app/core/globals.h"

#include <cfloat>
#include <cmath>
#include <cstdint>

namespace {

// Beyond this the level is not searched (gains that never run out).
constexpr uint32_t kLevelCeiling = 0x7fffffffu;

}  // namespace

void gcMultiplierTimer::Init(uint32_t count, float gain, float step) {
    m_count = count;
    m_gain = gain;
    m_step = step;

    // Levels past the last positive gain would need credit that no move can
    // add (and would stall the search), so the level stops there.
    if (!std::isfinite(gain) || !std::isfinite(step) || !(gain > 0.0f)) {
        m_lastLevel = 1;
    } else if (!(step > 0.0f)) {
        m_lastLevel = 0;
    } else {
        const double steps = std::ceil(static_cast<double>(gain) / step);
        uint32_t last = steps >= kLevelCeiling ? kLevelCeiling : static_cast<uint32_t>(steps < 1.0 ? 1.0 : steps);
        // Settle float rounding at the edge: d(last) > 0 and d(last + 1) <= 0.
        for (int i = 0; i < 4 && last > 1 && !(Gain(last) > 0.0f); ++i)
            --last;
        for (int i = 0; i < 4 && last < kLevelCeiling && Gain(last + 1) > 0.0f; ++i)
            ++last;
        m_lastLevel = last;
    }
}

void gcMultiplierTimer::Reset() {
    m_level = 1;
    m_fraction = 0.0f;
    m_time = 0.0f;
}

float gcMultiplierTimer::Gain(uint32_t level) const {
    return m_gain - static_cast<float>(level - 1) * m_step;
}

float gcMultiplierTimer::Threshold(uint32_t level) const {
    const double n = level;
    const double sum = n * m_gain - static_cast<double>(m_step) * n * (n - 1.0) / 2.0;
    return static_cast<float>(static_cast<double>(m_count) * sum);
}

void gcMultiplierTimer::AddTime() {
    const float next = m_time + Gain(m_level);
    m_time = next > 0.0f ? (next < FLT_MAX ? next : FLT_MAX) : 0.0f;
}

bool gcMultiplierTimer::Update() { return Update(KSM::gFrameTime); }

bool gcMultiplierTimer::Update(float frameTime) {
    if (!(m_time > 0.0f))
        return false;
    m_time -= frameTime;
    if (m_time < 0.0f)
        m_time = 0.0f;
    if (UpdateLevel())
        return true;
    return UpdateFraction();
}

bool gcMultiplierTimer::UpdateLevel() {
    const uint32_t level = FindLevel();
    if (level == m_level)
        return false;
    m_level = level;
    return true;
}

bool gcMultiplierTimer::UpdateFraction() {
    float fraction = 0.0f;
    const float span = static_cast<float>(m_count) * Gain(m_level);
    if (m_count > 0 && span > 0.0f && std::isfinite(span)) {
        fraction = (m_time - Threshold(m_level - 1)) / span;
        if (!(fraction > 0.0f))
            fraction = 0.0f;
        else if (fraction > 1.0f)
            fraction = 1.0f;
    }
    if (fraction == m_fraction)
        return false;
    m_fraction = fraction;
    return true;
}

// The smallest level n with T < S(n). Within the levels of positive gain S
// rises with n, so a bisection finds it without walking level by level.
uint32_t gcMultiplierTimer::FindLevel() const {
    if (m_count == 0 || m_lastLevel == 1)
        return 1;
    const auto below = [this](uint32_t n) { return m_time < Threshold(n); };
    uint32_t high = m_lastLevel;
    if (high == 0) {
        high = 1;
        while (high < kLevelCeiling && !below(high))
            high = high > kLevelCeiling / 2 ? kLevelCeiling : high * 2;
    }
    if (!below(high))
        return high;
    uint32_t low = 1;  // smallest candidate
    while (low < high) {
        const uint32_t mid = low + (high - low) / 2;
        if (below(mid))
            high = mid;
        else
            low = mid + 1;
    }
    return low;
}

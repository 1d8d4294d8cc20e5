/*
 * Measures the time between Tick calls on the millisecond clock and gives it out in seconds.
 */
#include "frame_timer.h"

#include "engine/app/core/clock.h"

namespace KSM {

KCFrameTimer* gFrameTimer = nullptr;

KCFrameTimer::KCFrameTimer() : KCFrameTimer(nullptr) {}

KCFrameTimer::KCFrameTimer(float* target) : m_target(target) {
    m_start = m_current = m_previous = GetTimeMs();
}

float KCFrameTimer::Tick() {
    m_current = GetTimeMs();
    m_frameMs = m_current - m_previous;  // unsigned: a wrap of the clock still gives the difference
    m_frameSeconds = static_cast<float>(m_frameMs) / 1000.0f;
    // With a maximum of 0.1, a 250 ms frame counts as 0.1 s, in the total too, while m_frameMs
    // stays 250.
    if (m_maxSeconds != 0.0f && m_frameSeconds > m_maxSeconds) m_frameSeconds = m_maxSeconds;
    m_previous = m_current;
    if (m_target != nullptr) *m_target = m_frameSeconds;
    m_totalSeconds += m_frameSeconds;
    return m_frameSeconds;
}

}  // namespace KSM

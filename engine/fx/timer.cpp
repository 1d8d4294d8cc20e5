#include "timer.h"

#include "engine/app/core/globals.h"

namespace KSM {

KCTimer::KCTimer(float period, intptr_t context, Callback function)
    : m_context(context), m_function(function), m_period(period) {}

int32_t KCTimer::Message(int32_t id, float, float, float, intptr_t) {
    if (id == KM_TICK) {
        if (!m_running) return 0;
        m_elapsed += gFrameTime;
        if (m_elapsed >= m_period) {
            // Stopped before the call: the function may end the timer's owner.
            m_running = false;
            m_elapsed = 0.0f;
            if (m_function) m_function(m_context);
        }
    } else if (id == KM_FINISH_NOW) {
        m_elapsed = m_period;
    }
    return 0;
}

}  // namespace KSM

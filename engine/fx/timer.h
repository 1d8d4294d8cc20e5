// A one-shot countdown that calls a function when it expires.
#pragma once

#include <cstdint>

#include "live_object.h"

namespace KSM {

class KCTimer : public KC_BASE {
public:
    using Callback = void (*)(intptr_t context);

    // Running, elapsed 0. The function may be null.
    KCTimer(float period, intptr_t context, Callback function);

    // 1: counts gFrameTime; once elapsed reaches the period it calls the
    // function and stops. 45: the next tick fires a running timer. The result
    // is always 0: a timer stays in its list after it has fired.
    int32_t Message(int32_t id, float a, float b, float c, intptr_t data) override;

    bool IsRunning() const { return m_running; }
    float GetPeriod() const { return m_period; }
    float GetElapsed() const { return m_elapsed; }

private:
    intptr_t m_context;
    Callback m_function;
    float m_period;
    float m_elapsed = 0.0f;
    bool m_running = true;
};

}  // namespace KSM

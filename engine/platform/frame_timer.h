#pragma once
// Frame time on the millisecond clock (engine/app/core/clock.h).

#include <cstdint>

namespace KSM {

class KCFrameTimer {
public:
    // All times start at now, no output target.
    KCFrameTimer();
    // The same, writing every tick's frame seconds to *target (gFrameTime for
    // the global timer).
    explicit KCFrameTimer(float* target);

    // Frame seconds since the previous tick (unsigned millisecond difference,
    // so a wrap of the clock is harmless), cut to the maximum when one is set;
    // written to the target and added to the total.
    float Tick();
    // The current tick time in seconds.
    double GetTime() const { return m_current / 1000.0; }

    void SetTarget(float* target) { m_target = target; }
    // 0 (the default) means no maximum.
    void SetMaxFrameTime(float seconds) { m_maxSeconds = seconds; }
    float GetTotalTime() const { return m_totalSeconds; }
    float GetFrameTime() const { return m_frameSeconds; }
    uint32_t GetFrameMs() const { return m_frameMs; }

private:
    float* m_target = nullptr;
    uint32_t m_start = 0;
    uint32_t m_current = 0;
    uint32_t m_previous = 0;
    float m_totalSeconds = 0.0f;
    float m_frameSeconds = 0.0f;
    float m_maxSeconds = 0.0f;
    uint32_t m_frameMs = 0;
};

// The global frame timer (its target is gFrameTime), set by the application.
extern KCFrameTimer* gFrameTimer;

}  // namespace KSM

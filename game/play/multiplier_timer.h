// The score multiplier: quick moves build up seconds of credit, the credit
// runs down with time, and the credit decides the multiplier level.
#pragma once

#include <cstdint>

class gcMultiplierTimer {
public:
    // count: scored moves that make up one level; gain: seconds a move adds
    // at level 1; step: how much less each higher level adds.
    void Init(uint32_t count, float gain, float step);
    void Reset();

    uint32_t GetLevel() const { return m_level; }
    float GetFraction() const { return m_fraction; }
    float GetTime() const { return m_time; }

    // One scored move: the credit grows by the current level's gain.
    void AddTime();
    // Once per frame with gFrameTime; true when the level or fraction changed.
    bool Update();
    // The same with an explicit frame time.
    bool Update(float frameTime);

    bool UpdateLevel();
    bool UpdateFraction();

    // Seconds a move adds at level k, d(k) = gain - (k - 1) * step.
    float Gain(uint32_t level) const;
    // Credit needed to pass level n, S(n) = count * (d(1) + ... + d(n)).
    float Threshold(uint32_t level) const;
    // The highest level the credit can reach: the last with a positive gain,
    // 1 when there is none. 0 stands for "no limit" (gains never run out).
    uint32_t LastLevel() const { return m_lastLevel; }

private:
    uint32_t FindLevel() const;

    uint32_t m_count = 0;
    float m_gain = 0.0f;
    float m_step = 0.0f;
    uint32_t m_level = 1;
    float m_fraction = 0.0f;
    float m_time = 0.0f;
    uint32_t m_lastLevel = 1;
};

// One card flight: how long it takes, where it starts and ends, the range
// its start delay is drawn from and the half-turns it adds on the way.
#pragma once

#include <pugixml.hpp>

#include "engine/base/types.h"

class gcCardFly {
public:
    gcCardFly() = default;

    // Attributes "time", "turnover" (x y z half-turns), "delayminmax" (min
    // max seconds); a missing or short one leaves its value.
    void Load(const pugi::xml_node& element);

    // Start and end; the end turns on by the turnover (half-turns times pi).
    void SetPath(const KSM::KS_TRANSFORM& from, const KSM::KS_TRANSFORM& to);
    // The same with the given half-turns instead of the turnover.
    void SetPathAngles(const KSM::KS_TRANSFORM& from, const KSM::KS_TRANSFORM& to,
                       const KSM::KS_VECTOR3& halfTurns);
    // The same turning back: the turnover is taken off.
    void SetPathReverse(const KSM::KS_TRANSFORM& from, const KSM::KS_TRANSFORM& to);

    // Uniform in [min, max] from the shared generator.
    float GetRandomDelay() const;
    const KSM::KS_VECTOR2& GetDelayRange() const { return m_delay; }
    void SetDelayRange(const KSM::KS_VECTOR2& range) { m_delay = range; }
    float GetTime() const { return m_time; }
    void SetTime(float time) { m_time = time; }
    const KSM::KS_VECTOR3& GetTurnover() const { return m_turnover; }
    const KSM::KS_TRANSFORM& GetStartTransform() const { return m_start; }
    const KSM::KS_TRANSFORM& GetEndTransform() const { return m_end; }

private:
    void SetPathTurned(const KSM::KS_TRANSFORM& from, const KSM::KS_TRANSFORM& to,
                       const KSM::KS_VECTOR3& halfTurns, float sign);

    float m_time = 0.0f;
    KSM::KS_TRANSFORM m_start;
    KSM::KS_TRANSFORM m_end;
    KSM::KS_VECTOR2 m_delay;
    KSM::KS_VECTOR3 m_turnover;
};

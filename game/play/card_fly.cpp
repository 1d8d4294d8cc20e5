/*
 * Holds the settings of a flight and works out its end points; the three path setters differ only
 * in the half-turns and sign they hand to SetPathTurned.
 */
#include "card_fly.h"

#include "engine/base/random.h"
#include "engine/base/text.h"

namespace {
constexpr float kPi = 3.14159265358979323846f;
}

void gcCardFly::Load(const pugi::xml_node& element) {
    if (pugi::xml_attribute a = element.attribute("time")) m_time = KSM::StringToFloat(a.value());
    if (pugi::xml_attribute a = element.attribute("turnover")) m_turnover.Parse(a.value());
    if (pugi::xml_attribute a = element.attribute("delayminmax")) m_delay.Parse(a.value());
}

void gcCardFly::SetPath(const KSM::KS_TRANSFORM& from, const KSM::KS_TRANSFORM& to) {
    SetPathTurned(from, to, m_turnover, 1.0f);
}

void gcCardFly::SetPathAngles(const KSM::KS_TRANSFORM& from, const KSM::KS_TRANSFORM& to,
                              const KSM::KS_VECTOR3& halfTurns) {
    SetPathTurned(from, to, halfTurns, 1.0f);
}

void gcCardFly::SetPathReverse(const KSM::KS_TRANSFORM& from, const KSM::KS_TRANSFORM& to) {
    SetPathTurned(from, to, m_turnover, -1.0f);
}

// The turn is added to the rotation of the given end. If that end carries the card's current
// rotation, a y turnover of 1 takes 0 to pi, and a reverse path from there takes pi back to 0.
void gcCardFly::SetPathTurned(const KSM::KS_TRANSFORM& from, const KSM::KS_TRANSFORM& to,
                              const KSM::KS_VECTOR3& halfTurns, float sign) {
    m_start = from;
    m_end = to;
    m_end.rotation.x += sign * halfTurns.x * kPi;
    m_end.rotation.y += sign * halfTurns.y * kPi;
    m_end.rotation.z += sign * halfTurns.z * kPi;
}

// Each call draws anew; a range with equal ends fixes the delay.
float gcCardFly::GetRandomDelay() const { return KSM::KCRandom::Instance().GetFloat(m_delay.x, m_delay.y); }

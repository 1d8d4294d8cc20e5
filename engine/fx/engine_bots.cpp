/*
 * Drives one target per bot (a position, a mesh colour, an integer, a transform or a float) from
 * KM_TICK messages and gFrameTime. Except for the swing, a bot ends by writing the exact final
 * value, dropping its target and invoking its finish record once. KM_FINISH_NOW jumps to the end
 * but gives 0, so the bot stays in its list until the next tick gives KS_FINISHED. Targets are raw
 * pointers used on later ticks and must stay valid until the bot has ended.
 */
#include "engine_bots.h"

#include <cmath>
#include <new>
#include <utility>

#include "engine/app/core/status.h"
#include "engine/render/mesh.h"

namespace KSM {

namespace {

// Allocation failures of a factory give null, whichever allocation failed.
template <typename T, typename... Args>
T* MakeBot(Args&&... args) {
    try {
        return new T(std::forward<Args>(args)...);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Invokes a copy: the callee may replace or end the record's holder.
void InvokeCopy(const KCCallback& record) {
    KCCallback copy = record;
    KCCallback::Invoke(&copy, 0);
}

// Gives start + delta * elapsed / time: a start of 200 and a delta of -100, at 0.5 of 2, give 175.
// The caller must have ruled out a time of 0.
int32_t ColorChannel(int32_t delta, float elapsed, float time, int32_t start) {
    return TruncToInt32(float(delta) * elapsed / time + float(start)) & 0xFF;
}

}  // namespace

// ---------------------------------------------------------------- shared part

KC_ENGINE_BOT::KC_ENGINE_BOT(const char* kindName) {
    name = kindName;
    priority = KS_ENGINE_BOT_PRIORITY;
    // Group 0 fails the default draw filter of a KCBotList (at least 1), so its draw pass skips
    // these bots.
    drawGroup = 0;
}

void KC_ENGINE_BOT::SetFinishCallback(const KCCallback* record) {
    if (record) m_finish = *record;
}

int32_t KC_ENGINE_BOT::HandleSetFinish(intptr_t data) {
    // The message carries the record's address as an integer. The record is copied, so it need
    // only live for the call; a null keeps the earlier one.
    SetFinishCallback(reinterpret_cast<const KCCallback*>(data));
    return 0;
}

void KC_ENGINE_BOT::InvokeFinish() {
    if (m_finished) return;
    // Set before the call, so a callback that sends KM_FINISH_NOW back to this bot cannot run the
    // record again.
    m_finished = true;
    InvokeCopy(m_finish);
}

// ---------------------------------------------------------------- bot_move

KC_BOT_MOVE::KC_BOT_MOVE(KS_TRANSFORM* target, float time, float speed, float endX, float endY,
                         float endZ, float delay)
    : KC_ENGINE_BOT("bot_move"),
      m_target(target),
      m_end(endX, endY, endZ),
      m_delay(delay),
      m_time(time),
      m_speed(speed) {
    // During a delay the target may still be moved, so its position is not read yet; TakeStart
    // replaces the duration set here.
    if (m_delay > 0.0f) {
        m_duration = m_time;
        if (m_time == 0.0f) m_duration = 1.0f;  // the real one is known when the delay runs out
        m_inverseDuration = m_duration > 0.0f ? 1.0f / m_duration : 0.0f;
    } else {
        TakeStart();
    }
}

KC_BOT_MOVE* KC_BOT_MOVE::Create(KS_TRANSFORM* target, float time, float speed, float endX,
                                 float endY, float endZ, float delay) {
    return MakeBot<KC_BOT_MOVE>(target, time, speed, endX, endY, endZ, delay);
}

void KC_BOT_MOVE::TakeStart() {
    if (m_target) m_start = m_target->position;
    m_duration = m_time;
    // With a time of 0 the speed decides: a distance of 300 at a speed of 150 gives a duration of
    // 2.
    if (m_time == 0.0f) m_duration = m_speed != 0.0f ? (m_end - m_start).Length() / m_speed : 1.0f;
    // A duration of 0 (already at the end) has no inverse: such a bot goes
    // straight to its end.
    m_inverseDuration = m_duration > 0.0f ? 1.0f / m_duration : 0.0f;
}

int32_t KC_BOT_MOVE::Message(int32_t id, float, float, float, intptr_t data) {
    switch (id) {
        case KM_TICK: {
            if (HasFinished()) return KS_FINISHED;
            const float dt = gFrameTime;
            if (m_delay > 0.0f) {
                m_delay -= dt;
                if (m_delay <= 0.0f) TakeStart();
                return 0;
            }
            // The position is written before dt is added. From an elapsed time of 0, a duration of
            // 1 with frames of 0.4 writes at 0, 0.4 and 0.8; the fourth tick finds 1.2 and ends.
            if (m_duration >= m_elapsed) {
                const float t = m_duration > 0.0f ? m_elapsed * m_inverseDuration : 1.0f;
                if (m_target) m_target->position = KS_VECTOR3::Lerp(m_start, m_end, t);
                m_elapsed += dt;
                return 0;
            }
            End();
            return KS_FINISHED;
        }
        case KM_SET_FINISH_CALLBACK: return HandleSetFinish(data);
        case KM_FINISH_NOW: End(); return 0;
        default: return 0;
    }
}

// Serves both the time running out and KM_FINISH_NOW, even during the delay. A second call writes
// nothing to the target, which is null by then. The callback comes last and finds the target at
// its end.
void KC_BOT_MOVE::End() {
    m_delay = 0.0f;
    m_elapsed = m_duration + 1.0f;
    if (m_target) m_target->position = m_end;
    m_target = nullptr;
    InvokeFinish();
}

// ---------------------------------------------------------------- bot_color

KC_BOT_COLOR::KC_BOT_COLOR(KC_MESH* target, float time, uint32_t endColor, float delay)
    : KC_ENGINE_BOT("bot_color"),
      m_target(target),
      m_endColor(endColor),
      m_time(time),
      m_remaining(time),
      m_delay(delay) {
    if (m_delay <= 0.0f) TakeStart();
}

KC_BOT_COLOR* KC_BOT_COLOR::Create(KC_MESH* target, float time, uint32_t endColor, float delay) {
    return MakeBot<KC_BOT_COLOR>(target, time, endColor, delay);
}

void KC_BOT_COLOR::TakeStart() {
    if (!m_target) return;
    m_startColor = m_target->GetColor();
    const uint32_t s = m_startColor.value, e = m_endColor.value;
    // The deltas are signed because a channel can fall: 255 to 128 is -127. Alpha is the top byte,
    // then red, green and blue.
    m_deltaA = int32_t(e >> 24) - int32_t(s >> 24);
    m_deltaR = int32_t((e >> 16) & 0xFF) - int32_t((s >> 16) & 0xFF);
    m_deltaG = int32_t((e >> 8) & 0xFF) - int32_t((s >> 8) & 0xFF);
    m_deltaB = int32_t(e & 0xFF) - int32_t(s & 0xFF);
}

int32_t KC_BOT_COLOR::Message(int32_t id, float, float, float, intptr_t data) {
    switch (id) {
        case KM_TICK: {
            if (HasFinished()) return KS_FINISHED;
            const float dt = gFrameTime;
            if (m_delay > 0.0f) {
                m_delay -= dt;
                if (m_delay <= 0.0f) TakeStart();
                return 0;
            }
            // Tested before painting, so a time of 0 or less ends here and never reaches the
            // division in ColorChannel.
            if (m_remaining <= 0.0f) {
                End();
                return KS_FINISHED;
            }
            if (m_target) {
                const uint32_t s = m_startColor.value;
                const int32_t a = ColorChannel(m_deltaA, m_elapsed, m_time, int32_t(s >> 24));
                const int32_t r = ColorChannel(m_deltaR, m_elapsed, m_time, int32_t((s >> 16) & 0xFF));
                const int32_t g = ColorChannel(m_deltaG, m_elapsed, m_time, int32_t((s >> 8) & 0xFF));
                const int32_t b = ColorChannel(m_deltaB, m_elapsed, m_time, int32_t(s & 0xFF));
                m_target->SetVertexColors(KS_COLOR(uint8_t(a), uint8_t(r), uint8_t(g), uint8_t(b)).value);
            }
            m_elapsed += dt;
            m_remaining -= dt;
            return 0;
        }
        case KM_SET_FINISH_CALLBACK: return HandleSetFinish(data);
        case KM_FINISH_NOW: End(); return 0;
        default: return 0;
    }
}

void KC_BOT_COLOR::End() {
    m_delay = 0.0f;
    m_remaining = 0.0f;
    if (m_target) m_target->SetVertexColors(m_endColor.value);
    m_target = nullptr;
    InvokeFinish();
}

// ---------------------------------------------------------------- bot_sleep

KC_BOT_SLEEP::KC_BOT_SLEEP(int32_t* target, const KCCallback* record, float time, int32_t value)
    : KC_ENGINE_BOT("bot_sleep"), m_target(target), m_value(value), m_remaining(time) {
    SetFinishCallback(record);
}

KC_BOT_SLEEP* KC_BOT_SLEEP::Create(int32_t* target, const KCCallback* record, float time,
                                   int32_t value) {
    return MakeBot<KC_BOT_SLEEP>(target, record, time, value);
}

int32_t KC_BOT_SLEEP::Message(int32_t id, float, float, float, intptr_t data) {
    switch (id) {
        case KM_TICK:
            if (HasFinished()) return KS_FINISHED;
            // The frame is taken off before the test: a time of 0.05 with frames of 0.02 leaves
            // 0.03, 0.01 and -0.01, so the third tick ends it.
            m_remaining -= gFrameTime;
            if (m_remaining > 0.0f) return 0;
            End();
            return KS_FINISHED;
        case KM_SET_FINISH_CALLBACK: return HandleSetFinish(data);
        case KM_FINISH_NOW: End(); return 0;
        default: return 0;
    }
}

void KC_BOT_SLEEP::End() {
    m_remaining = 0.0f;
    // Stored before the callback runs, so the callback can already read it. Without a target the
    // bot is a plain timer.
    if (m_target) *m_target = m_value;
    m_target = nullptr;
    InvokeFinish();
}

// ---------------------------------------------------------------- bot_transform

KC_BOT_TRANSFORM::KC_BOT_TRANSFORM(KS_TRANSFORM* target, const KS_TRANSFORM& end, float time,
                                   float delay)
    : KC_ENGINE_BOT("bot_transform"),
      m_target(target),
      m_endTransform(end.GetWorld()),
      m_delay(delay),
      m_time(time) {
    if (m_delay <= 0.0f) TakeStart();
}

KC_BOT_TRANSFORM* KC_BOT_TRANSFORM::Create(KS_TRANSFORM* target, const KS_TRANSFORM& end,
                                           float time, float delay) {
    return MakeBot<KC_BOT_TRANSFORM>(target, end, time, delay);
}

void KC_BOT_TRANSFORM::SetStartCallback(const KCCallback* record) {
    if (!record) return;
    m_startRecord = *record;
    // Without a delay the constructor has already run TakeStart, before a record could be set, so
    // it is invoked here. While a delay runs it is only stored, and TakeStart invokes it.
    if (m_delay <= 0.0f && !HasFinished()) InvokeCopy(m_startRecord);
}

void KC_BOT_TRANSFORM::TakeStart() {
    if (m_target) m_startTransform = *m_target;
    InvokeCopy(m_startRecord);
}

int32_t KC_BOT_TRANSFORM::Message(int32_t id, float, float, float, intptr_t data) {
    switch (id) {
        case KM_TICK: {
            if (HasFinished()) return KS_FINISHED;
            const float dt = gFrameTime;
            if (m_delay > 0.0f) {
                m_delay -= dt;
                if (m_delay <= 0.0f) TakeStart();
                return 0;
            }
            // Time is added before the mix, unlike in bot_move, so the first tick after the delay
            // already moves the target. At exactly m_time t is 1, and a later tick finishes.
            m_elapsed += dt;
            if (m_elapsed > m_time) {
                Finish();
                return KS_FINISHED;
            }
            // No time means straight to the end.
            const float t = m_time > 0.0f ? m_elapsed / m_time : 1.0f;
            if (m_target) {
                // Each component is mixed alone, rotation included, without wrapping: 350 to 10
                // passes through 180 halfway. The four fields are overwritten on every such tick,
                // so changes made to them elsewhere are lost.
                const auto mix = [t](const KS_VECTOR3& s, const KS_VECTOR3& e) {
                    return KS_VECTOR3(s.x + (e.x - s.x) * t, s.y + (e.y - s.y) * t,
                                      s.z + (e.z - s.z) * t);
                };
                m_target->position = mix(m_startTransform.position, m_endTransform.position);
                m_target->scale = mix(m_startTransform.scale, m_endTransform.scale);
                m_target->rotation = mix(m_startTransform.rotation, m_endTransform.rotation);
                m_target->pivot = mix(m_startTransform.pivot, m_endTransform.pivot);
            }
            return 0;
        }
        case KM_SET_FINISH_CALLBACK: return HandleSetFinish(data);
        case KM_FINISH_NOW: Finish(); return 0;
        default: return 0;
    }
}

// Ending during the delay skips TakeStart, so the start record is not invoked then.
void KC_BOT_TRANSFORM::Finish() {
    if (HasFinished()) return;
    if (m_target) {
        m_target->pivot = m_endTransform.pivot;
        m_target->position = m_endTransform.position;
        m_target->rotation = m_endTransform.rotation;
        m_target->scale = m_endTransform.scale;
    }
    m_target = nullptr;
    m_delay = 0.0f;
    m_elapsed = m_time + 1.0f;
    InvokeFinish();
}

// ---------------------------------------------------------------- bot_swing

KC_BOT_SWING::KC_BOT_SWING(float* target, float amplitude, float period, float decay)
    : m_rest(target ? *target : 0.0f),
      m_target(target),
      m_amplitude(amplitude),
      m_period(period),
      m_decay(decay),
      m_strength(period != 0.0f ? amplitude / period : 0.0f) {
    name = "bot_swing";
    priority = KS_ENGINE_BOT_PRIORITY;
    drawGroup = 0;
}

int32_t KC_BOT_SWING::Message(int32_t id, float, float, float, intptr_t) {
    if (id == KM_TICK) {
        // The negated test also catches a NaN strength. A period of 0 gave a strength of 0, so
        // such a bot ends on its first tick. The summed steps rarely stop exactly at rest, hence
        // the write.
        if (!(m_strength > 0.0f) || !m_target) {
            if (m_target) *m_target = m_rest;
            m_target = nullptr;
            return KS_FINISHED;
        }
        // Summing cos(t / period) * amplitude / period over time traces amplitude * sin(t /
        // period) around the rest value. Without decay, amplitude 10 and period 0.5 start with
        // strength 20, peak near 10 and repeat about every 3.14.
        const float dt = gFrameTime;
        m_elapsed += dt;
        *m_target += std::cos(m_elapsed / m_period) * m_strength * dt;
        // The strength falls in a straight line: 20 with a decay of 5 lasts about 4. With a decay
        // of 0 the swing goes on until KM_FINISH_NOW.
        m_strength -= m_decay * dt;
        return 0;
    }
    // The target returns to rest at once, and the zero strength makes the next tick give
    // KS_FINISHED.
    if (id == KM_FINISH_NOW) {
        m_strength = 0.0f;
        if (m_target) *m_target = m_rest;
        m_target = nullptr;
    }
    return 0;
}

}  // namespace KSM

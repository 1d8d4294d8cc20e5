// The engine bots: live objects that count their own delay, carry a KCCallback
// record for their end, run before everything else (priority 3.4e38) and are
// never drawn by a list with the default filter (draw group 0). On the tick
// after the delay runs out (the first tick when the delay is 0) they act.
// Each invokes its finish record once and lets go of its target when it ends;
// a bot that has ended touches nothing on later ticks.
#pragma once

#include <cstdint>
#include <new>

#include "engine/app/core/callback.h"
#include "engine/app/core/globals.h"
#include "engine/base/types.h"
#include "live_object.h"

namespace KSM {

class KC_MESH;

// Shared by the engine bots: kind name, priority, draw group, the finish record.
class KC_ENGINE_BOT : public KC_BASE {
public:
    explicit KC_ENGINE_BOT(const char* kindName);

    // The record is copied; null is ignored (the same as message 38).
    void SetFinishCallback(const KCCallback* record);
    const KCCallback& GetFinishRecord() const { return m_finish; }
    bool HasFinished() const { return m_finished; }

protected:
    // Message 38: copies the record the data points at; 0.
    int32_t HandleSetFinish(intptr_t data);
    // Invokes the finish record with argument 0, the first time only.
    void InvokeFinish();

    KCCallback m_finish;

private:
    bool m_finished = false;
};

// Moves a transform (x, y and z) from where it is when the delay runs out to
// an end point, in a time or at a speed.
class KC_BOT_MOVE : public KC_ENGINE_BOT {
public:
    // time 0: the duration is the distance / speed, or 1 s at speed 0.
    KC_BOT_MOVE(KS_TRANSFORM* target, float time, float speed, float endX, float endY, float endZ,
                float delay);
    static KC_BOT_MOVE* Create(KS_TRANSFORM* target, float time, float speed, float endX,
                               float endY, float endZ, float delay);

    // 1 tick, 38 set finish record, 45 jump to the end (the bot ends on its
    // next tick).
    int32_t Message(int32_t id, float a, float b, float c, intptr_t data) override;

    KS_TRANSFORM* GetTarget() const { return m_target; }
    float GetDuration() const { return m_duration; }
    const KS_VECTOR3& GetStart() const { return m_start; }

private:
    void TakeStart();
    void End();

    KS_TRANSFORM* m_target;  // not owned; null once the bot has ended
    KS_VECTOR3 m_start;
    KS_VECTOR3 m_end;
    float m_delay;
    float m_elapsed = 0.0f;
    float m_time;
    float m_speed;
    float m_duration = 1.0f;
    float m_inverseDuration = 1.0f;
};

// Fades every vertex of a mesh from its colour when the delay runs out to an
// end colour.
class KC_BOT_COLOR : public KC_ENGINE_BOT {
public:
    KC_BOT_COLOR(KC_MESH* target, float time, uint32_t endColor, float delay);
    static KC_BOT_COLOR* Create(KC_MESH* target, float time, uint32_t endColor, float delay);

    int32_t Message(int32_t id, float a, float b, float c, intptr_t data) override;

    KC_MESH* GetTarget() const { return m_target; }
    KS_COLOR GetStartColor() const { return m_startColor; }

private:
    void TakeStart();
    void End();

    KC_MESH* m_target;  // not owned; null once the bot has ended
    KS_COLOR m_endColor;
    int32_t m_deltaR = 0, m_deltaG = 0, m_deltaB = 0, m_deltaA = 0;
    KS_COLOR m_startColor;
    float m_elapsed = 0.0f;
    float m_time;
    float m_remaining;
    float m_delay;
};

// Waits, then writes a value into a 32-bit target (when there is one) and
// invokes its record.
class KC_BOT_SLEEP : public KC_ENGINE_BOT {
public:
    KC_BOT_SLEEP(int32_t* target, const KCCallback* record, float time, int32_t value);
    static KC_BOT_SLEEP* Create(int32_t* target, const KCCallback* record, float time,
                                int32_t value);

    int32_t Message(int32_t id, float a, float b, float c, intptr_t data) override;

    float GetRemaining() const { return m_remaining; }

private:
    void End();

    int32_t* m_target;  // not owned, may be null
    int32_t m_value;
    float m_remaining;
};

// Moves a transform's position, scale, rotation and pivot to those of an end
// transform (taken with its parent chain at construction).
class KC_BOT_TRANSFORM : public KC_ENGINE_BOT {
public:
    KC_BOT_TRANSFORM(KS_TRANSFORM* target, const KS_TRANSFORM& end, float time, float delay);
    static KC_BOT_TRANSFORM* Create(KS_TRANSFORM* target, const KS_TRANSFORM& end, float time,
                                    float delay);

    int32_t Message(int32_t id, float a, float b, float c, intptr_t data) override;

    // The start record fires when the delay has passed; with no delay left it
    // fires at once, inside this call.
    void SetStartCallback(const KCCallback* record);
    // Puts the target at the end, lets go of it and invokes the finish record;
    // a second call does nothing.
    void Finish();

    KS_TRANSFORM* GetTarget() const { return m_target; }
    const KS_TRANSFORM& GetEnd() const { return m_endTransform; }

private:
    void TakeStart();

    KS_TRANSFORM* m_target;  // not owned; null once the bot has ended
    KS_TRANSFORM m_startTransform;
    KS_TRANSFORM m_endTransform;
    float m_delay;
    float m_elapsed = 0.0f;
    float m_time;
    KCCallback m_startRecord;
};

// Swings a float about its value at construction with a strength that falls
// linearly to 0, then puts the value back and ends.
class KC_BOT_SWING : public KC_BASE {
public:
    KC_BOT_SWING(float* target, float amplitude, float period, float decay);

    // 1 tick; 45 puts the rest value back at once (the bot ends on its next tick).
    int32_t Message(int32_t id, float a, float b, float c, intptr_t data) override;

    float GetRestValue() const { return m_rest; }
    float GetAmplitude() const { return m_amplitude; }
    float GetPeriod() const { return m_period; }
    float GetStrength() const { return m_strength; }

private:
    float m_rest;
    float* m_target;  // not owned; null once the value has been put back
    float m_amplitude;
    float m_period;
    float m_decay;
    float m_elapsed = 0.0f;
    float m_strength;
};

// Waits, then copies a whole value into the target (when there is one) and
// invokes its record. It knows no "finish now".
template <typename T>
class KT_BOT_SLEEP : public KC_ENGINE_BOT {
public:
    KT_BOT_SLEEP(T* target, const KCCallback* record, float time, const T& value)
        : KC_ENGINE_BOT("bot_sleep_template"), m_target(target), m_value(value), m_remaining(time) {
        SetFinishCallback(record);
    }

    static KT_BOT_SLEEP* Create(T* target, const KCCallback* record, float time, const T& value) {
        try {
            return new KT_BOT_SLEEP(target, record, time, value);
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }

    int32_t Message(int32_t id, float, float, float, intptr_t data) override {
        if (id == KM_SET_FINISH_CALLBACK) return HandleSetFinish(data);
        if (id != KM_TICK) return 0;
        m_remaining -= gFrameTime;
        if (m_remaining > 0.0f) return 0;
        m_remaining = 0.0f;
        if (m_target) *m_target = m_value;
        m_target = nullptr;
        InvokeFinish();
        return -113;
    }

    float GetRemaining() const { return m_remaining; }

private:
    T* m_target;  // not owned, may be null
    T m_value;
    float m_remaining;
};

}  // namespace KSM


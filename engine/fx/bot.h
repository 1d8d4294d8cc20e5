// The KCBot family: tweens whose start delay is a timer in the bot's own list.
// After the delay the bot calls OnStart once, then Step every tick; Step first
// runs on the tick after the delay has passed, even for a delay of 0.
#pragma once

#include <cstdint>

#include "engine/base/types.h"
#include "bot_list.h"
#include "live_object.h"

namespace KSM {

class G_ANIMATION;

class KCBot : public KC_BASE {
public:
    using FinishFunc = void (*)(intptr_t context);

    // Puts a timer of the delay into the own list; the bot waits for it.
    explicit KCBot(float delay);
    // Deletes everything in the own list (the timer and any sub-bots).
    ~KCBot() override;
    KCBot(const KCBot&) = delete;
    KCBot& operator=(const KCBot&) = delete;

    // 1: waiting ticks the own list and gives 0; running ticks the own list,
    // then gives Step(gFrameTime). 45: Finish, 0. Anything else: 0.
    int32_t Message(int32_t id, float a, float b, float c, intptr_t data) override;

    // Called once, on the tick on which the delay runs out.
    virtual void OnStart();
    // One running tick: 0 go on, -113 finished.
    virtual int32_t Step(float dt) = 0;
    virtual void Reserved();
    // Jumps to the end state.
    virtual void Finish() = 0;

    // Called by subclasses when they end (see each class).
    void SetFinishCallback(intptr_t context, FinishFunc function);

    bool IsStarted() const { return m_running; }
    float GetDelay() const { return m_delay; }
    KCBotList& GetOwnList() { return m_ownList; }

protected:
    // The finish function with its context, when one is set.
    void CallFinish();

    intptr_t m_finishContext = 0;
    FinishFunc m_finishFunction = nullptr;
    KCBotList m_ownList;

private:
    static void OnDelayElapsed(intptr_t self);

    bool m_running = false;
    float m_delay;
};

// Moves a transform's x and y from one point to another in a time (z is never
// touched). Finish puts it at the end on its next step.
class KCBot_Move : public KCBot {
public:
    KCBot_Move(KS_TRANSFORM* target, const KS_VECTOR3& from, const KS_VECTOR3& to, float time,
               float delay);

    int32_t Step(float dt) override;
    void Finish() override;

    KS_TRANSFORM* GetTarget() const { return m_target; }

private:
    KS_VECTOR3 m_from;
    KS_VECTOR3 m_to;
    float m_time;
    float m_elapsed = 0.0f;
    KS_TRANSFORM* m_target;  // not owned
    bool m_ended = false;
};

// Moves a transform back and forth between two points until finished; the
// finish function fires at the end of every leg.
class KCBot_MoveLoop : public KCBot {
public:
    KCBot_MoveLoop(KS_TRANSFORM* target, const KS_VECTOR3& begin, const KS_VECTOR3& end,
                   float time, float delay, float stepDelay);

    void OnStart() override;
    // -113 once the own list is empty, that is after Finish.
    int32_t Step(float dt) override;
    // Stops the loop: clears the own list.
    void Finish() override;

    bool IsGoingToEnd() const { return m_goalIsEnd; }

private:
    static void OnLegDone(intptr_t self);
    void AddLeg(const KS_VECTOR3& from, float delay);

    KS_VECTOR3 m_begin;
    KS_VECTOR3 m_end;
    float m_time;
    float m_stepDelay;
    bool m_goalIsEnd = true;
    KS_TRANSFORM* m_target;  // not owned
};

// Plays an animation once from its start and ends when it stops playing.
// Without an animation it never ends.
class KCBot_Animation : public KCBot {
public:
    KCBot_Animation(G_ANIMATION* animation, float delay);

    void OnStart() override;
    int32_t Step(float dt) override;
    void Finish() override;

private:
    G_ANIMATION* m_animation;  // not owned
};

// Interpolates a value from start to end in a time and hands every step's
// value to a function; the last call always carries the end value. The finish
// work runs once, whether the time ran out or Finish was called.
template <typename T>
class KCBot_LerpTick : public KCBot {
public:
    using StepFunc = void (*)(intptr_t context, T* value);

    KCBot_LerpTick(float time, const T& start, const T& end, intptr_t stepContext,
                   StepFunc stepFunction)
        : KCBot(0.0f),
          m_start(start),
          m_end(end),
          m_current(start),
          m_time(time),
          m_stepContext(stepContext),
          m_stepFunction(stepFunction) {}

    int32_t Step(float dt) override {
        m_elapsed += dt;
        if (!m_done && m_elapsed < m_time) {
            const float t = m_elapsed / m_time;
            if (t <= 0.0f)
                m_current = m_start;
            else if (t >= 1.0f)
                m_current = m_end;
            else
                m_current = m_start + (m_end - m_start) * t;
            if (m_stepFunction) m_stepFunction(m_stepContext, &m_current);
            return 0;
        }
        Finish();
        return -113;
    }

    void Finish() override {
        if (m_done) return;
        m_done = true;
        m_elapsed = m_time;
        m_current = m_end;
        if (m_stepFunction) m_stepFunction(m_stepContext, &m_current);
        CallFinish();
    }

    const T& GetCurrent() const { return m_current; }

private:
    T m_start;
    T m_end;
    T m_current;
    float m_time;
    float m_elapsed = 0.0f;
    intptr_t m_stepContext;
    StepFunc m_stepFunction;
    bool m_done = false;
};

extern template class KCBot_LerpTick<float>;
extern template class KCBot_LerpTick<KS_COLORf>;

}  // namespace KSM

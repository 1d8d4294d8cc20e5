/*
 * Runs small timed effects driven by KM_TICK messages. A bot first waits for the delay timer in
 * m_ownList, which sets m_running and calls OnStart; later ticks call Step until it answers
 * KS_FINISHED. The same list then carries the legs of a looping move, so it is updated on each
 * tick, before Step. Callbacks receive the bot's own address as an integer, so a bot must stay in
 * place while its timer or legs can still fire.
 */
#include "bot.h"

#include "engine/app/core/globals.h"
#include "engine/app/core/status.h"
#include "engine/render/animation.h"
#include "timer.h"

namespace KSM {

// ---------------------------------------------------------------- KCBot

KCBot::KCBot(float delay) : m_delay(delay) {
    m_ownList.Add(new KCTimer(delay, reinterpret_cast<intptr_t>(this), &KCBot::OnDelayElapsed));
}

KCBot::~KCBot() { m_ownList.Clear(); }

int32_t KCBot::Message(int32_t id, float, float, float, intptr_t) {
    if (id == KM_TICK) {
        // Taken before the update, so the tick on which the delay runs out only calls OnStart; the
        // first Step comes one tick later.
        const bool wasRunning = m_running;
        m_ownList.Update();
        if (!wasRunning) {
            // A bot whose delay timer was cleared away can never start: let
            // its next tick run Step, so that it can still end.
            if (!m_running && m_ownList.Empty()) m_running = true;
            return 0;
        }
        return Step(gFrameTime);
    }
    // Also accepted during the delay: a KCBot_Move then still waits the delay out, while a
    // KCBot_MoveLoop loses its timer and ends through the empty-list case above.
    if (id == KM_FINISH_NOW) Finish();
    return 0;
}

void KCBot::OnStart() {}

void KCBot::Reserved() {}

void KCBot::SetFinishCallback(intptr_t context, FinishFunc function) {
    m_finishContext = context;
    m_finishFunction = function;
}

void KCBot::CallFinish() {
    if (m_finishFunction) m_finishFunction(m_finishContext);
}

void KCBot::OnDelayElapsed(intptr_t self) {
    KCBot* bot = reinterpret_cast<KCBot*>(self);
    bot->m_running = true;
    bot->OnStart();
}

// ---------------------------------------------------------------- KCBot_Move

KCBot_Move::KCBot_Move(KS_TRANSFORM* target, const KS_VECTOR3& from, const KS_VECTOR3& to,
                       float time, float delay)
    : KCBot(delay), m_from(from), m_to(to), m_time(time), m_target(target) {}

int32_t KCBot_Move::Step(float dt) {
    // Further ticks after the end repeat the answer without calling the finish callback again.
    if (m_ended) return KS_FINISHED;
    m_elapsed += dt;
    // No time (or none left to divide by) means straight to the end.
    const float t = m_time > 0.0f ? m_elapsed / m_time : 1.0f;
    if (m_target) {
        // Both ends are returned exactly, free of rounding. Halfway values are linear: from 10 to
        // 30 with 0.5 of 2 seconds gone, t is 0.25 and the result 15.
        const auto along = [t](float from, float to) {
            if (t <= 0.0f) return from;
            if (t >= 1.0f) return to;
            return from + (to - from) * t;
        };
        // Only x and y move; z keeps whatever the target has.
        m_target->position.x = along(m_from.x, m_to.x);
        m_target->position.y = along(m_from.y, m_to.y);
    }
    if (m_elapsed >= m_time || !(m_time > 0.0f)) {
        // The target already stands at its goal when the callback runs; KCBot_MoveLoop::OnLegDone
        // relies on this to start the next leg from there.
        m_ended = true;
        CallFinish();
        return KS_FINISHED;
    }
    return 0;
}

// The jump itself happens in the next Step, which finds t at 1 or more, places the target at m_to
// and calls the callback.
void KCBot_Move::Finish() { m_elapsed = m_time; }

// ---------------------------------------------------------------- KCBot_MoveLoop

KCBot_MoveLoop::KCBot_MoveLoop(KS_TRANSFORM* target, const KS_VECTOR3& begin,
                               const KS_VECTOR3& end, float time, float delay, float stepDelay)
    : KCBot(delay), m_begin(begin), m_end(end), m_time(time), m_stepDelay(stepDelay),
      m_target(target) {}

void KCBot_MoveLoop::OnStart() {
    // Must be set before AddLeg, which picks the goal by it. The first leg has no delay, as the
    // bot's own has just passed.
    m_goalIsEnd = true;
    AddLeg(m_begin, 0.0f);
}

// The legs are moved by the list update in Message. Each finished leg adds its successor, so an
// empty list means the loop was told to finish.
int32_t KCBot_MoveLoop::Step(float) { return m_ownList.Empty() ? KS_FINISHED : 0; }

// Unlike a single move, this neither sends the target to a goal nor calls the finish callback.
void KCBot_MoveLoop::Finish() { m_ownList.Clear(); }

void KCBot_MoveLoop::AddLeg(const KS_VECTOR3& from, float delay) {
    auto* move = new KCBot_Move(m_target, from, m_goalIsEnd ? m_end : m_begin, m_time, delay);
    move->SetFinishCallback(reinterpret_cast<intptr_t>(this), &KCBot_MoveLoop::OnLegDone);
    m_ownList.Add(move);
}

void KCBot_MoveLoop::OnLegDone(intptr_t self) {
    KCBot_MoveLoop* loop = reinterpret_cast<KCBot_MoveLoop*>(self);
    // Read before the flip below; it serves as the next start only when there is no target to ask.
    const KS_VECTOR3 reached = loop->m_goalIsEnd ? loop->m_end : loop->m_begin;
    loop->m_goalIsEnd = !loop->m_goalIsEnd;
    loop->AddLeg(loop->m_target ? loop->m_target->position : reached, loop->m_stepDelay);
    // Reports each completed leg, not the end of the loop.
    loop->CallFinish();
}

// ---------------------------------------------------------------- KCBot_Animation

KCBot_Animation::KCBot_Animation(G_ANIMATION* animation, float delay)
    : KCBot(delay), m_animation(animation) {}

void KCBot_Animation::OnStart() {
    if (m_animation) m_animation->Play(0.0f);
}

int32_t KCBot_Animation::Step(float dt) {
    if (!m_animation) return 0;
    m_animation->Update(dt);
    // Asked after the update, so the bot ends on the same tick as its animation.
    return m_animation->IsPlaying() ? 0 : KS_FINISHED;
}

// KM_FINISH_NOW has no effect here; the animation plays to its end.
void KCBot_Animation::Finish() {}

// ---------------------------------------------------------------- KCBot_LerpTick

template class KCBot_LerpTick<float>;
template class KCBot_LerpTick<KS_COLORf>;

}  // namespace KSM

// Timers and the KCBot family: delay timing, steps, finishing, move loops,
// interpolation ticks, animations and the window bot factories. The frame
// time is set by hand before every tick.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/base/property_map.h"
#include "engine/fx/bot.h"
#include "engine/fx/bot_factories.h"
#include "engine/fx/bot_list.h"
#include "engine/fx/timer.h"
#include "engine/render/animation.h"
#include "fx_probe.h"

using fx_test::TickWith;
using KSM::KCBot_Move;
using KSM::KS_TRANSFORM;
using KSM::KS_VECTOR3;

namespace {

// The context holds the address of an int, so the counter must outlive the timer or bot that was
// given it. The tests declare it first for that reason.
void CountCall(intptr_t counter) { ++*reinterpret_cast<int*>(counter); }

intptr_t Ctx(int* counter) { return reinterpret_cast<intptr_t>(counter); }

// ---------------------------------------------------------------- timers

struct TimerCase {
    const char* title;
    float period;
    std::vector<float> ticks;
    // These are running totals, not new calls per tick, so a timer that fired twice would show up
    // as a 2.
    std::vector<int> firedAfter;  // calls made after each tick
};

// At 0.2 s a tick the timer has gathered 0.4 s after two ticks and 0.6 s after the third, which
// passes 0.5 s and fires. The closing 5 s tick would cover the period ten times over, yet the
// count stays at 1.
TEST(FxTimer, FiresOnceWhenThePeriodIsReached) {
    const TimerCase cases[] = {
        {"0.5 s at 0.2 s", 0.5f, {0.2f, 0.2f, 0.2f, 0.2f, 5.0f}, {0, 0, 1, 1, 1}},
        {"period 0 fires on the first tick", 0.0f, {0.0f, 0.1f}, {1, 1}},
        {"exactly reached", 0.5f, {0.25f, 0.25f}, {0, 1}},
    };
    for (const TimerCase& c : cases) {
        int calls = 0;
        KSM::KCTimer timer(c.period, Ctx(&calls), &CountCall);
        for (size_t i = 0; i < c.ticks.size(); ++i) {
            // The result stays 0 even on the tick that fires, so an owner learns that the timer is
            // done from IsRunning, not from the tick.
            EXPECT_EQ(TickWith(timer, c.ticks[i]), 0) << c.title;
            EXPECT_EQ(calls, c.firedAfter[i]) << c.title << ", tick " << i;
        }
        EXPECT_FALSE(timer.IsRunning()) << c.title;
    }
}

TEST(FxTimer, FinishNowFiresARunningTimerOnItsNextTickOnly) {
    int calls = 0;
    KSM::KCTimer timer(10.0f, Ctx(&calls), &CountCall);
    // The message makes no call itself. The callback comes out of the next tick, although 0.01 s
    // is far short of the 10 s period.
    EXPECT_EQ(timer.Message(KSM::KM_FINISH_NOW, 0, 0, 0, 0), 0);
    EXPECT_EQ(calls, 0);
    TickWith(timer, 0.01f);
    EXPECT_EQ(calls, 1);
    // A timer that has already fired must not be armed again by a late message.
    timer.Message(KSM::KM_FINISH_NOW, 0, 0, 0, 0);
    TickWith(timer, 0.01f);
    EXPECT_EQ(calls, 1);

    // A null function is allowed: the timer still runs out and stops, with nothing to call.
    KSM::KCTimer silent(0.0f, 0, nullptr);
    EXPECT_EQ(TickWith(silent, 0.1f), 0);
    EXPECT_FALSE(silent.IsRunning());
}

// ---------------------------------------------------------------- KCBot_Move

struct MoveCase {
    const char* title;
    float time, delay;
    std::vector<float> ticks;
    // A result of -113 tells the owner that the bot has ended, while 0 asks for another tick. This
    // list and xs need one entry per tick.
    std::vector<int> results;  // result of each tick
    std::vector<float> xs;     // target x after each tick
};

// In the first case tick 1 only starts the move, so x keeps its old -1. The next four ticks add
// 0.25 s each, giving 25, 50, 75 and 100, and the tick that writes 100 also returns -113. In the
// second case 0.25 + 0.25 uses up the delay, and only the following ticks move the target.
TEST(FxBotMove, TickTiming) {
    const MoveCase cases[] = {
        {"delay 0, 1 s at 0.25 s: the first tick only starts it", 1.0f, 0.0f,
         {0.25f, 0.25f, 0.25f, 0.25f, 0.25f},
         {0, 0, 0, 0, -113},
         {-1, 25, 50, 75, 100}},
        {"delay 0.5 s: starts on the tick that reaches it, steps after", 1.0f, 0.5f,
         {0.25f, 0.25f, 0.5f, 0.5f},
         {0, 0, 0, -113},
         {-1, -1, 50, 100}},
        {"time 0: straight to the end on the first step", 0.0f, 0.0f,
         {0.0f, 0.0f},
         {0, -113},
         {-1, 100}},
        {"time 0 with a long frame", 0.0f, 0.0f, {0.5f, 0.5f}, {0, -113}, {-1, 100}},
        {"a long frame jumps to the end", 1.0f, 0.0f, {0.1f, 3.0f}, {0, -113}, {-1, 100}},
    };
    for (const MoveCase& c : cases) {
        KS_TRANSFORM target;
        // None of these values is a begin or end coordinate of the move. An x still at -1
        // therefore proves that the starting tick wrote nothing, and z would fall from 7 to 0 if
        // the bot wrote it.
        target.SetPosition(-1.0f, -1.0f, 7.0f);
        int finished = 0;
        KCBot_Move bot(&target, KS_VECTOR3(0, 10, 0), KS_VECTOR3(100, 20, 0), c.time, c.delay);
        bot.SetFinishCallback(Ctx(&finished), &CountCall);
        for (size_t i = 0; i < c.ticks.size(); ++i) {
            EXPECT_EQ(TickWith(bot, c.ticks[i]), c.results[i]) << c.title << ", tick " << i;
            EXPECT_FLOAT_EQ(target.position.x, c.xs[i]) << c.title << ", tick " << i;
            // With time 0 and a frame of 0 s, dividing elapsed time by total time would be 0/0, so
            // the bot has to reach the end without that division.
            EXPECT_FALSE(std::isnan(target.position.y)) << c.title;
        }
        EXPECT_EQ(target.position.z, 7.0f) << c.title << ": z is never touched";
        EXPECT_EQ(finished, 1) << c.title;
    }
}

// Only 0.1 s of a 10 s move has passed when the message arrives. The message leaves the work to
// the next step, which jumps to the end, and sending it twice must still give one finish call.
TEST(FxBotMove, FinishNowEndsOnTheNextStepAndFinishesOnce) {
    KS_TRANSFORM target;
    int finished = 0;
    KCBot_Move bot(&target, KS_VECTOR3(0, 0, 0), KS_VECTOR3(100, 50, 0), 10.0f, 0.0f);
    bot.SetFinishCallback(Ctx(&finished), &CountCall);
    TickWith(bot, 0.1f);
    EXPECT_EQ(bot.Message(KSM::KM_FINISH_NOW, 0, 0, 0, 0), 0);
    bot.Message(KSM::KM_FINISH_NOW, 0, 0, 0, 0);
    EXPECT_EQ(TickWith(bot, 0.1f), -113);
    EXPECT_EQ(target.position.x, 100.0f);
    EXPECT_EQ(target.position.y, 50.0f);
    // Ticked again by an owner that ignored the end: nothing happens.
    target.SetPosition(1, 1, 0);
    // The result is -113 again, not 0, so a late owner still learns that the bot is over. The
    // position set just before shows that the target is no longer written.
    EXPECT_EQ(TickWith(bot, 0.1f), -113);
    EXPECT_EQ(target.position.x, 1.0f);
    EXPECT_EQ(finished, 1);
}

// Timing and the finish callback do not depend on the target: tick 1 starts the move, and tick 2
// covers the whole 0.5 s and ends it.
TEST(FxBotMove, NullTargetStillRunsToItsEnd) {
    int finished = 0;
    KCBot_Move bot(nullptr, KS_VECTOR3(), KS_VECTOR3(1, 1, 0), 0.5f, 0.0f);
    bot.SetFinishCallback(Ctx(&finished), &CountCall);
    EXPECT_EQ(TickWith(bot, 0.5f), 0);
    EXPECT_EQ(TickWith(bot, 0.5f), -113);
    EXPECT_EQ(finished, 1);
}

// ---------------------------------------------------------------- KCBot_MoveLoop

struct LoopRecorder {
    KSM::KCBot_MoveLoop* loop = nullptr;
    int legs = 0;
    // The default -1 never matches, because legs has already been raised to at least 1 when the
    // two are compared.
    int stopAfter = -1;  // finish the loop from its own leg callback
};

// The count is raised before the comparison, so stopAfter 1 stops on the first leg. The message is
// sent from inside the loop's own tick, which makes the loop handle a finish while it is still
// updating.
void OnLeg(intptr_t context) {
    auto* rec = reinterpret_cast<LoopRecorder*>(context);
    ++rec->legs;
    if (rec->legs == rec->stopAfter) rec->loop->Message(KSM::KM_FINISH_NOW, 0, 0, 0, 0);
}

// A leg takes two ticks of 0.5 s, so x reaches 10 on the third tick and is already back at 5 on
// the fourth. If the next leg started one pass late, 10 would appear twice in a row.
TEST(FxBotMoveLoop, RunsLegsBackAndForthUntilFinished) {
    KS_TRANSFORM target;
    LoopRecorder rec;
    KSM::KCBot_MoveLoop loop(&target, KS_VECTOR3(0, 0, 0), KS_VECTOR3(10, 0, 0), 1.0f, 0.0f,
                             0.0f);
    rec.loop = &loop;
    // For a loop this callback runs at the end of each leg, which is why the recorder counts legs
    // and not ends.
    loop.SetFinishCallback(reinterpret_cast<intptr_t>(&rec), &OnLeg);

    // Tick 1 starts the loop, whose first leg joins the same pass and starts
    // too; every later leg starts in the pass in which the one before ended.
    const float xs[] = {0, 5, 10, 5, 0, 5, 10, 5};
    const int legs[] = {0, 0, 1, 1, 2, 2, 3, 3};
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(TickWith(loop, 0.5f), 0) << "tick " << i;
        EXPECT_FLOAT_EQ(target.position.x, xs[i]) << "tick " << i;
        EXPECT_EQ(rec.legs, legs[i]) << "tick " << i;
    }
    // Three legs are complete, so the fourth is under way, heading from 10 back to 0.
    EXPECT_FALSE(loop.IsGoingToEnd());
    loop.Message(KSM::KM_FINISH_NOW, 0, 0, 0, 0);
    EXPECT_EQ(TickWith(loop, 0.5f), -113);
}

TEST(FxBotMoveLoop, FinishedFromItsOwnLegCallback) {
    // The leg's move is still running when the loop clears its own list.
    KS_TRANSFORM target;
    LoopRecorder rec;
    rec.stopAfter = 1;
    auto* loop = new KSM::KCBot_MoveLoop(&target, KS_VECTOR3(0, 0, 0), KS_VECTOR3(10, 0, 0),
                                         0.5f, 0.0f, 0.0f);
    rec.loop = loop;
    loop->SetFinishCallback(reinterpret_cast<intptr_t>(&rec), &OnLeg);
    KSM::KCBotList list;
    // The test never deletes the loop itself; it leaves that to the list.
    list.Add(loop);
    // The first update starts the leg and the second covers its full 0.5 s, which triggers the
    // callback. The limit of four turns a loop that never ends into a failed check, not a hang.
    for (int i = 0; i < 4 && !list.Empty(); ++i) {
        KSM::gFrameTime = 0.5f;
        list.Update();
    }
    EXPECT_TRUE(list.Empty());
    // One leg and an x of 10 show that no return leg was begun after the finish.
    EXPECT_EQ(rec.legs, 1);
    EXPECT_EQ(target.position.x, 10.0f);
}

// A loop finished while still waiting needs two more ticks: the first returns 0 and only the
// second returns -113. The end position 10 is never written.
TEST(FxBotMoveLoop, FinishedDuringItsDelayStillEnds) {
    KS_TRANSFORM target;
    KSM::KCBot_MoveLoop loop(&target, KS_VECTOR3(0, 0, 0), KS_VECTOR3(10, 0, 0), 1.0f, 5.0f,
                             0.0f);
    TickWith(loop, 0.1f);
    loop.Message(KSM::KM_FINISH_NOW, 0, 0, 0, 0);
    EXPECT_EQ(TickWith(loop, 0.1f), 0);
    EXPECT_EQ(TickWith(loop, 0.1f), -113);
    EXPECT_EQ(target.position.x, 0.0f);
}

// ---------------------------------------------------------------- KCBot_LerpTick

struct LerpRecorder {
    std::vector<float> values;
    int finished = 0;
};

// The value arrives by pointer, so it is copied into the list at once and the pointer is not kept.
void OnLerpStep(intptr_t context, float* value) {
    reinterpret_cast<LerpRecorder*>(context)->values.push_back(*value);
}

void OnLerpFinish(intptr_t context) { ++reinterpret_cast<LerpRecorder*>(context)->finished; }

// Five ticks give only four values, because the first one starts the bot without a step call. The
// last tick delivers the end value 20 and returns -113 together. Steps of 0.25 s are exact in
// binary, so the lists can be compared without a tolerance.
TEST(FxBotLerpTick, StepsThenEndValueThenFinish) {
    LerpRecorder rec;
    KSM::KCBot_LerpTick<float> bot(1.0f, 10.0f, 20.0f, reinterpret_cast<intptr_t>(&rec),
                                   &OnLerpStep);
    bot.SetFinishCallback(reinterpret_cast<intptr_t>(&rec), &OnLerpFinish);
    const int expected[] = {0, 0, 0, 0, -113};
    for (int result : expected) EXPECT_EQ(TickWith(bot, 0.25f), result);
    EXPECT_EQ(rec.values, (std::vector<float>{12.5f, 15.0f, 17.5f, 20.0f}));
    EXPECT_EQ(rec.finished, 1);
}

// The second tick reports 0.1, then the finish skips the remaining steps and the next tick reports
// the end value 1 directly. Two messages still lead to a single finish call.
TEST(FxBotLerpTick, FinishNowFinishesOnce) {
    LerpRecorder rec;
    KSM::KCBot_LerpTick<float> bot(1.0f, 0.0f, 1.0f, reinterpret_cast<intptr_t>(&rec),
                                   &OnLerpStep);
    bot.SetFinishCallback(reinterpret_cast<intptr_t>(&rec), &OnLerpFinish);
    TickWith(bot, 0.1f);
    TickWith(bot, 0.1f);
    bot.Message(KSM::KM_FINISH_NOW, 0, 0, 0, 0);
    bot.Message(KSM::KM_FINISH_NOW, 0, 0, 0, 0);
    EXPECT_EQ(TickWith(bot, 0.1f), -113);
    EXPECT_EQ(rec.values, (std::vector<float>{0.1f, 1.0f}));
    EXPECT_EQ(rec.finished, 1);
}

void OnColorStep(intptr_t context, KSM::KS_COLORf* value) {
    *reinterpret_cast<KSM::KS_COLORf*>(context) = *value;
}

// Each channel is interpolated on its own: after 1 of 2 s, red is 0.5 and green, which ends at
// 0.5, is 0.25.
TEST(FxBotLerpTick, ColourValues) {
    KSM::KS_COLORf seen;
    KSM::KCBot_LerpTick<KSM::KS_COLORf> bot(2.0f, KSM::KS_COLORf(0, 0, 0, 0),
                                            KSM::KS_COLORf(1, 0.5f, 0, 1),
                                            reinterpret_cast<intptr_t>(&seen), &OnColorStep);
    TickWith(bot, 1.0f);
    TickWith(bot, 1.0f);
    EXPECT_EQ(seen, KSM::KS_COLORf(0.5f, 0.25f, 0, 0.5f));
    EXPECT_EQ(TickWith(bot, 1.0f), -113);
    EXPECT_EQ(seen, KSM::KS_COLORf(1, 0.5f, 0, 1));
}

// ---------------------------------------------------------------- KCBot_Animation

TEST(FxBotAnimation, PlaysOnStartAndEndsWhenStopped) {
    pugi::xml_document doc;
    // With loop 0 the animation can run out by itself, and three frames at 10 fps need far fewer
    // than 100 ticks of 0.1 s.
    ASSERT_TRUE(doc.load_string(
        "<A><ANIMATION loop=\"0\" reverese=\"1\" frames=\"3\" fps=\"10\"/></A>"));
    KSM::G_ANIMATION animation;
    ASSERT_TRUE(animation.LoadFromXml(doc.child("A")));
    // The animation must be idle here, or the later check could not show that the bot's first tick
    // set it playing.
    ASSERT_FALSE(animation.IsPlaying());

    KSM::KCBot_Animation bot(&animation, 0.0f);
    EXPECT_EQ(TickWith(bot, 0.1f), 0);
    EXPECT_TRUE(animation.IsPlaying());
    // Counts the ticks that returned 0. The limit keeps an animation that never stops from hanging
    // the test, and the check below reports it.
    int ticks = 0;
    while (TickWith(bot, 0.1f) == 0 && ticks < 100) ++ticks;
    EXPECT_LT(ticks, 100);
    EXPECT_FALSE(animation.IsPlaying());

    // Without an animation there is nothing whose stopping could end the bot, so it keeps
    // returning 0, even after the finish message.
    KSM::KCBot_Animation empty(nullptr, 0.0f);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(TickWith(empty, 1.0f), 0);
    empty.Message(KSM::KM_FINISH_NOW, 0, 0, 0, 0);
    EXPECT_EQ(TickWith(empty, 1.0f), 0);
}

// ---------------------------------------------------------------- factories

TEST(FxBotFactories, ReadTheirKeys) {
    KSM::KCPropertyMap description;
    description.SetString("delay", "0");
    description.SetString("time", "1");
    description.SetString("position_begin", "10 20 30");
    description.SetString("position_end", "110 40 30");
    KS_TRANSFORM target;
    KCBot_Move* move = KSM::CreateBotMove(description, &target);
    ASSERT_NE(move, nullptr);
    // The first tick starts the move and the second covers half of it: 10 + 100 * 0.5 = 60 and 20
    // + 20 * 0.5 = 30.
    TickWith(*move, 0.5f);
    TickWith(*move, 0.5f);
    EXPECT_FLOAT_EQ(target.position.x, 60.0f);
    EXPECT_FLOAT_EQ(target.position.y, 30.0f);
    // The factory hands over a heap object that the caller has to delete.
    delete move;

    description.SetString("delay_step", "0");
    KSM::KCBot_MoveLoop* loop = KSM::CreateBotMoveLoop(description, &target);
    ASSERT_NE(loop, nullptr);
    // One tick to start and two to cover the 1 s leg bring x to 110. A fourth tick would already
    // be on the way back.
    for (int i = 0; i < 3; ++i) TickWith(*loop, 0.5f);
    EXPECT_FLOAT_EQ(target.position.x, 110.0f);
    delete loop;

    // A delay other than the default shows that the key was read.
    description.SetString("delay", "0.25");
    KSM::KCBot_Animation* animation = KSM::CreateBotAnimation(description, nullptr);
    ASSERT_NE(animation, nullptr);
    EXPECT_FLOAT_EQ(animation->GetDelay(), 0.25f);
    delete animation;
}

TEST(FxBotFactories, MissingKeysReadAsZero) {
    KSM::KCPropertyMap empty;
    KS_TRANSFORM target;
    // Starting away from zero makes the jump to (0, 0) visible, while z has to keep its 5.
    target.SetPosition(5, 5, 5);
    KCBot_Move* move = KSM::CreateBotMove(empty, &target);
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->GetDelay(), 0.0f);
    // No time: the first step puts the target at the end, (0, 0).
    EXPECT_EQ(TickWith(*move, 0.0f), 0);
    EXPECT_EQ(TickWith(*move, 0.0f), -113);
    EXPECT_EQ(target.position.x, 0.0f);
    EXPECT_EQ(target.position.y, 0.0f);
    EXPECT_EQ(target.position.z, 5.0f);
    delete move;
}

}  // namespace

// The engine bots (move, colour, sleep, transform, swing, template sleep) and
// the bot queue. The frame time is set by hand before every tick.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/core/callback.h"
#include "engine/fx/bot_queue.h"
#include "engine/fx/engine_bots.h"
#include "engine/render/mesh.h"
#include "fx_probe.h"

using fx_test::Joined;
using fx_test::KCProbe;
using fx_test::Log;
using fx_test::TickWith;
using KSM::KCCallback;
using KSM::KS_TRANSFORM;

namespace {

// Every invocation of a finish or start record, with the argument it got.
std::vector<uintptr_t> gCalls;

// Gets the user value of the record as its argument, so gCalls shows both how often and for which
// record a call was made.
int32_t RecordCall(uintptr_t argument) {
    gCalls.push_back(argument);
    return 0;
}

KCCallback Record(uintptr_t user) {
    KCCallback record;
    record.user = user;
    record.name = "record";
    record.function = &RecordCall;
    return record;
}

// Most bots here carry out the finish inside this call, so the tests check the target before
// ticking again.
int32_t FinishNow(KSM::KC_BASE& bot) { return bot.Message(KSM::KM_FINISH_NOW, 0, 0, 0, 0); }

bool IsNanFree(const KSM::KS_VECTOR3& v) {
    return !std::isnan(v.x) && !std::isnan(v.y) && !std::isnan(v.z);
}

class FxEngineBots : public testing::Test {
protected:
    // gCalls is global and would otherwise carry calls over from the previous test.
    void SetUp() override { gCalls.clear(); }
};

// The objects the bots point at are declared before the array, so they are destroyed after the
// bots.
TEST_F(FxEngineBots, KindNamesPriorityAndGroups) {
    KS_TRANSFORM transform;
    KSM::KC_MESH mesh;
    float value = 0;
    KSM::KS_TRANSFORM3_AUTO automatic;
    std::unique_ptr<KSM::KC_BASE> bots[] = {
        std::unique_ptr<KSM::KC_BASE>(KSM::KC_BOT_MOVE::Create(&transform, 1, 0, 0, 0, 0, 0)),
        std::unique_ptr<KSM::KC_BASE>(KSM::KC_BOT_COLOR::Create(&mesh, 1, 0, 0)),
        std::unique_ptr<KSM::KC_BASE>(KSM::KC_BOT_SLEEP::Create(nullptr, nullptr, 1, 0)),
        std::unique_ptr<KSM::KC_BASE>(KSM::KC_BOT_TRANSFORM::Create(&transform, transform, 1, 0)),
        std::make_unique<KSM::KC_BOT_SWING>(&value, 1.0f, 1.0f, 1.0f),
        std::unique_ptr<KSM::KC_BASE>(
            KSM::KT_BOT_SLEEP<KSM::KS_TRANSFORM3_AUTO>::Create(&automatic, nullptr, 1, automatic)),
    };
    const char* names[] = {"bot_move", "bot_color", "bot_sleep", "bot_transform", "bot_swing",
                           "bot_sleep_template"};
    for (size_t i = 0; i < 6; ++i) {
        // Stops the test on a failed creation, since the checks below go through the pointer.
        ASSERT_NE(bots[i], nullptr);
        EXPECT_EQ(bots[i]->name, names[i]);
        EXPECT_EQ(bots[i]->priority, 3.4e38f) << names[i];
        EXPECT_EQ(bots[i]->drawGroup, 0) << names[i];
        EXPECT_EQ(bots[i]->updateGroup, 1) << names[i];
    }
}

// ---------------------------------------------------------------- bot_move

struct DurationCase {
    const char* title;
    KSM::KS_VECTOR3 at;  // the target's position
    float time, speed, delay;
    // A delayed bot only knows its duration after the delay, because a speed-based one depends on
    // where the target is by then.
    float duration;      // once the start is taken
};

// The end is (300, 400, 0). From (300, 0, 0) the distance is 400, which takes 4 s at speed 100. In
// the delayed case the target waits at the origin and is then moved to (300, 200, 0), so 200 / 100
// gives 2 s. Measuring at construction would give 500 / 100 = 5 s.
TEST_F(FxEngineBots, MoveDuration) {
    const DurationCase cases[] = {
        {"speed-based, measured from the target", {300, 0, 0}, 0, 100, 0, 4},
        {"time 0 and speed 0 take one second", {300, 0, 0}, 0, 0, 0, 1},
        {"a time wins over the speed", {300, 0, 0}, 2.5f, 100, 0, 2.5f},
        {"speed-based after a delay", {300, 200, 0}, 0, 100, 0.5f, 2},
        {"already at the end", {300, 400, 0}, 0, 100, 0, 0},
    };
    for (const DurationCase& c : cases) {
        KS_TRANSFORM target;
        target.position = c.delay > 0 ? KSM::KS_VECTOR3() : c.at;
        KSM::KC_BOT_MOVE bot(&target, c.time, c.speed, 300, 400, 0, c.delay);
        // Without a delay the start is taken during construction, so the duration can be read
        // without a tick.
        if (c.delay > 0) {
            target.position = c.at;  // moved while the bot waits
            EXPECT_EQ(TickWith(bot, c.delay), 0) << c.title;
        }
        EXPECT_FLOAT_EQ(bot.GetDuration(), c.duration) << c.title;
    }
}

struct MoveTickCase {
    const char* title;
    float time, delay;
    std::vector<float> ticks;
    std::vector<int> results;
    std::vector<float> ys;  // target y after each tick
};

// Each tick shows the time gathered before it: with no delay, y is 0, 50 and 100 after three ticks
// of 0.5 s. The bot still returns 0 when y first reaches 100, and the tick after that ends it.
// With a delay of 0.5 s, two ticks of 0.25 s come first and leave y alone.
TEST_F(FxEngineBots, MoveTickTiming) {
    const MoveTickCase cases[] = {
        {"delay 0 acts on the first tick", 1.0f, 0.0f,
         {0.5f, 0.5f, 0.5f, 0.5f}, {0, 0, 0, -113}, {0, 50, 100, 100}},
        {"the tick on which the delay runs out only takes the start", 1.0f, 0.5f,
         {0.25f, 0.25f, 0.5f, 0.5f, 0.5f, 0.5f}, {0, 0, 0, 0, 0, -113}, {0, 0, 0, 50, 100, 100}},
    };
    for (const MoveTickCase& c : cases) {
        KS_TRANSFORM target;
        KSM::KC_BOT_MOVE bot(&target, c.time, 0, 0, 100, 0, c.delay);
        KCCallback record = Record(42);
        // Sets the record through the message, whose last argument carries the address; other
        // tests use SetFinishCallback.
        bot.Message(KSM::KM_SET_FINISH_CALLBACK, 0, 0, 0, reinterpret_cast<intptr_t>(&record));
        for (size_t i = 0; i < c.ticks.size(); ++i) {
            EXPECT_EQ(TickWith(bot, c.ticks[i]), c.results[i]) << c.title << ", tick " << i;
            EXPECT_FLOAT_EQ(target.position.y, c.ys[i]) << c.title << ", tick " << i;
            // The record must be called on the tick that returns -113, not on the earlier one
            // where y arrives at 100.
            EXPECT_EQ(gCalls.size(), i + 1 == c.ticks.size() ? 1u : 0u) << c.title << ", tick " << i;
        }
        EXPECT_EQ(gCalls, (std::vector<uintptr_t>{42})) << c.title;
        // The bot lets go of its target when it ends, so the transform may go away before the bot
        // does.
        EXPECT_EQ(bot.GetTarget(), nullptr);
        // SetUp runs once per test, not per case, so the calls have to be dropped here.
        gCalls.clear();
    }
}

// A distance of 0 at speed 100 gives a duration of 0. With a frame of 0 s the fraction would be
// 0/0, so both a zero and a normal frame are tried.
TEST_F(FxEngineBots, MoveWithNothingToCoverGoesStraightToItsEnd) {
    for (float dt : {0.0f, 0.1f}) {
        KS_TRANSFORM target;
        target.SetPosition(300, 400, 0);
        KSM::KC_BOT_MOVE bot(&target, 0, 100, 300, 400, 0, 0);
        EXPECT_EQ(TickWith(bot, dt), 0);
        EXPECT_TRUE(IsNanFree(target.position)) << dt;
        EXPECT_EQ(target.position, KSM::KS_VECTOR3(300, 400, 0)) << dt;
    }
}

TEST_F(FxEngineBots, MoveFinishNowThenTick) {
    KS_TRANSFORM target;
    KCCallback record = Record(7);
    KSM::KC_BOT_MOVE bot(&target, 10, 0, 5, 6, 7, 0);
    bot.SetFinishCallback(&record);
    TickWith(bot, 0.1f);
    EXPECT_EQ(FinishNow(bot), 0);
    // The end is in place before any further tick, unlike KCBot_Move, which waits for its next
    // step.
    EXPECT_EQ(target.position, KSM::KS_VECTOR3(5, 6, 7));
    FinishNow(bot);
    // Moved away so that a write by the next tick would show. That tick has only to report the
    // end.
    target.SetPosition(1, 1, 1);
    EXPECT_EQ(TickWith(bot, 0.1f), -113);
    EXPECT_EQ(target.position, KSM::KS_VECTOR3(1, 1, 1));
    EXPECT_EQ(gCalls.size(), 1u);

    // Finished while waiting: it ends on the next tick all the same.
    KSM::KC_BOT_MOVE waiting(&target, 1, 0, 9, 9, 9, 5.0f);
    FinishNow(waiting);
    EXPECT_EQ(target.position, KSM::KS_VECTOR3(9, 9, 9));
    EXPECT_EQ(TickWith(waiting, 0.1f), -113);
}

TEST_F(FxEngineBots, MoveSetFinishIgnoresNullAndNullTargetIsHarmless) {
    KCCallback record = Record(3);
    KSM::KC_BOT_MOVE bot(nullptr, 0.5f, 0, 1, 1, 1, 0);
    bot.SetFinishCallback(&record);
    // A null record is accepted with result 0 and leaves the earlier record in place.
    EXPECT_EQ(bot.Message(KSM::KM_SET_FINISH_CALLBACK, 0, 0, 0, 0), 0);
    EXPECT_EQ(bot.GetFinishRecord().user, 3u);
    int32_t result = 0;
    // Stops at the first result other than 0, which is due on the third tick. The limit of five
    // only guards against a bot that never ends.
    for (int i = 0; i < 5 && result == 0; ++i) result = TickWith(bot, 0.5f);
    EXPECT_EQ(result, -113);
    EXPECT_EQ(gCalls, (std::vector<uintptr_t>{3}));
}

// ---------------------------------------------------------------- bot_color

class FxColorBot : public FxEngineBots {
protected:
    // Overrides the base SetUp, so it has to call it to get gCalls cleared as well.
    void SetUp() override {
        FxEngineBots::SetUp();
        mesh.SetVertices(vertices, 4);
        mesh.SetVertexColors(0xFFFFFFFFu);
    }
    // Reads the fixture's own array, which works because the mesh was given this array and writes
    // its colours there.
    bool AllVertices(uint32_t color) const {
        for (const KSM::KS_VERTEX& v : vertices)
            if (v.color != color) return false;
        return true;
    }
    KSM::KS_VERTEX vertices[4];
    KSM::KC_MESH mesh;
};

// The first tick still shows the start colour, and the second is halfway: 255 * 0.5 = 127.5, cut
// to 127, which is 0x7F. The third sets the end colour and returns -113 in the same tick, where
// bot_move would need one more.
TEST_F(FxColorBot, FadesEveryVertexAndCutsTheFraction) {
    KCCallback record = Record(0);
    record.user = 11;
    KSM::KC_BOT_COLOR bot(&mesh, 1.0f, 0x00000000u, 0.0f);
    bot.SetFinishCallback(&record);
    EXPECT_EQ(TickWith(bot, 0.5f), 0);
    EXPECT_TRUE(AllVertices(0xFFFFFFFFu));
    EXPECT_EQ(TickWith(bot, 0.5f), 0);
    EXPECT_TRUE(AllVertices(0x7F7F7F7Fu)) << std::hex << vertices[0].color;
    EXPECT_TRUE(gCalls.empty());
    EXPECT_EQ(TickWith(bot, 0.5f), -113);
    EXPECT_TRUE(AllVertices(0x00000000u));
    EXPECT_EQ(gCalls, (std::vector<uintptr_t>{11}));
}

// The mesh turns from white to 0xFF0000FF while the bot waits. Halfway to 0xFF000000 only the
// lowest byte changes, from 0xFF to 0x7F. A start colour taken at construction would have left
// 0x7F in the other two colour bytes as well.
TEST_F(FxColorBot, StartColourIsTakenWhenTheDelayRunsOut) {
    KSM::KC_BOT_COLOR bot(&mesh, 1.0f, 0xFF000000u, 0.25f);
    mesh.SetVertexColors(0xFF0000FFu);
    EXPECT_EQ(TickWith(bot, 0.25f), 0);
    EXPECT_EQ(bot.GetStartColor(), KSM::KS_COLOR(0xFF0000FFu));
    TickWith(bot, 0.5f);
    TickWith(bot, 0.5f);
    EXPECT_TRUE(AllVertices(0xFF00007Fu)) << std::hex << vertices[0].color;
}

TEST_F(FxColorBot, FinishNowSetsTheEndAndNeverTouchesTheMeshAgain) {
    KCCallback record = Record(5);
    KSM::KC_BOT_COLOR bot(&mesh, 1.0f, 0x80102030u, 0.0f);
    bot.SetFinishCallback(&record);
    TickWith(bot, 0.1f);
    EXPECT_EQ(FinishNow(bot), 0);
    EXPECT_TRUE(AllVertices(0x80102030u));
    // A new colour after the finish makes a late write visible, be it from the second finish or
    // from the closing tick.
    mesh.SetVertexColors(0xFFFFFFFFu);
    FinishNow(bot);
    EXPECT_EQ(TickWith(bot, 0.1f), -113);
    EXPECT_TRUE(AllVertices(0xFFFFFFFFu));
    EXPECT_EQ(gCalls.size(), 1u);
}

// ---------------------------------------------------------------- bot_sleep

TEST_F(FxEngineBots, SleepWritesItsValueAndFiresOnce) {
    int32_t flag = 0;
    KCCallback record = Record(9);
    KSM::KC_BOT_SLEEP bot(&flag, &record, 0.5f, 77);
    record.user = 1000;  // the bot holds its own copy
    EXPECT_EQ(TickWith(bot, 0.25f), 0);
    EXPECT_EQ(flag, 0);
    // The second 0.25 s reaches the 0.5 s, and this one tick writes the value, calls the record
    // and returns -113.
    EXPECT_EQ(TickWith(bot, 0.25f), -113);
    EXPECT_EQ(flag, 77);
    EXPECT_EQ(gCalls, (std::vector<uintptr_t>{9}));

    gCalls.clear();
    // A null flag skips the write but not the call, and a time of 0 ends on the first tick even if
    // no time has passed. The argument is 1000 now, since this bot copied the record after it was
    // changed.
    KSM::KC_BOT_SLEEP orphan(nullptr, &record, 0.0f, 1);
    EXPECT_EQ(TickWith(orphan, 0.0f), -113);
    EXPECT_EQ(gCalls, (std::vector<uintptr_t>{1000}));

    gCalls.clear();
    flag = 0;
    KSM::KC_BOT_SLEEP early(&flag, &record, 10.0f, 5);
    EXPECT_EQ(FinishNow(early), 0);
    EXPECT_EQ(flag, 5);
    // Reset to show that the next tick reports the end without writing 5 a second time.
    flag = 0;
    EXPECT_EQ(TickWith(early, 0.1f), -113);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(gCalls.size(), 1u);

    // With neither a flag nor a record the bot is a plain wait, and a frame longer than its time
    // still ends it.
    KSM::KC_BOT_SLEEP silent(nullptr, nullptr, 0.1f, 0);
    EXPECT_EQ(TickWith(silent, 0.2f), -113);
}

// ---------------------------------------------------------------- bot_transform

TEST_F(FxEngineBots, TransformMovesToTheEndWithItsParentChain) {
    KS_TRANSFORM parent;
    parent.SetPosition(100, 0, 0);
    KS_TRANSFORM end;
    end.SetPosition(10, 20, 0);
    end.SetScale(3, 3, 1);
    end.SetAngle(1.0f);
    end.SetPivot(4, 4, 0);
    // The end's position counts together with its parent's, so the target has to arrive at 100 +
    // 10 = 110.
    end.parent = &parent;

    KS_TRANSFORM target;
    KCCallback record = Record(8);
    KSM::KC_BOT_TRANSFORM bot(&target, end, 1.0f, 0.0f);
    bot.SetFinishCallback(&record);
    EXPECT_EQ(TickWith(bot, 0.5f), 0);
    // Half of every part is reached after the first 0.5 s: x 55 of 110, scale 2 between 1 and 3,
    // angle 0.5 of 1, pivot 2 of 4. This bot counts the frame before it writes, while bot_move
    // would still show its start here.
    EXPECT_FLOAT_EQ(target.position.x, 55.0f);
    EXPECT_FLOAT_EQ(target.position.y, 10.0f);
    EXPECT_FLOAT_EQ(target.scale.x, 2.0f);
    EXPECT_FLOAT_EQ(target.rotation.z, 0.5f);
    EXPECT_FLOAT_EQ(target.pivot.x, 2.0f);
    // The full second is reached, but the end is only reported one tick later.
    EXPECT_EQ(TickWith(bot, 0.5f), 0);
    EXPECT_EQ(TickWith(bot, 0.5f), -113);
    EXPECT_FLOAT_EQ(target.position.x, 110.0f);
    EXPECT_FLOAT_EQ(target.scale.y, 3.0f);
    // The parent is worked into the values and not linked, so the target stays free of the end's
    // chain.
    EXPECT_EQ(target.parent, nullptr);
    EXPECT_EQ(gCalls, (std::vector<uintptr_t>{8}));
}

TEST_F(FxEngineBots, TransformStartRecord) {
    KS_TRANSFORM target, end;
    KCCallback start = Record(1);

    KSM::KC_BOT_TRANSFORM now(&target, end, 1.0f, 0.0f);
    // Without a delay the start has already been taken in the constructor, so a record set
    // afterwards is called at once and not lost.
    now.SetStartCallback(&start);
    EXPECT_EQ(gCalls, (std::vector<uintptr_t>{1}));

    gCalls.clear();
    KSM::KC_BOT_TRANSFORM later(&target, end, 1.0f, 0.5f);
    later.SetStartCallback(&start);
    EXPECT_TRUE(gCalls.empty());
    EXPECT_EQ(TickWith(later, 0.25f), 0);
    EXPECT_TRUE(gCalls.empty());
    // 0.25 + 0.25 s uses up the delay, and the start record is called on that tick.
    EXPECT_EQ(TickWith(later, 0.25f), 0);
    EXPECT_EQ(gCalls, (std::vector<uintptr_t>{1}));
}

TEST_F(FxEngineBots, TransformFinishNowThenTickLeavesTheTargetAlone) {
    KS_TRANSFORM target, end;
    end.SetPosition(50, 60, 0);
    KCCallback record = Record(2);
    KSM::KC_BOT_TRANSFORM bot(&target, end, 2.0f, 0.0f);
    bot.SetFinishCallback(&record);
    TickWith(bot, 0.5f);
    EXPECT_EQ(FinishNow(bot), 0);
    EXPECT_EQ(target.position, KSM::KS_VECTOR3(50, 60, 0));
    // Finishing directly after the message must not call the record again.
    bot.Finish();
    target.SetPosition(0, 0, 0);
    EXPECT_EQ(TickWith(bot, 0.5f), -113);
    EXPECT_EQ(target.position, KSM::KS_VECTOR3(0, 0, 0));
    EXPECT_EQ(gCalls.size(), 1u);
}

// Time 0 and a frame of 0 s would make the fraction 0/0. The first tick has to place the target at
// its end, and the second reports it.
TEST_F(FxEngineBots, TransformWithNoTimeHasNoNan) {
    KS_TRANSFORM target, end;
    end.SetPosition(5, 5, 0);
    KSM::KC_BOT_TRANSFORM bot(&target, end, 0.0f, 0.0f);
    EXPECT_EQ(TickWith(bot, 0.0f), 0);
    EXPECT_TRUE(IsNanFree(target.position) && IsNanFree(target.scale));
    EXPECT_EQ(target.position, KSM::KS_VECTOR3(5, 5, 0));
    EXPECT_EQ(TickWith(bot, 0.1f), -113);
}

// ---------------------------------------------------------------- bot_swing

TEST_F(FxEngineBots, SwingEndsAtItsRestValue) {
    float value = 3.0f;
    KSM::KC_BOT_SWING flat(&value, 10.0f, 0.0f, 1.0f);
    // The rest value 3 was taken at construction, so this change is undone when the bot ends.
    value = 8.0f;
    EXPECT_EQ(TickWith(flat, 0.1f), -113);
    EXPECT_EQ(value, 3.0f);

    value = 3.0f;
    KSM::KC_BOT_SWING swing(&value, 2.0f, 0.5f, 8.0f);  // strength 4, gone after 0.5 s
    EXPECT_EQ(TickWith(swing, 0.125f), 0);
    // The first tick still swings at the full strength of 4, which puts the value near 3.48.
    EXPECT_FLOAT_EQ(value, 3.0f + std::cos(0.25f) * 4.0f * 0.125f);
    int ticks = 1;
    while (TickWith(swing, 0.125f) == 0 && ticks < 100) ++ticks;
    // Counts the ticks that returned 0, including the one above. The fourth reaches 0.5 s and
    // still returns 0; the fifth ends the swing and restores 3 exactly.
    EXPECT_EQ(ticks, 4);
    EXPECT_EQ(value, 3.0f);

    KSM::KC_BOT_SWING stopped(&value, 2.0f, 0.5f, 0.0f);
    TickWith(stopped, 0.1f);
    EXPECT_EQ(FinishNow(stopped), 0);
    EXPECT_EQ(value, 3.0f);
    // A value changed after the finish must survive the tick that reports the end.
    value = 4.0f;
    EXPECT_EQ(TickWith(stopped, 0.1f), -113);
    EXPECT_EQ(value, 4.0f);
}

// ---------------------------------------------------------------- template sleep

TEST_F(FxEngineBots, TemplateSleepCopiesTheWholeValueAndKnowsNoFinishNow) {
    KSM::KS_TRANSFORM3_AUTO target, value;
    value.SetRelative(0.5f, 0.25f);
    value.SetScale(2, 2, 2);
    KCCallback record = Record(4);
    auto* bot = KSM::KT_BOT_SLEEP<KSM::KS_TRANSFORM3_AUTO>::Create(&target, &record, 0.5f, value);
    ASSERT_NE(bot, nullptr);
    // The message returns 0 but changes nothing: the target stays as it was and the full 0.5 s
    // still has to pass.
    EXPECT_EQ(FinishNow(*bot), 0);
    EXPECT_EQ(target.relativeX, 0.0f);
    EXPECT_EQ(TickWith(*bot, 0.25f), 0);
    EXPECT_EQ(TickWith(*bot, 0.25f), -113);
    EXPECT_EQ(target.relativeX, 0.5f);
    EXPECT_EQ(target.relativeY, 0.25f);
    // The position that belongs to the relative pair arrives too: 0.5 * 1024 = 512 and 0.25 * 768
    // = 192.
    EXPECT_EQ(target.position, KSM::KS_VECTOR3(512, 192, 0));
    EXPECT_EQ(target.scale, KSM::KS_VECTOR3(2, 2, 2));
    EXPECT_EQ(gCalls, (std::vector<uintptr_t>{4}));
    delete bot;
}

// ---------------------------------------------------------------- queue

TEST(FxBotQueue, OnlyTheFrontRunsAndAFinishedBotHandsOnTheFrame) {
    // Declared outside the block because the queue's destructor still makes the probes write to
    // it.
    Log log;
    {
        KSM::KCBotQueue queue;
        EXPECT_FALSE(queue.Update());
        // The last argument is the result of the probe's tick. After -113 the queue deletes a and
        // ticks b in the same update, while -109 leaves b at the front, so c is not reached.
        queue.Add(new KCProbe(&log, "a", 0, -113));
        queue.Add(new KCProbe(&log, "b", 0, -109));
        queue.Add(new KCProbe(&log, "c"));
        EXPECT_TRUE(queue.Update());
        EXPECT_EQ(Joined(log), "a:1 ~a b:1");
        log.clear();
        EXPECT_TRUE(queue.Update());
        EXPECT_EQ(Joined(log), "b:1");
        log.clear();
        // Deletes the waiting bots from front to back. The queue remains usable afterwards, as
        // adding d shows.
        queue.Clear();
        EXPECT_EQ(Joined(log), "~b ~c");
        EXPECT_FALSE(queue.Update());
        queue.Add(new KCProbe(&log, "d"));
        log.clear();
    }
    EXPECT_EQ(Joined(log), "~d");
}

TEST(FxBotQueue, ClearedFromInsideTheFrontBotsTick) {
    Log log;
    KSM::KCBotQueue queue;
    auto* a = new KCProbe(&log, "a");
    // The callback empties the queue while a is still running it, so a may not be deleted before
    // its tick has returned. The log shows this: n runs in the same update, and only then are a
    // and b deleted.
    a->onMessage = [&](int32_t) {
        queue.Clear();
        queue.Add(new KCProbe(&log, "n"));
        // This end belongs to a bot that has already left the queue, so it must not remove n, the
        // new front.
        return -113;
    };
    queue.Add(a);
    queue.Add(new KCProbe(&log, "b"));
    EXPECT_TRUE(queue.Update());
    EXPECT_EQ(Joined(log), "a:1 n:1 ~a ~b");
    EXPECT_EQ(queue.Size(), 1u);
}

}  // namespace

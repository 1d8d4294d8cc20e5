// Bot lists: the update, draw and broadcast passes, filters, ownership, and
// changes made to a list from inside its own passes.

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "engine/fx/bot_list.h"
#include "fx_probe.h"
#include "support/table_names.h"

using fx_test::Joined;
using fx_test::KCProbe;
using fx_test::Log;
using KSM::KCBotList;

namespace {

// One probe to build for a row. The tick result steers the pass: 0 carries on, -113 means
// finished, so the list drops and deletes the object, and -109 ends the pass at once.
struct ObjectSpec {
    const char* tag;
    float priority;
    uint8_t updateGroup;
    int32_t tickResult;
};

// The tags of the list's objects in list order.
std::string Order(const KCBotList& list) {
    std::string out;
    for (size_t i = 0; i < list.Size(); ++i)
        out += (out.empty() ? "" : " ") + list.At(i)->name;
    return out;
}

// Log entries read "tag:message" for a message received, where 1 is an update and 2 a draw, and
// "~tag" for a deletion. "a:1 b:1 ~b c:1" thus says that b was deleted before c had its turn.
struct UpdateCase {
    const char* title;
    std::vector<ObjectSpec> objects;
    const char* log;    // what one update pass sends and deletes
    const char* order;  // the list after the pass
};

// GoogleTest finds this overload through the argument's type and prints the title in place of the
// struct's raw bytes.
void PrintTo(const UpdateCase& c, std::ostream* os) { *os << c.title; }

class FxBotListUpdate : public testing::TestWithParam<UpdateCase> {};

TEST_P(FxBotListUpdate, OnePass) {
    const UpdateCase& c = GetParam();
    // Declared ahead of the list because probes write to it when they are deleted; it has to
    // outlive every object the list still owns.
    Log log;
    {
        KCBotList list;
        for (const ObjectSpec& spec : c.objects) {
            auto* probe = new KCProbe(&log, spec.tag, spec.priority, spec.tickResult);
            probe->updateGroup = spec.updateGroup;
            list.Add(probe);
        }
        list.Update();
        EXPECT_EQ(Joined(log), c.log);
        EXPECT_EQ(Order(list), c.order);
        log.clear();
        list.Clear();
    }
}

// Higher priorities go to the front and equal ones keep their order, so x(0) y(5) z(5) becomes y z
// x. Sorting depends on out-of-order neighbours noticed while ticking: with b deleted between a(0)
// and c(5), that pair goes unnoticed and the list stays "a c". An object the filter skips still
// counts, which is why a(0) in group 0 ends up behind b(3).
INSTANTIATE_TEST_SUITE_P(
    Table, FxBotListUpdate,
    testing::Values(
        UpdateCase{"empty", {}, "", ""},
        UpdateCase{"middle finishes, the next is still ticked",
                   {{"a", 0, 1, 0}, {"b", 0, 1, -113}, {"c", 0, 1, 0}},
                   "a:1 b:1 ~b c:1", "a c"},
        UpdateCase{"stop ends the pass and skips the sort",
                   {{"a", 0, 1, 0}, {"b", 5, 1, -109}, {"c", 0, 1, 0}},
                   "a:1 b:1", "a b c"},
        UpdateCase{"out of order sorts after the pass",
                   {{"x", 0, 1, 0}, {"y", 5, 1, 0}, {"z", 5, 1, 0}},
                   "x:1 y:1 z:1", "y z x"},
        UpdateCase{"equal priorities never sort",
                   {{"a", 1, 1, 0}, {"b", 1, 1, 0}, {"c", 1, 1, 0}},
                   "a:1 b:1 c:1", "a b c"},
        UpdateCase{"a deletion hides the next comparison",
                   {{"a", 0, 1, 0}, {"b", 0, 1, -113}, {"c", 5, 1, 0}},
                   "a:1 b:1 ~b c:1", "a c"},
        UpdateCase{"group 0 is skipped but kept and still sorted",
                   {{"a", 0, 0, -113}, {"b", 3, 1, 0}},
                   "b:1", "b a"},
        UpdateCase{"every object finishes",
                   {{"a", 0, 1, -113}, {"b", 0, 1, -113}},
                   "a:1 ~a b:1 ~b", ""}),
    table_names::ByPrint());

TEST(FxBotList, ObjectsAppendedDuringThePassAreTickedInIt) {
    Log log;
    KCBotList list;
    auto* a = new KCProbe(&log, "a");
    bool added = false;
    // The callback's return value stands in for the tick result. The flag limits it to one
    // addition, however many messages a receives.
    a->onMessage = [&](int32_t) {
        if (!added) list.Add(new KCProbe(&log, "d"));
        added = true;
        return 0;
    };
    list.Add(a);
    list.Add(new KCProbe(&log, "b"));
    list.Update();
    // d joined while a was being ticked and still gets its update, so the pass must not fix its
    // end from the size it started with.
    EXPECT_EQ(Joined(log), "a:1 b:1 d:1");
    list.Clear();
}

TEST(FxBotList, StoppedPassKeepsItsOutOfOrderCountForTheNextPass) {
    Log log;
    KCBotList list;
    auto* b = new KCProbe(&log, "b", 5);
    int stops = 1;
    // Stops the first pass only: stops goes from 1 to 0 and gives -109, and later calls give 0.
    b->onMessage = [&](int32_t) { return stops-- > 0 ? -109 : 0; };
    list.Add(new KCProbe(&log, "a", 0));
    list.Add(b);
    list.Update();
    // b(5) behind a(0) was counted before the stop, but the sort was skipped. The count survives
    // until a complete pass sorts the list and resets it to 0.
    EXPECT_EQ(list.GetOutOfOrderCount(), 1);
    EXPECT_EQ(Order(list), "a b");
    list.Update();
    EXPECT_EQ(list.GetOutOfOrderCount(), 0);
    EXPECT_EQ(Order(list), "b a");
    list.Clear();
}

TEST(FxBotList, DrawGoesBackToFrontAndSkipsTheDrawFilter) {
    Log log;
    KCBotList list;
    auto* bot = new KCProbe(&log, "bot");
    // Group 0 fails the draw filter a list starts with, so this object takes its place in the list
    // but is not drawn.
    bot->drawGroup = 0;
    list.Add(bot);
    list.Add(new KCProbe(&log, "item1"));
    list.Add(new KCProbe(&log, "item2"));
    list.Draw();
    EXPECT_EQ(Joined(log), "item2:2 item1:2");

    log.clear();
    // Index 2 is item2, the last in the list and so the first drawn; its -109 keeps item1 from
    // being drawn.
    static_cast<KCProbe*>(list.At(2))->drawResult = -109;
    list.Draw();
    EXPECT_EQ(Joined(log), "item2:2");

    log.clear();
    // Turns the selection round: only group 0 passes now, which leaves out both items and lets bot
    // through.
    list.SetDrawFilter(0, KSM::KS_FILTER_EQUAL);
    static_cast<KCProbe*>(list.At(2))->drawResult = 0;
    list.Draw();
    EXPECT_EQ(Joined(log), "bot:2");
    list.Clear();
}

TEST(FxBotList, UpdateFilterUsesTheListsValueAndMode) {
    Log log;
    KCBotList list;
    for (uint8_t group : {0, 1, 2, 3}) {
        auto* p = new KCProbe(&log, "g" + std::to_string(group));
        p->updateGroup = group;
        list.Add(p);
    }
    // Passes groups up to and including 2. Group 0, skipped under the starting filter, is now
    // ticked, and group 3 is left out.
    list.SetUpdateFilter(2, KSM::KS_FILTER_LESS_EQUAL);
    list.Update();
    EXPECT_EQ(Joined(log), "g0:1 g1:1 g2:1");
    list.Clear();
}

struct FilterCase {
    uint8_t group, value;
    int32_t mode;
    bool passes;
};

TEST(FxBotList, FilterModes) {
    // Mode 2 passes groups up to the value, mode 3 equal ones, and mode 5 the value and above.
    // Group 255 passing mode 5 against 1 shows an unsigned comparison, since as a signed byte it
    // would be -1. The rows for modes 4, -1 and 0 pass whatever their numbers.
    const FilterCase cases[] = {
        {1, 1, 2, true},  {2, 1, 2, false}, {0, 1, 2, true},
        {1, 1, 3, true},  {2, 1, 3, false},
        {1, 1, 5, true},  {0, 1, 5, false}, {255, 1, 5, true},
        {1, 1, 6, false}, {0, 1, 6, true},
        {0, 1, 4, true},  {7, 1, -1, true}, {0, 200, 0, true},
    };
    for (const FilterCase& c : cases)
        EXPECT_EQ(KSM::PassesFilter(c.group, c.value, c.mode), c.passes)
            << "group " << int(c.group) << " value " << int(c.value) << " mode " << c.mode;
}

struct SendCase {
    const char* title;
    const char* name;
    const char* lastName;
    uint32_t id;
    const char* reached;
};

TEST(FxBotList, SendFilters) {
    // A null name, null last name or zero id leaves that filter out, and the filters given must
    // all match. Names compare whole: "bot_swing" does not reach "bot_swing_x", and "bot" reaches
    // nobody. The id is separate from the last name, so swing, whose last name is "card", is not
    // reached by the id made from "card".
    const SendCase cases[] = {
        {"no filter", nullptr, nullptr, 0, "swing:45 swingx:45 other:45"},
        {"exact name only", "bot_swing", nullptr, 0, "swing:45"},
        {"last name", nullptr, "card", 0, "swing:45 other:45"},
        {"id", nullptr, nullptr, KSM::MakeFourCC("card"), "other:45"},
        {"name and last name", "bot_swing_x", "card", 0, ""},
        {"name nobody has", "bot", nullptr, 0, ""},
    };
    for (const SendCase& c : cases) {
        Log log;
        KCBotList list;
        auto* swing = new KCProbe(&log, "swing");
        swing->name = "bot_swing";
        swing->lastName = "card";
        auto* swingx = new KCProbe(&log, "swingx");
        swingx->name = "bot_swing_x";
        auto* other = new KCProbe(&log, "other");
        other->lastName = "card";
        other->id = KSM::MakeFourCC("card");
        for (KCProbe* p : {swing, swingx, other}) list.Add(p);
        list.Send(45, 0, 0, 0, 0, c.name, c.lastName, c.id);
        EXPECT_EQ(Joined(log), c.reached) << c.title;
        log.clear();
        list.Clear();
    }
}

TEST(FxBotList, SendNeitherStopsNorDeletesAndGivesTheLastResult) {
    Log log;
    KCBotList list;
    // With no receiver the result is 0, even though data was passed.
    EXPECT_EQ(list.Send(47, 0, 0, 0, 1), 0);

    auto* a = new KCProbe(&log, "a");
    a->otherResult = -109;
    auto* b = new KCProbe(&log, "b");
    b->otherResult = -113;
    auto* c = new KCProbe(&log, "c");
    c->otherResult = 7;
    c->name = "c";
    for (KCProbe* p : {a, b, c}) list.Add(p);
    // Here -109 and -113 are plain return values: all three probes are reached, none is deleted,
    // and the caller gets c's 7 because c answered last.
    EXPECT_EQ(list.Send(47, 0, 0, 0, 4), 7);
    EXPECT_EQ(Joined(log), "a:47 b:47 c:47");
    EXPECT_EQ(list.Size(), 3u);
    EXPECT_EQ(a->lastData, 4);
    EXPECT_EQ(list.Send(47, 0, 0, 0, 0, "b"), -113);
    EXPECT_EQ(list.Send(47, 0, 0, 0, 0, "nobody"), 0);
    log.clear();
    list.Clear();
}

TEST(FxBotList, OwnershipRemoveClearAndDestruction) {
    Log log;
    auto* kept = new KCProbe(&log, "kept");
    {
        KCBotList list;
        list.Add(new KCProbe(&log, "a"));
        list.Add(kept);
        list.Add(new KCProbe(&log, "b"));
        // A null pointer is ignored, hence the size of 3 below.
        list.Add(nullptr);
        EXPECT_EQ(list.Size(), 3u);
        // Removal hands the object back to the caller without deleting it, so the log stays empty
        // and the test must delete it at the end. A second removal finds nothing and returns
        // false.
        EXPECT_TRUE(list.Remove(kept));
        EXPECT_FALSE(list.Remove(kept));
        EXPECT_EQ(Joined(log), "");
        list.Clear();
        EXPECT_EQ(Joined(log), "~a ~b");
        EXPECT_TRUE(list.Empty());

        // Usable again after a clear; what is left is freed with the list.
        list.Add(new KCProbe(&log, "c"));
        // Emptied just before the scope closes, so that the "~c" checked afterwards can only come
        // from the list's destructor.
        log.clear();
    }
    EXPECT_EQ(Joined(log), "~c");
    delete kept;
}

// An object that clears its own list while the list is ticking it (a move
// loop finished from its own leg callback does this).
TEST(FxBotList, ClearFromInsideTheUpdatePass) {
    // Each result a clearing object may return is tried, as the list must cope with an object that
    // is already cleared and then also reports being finished.
    for (int32_t clearerResult : {0, -113, -109}) {
        Log log;
        KCBotList list;
        list.Add(new KCProbe(&log, "a"));
        auto* b = new KCProbe(&log, "b");
        b->onMessage = [&, clearerResult](int32_t) {
            // b is still running its own callback here, so deleting it on the spot would destroy
            // the function being executed. The list empties at once but frees a, b and c only when
            // the pass is over.
            list.Clear();
            list.Add(new KCProbe(&log, "late"));
            return clearerResult;
        };
        list.Add(b);
        list.Add(new KCProbe(&log, "c"));
        list.Update();
        // The new object is ticked in the same pass unless b's -109 ends it. Either way c is never
        // ticked, and each old object is deleted exactly once, b included when it returns -113.
        const std::string tail = clearerResult == -109 ? " ~a ~b ~c" : " late:1 ~a ~b ~c";
        EXPECT_EQ(Joined(log), "a:1 b:1" + tail) << clearerResult;
        EXPECT_EQ(Order(list), "late");
        log.clear();
        list.Clear();
        EXPECT_EQ(Joined(log), "~late");
    }
}

TEST(FxBotList, ClearFromInsideTheDrawPassAndABroadcast) {
    Log log;
    KCBotList list;
    auto* a = new KCProbe(&log, "a");
    a->onMessage = [&](int32_t) {
        list.Clear();
        return 0;
    };
    list.Add(a);
    list.Add(new KCProbe(&log, "b"));
    list.Draw();
    // Drawing starts from the back, so b is drawn before a clears the list. Both are freed after
    // the pass, in list order.
    EXPECT_EQ(Joined(log), "b:2 a:2 ~a ~b");
    EXPECT_TRUE(list.Empty());

    log.clear();
    auto* c = new KCProbe(&log, "c");
    c->onMessage = [&](int32_t) {
        list.Clear();
        return 0;
    };
    list.Add(c);
    list.Add(new KCProbe(&log, "d"));
    list.Send(45);
    // d was cleared before its turn, so the broadcast does not reach it, though it is still freed.
    EXPECT_EQ(Joined(log), "c:45 ~c ~d");
    EXPECT_TRUE(list.Empty());
}

TEST(FxBotList, RemoveDuringThePass) {
    Log log;
    KCBotList list;
    auto* a = new KCProbe(&log, "a");
    auto* b = new KCProbe(&log, "b");
    auto* c = new KCProbe(&log, "c");
    // a takes c out before c's turn; b takes itself out and then reports that
    // it finished: both now belong to the test, not the list.
    a->onMessage = [&](int32_t) {
        EXPECT_TRUE(list.Remove(c));
        return 0;
    };
    b->onMessage = [&](int32_t) {
        EXPECT_TRUE(list.Remove(b));
        // The finished result must not make the list delete b, which it no longer owns; the test's
        // own delete below would then free it twice.
        return -113;
    };
    for (KCProbe* p : {a, b, c}) list.Add(p);
    list.Update();
    EXPECT_EQ(Joined(log), "a:1 b:1");
    EXPECT_EQ(Order(list), "a");
    delete b;
    delete c;
    list.Clear();
}

TEST(FxBotList, FinishedObjectDeletedWhileABroadcastIsRunning) {
    // A broadcast receiver ticks the list: the finished object must stay alive
    // until the outer pass is over, and the broadcast must not skip anyone.
    Log log;
    KCBotList list;
    auto* driver = new KCProbe(&log, "driver");
    driver->onMessage = [&](int32_t id) {
        // Reacts to the broadcast only. The nested update sends message 1 to this same object, and
        // without the check it would recurse without end.
        if (id == 45) list.Update();
        return 0;
    };
    list.Add(driver);
    list.Add(new KCProbe(&log, "done", 0, -113));
    list.Add(new KCProbe(&log, "last"));
    list.Send(45);
    // done finishes in the nested update, so it misses message 45 while last still gets it. Its
    // deletion comes after last:45, once the outer broadcast has ended.
    EXPECT_EQ(Joined(log), "driver:45 driver:1 done:1 last:1 last:45 ~done");
    EXPECT_EQ(Order(list), "driver last");
    list.Clear();
}

}  // namespace

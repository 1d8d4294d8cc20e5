// The event bus: delivery order, the queue, subscriptions during a delivery,
// typed sends and departing listeners.
#include "engine/services/event_bus.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace KSM;

namespace {

struct Card {
    int id;
};

using Log = std::vector<std::string>;

// Writes "<name>:<id>" for every event it hears, then runs the action set for
// that id, if any.
class Recorder : public gListener {
public:
    // The log is held by reference and must outlive the recorder.
    Recorder(std::string name, Log& log) : m_name(std::move(name)), m_log(log) {}

    // The closure passes only an object pointer, not the id, so each id gets its own Binding to
    // remember it. The bindings are held by pointer because the closure keeps their address, which
    // must not move when the vector grows.
    void Listen(int id) {
        m_bindings.push_back(std::make_unique<Binding>(Binding{this, id}));
        Bind(id, Closure<void()>(m_bindings.back().get(), &Binding::Call));
    }
    void ListenCards(int id) { Bind(id, MakeClosure<&Recorder::OnCards>(this)); }
    void ListenUnsigned(int id) { Bind(id, MakeClosure<&Recorder::OnUnsigned>(this)); }

    std::map<int, std::function<void()>> actions;

private:
    struct Binding {
        Recorder* self;
        int id;
        static void Call(void* object) {
            auto* b = static_cast<Binding*>(object);
            b->self->Heard(b->id);
        }
    };

    // The entry is written before the action runs, so whatever the action triggers is logged after
    // it. The action is copied because ending the listener destroys the map that holds it; after
    // the call no member may be touched.
    void Heard(int id) {
        m_log.push_back(m_name + ":" + std::to_string(id));
        auto it = actions.find(id);
        if (it != actions.end()) {
            std::function<void()> action = it->second;  // may end this listener
            action();
        }
    }
    // A null card is written as -1.
    void OnCards(Card* a, Card* b) {
        m_log.push_back(m_name + ":cards:" + std::to_string(a ? a->id : -1) + "," + std::to_string(b ? b->id : -1));
    }
    void OnUnsigned(unsigned value) { m_log.push_back(m_name + ":u:" + std::to_string(value)); }

    std::string m_name;
    Log& m_log;
    std::vector<std::unique_ptr<Binding>> m_bindings;
};

class EventBus : public ::testing::Test {
protected:
    // Binds the ids first, then subscribes. Listeners are called in the order they subscribed, so
    // the order of Make calls sets the expected log. The caller owns the recorder, and letting it
    // go unsubscribes it.
    std::unique_ptr<Recorder> Make(const std::string& name, std::initializer_list<int> ids,
                                   bool subscribe = true) {
        auto r = std::make_unique<Recorder>(name, log);
        for (int id : ids)
            r->Listen(id);
        if (subscribe)
            bus.Subscribe(r.get());
        return r;
    }

    Log log;
    gEventBus bus;
};

}  // namespace

// The second argument of Send chooses between delivery now (false) and the queue (true). The queue
// takes an id even when nobody has bound it; the flush then simply finds no one to call.
TEST_F(EventBus, UnboundIdsReachNobody) {
    auto a = Make("A", {5});
    bus.Send(7, false);
    EXPECT_TRUE(log.empty());
    bus.Send(7, true);
    EXPECT_EQ(bus.GetQueue(), std::vector<int>{7});
    bus.Flush();
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(bus.GetQueue().empty());
    bus.Flush();  // an empty queue does nothing
    EXPECT_TRUE(log.empty());
}

// Each id reaches both listeners before the next one is taken, and repeated ids are not merged: 5,
// 3, 5 gives three rounds.
TEST_F(EventBus, QueuedIdsArriveAtTheFlushInOrder) {
    auto a = Make("A", {3, 5});
    auto b = Make("B", {3, 5});
    bus.Send(5, true);
    bus.Send(3, true);
    bus.Send(5, true);
    EXPECT_TRUE(log.empty());
    bus.Flush();
    EXPECT_EQ(log, (Log{"A:5", "B:5", "A:3", "B:3", "A:5", "B:5"}));
    EXPECT_TRUE(bus.GetQueue().empty());
    EXPECT_FALSE(bus.IsDelivering());
}

// A queues 2 while 1 is being delivered, and the running flush picks it up. B then asks for a
// flush while 2 is being delivered; if that started a second pass over the queue, 2 would be
// logged again.
TEST_F(EventBus, IdsQueuedDuringAFlushArriveInTheSameFlush) {
    auto a = Make("A", {1, 2});
    auto b = Make("B", {2});
    a->actions[1] = [&] { bus.Send(2, true); };
    // A flush asked for from a handler delivers nothing twice.
    b->actions[2] = [&] { bus.Flush(); };
    bus.Send(1, true);
    bus.Flush();
    EXPECT_EQ(log, (Log{"A:1", "A:2", "B:2"}));
    EXPECT_TRUE(bus.GetQueue().empty());
}

TEST_F(EventBus, SubscribingTwiceKeepsOneEntry) {
    auto a = Make("A", {1});
    bus.Subscribe(a.get());
    bus.Subscribe(nullptr);
    EXPECT_EQ(bus.GetListenerCount(), 1u);
    bus.Send(1, false);
    EXPECT_EQ(log, (Log{"A:1"}));
}

// A's handler for 1 sends 2 before B has heard 1, so B:2 comes before B:1. C subscribes during the
// inner send and still misses B's turn for 1, because it joins only when the outer send is over.
TEST_F(EventBus, SubscriptionsInsideNestedSendsWaitForTheOutermost) {
    auto a = Make("A", {1, 2});
    auto b = Make("B", {1, 2});
    auto c = Make("C", {1, 2}, false);
    a->actions[1] = [&] { bus.Send(2, false); };
    a->actions[2] = [&] {
        bus.Subscribe(c.get());
        bus.Subscribe(c.get());  // already waiting: not added twice
        bus.Subscribe(b.get());  // already subscribed
        EXPECT_TRUE(bus.IsDelivering());
    };
    bus.Send(1, false);
    EXPECT_EQ(log, (Log{"A:1", "A:2", "B:2", "B:1"}));
    EXPECT_EQ(bus.GetListenerCount(), 3u);

    log.clear();
    a->actions.clear();
    bus.Send(2, false);
    EXPECT_EQ(log, (Log{"A:2", "B:2", "C:2"}));
}

// Two ids are queued, and C subscribes during the first. It misses the second as well, since it
// waits for the whole flush and not for one delivery.
TEST_F(EventBus, SubscriptionDuringAFlushWaitsForItsEnd) {
    auto a = Make("A", {1});
    auto c = Make("C", {1}, false);
    a->actions[1] = [&] { bus.Subscribe(c.get()); };
    bus.Send(1, true);
    bus.Send(1, true);
    bus.Flush();
    EXPECT_EQ(log, (Log{"A:1", "A:1"}));
    log.clear();
    bus.Send(1, false);
    EXPECT_EQ(log, (Log{"A:1", "C:1"}));
}

// Asking for the queue has no effect on a send with arguments: the queue holds only ids, so there
// is no place for the cards to wait. The flush at the end therefore adds nothing.
TEST_F(EventBus, TypedSendsAreDeliveredAtOnce) {
    Recorder a("A", log);
    Recorder b("B", log);
    Recorder c("C", log);
    a.ListenCards(27);
    c.ListenCards(27);
    a.ListenUnsigned(20);
    bus.Subscribe(&a);
    bus.Subscribe(&b);  // nothing bound for 27: skipped
    bus.Subscribe(&c);
    Card x{1}, y{2};
    bus.Send<Card*, Card*>(27, true, &x, &y);
    EXPECT_EQ(log, (Log{"A:cards:1,2", "C:cards:1,2"}));
    EXPECT_TRUE(bus.GetQueue().empty());
    bus.Send(20, true, 7u);
    EXPECT_EQ(log.back(), "A:u:7");
    bus.Flush();
    EXPECT_EQ(log.size(), 3u);
}

// The types of a send must match the bound closure exactly. Tried here are no arguments for two
// cards, an unsigned for none, and one card for two.
TEST_F(EventBus, AWrongSignatureThrowsBadCast) {
    Recorder a("A", log);
    a.ListenCards(9);
    a.Listen(4);
    bus.Subscribe(&a);
    EXPECT_THROW(bus.Send(9, false), boost::bad_any_cast);
    EXPECT_THROW(bus.Send(4, false, 5u), boost::bad_any_cast);
    Card x{1};
    EXPECT_THROW(bus.Send<Card*>(9, false, &x), boost::bad_any_cast);  // one card, two bound
    // The bus is usable afterwards.
    EXPECT_FALSE(bus.IsDelivering());
    bus.Send(4, false);
    EXPECT_EQ(log, (Log{"A:4"}));
}

TEST_F(EventBus, BindingKeepsTheFirstClosure) {
    Recorder a("A", log);
    a.Listen(1);
    a.ListenUnsigned(1);  // ignored
    EXPECT_TRUE(a.IsBound(1));
    bus.Subscribe(&a);
    bus.Send(1, false);
    EXPECT_EQ(log, (Log{"A:1"}));
    // The unsigned closure was not kept as a second choice, so a send of that type meets the first
    // one and throws.
    EXPECT_THROW(bus.Send(1, false, 3u), boost::bad_any_cast);

    // A closure without a function calls nothing.
    Recorder b("B", log);
    // An empty closure still counts as bound with its type, so the matching send neither throws
    // nor logs.
    b.Bind(2, Closure<void()>());
    b.Bind(3, Closure<void(Card*)>());
    bus.Subscribe(&b);
    bus.Send(2, false);
    bus.Send<Card*>(3, false, nullptr);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(EventBus, AnEndedListenerIsUnsubscribed) {
    auto a = Make("A", {1});
    auto b = Make("B", {1});
    EXPECT_EQ(b->GetBus(), &bus);
    b.reset();
    EXPECT_EQ(bus.GetListenerCount(), 1u);
    bus.Send(1, false);
    EXPECT_EQ(log, (Log{"A:1"}));

    bus.Unsubscribe(a.get());
    EXPECT_EQ(a->GetBus(), nullptr);
    bus.Send(1, false);
    EXPECT_EQ(log.size(), 1u);
}

// A ends B before B's turn, and C ends itself inside its own call. D must still be reached exactly
// once, so removals may not shift the walk through the listeners.
TEST_F(EventBus, AListenerEndedDuringADeliveryIsSkippedAtOnce) {
    auto a = Make("A", {1});
    auto b = Make("B", {1});
    auto c = Make("C", {1});
    auto d = Make("D", {1});
    a->actions[1] = [&] { b.reset(); };
    c->actions[1] = [&] { c.reset(); };  // ends itself while it is called
    bus.Send(1, true);
    bus.Flush();
    EXPECT_EQ(log, (Log{"A:1", "C:1", "D:1"}));
    EXPECT_EQ(bus.GetListenerCount(), 2u);

    log.clear();
    a->actions.clear();
    bus.Send(1, false);
    EXPECT_EQ(log, (Log{"A:1", "D:1"}));
}

// E is destroyed while it waits to be added, so the bus has to forget it or it would later call a
// dead object. For G, unsubscribing cancels the wait and subscribing again restores it, leaving A
// and G.
TEST_F(EventBus, AWaitingListenerThatEndsIsNeverAdded) {
    auto a = Make("A", {1});
    std::unique_ptr<Recorder> g;
    a->actions[1] = [&] {
        Make("E", {1}).reset();  // subscribes while delivering, then ends
        g = Make("G", {1}, false);
        bus.Subscribe(g.get());
        bus.Unsubscribe(g.get());
        bus.Subscribe(g.get());
    };
    bus.Send(1, false);
    EXPECT_EQ(log, (Log{"A:1"}));
    EXPECT_EQ(bus.GetListenerCount(), 2u);
    log.clear();
    a->actions.clear();
    bus.Send(1, false);
    EXPECT_EQ(log, (Log{"A:1", "G:1"}));
}

// A rejoins during its own call and is not called a second time in that delivery, because the new
// subscription waits for the end. Its old place is gone, so B comes first next time.
TEST_F(EventBus, UnsubscribeAndSubscribeAgainMovesToTheEnd) {
    auto a = Make("A", {1});
    auto b = Make("B", {1});
    a->actions[1] = [&] {
        bus.Unsubscribe(a.get());
        bus.Subscribe(a.get());
    };
    bus.Send(1, false);
    EXPECT_EQ(log, (Log{"A:1", "B:1"}));
    log.clear();
    a->actions.clear();
    bus.Send(1, false);
    EXPECT_EQ(log, (Log{"B:1", "A:1"}));
}

// The bus clears the pointer its listeners keep to it, so a listener destroyed later does not try
// to unsubscribe from a bus that is gone.
TEST(EventBusLifetime, ListenersMayOutliveTheBus) {
    Log log;
    Recorder a("A", log);
    {
        gEventBus bus;
        bus.Subscribe(&a);
        EXPECT_EQ(a.GetBus(), &bus);
    }
    EXPECT_EQ(a.GetBus(), nullptr);
}

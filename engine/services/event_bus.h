// Event bus: numbered events from senders to every listener that bound the
// number. Events without arguments are delivered at once or queued until the
// next Flush; events with arguments are always delivered at once.
#pragma once

#include <boost/any.hpp>

#include <map>
#include <vector>

namespace KSM {

// One callback of a given signature: a receiver and a free function that takes
// the receiver followed by the arguments. A null function calls nothing.
template <typename Signature>
struct Closure;

template <typename... Args>
struct Closure<void(Args...)> {
    using Function = void (*)(void* object, Args... args);

    void* object = nullptr;
    Function function = nullptr;

    Closure() = default;
    Closure(void* obj, Function func) : object(obj), function(func) {}

    void operator()(Args... args) const {
        if (function)
            function(object, args...);
    }
};

namespace event_bus_detail {
template <typename M>
struct MemberTraits;
template <typename R, typename C, typename... A>
struct MemberTraits<R (C::*)(A...)> {
    using Class = C;
    using Signature = void(A...);
};
template <typename R, typename C, typename... A>
struct MemberTraits<R (C::*)(A...) const> {
    using Class = C;
    using Signature = void(A...);
};

template <auto Method, typename C, typename... A>
void CallMember(void* object, A... args) {
    (static_cast<C*>(object)->*Method)(args...);
}

template <auto Method, typename C, typename Signature>
struct MemberThunk;
template <auto Method, typename C, typename... A>
struct MemberThunk<Method, C, void(A...)> {
    static constexpr void (*value)(void*, A...) = &CallMember<Method, C, A...>;
};
}  // namespace event_bus_detail

// A closure that calls a member function (virtual ones dispatch as usual; a
// result is dropped):
//   MakeClosure<&gcDeck::OnCardReturned>(this)   -> Closure<void(gcCard*)>
template <auto Method>
Closure<typename event_bus_detail::MemberTraits<decltype(Method)>::Signature> MakeClosure(
    typename event_bus_detail::MemberTraits<decltype(Method)>::Class* object) {
    using Traits = event_bus_detail::MemberTraits<decltype(Method)>;
    return {static_cast<void*>(object),
            event_bus_detail::MemberThunk<Method, typename Traits::Class, typename Traits::Signature>::value};
}

class gEventBus;

// Base of every object that receives events. It binds one closure per event id
// and, once subscribed, remembers its bus so that its end unsubscribes it.
class gListener {
public:
    gListener() = default;
    // Bound closures point at this object, so a copy would call the original.
    gListener(const gListener&) = delete;
    gListener& operator=(const gListener&) = delete;
    ~gListener();

    // Keeps the first closure bound for an id: a derived class that binds an
    // id its base already bound keeps the base's closure.
    template <typename Signature>
    void Bind(int id, const Closure<Signature>& closure) {
        m_handlers.emplace(id, boost::any(closure));
    }

    // Delivers an event without arguments; an unbound id is ignored, a closure
    // of another signature throws boost::bad_any_cast.
    void OnEvent(int id);

    template <typename... Args>
    void OnEvent(int id, Args... args) {
        auto it = m_handlers.find(id);
        if (it == m_handlers.end())
            return;
        // A copy: the handler may end this listener.
        const Closure<void(Args...)> closure =
            boost::any_cast<const Closure<void(Args...)>&>(it->second);
        closure(args...);
    }

    bool IsBound(int id) const { return m_handlers.count(id) != 0; }
    gEventBus* GetBus() const { return m_bus; }

private:
    friend class gEventBus;

    std::map<int, boost::any> m_handlers;
    gEventBus* m_bus = nullptr;
};

class gEventBus {
public:
    gEventBus() = default;
    gEventBus(const gEventBus&) = delete;
    gEventBus& operator=(const gEventBus&) = delete;
    // Listeners that outlive the bus forget it.
    ~gEventBus();

    // Adds the listener after the others; nothing happens when it is already
    // subscribed (or waiting to be). During a delivery the addition waits until
    // the outermost delivery has ended.
    void Subscribe(gListener* listener);
    // Takes the listener off the bus. During a delivery it is skipped at once
    // and its slot is dropped when the outermost delivery ends.
    void Unsubscribe(gListener* listener);

    // Queued: kept until the next Flush. Otherwise delivered at once.
    void Send(int id, bool queued);

    // Typed send: always delivered at once, whatever `queued` says. Every
    // listener that bound the id must have bound it as Closure<void(Args...)>.
    template <typename... Args>
    void Send(int id, bool queued, Args... args) {
        (void)queued;
        DeliveryScope scope(*this);
        for (size_t i = 0; i < m_listeners.size(); ++i) {
            if (gListener* listener = m_listeners[i])
                listener->OnEvent<Args...>(id, args...);
        }
    }

    // Delivers every queued id, in the order queued, to every listener in
    // subscription order; ids queued meanwhile are delivered in the same flush.
    void Flush();

    // Moves waiting additions into the listeners and drops departed ones.
    void ApplyPending();

    bool IsDelivering() const { return m_depth > 0; }
    size_t GetListenerCount() const;
    const std::vector<int>& GetQueue() const { return m_queue; }

private:
    // Marks a delivery; the outermost one applies the waiting subscriptions
    // when it ends, also when a handler throws.
    class DeliveryScope {
    public:
        explicit DeliveryScope(gEventBus& bus) : m_bus(bus) { ++m_bus.m_depth; }
        ~DeliveryScope() {
            if (--m_bus.m_depth == 0)
                m_bus.ApplyPending();
        }
        DeliveryScope(const DeliveryScope&) = delete;
        DeliveryScope& operator=(const DeliveryScope&) = delete;

    private:
        gEventBus& m_bus;
    };

    void Deliver(int id);

    std::vector<int> m_queue;
    std::vector<gListener*> m_listeners;   // a departed listener leaves a null slot
    int m_depth = 0;
    bool m_flushing = false;
    std::vector<gListener*> m_additions;
    bool m_removals = false;               // null slots wait to be dropped
};

}  // namespace KSM

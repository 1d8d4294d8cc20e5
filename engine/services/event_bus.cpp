/*
 * Delivers integer events to listeners, at once or from a queue emptied by Flush, while letting
 * handlers subscribe, unsubscribe and send. During a delivery the listener list keeps its
 * positions: newcomers wait in m_additions and leavers become null holes, until ApplyPending
 * merges both. Listener and bus point at each other, and whichever is destroyed first clears the
 * link.
 */
#include "event_bus.h"

#include <algorithm>

namespace KSM {

gListener::~gListener() {
    if (m_bus)
        m_bus->Unsubscribe(this);
}

void gListener::OnEvent(int id) {
    auto it = m_handlers.find(id);
    if (it == m_handlers.end())
        return;
    // A copy: the handler may end this listener.
    const Closure<void()> closure = boost::any_cast<const Closure<void()>&>(it->second);
    closure();
}

gEventBus::~gEventBus() {
    for (gListener* listener : m_listeners) {
        // Holes can occur here but not in m_additions, where Unsubscribe erases entries outright.
        if (listener)
            listener->m_bus = nullptr;
    }
    for (gListener* listener : m_additions)
        listener->m_bus = nullptr;
}

void gEventBus::Subscribe(gListener* listener) {
    if (listener == nullptr)
        return;
    // Both lists are searched, so a listener is held once however often it subscribes. One that
    // left during this delivery is a hole by now and can join again through m_additions.
    if (std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end() ||
        std::find(m_additions.begin(), m_additions.end(), listener) != m_additions.end())
        return;
    // A listener belongs to one bus at a time, so joining here leaves the other.
    if (listener->m_bus && listener->m_bus != this)
        listener->m_bus->Unsubscribe(listener);
    listener->m_bus = this;
    if (IsDelivering())
        m_additions.push_back(listener);
    else
        m_listeners.push_back(listener);
}

void gEventBus::Unsubscribe(gListener* listener) {
    if (listener == nullptr)
        return;
    auto waiting = std::find(m_additions.begin(), m_additions.end(), listener);
    if (waiting != m_additions.end())
        m_additions.erase(waiting);
    auto it = std::find(m_listeners.begin(), m_listeners.end(), listener);
    if (it != m_listeners.end()) {
        if (IsDelivering()) {
            // The walk in progress indexes this vector: leave a hole.
            *it = nullptr;
            m_removals = true;
        } else {
            m_listeners.erase(it);
        }
    }
    // A listener that belongs to another bus keeps its link.
    if (listener->m_bus == this)
        listener->m_bus = nullptr;
}

void gEventBus::Send(int id, bool queued) {
    if (queued) {
        m_queue.push_back(id);
        return;
    }
    Deliver(id);
}

void gEventBus::Deliver(int id) {
    DeliveryScope scope(*this);
    // Walks by index and reads the size each time, because handlers may change the list; iterators
    // could be invalidated.
    for (size_t i = 0; i < m_listeners.size(); ++i) {
        if (gListener* listener = m_listeners[i])
            listener->OnEvent(id);
    }
}

void gEventBus::Flush() {
    // A flush started from a handler of this one would deliver the same
    // queue twice; the running flush delivers everything queued anyway.
    if (m_queue.empty() || m_flushing)
        return;
    struct FlushScope {
        gEventBus& bus;
        DeliveryScope delivery;
        explicit FlushScope(gEventBus& b) : bus(b), delivery(b) { bus.m_flushing = true; }
        // Runs even when a handler throws. The body comes before the delivery member is destroyed,
        // so the queue is already empty and the flag down when the delivery ends.
        ~FlushScope() {
            bus.m_queue.clear();
            bus.m_flushing = false;
        }
    } scope(*this);
    // Ids queued by handlers join this same flush: with 5 queued, a handler of 5 that queues 7 has
    // it delivered at position 1. A handler that queues its own id every time would keep the loop
    // going.
    for (size_t position = 0; position < m_queue.size(); ++position) {
        const int id = m_queue[position];
        for (size_t i = 0; i < m_listeners.size(); ++i) {
            if (gListener* listener = m_listeners[i])
                listener->OnEvent(id);
        }
    }
}

// Must not run during a walk, since closing the holes shifts the indexes. The remaining listeners
// keep their order, with newcomers at the end.
void gEventBus::ApplyPending() {
    m_listeners.insert(m_listeners.end(), m_additions.begin(), m_additions.end());
    m_additions.clear();
    if (m_removals) {
        m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), nullptr),
                          m_listeners.end());
        m_removals = false;
    }
}

// Holes are left out, and so are listeners still waiting in m_additions.
size_t gEventBus::GetListenerCount() const {
    return static_cast<size_t>(
        std::count_if(m_listeners.begin(), m_listeners.end(), [](gListener* l) { return l != nullptr; }));
}

}  // namespace KSM

/*
 * Reduces an event to an untyped pointer plus a type index, so one list serves all event types.
 * subscribe wraps the typed callback in one that casts back, and post picks the run-time type and
 * address for deliver to match. Bus and caller share ownership of a subscriber: dropping the
 * caller's pointer alone does not end the subscription, while EventSubscription ends it on
 * destruction.
 */
#pragma once
// Typed in-process publish and subscribe. Delivery is synchronous, in
// subscription order, to subscribers of exactly the event's run-time type.
#include <functional>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <vector>

class ToolsEventBus;

class EventBusSubscriber : public std::enable_shared_from_this<EventBusSubscriber> {
public:
    EventBusSubscriber(std::type_index type, ToolsEventBus *bus, std::function<void(const void *)> callback)
        : eventType(type), _bus(bus), _callback(std::move(callback))
    {
    }
    void unsubscribe();
    const std::type_index eventType;

private:
    friend class ToolsEventBus;
    // Not owned: the bus must still exist whenever unsubscribe is called, also from
    // EventSubscription's destructor.
    ToolsEventBus *_bus;
    std::function<void(const void *)> _callback;
};

class ToolsEventBus {
public:
    template <class E> std::shared_ptr<EventBusSubscriber> subscribe(std::function<void(const E &)> callback)
    {
        auto sub = std::make_shared<EventBusSubscriber>(std::type_index(typeid(E)), this,
            [cb = std::move(callback)](const void *event) { cb(*static_cast<const E *>(event)); });
        _subscribers.push_back(sub);
        return sub;
    }

    template <class E> void post(const E &event)
    {
        const void *object = &event;
        // An event posted through a base reference is matched by its derived type, so the pointer
        // must be that of the whole object: with the base 8 bytes in, the cast steps back 8.
        if constexpr (std::is_polymorphic_v<E>)
            object = dynamic_cast<const void *>(&event);
        deliver(std::type_index(typeid(event)), object);
    }

    void unsubscribe(const std::shared_ptr<EventBusSubscriber> &subscriber);
    void unsubscribe(const EventBusSubscriber *subscriber);
    size_t subscriberCount() const { return _subscribers.size(); }

private:
    void deliver(std::type_index type, const void *event);
    std::vector<std::shared_ptr<EventBusSubscriber>> _subscribers;
};

// Unsubscribes when it goes out of scope, so views cannot forget it.
class EventSubscription {
public:
    EventSubscription() = default;
    explicit EventSubscription(std::shared_ptr<EventBusSubscriber> s) : _s(std::move(s)) {}
    EventSubscription(EventSubscription &&) = default;
    EventSubscription &operator=(EventSubscription &&other) noexcept
    {
        // Ends the subscription held so far; overwriting the pointer alone would leave it on the
        // bus.
        reset();
        _s = std::move(other._s);
        return *this;
    }
    ~EventSubscription() { reset(); }
    void reset()
    {
        if (_s)
            _s->unsubscribe();
        _s.reset();
    }

private:
    std::shared_ptr<EventBusSubscriber> _s;
};

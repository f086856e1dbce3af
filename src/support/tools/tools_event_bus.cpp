/*
 * Removes subscribers by address and calls those whose type matches a posted event; removing one
 * already gone does nothing.
 */
#include "support/tools/tools_event_bus.h"

#include <algorithm>

void EventBusSubscriber::unsubscribe() { _bus->unsubscribe(this); }

void ToolsEventBus::unsubscribe(const std::shared_ptr<EventBusSubscriber> &subscriber) { unsubscribe(subscriber.get()); }

void ToolsEventBus::unsubscribe(const EventBusSubscriber *subscriber)
{
    auto it = std::find_if(_subscribers.begin(), _subscribers.end(), [&](const auto &s) { return s.get() == subscriber; });
    if (it != _subscribers.end())
        _subscribers.erase(it);
}

void ToolsEventBus::deliver(std::type_index type, const void *event)
{
    // Walk a copy: callbacks may subscribe, unsubscribe or post again.
    const auto copy = _subscribers;
    // The copy also keeps each subscriber alive; one removed during the loop still gets this
    // event, one added does not.
    for (const auto &s : copy) {
        if (s->eventType == type)
            s->_callback(event);
    }
}

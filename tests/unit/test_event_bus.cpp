/*
 * Pins down how the event bus delivers: by the exact type of the event, in the order of
 * subscription, and to those who were subscribed when the post began. Handlers have run by the
 * time post returns, so each test lets them write into local variables and compares these right
 * afterwards, without an event loop.
 */
#include <QtTest>

#include "support/tools/tools_event_bus.h"

namespace {
// The virtual destructor makes the type polymorphic. Without it a reference to EventBase would
// carry no run-time type, and an EventA behind it could not be recognised.
struct EventBase {
    virtual ~EventBase() = default;
};
struct EventA : EventBase {
    int n = 0;
};
struct EventB {
    QString text;
};
} // namespace

class TestEventBus : public QObject {
    Q_OBJECT
private slots:
    void deliversToExactTypeInSubscriptionOrder()
    {
        ToolsEventBus bus;
        QStringList seen;
        bus.subscribe<EventA>([&](const EventA &e) { seen << QStringLiteral("a1:%1").arg(e.n); });
        bus.subscribe<EventB>([&](const EventB &e) { seen << "b:" + e.text; });
        // This handler must stay silent: EventA derives from EventBase, but a subscription covers
        // its own type and no derived ones.
        bus.subscribe<EventBase>([&](const EventBase &) { seen << "base"; });
        bus.subscribe<EventA>([&](const EventA &e) { seen << QStringLiteral("a2:%1").arg(e.n); });
        EventA a;
        a.n = 5;
        bus.post(a);
        // Posting through a base reference still goes by the run-time type.
        const EventBase &asBase = a;
        bus.post(asBase);
        QCOMPARE(seen, (QStringList{"a1:5", "a2:5", "a1:5", "a2:5"}));
    }

    void unsubscribingItselfDuringDelivery()
    {
        ToolsEventBus bus;
        QStringList seen;
        std::shared_ptr<EventBusSubscriber> self;
        // The lambda holds self by reference because the pointer is filled only once subscribe has
        // returned. Removing the running handler must not make the bus skip the one after it.
        self = bus.subscribe<EventB>([&](const EventB &) {
            seen << "self";
            self->unsubscribe();
        });
        bus.subscribe<EventB>([&](const EventB &) { seen << "later"; });
        bus.post(EventB{});
        bus.post(EventB{});
        QCOMPARE(seen, (QStringList{"self", "later", "later"}));
    }

    // The receivers are fixed when a post begins, so a removal takes effect with the next event.
    void removedLaterSubscriberStillGetsTheCurrentEvent()
    {
        ToolsEventBus bus;
        QStringList seen;
        std::shared_ptr<EventBusSubscriber> second;
        bus.subscribe<EventB>([&](const EventB &) {
            seen << "first";
            bus.unsubscribe(second);
        });
        second = bus.subscribe<EventB>([&](const EventB &) { seen << "second"; });
        bus.post(EventB{});
        bus.post(EventB{});
        QCOMPARE(seen, (QStringList{"first", "second", "first"}));
    }

    void subscriberAddedDuringDeliveryStartsWithTheNextEvent()
    {
        ToolsEventBus bus;
        QStringList seen;
        bool added = false;
        bus.subscribe<EventB>([&](const EventB &e) {
            seen << "outer:" + e.text;
            // Without the flag the second event would add another inner subscriber.
            if (!added) {
                added = true;
                bus.subscribe<EventB>([&](const EventB &e2) { seen << "inner:" + e2.text; });
            }
        });
        bus.post(EventB{"1"});
        bus.post(EventB{"2"});
        QCOMPARE(seen, (QStringList{"outer:1", "outer:2", "inner:2"}));
    }

    void reentrantPost()
    {
        ToolsEventBus bus;
        QStringList seen;
        bus.subscribe<EventA>([&](const EventA &) {
            seen << "a";
            // Posts on the same bus while it is still delivering. The nested event must have
            // arrived by the time the outer post returns.
            bus.post(EventB{"from a"});
        });
        bus.subscribe<EventB>([&](const EventB &e) { seen << e.text; });
        bus.post(EventA{});
        QCOMPARE(seen, (QStringList{"a", "from a"}));
    }

    void unknownUnsubscribeAndScopedSubscription()
    {
        ToolsEventBus bus;
        ToolsEventBus other;
        auto foreign = other.subscribe<EventB>([](const EventB &) {});
        bus.unsubscribe(foreign); // not in this bus: nothing happens
        int calls = 0;
        {
            // The subscription ends with this block, so the second post reaches nobody and the bus
            // holds no subscriber.
            EventSubscription sub(bus.subscribe<EventB>([&](const EventB &) { ++calls; }));
            bus.post(EventB{});
        }
        bus.post(EventB{});
        QCOMPARE(calls, 1);
        QCOMPARE(bus.subscriberCount(), size_t(0));
    }
};

QTEST_GUILESS_MAIN(TestEventBus)
#include "test_event_bus.moc"

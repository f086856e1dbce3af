// The broker client against a real broker: requests, deliveries, the error
// kinds, and that the main loop never waits on the broker.
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <QUuid>
#include <QtTest>

#include "app/services/amqp/amqp_service.h"
#include "support/async/run_detached.h"
#include "support/broker_fixture.h"
#include "support/closed_port.h"
#include "support/test_env.h"
#include "support/platform/amqp_client.h"
#include "support/platform/amqp_client_worker.h"
#include "support/task_wait.h"

namespace {

// The random part keeps tests and repeated runs from meeting each other's queues on a shared
// broker.
QString uniqueQueue(const char *prefix)
{
    return QString::fromLatin1(prefix) + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Runs the task to its end and returns the AmqpException it threw, or nullopt if it succeeded.
// Exceptions of other types pass through to the test.
template <class T> std::optional<AmqpException> failureOf(QCoro::Task<T> task)
{
    try {
        waitTask(std::move(task));
    } catch (const AmqpException &e) {
        return e;
    }
    return std::nullopt;
}

// A fresh queue, declared as the backend declares it, and a client consuming it.
struct ConsumingClient {
    // The queue has to be declared through the publisher first, because the client's own declare
    // is passive and only looks up an existing queue. Nobody listens yet when the constructor
    // returns; the test attaches its callbacks to consumer.
    ConsumingClient(const BrokerEnv &env, const char *prefix) : queue(uniqueQueue(prefix)), publisher(env)
    {
        declared = publisher.declareQueue(queue);
        client = AmqpClient::create(env.settings());
        auto channel = waitTask(client->channel());
        auto q = waitTask(channel->queue(queue, true, true, false, true));
        consumer = waitTask(q->consume(queue, true));
    }
    QString queue;
    TestPublisher publisher;
    // Left for the test to verify, since a QVERIFY in the constructor would only return from the
    // constructor and let the test run on.
    bool declared = false;
    std::shared_ptr<AmqpClient> client;
    std::shared_ptr<AmqpConsumer> consumer;
};

// Collects what a consumer reports. The callbacks hold a pointer to this object, so it must stay
// in place for as long as they can be called.
struct Recorder {
    QStringList messages;
    QList<std::exception_ptr> errors;
    // Counted rather than flagged, so a second end notice would show. A clean end is ends == 1
    // with errors empty.
    int ends = 0;
    void listen(AmqpConsumer &consumer)
    {
        consumer.listen([this](const AmqpMessage &m) { messages << m.payloadAsString(); },
                        [this](const std::exception_ptr &e) { errors << e; }, [this] { ++ends; });
    }
};

// An exception_ptr can only be inspected by rethrowing it, and it must not be null. Any exception
// that is not an AmqpException is reported as other.
AmqpErrorKind kindOf(const std::exception_ptr &e)
{
    try {
        std::rethrow_exception(e);
    } catch (const AmqpException &a) {
        return a.kind();
    } catch (...) {
    }
    return AmqpErrorKind::other;
}

} // namespace

// Each test makes its own client, and queues get unique names, so no test relies on another's
// broker state. The two tests against a closed port run without a broker; the others begin with
// DALVI_REQUIRE_BROKER.
class TestAmqpClient : public QObject {
    Q_OBJECT

private:
    MainLoopStallCheck _stalls;

private slots:
    // QTest calls init() and cleanup() around each test function, so every test is also checked
    // for having held up the main loop.
    void init() { _stalls.start(); }
    void cleanup() { _stalls.verify(); }

    void consumesWhatIsPublishedInOrder()
    {
        DALVI_REQUIRE_BROKER(env);
        const QString queue = uniqueQueue("client");
        TestPublisher publisher(env);
        QVERIFY(publisher.declareQueue(queue));

        AmqpConnectionSettings settings = env.settings(QStringLiteral("Ab12Cd34_dalvi-app"));
        auto client = AmqpClient::create(settings);
        auto channel = waitTask(client->channel());
        QVERIFY(channel);
        // With these flags the declare is passive: a missing queue is refused with 404 instead of
        // being created.
        auto q = waitTask(channel->queue(queue, true, true, false, true));
        QCOMPARE(q->name(), queue);
        auto consumer = waitTask(q->consume(queue, true));
        QCOMPARE(consumer->tag(), queue);
        Recorder rec;
        rec.listen(*consumer);

        // Bodies across several frames too: the frame size is 131072.
        const QByteArray big = QByteArray("{\"x\":\"") + QByteArray(300000, 'z') + "\"}";
        QVERIFY(publisher.publish(queue, "{\"n\":1}"));
        // The body is 6 + 300000 + 2 = 300008 bytes. A frame carries at most 131072 - 8 bytes of
        // it, so it takes three frames and has to be put together again before delivery.
        QVERIFY(publisher.publish(queue, big));
        QVERIFY(publisher.publish(queue, "{\"n\":3}"));
        QVERIFY(waitUntil([&] { return rec.messages.size() == 3; }, 5000));
        QCOMPARE(rec.messages[0], QStringLiteral("{\"n\":1}"));
        // The body is plain ASCII, so its length as a string equals its length in bytes.
        QCOMPARE(rec.messages[1].size(), big.size());
        QCOMPARE(rec.messages[2], QStringLiteral("{\"n\":3}"));

        // The broker knows the connection by the name we gave it.
        const ScriptResult names = waitTask(
            runBrokerScript(env.dir, {QStringLiteral("ctl"), QStringLiteral("list_connections"), QStringLiteral("client_properties")}));
        QVERIFY2(names.output.contains(QLatin1String("Ab12Cd34_dalvi-app")), qPrintable(names.output));
        // The client asks for the broker's frame size, so the broker's 131072 applies.
        const ScriptResult frames = waitTask(runBrokerScript(
            env.dir, {QStringLiteral("ctl"), QStringLiteral("list_connections"), QStringLiteral("client_properties"), QStringLiteral("frame_max")}));
        // Without this flag the loop would pass even if no line named our connection.
        bool seen = false;
        for (const QString &line : frames.output.split(QLatin1Char('\n'))) {
            if (line.contains(QLatin1String("Ab12Cd34_dalvi-app"))) {
                seen = true;
                // frame_max was requested as the last column, so the value ends the line.
                QVERIFY2(line.trimmed().endsWith(QLatin1String("131072")), qPrintable(line));
            }
        }
        QVERIFY2(seen, qPrintable(frames.output));

        waitTask(client->close());
        // Closing the client also ends its consumer, exactly once and without an error.
        QVERIFY(waitUntil([&] { return rec.ends == 1; }, 2000));
        QVERIFY(rec.errors.isEmpty());
    }

    // The refusal shows up twice, as the exception of the awaited declare and as an errorEvent of
    // the client, and both must carry the same kind.
    void missingQueueOnPassiveDeclareClosesOnlyTheChannel()
    {
        DALVI_REQUIRE_BROKER(env);
        auto client = AmqpClient::create(env.settings());
        QList<std::exception_ptr> events;
        // Connected before the failing declare, so the event cannot be missed.
        connect(client.get(), &AmqpClient::errorEvent, this, [&](const std::exception_ptr &e) { events << e; });
        auto channel = waitTask(client->channel());

        auto failure = failureOf(channel->queue(uniqueQueue("missing"), true, true, false, true));
        QVERIFY(failure);
        QCOMPARE(failure->kind(), AmqpErrorKind::channelClosed);
        QCOMPARE(failure->replyCode(), 404);
        QVERIFY(failure->isBrokerClientError());
        QVERIFY(waitUntil([&] { return events.size() == 1; }, 2000));
        QCOMPARE(kindOf(events[0]), AmqpErrorKind::channelClosed);

        // The channel is answered with close-ok, so the connection goes on serving.
        const QString queue = uniqueQueue("present");
        TestPublisher publisher(env);
        QVERIFY(publisher.declareQueue(queue));
        // The first channel is gone after the 404, so a new one is requested from the same client.
        auto again = waitTask(client->channel());
        auto q = waitTask(again->queue(queue, true, true, false, true));
        QCOMPARE(q->name(), queue);
        waitTask(client->close());
    }

    void unreachableBrokerFailsAfterEverySocketAttempt()
    {
        AmqpConnectionSettings s;
        s.host = QStringLiteral("127.0.0.1");
        s.port = closedPort();
        s.maxConnectionAttempts = 3;
        // Kept short because the test sits through every wait, yet long enough to measure.
        s.reconnectWaitTime = std::chrono::milliseconds(150);
        auto client = AmqpClient::create(s);
        QElapsedTimer t;
        t.start();
        auto failure = failureOf(client->channel());
        QVERIFY(failure);
        QCOMPARE(failure->kind(), AmqpErrorKind::connectionFailed);
        QVERIFY(failure->isBrokerClientError());
        QVERIFY2(failure->message().contains(QLatin1String("3 attempts")), qPrintable(failure->message()));
        // Two waits between three attempts.
        QVERIFY(t.elapsed() >= 300);
    }

    void closeCutsAConnectShort()
    {
        AmqpConnectionSettings s;
        s.port = closedPort();
        s.maxConnectionAttempts = 5;
        // Five attempts would mean four waits, 6000 ms in all. The limit of 1000 ms below is
        // shorter than even one wait, so it can only be met if close() interrupts the connect.
        s.reconnectWaitTime = std::chrono::milliseconds(1500);
        auto client = AmqpClient::create(s);
        // A QCoro task starts running when it is created, so the connect is already under way
        // during the 100 ms spin.
        auto pending = client->channel();
        spinFor(100);
        QElapsedTimer t;
        t.start();
        waitTask(client->close());
        // The interrupted task must still finish, with an exception, and not be left hanging.
        auto failure = failureOf(std::move(pending));
        QVERIFY(failure);
        QCOMPARE(failure->kind(), AmqpErrorKind::closedByClient);
        // Our own close must be distinguishable from a broker failure.
        QVERIFY(!failure->isBrokerClientError());
        QVERIFY(t.elapsed() < 1000);
    }

    void refusedLoginIsABrokerClientError()
    {
        DALVI_REQUIRE_BROKER(env);
        AmqpConnectionSettings s = env.settings();
        s.password = QStringLiteral("wrong-password");
        auto client = AmqpClient::create(s);
        auto failure = failureOf(client->channel());
        QVERIFY(failure);
        // Only the classification is checked here, not the exact kind.
        QVERIFY2(failure->isBrokerClientError(), failure->what());
        // Nothing of the refused login lingers for the next client.
        auto good = AmqpClient::create(env.settings());
        QVERIFY(waitTask(good->channel()));
        waitTask(good->close());
    }

    // Deleting the queue from the publisher's side makes the broker cancel the consumer, which has
    // to arrive as a normal end and not as an error.
    void deletedQueueEndsTheConsumer()
    {
        DALVI_REQUIRE_BROKER(env);
        ConsumingClient c(env, "deleted");
        QVERIFY(c.declared);
        Recorder rec;
        rec.listen(*c.consumer);
        QVERIFY(c.publisher.deleteQueue(c.queue));
        QVERIFY(waitUntil([&] { return rec.ends == 1; }, 5000));
        QVERIFY(rec.errors.isEmpty());
        QVERIFY(c.consumer->isFinished());
        waitTask(c.client->close());
    }

    // AmqpService keeps its channel, counters and callbacks in static members, so the test resets
    // them before and after. Each round injects a connection error, checks the counters while the
    // reconnect is pending, then checks them again once it has succeeded.
    void managerStartsAFreshBudgetAfterEachSuccess()
    {
        DALVI_REQUIRE_BROKER(env);
        TestEnv logs;
        AmqpService::reset();
        // Shortened so that two reconnects go quickly; the last line of the test sets 1500 ms
        // again.
        AmqpService::reconnectDelay = std::chrono::milliseconds(100);
        int connected = 0, disconnected = 0;
        AmqpService service(env.settings(QStringLiteral("dalvi-app")));
        AmqpService::connectedCallback = [&] { ++connected; };
        AmqpService::disconnectedCallback = [&] { ++disconnected; };
        // Nobody awaits the connect; its success is seen through connectedCallback.
        runDetached(service.connect());
        QVERIFY(waitUntil([&] { return connected == 1; }, 10000));
        QVERIFY(AmqpService::channel);
        QVERIFY(logs.logContains(QStringLiteral("\x1B[32m AMQP client Connected channel[")));
        for (int round = 0; round < 2; ++round) {
            // A broker-side close: the channel and client are closed, then connected again.
            AmqpService::_handleError(std::make_exception_ptr(AmqpException(AmqpErrorKind::connectionClosed, "CONNECTION_FORCED", 320)));
            // Read straight after the call, before the event loop runs again, so the reconnect is
            // still pending. The second round must also show 4 and not 3, which proves that the
            // budget was refilled.
            QCOMPARE(AmqpService::reconnectAttempt, 1);
            QCOMPARE(AmqpService::remainingBudget, 4);
            // Round 0 waits for the second connect, round 1 for the third.
            QVERIFY(waitUntil([&] { return connected == round + 2; }, 10000));
            QCOMPARE(disconnected, round + 1);
            QCOMPARE(AmqpService::reconnectAttempt, 0);
            QCOMPARE(AmqpService::remainingBudget, 5);
            QVERIFY(!AmqpService::isReconnecting);
        }
        waitTask(AmqpService::client()->close());
        AmqpService::reset();
        AmqpService::reconnectDelay = std::chrono::milliseconds(1500);
    }

    // A burst is handed to the main loop in slices of a few milliseconds; a
    // timer that fell due during a slice (a frame, an animation step) runs
    // before the next slice, never after two slices in a row.
    void aBurstLetsDueTimersInBetweenSlices()
    {
        DALVI_REQUIRE_BROKER(env);
        ConsumingClient c(env, "burst");
        QVERIFY(c.declared);

        // The first delivery holds the loop while the rest arrive and queue up
        // behind it; every later one takes a millisecond.
        const int n = 40;
        // The sequence of events, d for a delivery and t for a timer tick, evaluated after the
        // loop has ended.
        QString order;
        int delivered = 0;
        // One loop for the whole burst, as the display's own main loop runs it.
        QEventLoop loop;
        c.consumer->listen(
            [&](const AmqpMessage &) {
                // Sleeping blocks the main loop on purpose: 1000 ms to let the backlog build up,
                // then 1 ms each so that a slice fills after a few deliveries.
                QThread::msleep(++delivered == 1 ? 1000 : 1);
                order += QLatin1Char('d');
                if (delivered == n)
                    loop.quit();
            },
            [](const std::exception_ptr &) {}, [] {});
        QTimer frame;
        frame.setTimerType(Qt::PreciseTimer);
        connect(&frame, &QTimer::timeout, this, [&] { order += QLatin1Char('t'); });
        // With a 1 ms interval the timer falls due again during a slice, so a tick is expected
        // between slices.
        frame.start(1);
        // All at once, not one round trip each: they must queue up.
        std::vector<QCoro::Task<>> publishing;
        // The tasks start when created and are kept in the vector, because they finish only while
        // the loop runs. They are awaited after it.
        for (int i = 0; i < n; ++i)
            publishing.push_back(c.publisher.publishAsync(c.queue, QByteArray::number(i)));
        // If a delivery goes missing, this ends the loop and the count below fails, where the test
        // would otherwise hang.
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        frame.stop();
        // Restarting the check discards the deliberate 1000 ms hold, which cleanup() would
        // otherwise count as a stall.
        _stalls.start(); // the first delivery held the loop on purpose
        for (auto &task : publishing)
            waitTask(std::move(task));
        QCOMPARE(delivered, n);

        // A slice ends once 4 ms are spent, so at most four 1 ms deliveries
        // follow each other before the timer's turn.
        const QString after = order.mid(order.indexOf(QLatin1Char('d')) + 1);
        // For the order `dtddtdddd` the first d is cut off, each t sets run back to 0, and longest
        // ends at 4.
        int run = 0, longest = 0;
        for (const QChar c : after) {
            run = c == QLatin1Char('d') ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        // The slice length in milliseconds serves as a count here, since each delivery takes at
        // least 1 ms.
        QVERIFY2(longest <= AmqpClientLink::sliceMs, qPrintable(order));
        waitTask(c.client->close());
    }

    void deliveriesBeforeListeningAreKept()
    {
        DALVI_REQUIRE_BROKER(env);
        const QString queue = uniqueQueue("early");
        TestPublisher publisher(env);
        QVERIFY(publisher.declareQueue(queue));
        // Published before the client exists, so the messages are already waiting in the queue.
        for (int i = 0; i < 5; ++i)
            QVERIFY(publisher.publish(queue, QByteArray::number(i)));
        auto client = AmqpClient::create(env.settings());
        auto channel = waitTask(client->channel());
        auto q = waitTask(channel->queue(queue, true, true, false, true));
        // The count comes from the declare, before consuming starts, so all five are still in the
        // queue.
        QCOMPARE(q->messageCount(), 5u);
        auto consumer = waitTask(q->consume(queue, true));
        spinFor(200); // deliveries arrive before anyone listens
        Recorder rec;
        rec.listen(*consumer);
        QVERIFY(waitUntil([&] { return rec.messages.size() == 5; }, 3000));
        // All five must come out in publishing order, although they arrived before the callbacks
        // were attached.
        QCOMPARE(rec.messages, (QStringList{"0", "1", "2", "3", "4"}));
        waitTask(client->close());
    }
};

// The tests need an event loop but no GUI, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestAmqpClient)
#include "test_amqp_client.moc"

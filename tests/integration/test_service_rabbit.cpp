// The consumer against the shared broker: set-up, contexts and settings
// through the queue, the filters end to end, start serialisation, and the
// queue faults that touch only our own queue, and the back-off of recovery
// retries when no broker answers.
#include <QRegularExpression>
#include <QUuid>
#include <QtTest>

#include "app/services/amqp/amqp_service.h"
#include "app/services/amqp/service_rabbit.h"
#include "app/services/event_app_context_changed.h"
#include "app/services/service_app_context.h"
#include "app/services/service_connection_health.h"
#include "app/services/service_terminals.h"
#include "support/async/run_detached.h"
#include "support/closed_port.h"
#include "support/rabbit_test_env.h"
#include "support/tools/tools_event_bus.h"

// Each test builds its own environment, and those that talk to a broker add a publisher declared
// after it. Locals die in reverse order, so the publisher deletes its queues while the environment
// still stands; keep that order in new tests. Messages and recovery arrive asynchronously, so a
// test polls with waitUntil for the last expected effect and only then reads counters and log
// lines.
class TestServiceRabbit : public QObject {
    Q_OBJECT

    MainLoopStallCheck _stalls;

private slots:
    // Qt Test runs init and cleanup around each test function and each data row. The locals of a
    // test are gone before cleanup runs, so the stretch checked for stalls includes their
    // teardown.
    void init() { _stalls.start(); }
    void cleanup() { _stalls.verify(); }

    void contextsAndSettingsArriveThroughTheQueue()
    {
        // Declares broker as a reference into a local optional, and skips by returning from this
        // function, so it has to stand in the test body itself, ahead of everything that needs the
        // node.
        DALVI_REQUIRE_BROKER(broker);
        RabbitTestEnv env;
        TestPublisher pos(broker);
        QVERIFY(pos.declareQueue(env.queueName()));
        int announced = 0;
        // The handler captures the counter by reference, so the counter is declared first and
        // outlives the subscription.
        EventSubscription sub(service<ToolsEventBus>().subscribe<EventAppContextChanged>(
            [&](const EventAppContextChanged &) { ++announced; }));

        // startListen hands back the text of the failure, empty on success. The queue has to exist
        // by now, since the consumer declares it passively and does not create it.
        QCOMPARE(env.startListen(broker), QString());
        auto &rabbit = env.rabbit();
        QVERIFY(rabbit.isConnected());
        QVERIFY(rabbit.hasListenedOnce());
        // Vhost and user are substituted in one call, so a percent sign with a digit inside the
        // vhost is not taken for the placeholder of the user.
        QVERIFY(env.logContains(QStringLiteral("Rabbit startListen запрошен host[%1] port[%2] vhost[%3] user[%4]")
                                    .arg(broker.host).arg(broker.port).arg(broker.vhost, broker.user)));
        QVERIFY(env.logContains(QStringLiteral(" name ") + env.queueName()));
        QVERIFY(env.logContains(QStringLiteral("onConsumer Channel ")));
        // The broker knows the display by a random name ending in the component key.
        QVERIFY(AmqpService::client()->settings().connectionName.endsWith(QStringLiteral("_dalvi-app")));

        QVERIFY(pos.publish(env.queueName(), RabbitTestEnv::contextMessage(env.terminalId(), QStringLiteral("order-1"))));
        QVERIFY(waitUntil([&] { return env.currentOrderId() == QStringLiteral("order-1"); }, 5000));
        // Read with no further wait: by the time the new order id is visible, its event and its
        // health count must be out as well.
        QCOMPARE(announced, 1);
        QCOMPARE(env.healthMonitor().contextUpdates, 1);

        // Settings travel through the same queue as contexts; the message itself tells them apart.
        QVERIFY(pos.publish(env.queueName(), RabbitTestEnv::configMessage(env.terminalId(), QStringLiteral("4321"))));
        QVERIFY(waitUntil([&] { return env.terminals().getSettingsPin() == QStringLiteral("4321"); }, 5000));

        // A few filters end to end, then malformed bodies; the last valid context wins.
        const QString self = env.terminalId();
        // Three well-formed contexts that must be dropped, each for its own reason: another
        // terminal, created 60 s ago, created 400 s ahead.
        pos.publish(env.queueName(), RabbitTestEnv::contextMessage(QStringLiteral("display-x"), QStringLiteral("foreign")));
        pos.publish(env.queueName(), RabbitTestEnv::contextMessage(self, QStringLiteral("old"), QDateTime::currentDateTimeUtc().addSecs(-60)));
        pos.publish(env.queueName(), RabbitTestEnv::contextMessage(self, QStringLiteral("future"), QDateTime::currentDateTimeUtc().addSecs(400)));
        // Four bodies that fail at different depths: no JSON at all, an array at the top level, no
        // data, and a payload holding just an order with a numeric id.
        pos.publish(env.queueName(), "not json");
        pos.publish(env.queueName(), "[1]");
        pos.publish(env.queueName(), R"({"method":"create_task"})");
        pos.publish(env.queueName(), R"({"method":"create_task","data":{"payload":{"order":{"id":7}}}})");
        pos.publish(env.queueName(), RabbitTestEnv::contextMessage(self, QStringLiteral("order-2")));
        // The queue keeps its order, so once order-2 is applied the seven messages before it have
        // been dealt with and the counts below are final.
        QVERIFY(waitUntil([&] { return env.currentOrderId() == QStringLiteral("order-2"); }, 5000));
        auto &health = env.healthMonitor();
        QCOMPARE(health.rabbitDecodeErrors, 4);
        QCOMPARE(health.ignoredByReason.text(),
                 QStringLiteral("несовпадение_terminal_или_component:1,старое_сообщение:1,createdAt_из_будущего:1"));
        // Rejected messages count too: order-1 and the settings make 2, the filtered contexts 3,
        // the malformed bodies 4 and order-2 the last, 10 in all.
        QCOMPARE(health.rabbitMessages, 10);
        // The connection was never lost, so the context is not asked for a second time.
        QCOMPARE(env.resyncSubscribes(), 0);
    }

    void aSecondStartWaitsForTheFirst()
    {
        DALVI_REQUIRE_BROKER(broker);
        RabbitTestEnv env;
        TestPublisher pos(broker);
        QVERIFY(pos.declareQueue(env.queueName()));
        struct Outcome {
            int done = 0;
            QStringList failures;
        };
        // Shared with both coroutines, because a failed wait returns from the test while they may
        // still be running and about to write their outcome.
        auto outcome = std::make_shared<Outcome>();
        // The lambda captures nothing and takes its arguments by value: parameters are kept in the
        // coroutine frame across suspension, captures are not.
        auto start = [](ServiceRabbit *rabbit, RabbitMQConfig config, std::shared_ptr<Outcome> out) -> QCoro::Task<> {
            try {
                auto t = rabbit->startListen(config);
                co_await std::move(t);
            } catch (const std::exception &e) {
                out->failures << QString::fromUtf8(e.what());
            }
            // Counted on failure as well, so the wait below ends either way and the failure texts
            // can be shown.
            ++out->done;
        };
        // QCoro tasks begin at once, so this call is already inside startListen when the second
        // one is made. The returned tasks are dropped and the coroutines go on by themselves.
        start(&env.rabbit(), env.brokerConfig(broker), outcome);
        RabbitMQConfig other = env.brokerConfig(broker);
        // Names under .invalid do not resolve, so a second start that really connected would end
        // up among the failures.
        other.host = QStringLiteral("unused.invalid");
        start(&env.rabbit(), other, outcome);
        QVERIFY(waitUntil([&] { return outcome->done == 2; }, 20000));
        QVERIFY2(outcome->failures.isEmpty(), qPrintable(outcome->failures.join(';')));
        // One request line for two calls: the second waits for the first and then finishes without
        // a set-up of its own, leaving the first configuration in place.
        QCOMPARE(env.logLines().filter(QStringLiteral("Rabbit startListen запрошен")).size(), 1);
        QVERIFY(env.logContains(QStringLiteral("Rabbit startListen: ожидаем завершение предыдущего")));
        QCOMPARE(env.rabbit().rabbitMqConfig()->host, broker.host);
    }

    // The set-up's lines keep one caller mark, whichever of its steps writes them.
    void setUpLinesCarryTheMarkOfTheSetUp_data()
    {
        // The flag plays two parts: whether the queue is created beforehand, and whether the start
        // is expected to succeed.
        QTest::addColumn<bool>("queueExists");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("consumer set up") << true
                                         << QStringList{QStringLiteral("Подключено к AMQP серверу. client: "),
                                                        QStringLiteral("onQueue Channel "), QStringLiteral("onConsumer Channel ")};
        // The connection itself succeeds here and the set-up fails afterwards at the queue, so a
        // connected line comes before the error.
        QTest::newRow("queue missing") << false
                                       << QStringList{QStringLiteral("Подключено к AMQP серверу. client: "),
                                                      QStringLiteral("Error: ")};
    }

    void setUpLinesCarryTheMarkOfTheSetUp()
    {
        QFETCH(bool, queueExists);
        QFETCH(QStringList, lines);
        DALVI_REQUIRE_BROKER(broker);
        RabbitTestEnv env;
        TestPublisher pos(broker);
        if (queueExists)
            QVERIFY(pos.declareQueue(env.queueName()));
        QCOMPARE(env.startListen(broker).isEmpty(), queueExists);
        const QString mark = QStringLiteral("[ServiceRabbit.onConnected] ");
        for (const QString &text : lines) {
            const QStringList found = env.logLines().filter(text);
            QVERIFY2(!found.isEmpty(), qPrintable(text));
            // The first line with the text is the one checked, since recovery after a failed start
            // may write the same text again. The mark must stand directly before it.
            QVERIFY2(found.first().contains(mark + text), qPrintable(found.first()));
        }
    }

    void missingQueueAtStartIsWaitedFor()
    {
        DALVI_REQUIRE_BROKER(broker);
        RabbitTestEnv env;
        TestPublisher pos(broker);
        // The first start fails on the passive declare; recovery keeps trying.
        const QString failure = env.startListen(broker);
        // 404 is the AMQP reply code for a queue that does not exist.
        QVERIFY2(failure.contains(QLatin1String("404")), qPrintable(failure));
        // Leaves time for recovery attempts to fail while the queue is still missing, so that
        // success later shows they carried on.
        spinFor(1500);
        QVERIFY(pos.declareQueue(env.queueName()));
        // The message waits in the queue until a consumer attaches. The long limit below has to
        // outlast whatever back-off delay the retries have reached.
        QVERIFY(pos.publish(env.queueName(), RabbitTestEnv::contextMessage(env.terminalId(), QStringLiteral("after"))));
        QVERIFY(waitUntil([&] { return env.applied(QStringLiteral("after")); }, 60000));
        // A reconnect left over from a failed attempt may still close the fresh client
        // (its timers act on whatever client is current); recovery then connects again.
        QVERIFY(waitUntil([&] { return env.rabbit().isConnected(); }, 20000));
        // No set-up had succeeded before, so nothing was missed: the first subscribe brings
        // the context. A resync is only right after a connection lost since then.
        spinFor(500);
        // Works on one snapshot, so the indexes stay comparable while the log keeps growing.
        const QStringList lines = env.logLines();
        const auto firstWith = [&](const QString &text, int from) {
            for (int i = from; i < lines.size(); ++i)
                if (lines[i].contains(text))
                    return i;
            return -1;
        };
        const int firstListen = firstWith(QStringLiteral("onConsumer Channel"), 0);
        QVERIFY(firstListen >= 0);
        const int resync = firstWith(QStringLiteral("Rabbit reconnect: запрос актуального app context"), 0);
        if (resync >= 0) {
            // A missing line gives -1, so max picks whichever loss was logged, or the later of
            // two. With the first set-up at 12, no disconnection and a stream error at 20, lost is
            // 20: a resync at 25 passes, one at 15 fails.
            const int lost = std::max(firstWith(QStringLiteral("Отключено от AMQP сервера"), firstListen),
                                      firstWith(QStringLiteral("Ошибка потока Rabbit consumer"), firstListen));
            QVERIFY2(lost > firstListen && lost < resync, "a resync without a connection lost after the first set-up");
        }
    }

    void deletedQueueIsWaitedForAndTheContextResynchronised()
    {
        DALVI_REQUIRE_BROKER(broker);
        RabbitTestEnv env;
        TestPublisher pos(broker);
        QVERIFY(pos.declareQueue(env.queueName()));
        QCOMPARE(env.startListen(broker), QString());
        QVERIFY(pos.publish(env.queueName(), RabbitTestEnv::contextMessage(env.terminalId(), QStringLiteral("before"))));
        // Makes sure a working consumer exists before the queue goes; only a loss after that calls
        // for a resync.
        QVERIFY(waitUntil([&] { return env.currentOrderId() == QStringLiteral("before"); }, 5000));

        QVERIFY(pos.deleteQueue(env.queueName()));
        // The queue is recreated only after the consumer has noticed its end.
        QVERIFY(waitUntil([&] { return env.logContains(QStringLiteral("Rabbit consumer завершен queue[") + env.queueName()); }, 5000));
        spinFor(1500); // a few failed passive declares meanwhile
        QVERIFY(pos.declareQueue(env.queueName()));
        QVERIFY(pos.publish(env.queueName(), RabbitTestEnv::contextMessage(env.terminalId(), QStringLiteral("after"))));
        QVERIFY(waitUntil([&] { return env.applied(QStringLiteral("after")); }, 60000));
        QVERIFY(waitUntil([&] { return env.resyncSubscribes() >= 1; }, 10000));
        spinFor(1000);
        // The pause before this gives a surplus resync time to appear. The backend's own request
        // count then confirms that a single subscribe was sent.
        QCOMPARE(env.resyncSubscribes(), 1);
        QCOMPARE(env.backend.requestsTo(QStringLiteral("/tasks")).size(), 1);
    }

    void recoveryRetriesBackOff()
    {
        // Nothing listens on this port: the start fails, and so does every recovery, each scheduling the next.
        ServiceRabbit::Timing timing = RabbitTestEnv::shortTiming();
        // With a 4 ms unit the eight delays checked below, 242 units together, take about one
        // second.
        timing.retryUnit = std::chrono::milliseconds(4);
        timing.connectAttemptWait = std::chrono::milliseconds(1);
        timing.recoverDelay = std::chrono::seconds(30); // only the retry timer drives recovery here
        RabbitTestEnv env(true, {}, timing);
        auto &rabbit = env.rabbit();
        const BrokerEnv nowhere{QString(), QStringLiteral("127.0.0.1"), int(closedPort()), QStringLiteral("v"), QStringLiteral("u"),
                                QStringLiteral("p")};
        QVERIFY(!env.startListen(nowhere, 30000).isEmpty());
        runDetached(rabbit.recoverConnection());
        QVERIFY(waitUntil([&] { return rabbit.recoverAttempt() >= 8; }, 30000));
        // The delay of each attempt by its number: a consumer of an earlier test that is still winding
        // down may log retries of its own in between.
        QMap<int, QString> byAttempt;
        const QRegularExpression re(QStringLiteral(R"(планируем повтор attempt\[(\d+)\] delaySec\[(\d+)\])"));
        // The first line for each attempt number is kept. QMap returns its values in key order, so
        // the delays come out by attempt, whatever the order of the lines.
        for (const QString &line : env.logLines()) {
            const auto m = re.match(line);
            if (m.hasMatch() && !byAttempt.contains(m.captured(1).toInt()))
                byAttempt.insert(m.captured(1).toInt(), m.captured(2));
        }
        const QStringList delays = byAttempt.values();
        // The delay doubles from 2 up to a cap of 60: after 32 the next would be 64, so it stays
        // at 60. Further attempts may have been logged by now, hence only the first eight.
        QCOMPARE(delays.mid(0, 8), (QStringList{"2", "4", "8", "16", "32", "60", "60", "60"}));
        QVERIFY(!rabbit.isConnected());
    }
};

// Runs the tests under a QCoreApplication, which gives them an event loop without needing a
// screen.
QTEST_GUILESS_MAIN(TestServiceRabbit)
#include "test_service_rabbit.moc"

// Broker faults the display must ride out: stopped and started, paused past
// the heartbeat deadline, connections closed by the broker. Each ends with the
// display consuming again and exactly one subscribe resynchronising the
// context, while the main loop never stalls. These run against a second node
// of their own, so stopping it disturbs no other test.
#include <QDir>
#include <QtTest>

#include "app/services/amqp/service_rabbit.h"
#include "app/services/service_connection_health.h"
#include "support/rabbit_test_env.h"
#include "support/task_wait.h"

class TestServiceRabbitFaults : public QObject {
    Q_OBJECT

    QString _dir;
    std::optional<BrokerEnv> _broker;

    // Publishes a fresh context every second until one of them is applied.
    bool consumesAgain(RabbitTestEnv &env, TestPublisher &pos, int timeoutMs = 90000)
    {
        QElapsedTimer t;
        t.start();
        int n = 0;
        QStringList sent;
        while (t.elapsed() < timeoutMs) {
            const QString id = QStringLiteral("after-%1").arg(++n);
            if (pos.publish(env.queueName(), RabbitTestEnv::contextMessage(env.terminalId(), id)))
                sent << id;
            if (waitUntil([&] {
                    for (const QString &s : sent)
                        if (env.applied(s))
                            return true;
                    return false;
                }, 1000))
                return true;
        }
        return false;
    }

    void settle(RabbitTestEnv &env, TestPublisher &pos)
    {
        QVERIFY(pos.declareQueue(env.queueName()));
        QCOMPARE(env.startListen(*_broker), QString());
        QVERIFY(pos.publish(env.queueName(), RabbitTestEnv::contextMessage(env.terminalId(), QStringLiteral("before"))));
        QVERIFY(waitUntil([&] { return env.applied(QStringLiteral("before")); }, 5000));
    }

    void expectRecovered(RabbitTestEnv &env, TestPublisher &pos, MainLoopWatchdog &watchdog)
    {
        QVERIFY(consumesAgain(env, pos));
        QVERIFY(waitUntil([&] { return env.resyncSubscribes() >= 1; }, 15000));
        spinFor(1500); // a second resync would show up by now
        if (env.resyncSubscribes() != 1) // what happened, for whoever reads the failure
            for (const QString &line : env.logLines())
                qInfo("%s", qPrintable(line));
        QCOMPARE(env.resyncSubscribes(), 1);
        QVERIFY(env.rabbit().isConnected());
        QVERIFY2(watchdog.longestStallMs() < 500, qPrintable(QString::number(watchdog.longestStallMs())));
        qInfo("longest main-loop stall: %lld us", watchdog.longestStallUs());
    }

    bool script(const QStringList &args) { return brokerScript(_dir, args, 180000).exitCode == 0; }

    // The lifecycle lines of a fault and its recovery: each fragment must appear,
    // in this order, after the line at index `from` (the state before the fault).
    void expectLines(RabbitTestEnv &env, int from, const QStringList &fragments)
    {
        const QStringList lines = env.logLines();
        int at = from;
        for (const QString &fragment : fragments) {
            int found = -1;
            for (int i = at + 1; i < lines.size() && found < 0; ++i)
                if (lines[i].contains(fragment))
                    found = i;
            if (found < 0)
                for (const QString &line : lines.mid(from + 1))
                    qInfo("%s", qPrintable(line));
            QVERIFY2(found > at, qPrintable(QStringLiteral("missing after line %1: %2").arg(at).arg(fragment)));
            at = found;
        }
    }

private slots:
    void initTestCase()
    {
        const auto shared = BrokerEnv::shared();
        if (!shared)
            QSKIP("no broker: DALVI_BROKER_PORT is not set (run through scripts/test, or export `scripts/broker env`)");
        _dir = qEnvironmentVariable("DALVI_BROKER_FAULTS_DIR");
        if (_dir.isEmpty())
            _dir = shared->dir + QStringLiteral("-faults");
        QDir().mkpath(_dir);
        const ScriptResult started = brokerScript(_dir, {QStringLiteral("start")}, 180000);
        QVERIFY2(started.exitCode == 0, qPrintable(started.output));
        _broker = BrokerEnv::fromFolder(_dir);
        QVERIFY(_broker);
    }
    void cleanupTestCase()
    {
        if (!_dir.isEmpty())
            brokerScript(_dir, {QStringLiteral("stop")}, 120000);
    }

    void brokerStoppedAndStarted()
    {
        RabbitTestEnv env;
        TestPublisher pos(*_broker);
        settle(env, pos);
        const int before = int(env.logLines().size()) - 1;
        MainLoopWatchdog watchdog;
        QVERIFY(script({QStringLiteral("stop")}));
        QVERIFY(waitUntil([&] { return !env.rabbit().isConnected(); }, 10000));
        spinFor(2000); // recovery runs against a missing broker meanwhile
        QVERIFY(script({QStringLiteral("start")}));
        expectRecovered(env, pos, watchdog);
        QVERIFY(env.healthMonitor().rabbitErrors >= 1);
        expectLines(env, before,
                    {QStringLiteral("An error occurred: "), QStringLiteral("Отключено от AMQP сервера. client: "),
                     QStringLiteral("Rabbit recoverConnection: переподключение consumer"),
                     QStringLiteral("Подключено к AMQP серверу. client: "),
                     QStringLiteral("Rabbit reconnect: запрос актуального app context (subscribe)")});
    }

    void brokerPausedPastTheHeartbeatDeadline()
    {
        RabbitTestEnv env;
        TestPublisher pos(*_broker);
        settle(env, pos);
        const int before = int(env.logLines().size()) - 1;
        MainLoopWatchdog watchdog;
        QVERIFY(script({QStringLiteral("pause")}));
        // Heartbeats every 5 s: a silent broker is declared dead within about 10 s.
        const bool noticed = waitUntil([&] { return env.logContains(QStringLiteral("heartbeatTimeout")); }, 20000);
        QVERIFY(script({QStringLiteral("resume")}));
        QVERIFY(noticed);
        expectRecovered(env, pos, watchdog);
        expectLines(env, before,
                    {QStringLiteral("Ошибка потока Rabbit consumer queue[") + env.queueName() + QLatin1Char(']'),
                     QStringLiteral("Rabbit recoverConnection: переподключение consumer"),
                     QStringLiteral("Подключено к AMQP серверу. client: "),
                     QStringLiteral("Rabbit reconnect: запрос актуального app context (subscribe)")});
        QVERIFY(env.logContains(QStringLiteral("An error occurred: ")));
    }

    void connectionClosedByTheBroker()
    {
        RabbitTestEnv env;
        TestPublisher pos(*_broker);
        settle(env, pos);
        const int before = int(env.logLines().size()) - 1;
        MainLoopWatchdog watchdog;
        QVERIFY(script({QStringLiteral("close-connections"), _broker->vhost}));
        QVERIFY(waitUntil([&] { return env.logContains(QStringLiteral("connectionClosed, 320")); }, 10000));
        expectRecovered(env, pos, watchdog);
        // The consumer's end may start the recovery before or after the connection manager
        // reports the disconnection (its reconnect closes whichever client is current), so
        // the recovery line is checked on its own.
        expectLines(env, before,
                    {QStringLiteral("An error occurred: "), QStringLiteral("Отключено от AMQP сервера. client: "),
                     QStringLiteral("Подключено к AMQP серверу. client: "),
                     QStringLiteral("Rabbit reconnect: запрос актуального app context (subscribe)")});
        expectLines(env, before,
                    {QStringLiteral("Rabbit recoverConnection: переподключение consumer"),
                     QStringLiteral("Подключено к AMQP серверу. client: ")});
    }
};

QTEST_GUILESS_MAIN(TestServiceRabbitFaults)
#include "test_service_rabbit_faults.moc"

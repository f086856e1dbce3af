// The start-up check of the pairing service against the fake backend, without
// a window: a paired display gets a token, registers and subscribes; a failed
// step says why, offers a retry, and without a view to show that in, tries
// again by itself.
#include <QtTest>

#include "app/services/service_pairing.h"
#include "app/services/service_terminals.h"
#include "support/backend_test_env.h"

// Each test builds its own BackendTestEnv, prepares the terminals and, where needed, a pairing,
// then calls checkConfig() and lets the QTRY macros run the event loop until the outcome shows.
// Results are read from what the environment recorded: backend requests, navigator alerts and
// dialogs, consumer starts and log text. Failures and navigator settings must be in place before
// checkConfig(), since the check runs against them.
class TestServicePairingStartCheck : public QObject {
    Q_OBJECT

    static bool subscribed(BackendTestEnv &env) { return !env.backend.requestsTo(QStringLiteral("/tasks")).isEmpty(); }
    static ServicePairing &pairing() { return service<ServicePairing>(); }

private slots:
    void pairedDisplayComesToLife()
    {
        BackendTestEnv env;
        env.terminals().init();
        env.pair();
        pairing().checkConfig();
        // Both calls are made before the test waits on the event loop; a second road of its own
        // would push the request count below past 3.
        pairing().checkConfig(); // a second call while the first runs changes nothing
        QTRY_VERIFY(subscribed(env));
        QTRY_VERIFY(!pairing().isCheckingConfig());
        QCOMPARE(env.backend.requests.size(), 3); // token, connect, subscribe
        QCOMPARE(env.consumer->started.size(), 1);
        QVERIFY(env.navigator->alerts.isEmpty());
    }

    void unpairedDisplayWaitsForACode()
    {
        BackendTestEnv env;
        env.terminals().init();
        pairing().checkConfig();
        QTRY_VERIFY(!pairing().isCheckingConfig());
        // The pairing test comes before the token, so an unpaired display sends nothing at all.
        QVERIFY(env.backend.requests.isEmpty());
        // The connect dialog opens, and it cannot be dismissed.
        QTRY_COMPARE(env.navigator->dialogs.size(), 1);
        QCOMPARE(env.navigator->dialogs.first(), qMakePair(QStringLiteral("connect"), false));
    }

    void failedStepAlertsAndRetries_data()
    {
        QTest::addColumn<QString>("pathPart");
        QTest::addColumn<QString>("logText");
        QTest::newRow("token") << QStringLiteral("/token") << QStringLiteral("Failed get new token");
        QTest::newRow("connect") << QStringLiteral("/connect") << QStringLiteral("Failed connect to terminals");
        QTest::newRow("subscribe") << QStringLiteral("/tasks") << QStringLiteral("Failed subscribe to updates");
    }
    void failedStepAlertsAndRetries()
    {
        QFETCH(QString, pathPart);
        QFETCH(QString, logText);
        BackendTestEnv env;
        env.terminals().init();
        env.pair();
        // Only the next matching request fails; the repeat gets the backend's normal answer, which
        // is why one alert is the final count.
        env.backend.scriptNext(pathPart, FakeAnswer::json(500, R"({"detail":"down"})"));
        env.navigator->holdOpen = true;
        pairing().checkConfig();
        QTRY_COMPARE(env.navigator->alerts.size(), 1);
        const AlertRequest &alert = env.navigator->alerts.first();
        QCOMPARE(alert.title, QStringLiteral("Что-то пошло не так"));
        QCOMPARE(alert.buttonText, QStringLiteral("Повторить"));
        QVERIFY(alert.isError);
        QVERIFY(!alert.barrierDismissible);
        QVERIFY(env.logContains(logText));

        // Taken once the alert is up, so the failed attempt is already counted and only the repeat
        // can raise the number.
        const int before = int(env.backend.requests.size());
        env.navigator->pressButton();
        QTRY_VERIFY(env.backend.requests.size() > before && subscribed(env) && !pairing().isCheckingConfig());
        // In the "/tasks" row the failed subscribe has already made subscribed() true, so a second
        // request is needed to prove the repeat got there; the other rows stopped earlier and need
        // just one.
        QTRY_VERIFY(env.backend.requestsTo(QStringLiteral("/tasks")).size() >= (pathPart == QLatin1String("/tasks") ? 2 : 1));
        QCOMPARE(env.navigator->alerts.size(), 1);
    }

    void withoutAViewItRetriesByItself()
    {
        BackendTestEnv env;
        env.terminals().init();
        env.pair();
        env.navigator->hasView = false;
        env.backend.scriptNext(QStringLiteral("/connect"), FakeAnswer::json(503, "{}"));
        // Set before the check starts, so the wait after the 503 is 200 ms.
        pairing().retryWithoutAlert = std::chrono::milliseconds(200);
        pairing().checkConfig();
        QTRY_VERIFY_WITH_TIMEOUT(subscribed(env), 10000);
        // One refused with 503, one from the repeat; the count is settled because subscribing
        // follows a successful connect.
        QCOMPARE(env.backend.requestsTo(QStringLiteral("/connect")).size(), 2);
        QVERIFY(env.logContains(QStringLiteral("Failed connect to terminals")));
        QVERIFY(env.navigator->alerts.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestServicePairingStartCheck)
#include "test_service_pairing_start_check.moc"

/*
 * Drives the periodic subscription check of ServiceTerminals against a fake backend and a clock
 * moved by hand. The tests mostly call the timer callback directly and then look at the requests
 * to /tasks, the log, the health counters, the alerts and the interval of the timer left running.
 * They cover the choice between subscribing and skipping, the five-minute retries after a failure,
 * the popup once failures have lasted an hour, and the cycle running on its own timer. A connect
 * answer has to be set before a tick, otherwise the callback stops without a request.
 */
#include <QtTest>

#include "app/services/service_terminals.h"
#include "support/backend_test_env.h"
#include "support/task_wait.h"

namespace {
// A clock the test moves by hand.
struct ManualClock {
    // A fixed start keeps elapsed minutes exact, so a boundary such as exactly 180 minutes can be
    // tested without drift.
    QDateTime now = QDateTime(QDate(2024, 5, 1), QTime(12, 0));
    void advanceMinutes(int m) { now = now.addSecs(qint64(m) * 60); }
};

// An empty sessionTimeout replaces the whole config with an empty object, so the setting is
// absent. That differs from 0, which is written into the answer and makes the threshold 0.
void connectWithTimeout(BackendTestEnv &env, std::optional<int> sessionTimeout)
{
    Json answer = FakeBackend::sampleConnectAnswer();
    if (sessionTimeout)
        answer["config"]["data"]["session_timeout_minutes"] = *sessionTimeout;
    else
        answer["config"] = Json::object();
    env.terminals().setData(ConnectResponse::fromJson(answer));
}
} // namespace

class TestSubscriptionTimer : public QObject {
    Q_OBJECT
    std::unique_ptr<BackendTestEnv> _env;
    std::shared_ptr<ManualClock> _clock;

    ServiceTerminals &terminals() { return _env->terminals(); }
    int tasks() const { return int(_env->backend.requestsTo("/tasks").size()); }
    // Runs one tick to its end without waiting for the timer. A failed QVERIFY here returns only
    // from this helper; the calling test goes on to its next line.
    void fire() { QVERIFY(!awaitVoid(terminals()._onSubscriptionTimerFire()).failed()); }

private slots:
    // Runs before every data row too, so request counts, log and health counters start afresh. The
    // connect answer is left to each test.
    void init()
    {
        _env = std::make_unique<BackendTestEnv>();
        _clock = std::make_shared<ManualClock>();
        // The lambda holds its own shared pointer, so the clock stays valid for as long as the
        // service keeps the callback.
        terminals().setClock([c = _clock] { return c->now; });
        terminals().init();
        _env->signIn();
        _env->pair();
    }
    void cleanup()
    {
        _env.reset();
        _clock.reset();
    }

    // The threshold is three quarters of the session timeout, rounded to whole minutes with halves
    // going up: 240 gives 180, 10 gives 7.5 and so 8, 2 gives 1.5 and so 2. A subscribe needs
    // strictly more elapsed time than that, hence the skip at exactly 180.
    void tickDecision_data()
    {
        QTest::addColumn<std::optional<int>>("timeout");
        QTest::addColumn<int>("minutesAgo"); // -1: never subscribed
        QTest::addColumn<bool>("subscribes");
        QTest::addColumn<QString>("threshold");
        QTest::newRow("240, 179 ago") << std::optional<int>(240) << 179 << false << "таймаутСессииМинут[180]";
        QTest::newRow("240, 181 ago") << std::optional<int>(240) << 181 << true << "таймаутСессииМинут[180]";
        QTest::newRow("240, exactly 180 ago") << std::optional<int>(240) << 180 << false << "таймаутСессииМинут[180]";
        QTest::newRow("no settings: 240") << std::optional<int>() << 179 << false << "таймаутСессииМинут[180]";
        QTest::newRow("0 always") << std::optional<int>(0) << 1 << true << "таймаутСессииМинут[0]";
        QTest::newRow("10 rounds to 8, 7 ago") << std::optional<int>(10) << 7 << false << "таймаутСессииМинут[8]";
        QTest::newRow("10 rounds to 8, 9 ago") << std::optional<int>(10) << 9 << true << "таймаутСессииМинут[8]";
        QTest::newRow("1 rounds to 1") << std::optional<int>(1) << 2 << true << "таймаутСессииМинут[1]";
        QTest::newRow("2 rounds half up") << std::optional<int>(2) << 1 << false << "таймаутСессииМинут[2]";
        QTest::newRow("never subscribed") << std::optional<int>(240) << -1 << true << "последнееОбновление[null]";
    }
    void tickDecision()
    {
        QFETCH(std::optional<int>, timeout);
        QFETCH(int, minutesAgo);
        QFETCH(bool, subscribes);
        QFETCH(QString, threshold);
        connectWithTimeout(*_env, timeout);
        // With -1 no subscribe time is stamped, and the tick must then subscribe whatever the
        // timeout is.
        if (minutesAgo >= 0) {
            terminals().updateSubscribedAt();
            _clock->advanceMinutes(minutesAgo);
        }
        fire();
        QCOMPARE(tasks(), subscribes ? 1 : 0);
        QVERIFY2(_env->logContains(threshold), qPrintable(_env->logText()));
        QCOMPARE(_env->logContains("_onSubscriptionTimerFire пропуск sendSubscribe: подписка еще актуальна"), !subscribes);
        // Either way the next tick is scheduled a period later.
        QVERIFY(terminals().subscriptionTimer() && terminals().subscriptionTimer()->isActive());
        QCOMPARE(terminals().subscriptionTimer()->interval(), 60000);
        if (subscribes)
            QCOMPARE(_env->health->successes, QStringList{"таймер"});
    }

    void tickWithoutConnectAnswerStops()
    {
        fire();
        QVERIFY(_env->logContains("_onSubscriptionTimerFire пропущен: connectData == null"));
        QVERIFY(!terminals().subscriptionTimer());
        QCOMPARE(tasks(), 0);
    }

    void failuresRetryThenAlert()
    {
        connectWithTimeout(*_env, 240);
        _env->navigator->holdOpen = true;
        _env->backend.scriptNext("/tasks", FakeAnswer::json(500, R"({"detail":"down"})"), 1000);
        // Twelve ticks at minutes 0, 5, ... 55 all stay under the limit of 60, so each one
        // schedules a retry in 300000 ms and shows no alert.
        for (int minute = 0; minute < 60; minute += 5) {
            fire();
            QVERIFY2(terminals().subscriptionTimer() && terminals().subscriptionTimer()->isActive(), qPrintable(QString::number(minute)));
            QCOMPARE(terminals().subscriptionTimer()->interval(), 300000);
            QVERIFY(_env->logContains(QStringLiteral("повтор через [5] минут elapsedМинут[%1] лимитМинут[60]").arg(minute)));
            QVERIFY(_env->navigator->alerts.isEmpty());
            _clock->advanceMinutes(5);
        }
        // The start of the streak is the first failure, not the latest: the clock now stands 60
        // minutes past it.
        QCOMPARE(*terminals().subscriptionErrorSince(), _clock->now.addSecs(-3600));
        // Counted twice per failure: by the subscribe and by the timer callback.
        QCOMPARE(_env->health->errorsFrom("таймер"), 12);
        QCOMPARE(_env->health->errorsFrom("исключение_колбэка_таймера"), 12);

        // At 60 minutes the alert takes over and no timer runs.
        QCoro::Task<> atSixty = terminals()._onSubscriptionTimerFire();
        QTRY_COMPARE(_env->navigator->alerts.size(), 1);
        QVERIFY(_env->logContains("Ошибка _onSubscriptionTimerFire не устранена за [60] минут, показываем popup"));
        const AlertRequest alert = _env->navigator->alerts[0];
        QCOMPARE(alert.title, QStringLiteral("Что-то пошло не так"));
        QCOMPARE(alert.buttonText, QStringLiteral("Повторить"));
        QVERIFY(alert.isError && !alert.barrierDismissible);
        QVERIFY(alert.debugMessage.startsWith("RequestException displayText[down]"));
        QVERIFY(!terminals().subscriptionTimer() || !terminals().subscriptionTimer()->isActive());
        QVERIFY(terminals().isSubscriptionErrorPopupShown());
        const int before = tasks();
        QTest::qWait(50);
        QCOMPARE(tasks(), before); // nothing runs while the alert is up

        // Repeat fails again: the alert comes back.
        _env->navigator->pressButton();
        QTRY_COMPARE(_env->navigator->alerts.size(), 2);
        QCOMPARE(tasks(), before + 1);

        // Repeat succeeds: the streak ends and the timer runs again.
        QByteArray ok = QByteArray::fromStdString(_env->backend.taskAnswer.dump());
        // The old handler is copied before it is replaced, so other paths keep their answers. The
        // captures are by value because the handler outlives this function's locals.
        _env->backend.handler = [ok, previous = _env->backend.handler](const RecordedRequest &r) {
            if (r.path.endsWith("/tasks"))
                return FakeAnswer::json(200, ok);
            return previous(r);
        };
        _env->navigator->pressButton();
        QTRY_VERIFY(terminals().subscriptionTimer() && terminals().subscriptionTimer()->isActive());
        // Success returns the timer from the 300000 ms retry interval to the normal 60000 ms.
        QCOMPARE(terminals().subscriptionTimer()->interval(), 60000);
        QVERIFY(!terminals().subscriptionErrorSince());
        QVERIFY(!terminals().isSubscriptionErrorPopupShown());
        QCOMPARE(_env->navigator->alerts.size(), 2);
    }

    void alertWithoutViewRetriesLater()
    {
        connectWithTimeout(*_env, 240);
        _env->navigator->hasView = false;
        _env->backend.scriptNext("/tasks", FakeAnswer::json(500, "{}"), 100);
        fire();
        // The first failure starts the streak; 61 minutes later the second is past the limit of
        // 60. With no view to show the popup on, the callback must fall back to the retry timer,
        // or the cycle would end there.
        _clock->advanceMinutes(61);
        fire();
        QVERIFY(_env->logContains("Не удалось показать popup: отсутствует контекст"));
        QVERIFY(_env->navigator->alerts.isEmpty());
        QVERIFY(terminals().subscriptionTimer()->isActive());
        QCOMPARE(terminals().subscriptionTimer()->interval(), 300000);
    }

    void timerFiresByItself()
    {
        connectWithTimeout(*_env, 0);
        terminals().setClock([] { return QDateTime::currentDateTime(); }); // time must move for a timeout of 0
        terminals().setSubscriptionIntervals(std::chrono::milliseconds(30), std::chrono::milliseconds(30));
        terminals().startSubscriptionTimer();
        // The second request proves that a tick schedules the next one, since the timer was
        // started only once.
        QTRY_VERIFY2(tasks() >= 2, qPrintable(_env->logText()));
        terminals().clear(); // disconnect stops the cycle
        QVERIFY(!terminals().subscriptionTimer());
        const int after = tasks();
        QTest::qWait(100);
        QVERIFY(tasks() <= after + 1); // at most one tick already under way
    }
};

QTEST_GUILESS_MAIN(TestSubscriptionTimer)
#include "test_subscription_timer.moc"

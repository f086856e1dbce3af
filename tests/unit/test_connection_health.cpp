// The health monitor's counters and its summary line.
#include <QtTest>

#include "app/services/service_connection_health.h"
#include "support/broker_fixture.h"
#include "support/test_env.h"

namespace {

// A clock that moves only when a test assigns now. The function returned by fn() holds a pointer
// to this object, so the FakeClock must outlive the monitor; the tests declare it first, which
// destroys it last. The start time has 250 ms so that the milliseconds in the summary can be
// checked.
struct FakeClock {
    QDateTime now = QDateTime(QDate(2024, 5, 1), QTime(12, 0, 0, 250), Qt::LocalTime);
    ServiceConnectionHealth::Clock fn()
    {
        return [this] { return now; };
    }
};

// Returns the newest summary in the log, since later matches overwrite earlier ones. The text
// before the first word of the summary is cut off, which lets the tests compare it without the
// log's own prefix. With no summary in the log the result is an empty string.
QString summaryOf(const TestEnv &env)
{
    QString last;
    for (const QString &line : env.logLines())
        if (line.contains(QStringLiteral("Сводка состояния подключения")))
            last = line;
    const int at = last.indexOf(QStringLiteral("Сводка"));
    return at < 0 ? QString() : last.mid(at);
}

} // namespace

// The mark calls raise counters and stamp times from the clock handed to the monitor.
// logWindowSummary() writes them out as one line and opens a new window, and the timer started by
// init() does the same once per period. The tests either move a fake clock and ask for the summary
// themselves, or use a very short period and wait.
class TestConnectionHealth : public QObject {
    Q_OBJECT
private slots:
    void emptyWindowRightAfterInit()
    {
        TestEnv env;
        FakeClock clock;
        ServiceConnectionHealth health(clock.fn());
        health.init();
        QVERIFY(env.logContains(QStringLiteral("[ServiceConnectionHealth.init] Мониторинг подключения запущен периодМинут[30]")));
        health.logWindowSummary();
        // With nothing recorded, the groups by reason and source print as a dash and the times as
        // null, so the line has the same fields in each window.
        QCOMPARE(summaryOf(env),
                 QStringLiteral("Сводка состояния подключения окноМинут[0] rabbitПодключенСейчас[false] rabbitПодключения[0] "
                                "rabbitОтключения[0] rabbitОшибки[0] rabbitСообщения[0] обновленияКонтекста[0] "
                                "ошибкиДекодированияRabbit[0] subscribeУспех[0] subscribeОшибки[0] игнорыПоПричинам[-] "
                                "subscribeУспехПоИсточнику[-] subscribeОшибкиПоИсточнику[-] последнееПодключениеRabbit[null] "
                                "последнееОтключениеRabbit[null] последняяОшибкаRabbit[null] последнееОбновлениеКонтекста[null] "
                                "последнийУспехSubscribe[null] последняяОшибкаSubscribe[null]"));
    }

    void fullWindowThenReset()
    {
        TestEnv env;
        FakeClock clock;
        ServiceConnectionHealth health(clock.fn());
        health.init();
        clock.now = clock.now.addSecs(60);
        health.markRabbitConnected();
        // Ignored messages are counted per reason, giving 3 and 1 here. The expected line puts the
        // reason with 3 first, which is not alphabetical order, so printing the groups sorted by
        // key would fail the comparison.
        for (int i = 0; i < 3; ++i)
            health.markRabbitIgnored(QStringLiteral("старое_сообщение"));
        health.markRabbitIgnored(QStringLiteral("несовпадение_terminal_или_component"));
        health.markRabbitMessageReceived();
        health.markRabbitMessageReceived();
        clock.now = clock.now.addSecs(60);
        // This creation time appears only in the log line of the call itself. The summary shows
        // 12:02:00.250, the moment of the mark taken from the clock.
        health.markContextUpdated(QDateTime(QDate(2024, 5, 1), QTime(9, 0, 1, 5), Qt::UTC));
        health.markRabbitDecodeError(QStringLiteral("bad json"));
        health.markSubscribeSuccess(QStringLiteral("таймер"));
        health.markSubscribeSuccess(QStringLiteral("rabbit_reconnect"));
        health.markSubscribeSuccess(QStringLiteral("таймер"));
        // The first argument is the error and the second the source; only the source is used for
        // grouping in the summary.
        health.markSubscribeError(QStringLiteral("timeout"), QStringLiteral("ручной"));
        clock.now = clock.now.addSecs(60);
        health.markRabbitError(QStringLiteral("heartbeat"));
        health.markRabbitDisconnected();
        clock.now = clock.now.addSecs(28 * 60 + 59); // 31 min 59 s: whole minutes count
        health.logWindowSummary();

        QCOMPARE(summaryOf(env),
                 QStringLiteral("Сводка состояния подключения окноМинут[31] rabbitПодключенСейчас[false] rabbitПодключения[1] "
                                "rabbitОтключения[1] rabbitОшибки[1] rabbitСообщения[2] обновленияКонтекста[1] "
                                "ошибкиДекодированияRabbit[1] subscribeУспех[3] subscribeОшибки[1] "
                                "игнорыПоПричинам[старое_сообщение:3,несовпадение_terminal_или_component:1] "
                                "subscribeУспехПоИсточнику[таймер:2,rabbit_reconnect:1] subscribeОшибкиПоИсточнику[ручной:1] "
                                "последнееПодключениеRabbit[2024-05-01T12:01:00.250] последнееОтключениеRabbit[2024-05-01T12:03:00.250] "
                                "последняяОшибкаRabbit[2024-05-01T12:03:00.250] последнееОбновлениеКонтекста[2024-05-01T12:02:00.250] "
                                "последнийУспехSubscribe[2024-05-01T12:02:00.250] последняяОшибкаSubscribe[2024-05-01T12:02:00.250]"));
        QVERIFY(env.logContains(QStringLiteral("Мониторинг подключения: контекст обновлен createdAt[2024-05-01 09:00:01.005Z]")));
        QVERIFY(env.logContains(QStringLiteral("Мониторинг подключения: ошибка декодирования Rabbit [bad json]")));
        QVERIFY(env.logContains(QStringLiteral("Мониторинг подключения: ошибка subscribe источник[ручной] ошибка[timeout]")));
        QVERIFY(env.logContains(QStringLiteral("Мониторинг подключения: ошибка Rabbit [heartbeat]")));

        // The next window starts empty, but the last times and the flag carry over.
        health.markRabbitConnected();
        // The window is measured from the previous summary: 90 seconds give 1 whole minute, where
        // counting on from init() would give 33.
        clock.now = clock.now.addSecs(90);
        health.logWindowSummary();
        const QString next = summaryOf(env);
        QVERIFY2(next.startsWith(QStringLiteral("Сводка состояния подключения окноМинут[1] rabbitПодключенСейчас[true] "
                                                "rabbitПодключения[1] rabbitОтключения[0] rabbitОшибки[0] rabbitСообщения[0] "
                                                "обновленияКонтекста[0] ошибкиДекодированияRabbit[0] subscribeУспех[0] "
                                                "subscribeОшибки[0] игнорыПоПричинам[-] subscribeУспехПоИсточнику[-] "
                                                "subscribeОшибкиПоИсточнику[-] ")),
                 qPrintable(next));
        QVERIFY(next.contains(QStringLiteral("последнееОтключениеRabbit[2024-05-01T12:03:00.250]")));
        QVERIFY(next.contains(QStringLiteral("последнийУспехSubscribe[2024-05-01T12:02:00.250]")));
    }

    void contextWithoutCreationTimeLogsNothing()
    {
        TestEnv env;
        ServiceConnectionHealth health;
        // Cleared after construction, so the final check sees only what markContextUpdated()
        // writes.
        env.clearLog();
        // Without a creation time the update is still counted and stamped; just the log line is
        // skipped.
        health.markContextUpdated(std::nullopt);
        QCOMPARE(health.contextUpdates, 1);
        QVERIFY(health.lastContextUpdatedAt.has_value());
        QVERIFY(env.logLines().isEmpty());
    }

    void timerClosesWindowsAndDisposeClosesTheLast()
    {
        TestEnv env;
        // A period of 40 ms lets the timer close a window within the test.
        ServiceConnectionHealth health({}, std::chrono::milliseconds(40));
        health.init();
        health.markRabbitMessageReceived();
        // The counter falling back to 0 is the sign that the timer has closed a window.
        QVERIFY(waitUntil([&] { return health.rabbitMessages == 0; }, 2000));
        QVERIFY(health.summaryTimer && health.summaryTimer->isActive());
        // Removes the summaries written by the timer, so that the one found below comes from after
        // this point.
        env.clearLog();
        health.markRabbitMessageReceived();
        // Disposal writes a last summary, so the message counted since the previous tick is not
        // lost, and it drops the timer.
        health.onDispose();
        QVERIFY(!health.summaryTimer);
        QVERIFY(summaryOf(env).contains(QStringLiteral("rabbitСообщения[1]")));
        const int lines = env.logLines().size();
        // 120 ms is three periods, long enough for a timer left running to add lines.
        spinFor(120);
        QCOMPARE(env.logLines().size(), lines); // nothing ticks after disposal
    }

    void initRestartsTheWindow()
    {
        TestEnv env;
        FakeClock clock;
        ServiceConnectionHealth health(clock.fn());
        // The clock moves on by an hour between construction and init(). The window must start at
        // init(), so 59 seconds later it is 0 minutes long; measured from construction it would be
        // 60.
        clock.now = clock.now.addSecs(3600);
        health.init();
        health.init(); // twice: one timer
        clock.now = clock.now.addSecs(59);
        health.logWindowSummary();
        QVERIFY(summaryOf(env).startsWith(QStringLiteral("Сводка состояния подключения окноМинут[0] ")));
    }
};

// The core application created here provides the event handling that the summary timer needs; no
// GUI is involved.
QTEST_GUILESS_MAIN(TestConnectionHealth)
#include "test_connection_health.moc"

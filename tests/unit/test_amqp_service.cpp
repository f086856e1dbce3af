// The connection manager's budget, pause and guard, with short injected
// delays and a broker that is not there (a closed local port).
#include <QRegularExpression>
#include <QtTest>

#include "app/services/amqp/amqp_service.h"
#include "support/async/run_detached.h"
#include "support/broker_fixture.h"
#include "support/closed_port.h"
#include "support/utils/exception_text.h"
#include "support/utils/identity_hash.h"
#include "support/test_env.h"

namespace {

// The port is closed and on the loopback, so a connect fails without leaving the machine.
AmqpConnectionSettings unreachable()
{
    AmqpConnectionSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = closedPort();
    s.connectionName = QStringLiteral("dalvi-app");
    // One try for each connect(), so the retries counted in the tests are the service's own and
    // not those of the client.
    s.maxConnectionAttempts = 1;
    s.reconnectWaitTime = std::chrono::milliseconds(10);
    return s;
}

// Picks the tagged lines and cuts off all up to the end of the tag, which is 7 characters long
// with its space. A message's own leading space stays, which is why the expected texts begin with
// " [*]".
QStringList amqpLines(const TestEnv &env)
{
    QStringList lines;
    for (const QString &line : env.logLines()) {
        const int at = line.indexOf(QLatin1String("[AMQP] "));
        if (at >= 0)
            lines << line.mid(at + 7);
    }
    return lines;
}

// The pattern needs two capture groups: a line with attempt 2 and budget 3 becomes "2/3". Lines
// that don't match are left out, so the result keeps only the order of the matches.
QStringList matching(const QStringList &lines, const QString &pattern)
{
    QStringList out;
    const QRegularExpression re(pattern);
    for (const QString &l : lines) {
        const auto m = re.match(l);
        if (m.hasMatch())
            out << m.captured(1) + QLatin1Char('/') + m.captured(2);
    }
    return out;
}

} // namespace

class TestAmqpService : public QObject {
    Q_OBJECT
private slots:
    // The service keeps its state in static members, so each test starts from a reset and with
    // delays short enough to wait for. The pause stays well above the reconnect delay.
    void init()
    {
        AmqpService::reset();
        AmqpService::reconnectDelay = std::chrono::milliseconds(30);
        AmqpService::pauseDelay = std::chrono::milliseconds(400);
    }
    // Runs after a failed test too, so the short delays never leak into the next user of these
    // static members.
    void cleanup()
    {
        AmqpService::reset();
        AmqpService::reconnectDelay = std::chrono::milliseconds(1500);
        AmqpService::pauseDelay = std::chrono::minutes(1);
    }

    void readingTheClientBeforeAnyConstructionFails()
    {
        // init() has just reset the service, so no client is installed here.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, AmqpService::client());
    }

    void connectionNamesAreRandomPerConstruction()
    {
        TestEnv env;
        AmqpService first(unreachable());
        // client() returns the client of the latest construction, so the name has to be read
        // before the second service replaces it.
        const QString a = AmqpService::client()->settings().connectionName;
        AmqpService second(unreachable());
        const QString b = AmqpService::client()->settings().connectionName;
        // Eight random characters, an underscore, then the configured name.
        const QRegularExpression shape(QStringLiteral("^[A-Za-z0-9]{8}_dalvi-app$"));
        QVERIFY2(shape.match(a).hasMatch(), qPrintable(a));
        QVERIFY2(shape.match(b).hasMatch(), qPrintable(b));
        QVERIFY(a != b);
        // One draw could miss a wrong character by luck, so length and alphabet are checked over
        // 200 of them.
        for (int i = 0; i < 200; ++i) {
            const QString r = AmqpService::_getRandomString();
            QCOMPARE(r.size(), 8);
            for (QChar c : r)
                QVERIFY(AmqpService::_alphabet.contains(c));
        }
    }

    // A series has a budget of 5 and each failure takes one. The fifth leaves 0 and brings the
    // pause, after which the budget is 5 again while the attempt number runs on, so the sixth
    // failure logs 6 with 4 left.
    void unreachableBrokerSpendsTheBudgetThenPauses()
    {
        TestEnv env;
        // Created before the first connect, so that it sees the main loop during all the failures
        // and the pause.
        MainLoopWatchdog watchdog;
        int errors = 0;
        AmqpService service(unreachable());
        AmqpService::errorCallback = [&](const std::exception_ptr &) { ++errors; };
        runDetached(service.connect());
        // Five failures, the pause, then the first connect of the next series fails too.
        QVERIFY(waitUntil([&] { return AmqpService::reconnectAttempt >= 6; }, 10000));
        const QStringList lines = amqpLines(env);
        const QStringList attempts
            = matching(lines, QStringLiteral(R"(^ \[\*\] Попытка переподключения\[(\d+)\] оставшийсяБюджет\[(-?\d+)\]$)"));
        // Only the first six are compared, since further attempts may be logged before the lines
        // are read.
        QCOMPARE(attempts.mid(0, 6), (QStringList{"1/4", "2/3", "3/2", "4/1", "5/0", "6/4"}));
        const int pauseAt = lines.indexOf(QStringLiteral(" [*] Серия попыток AMQP исчерпана; повтор через 1 минуту"));
        // indexOf() gives -1 when the line is missing, so this also proves that the pause was
        // logged. The next check relies on it: a missing sixth attempt would give -1 there and
        // fail.
        QVERIFY(pauseAt > 0);
        QVERIFY(pauseAt < lines.indexOf(QRegularExpression(QStringLiteral(R"(.*Попытка переподключения\[6\].*)"))));
        // The connect after the pause logs the restored budget.
        QVERIFY(lines.contains(QStringLiteral(" [*] AMQP запрошено подключение client[%1] reconnectAttempt[5] оставшийсяБюджет[5]")
                                   .arg(identityHashText())));
        // Each failure of the series reaches the callback, not just the one that uses up the
        // budget.
        QVERIFY(errors >= 6);
        // Connecting and waiting must give way to the event loop; no single step may hold it for
        // half a second.
        QVERIFY(watchdog.longestStallMs() < 500);
    }

    void anOldClientsLateOutcomeIsDropped()
    {
        TestEnv env;
        AmqpService old(unreachable());
        runDetached(old.connect());
        // A new start replaces the client while the old one is still connecting.
        AmqpService fresh(unreachable());
        int errors = 0, connected = 0;
        // The callbacks are static and belong to no client, so an outcome of the old client that
        // got through would be counted here.
        AmqpService::errorCallback = [&](const std::exception_ptr &) { ++errors; };
        AmqpService::connectedCallback = [&] { ++connected; };
        // Waiting for this line proves that the late outcome did arrive; without it the zero
        // counts below would mean nothing.
        QVERIFY(waitUntil([&] { return env.logContains(QStringLiteral("итог подключения прежнего клиента отброшен")); }, 5000));
        // Longer than the 30 ms reconnect delay from init(), so a reconnect started by mistake
        // would have time to show.
        spinFor(100);
        QCOMPARE(errors, 0);
        QCOMPARE(connected, 0);
        QCOMPARE(AmqpService::reconnectAttempt, 0); // the fresh client was not closed for the old one's failure
    }

    void aSecondErrorWhileReconnectingChangesNothing()
    {
        TestEnv env;
        AmqpService service(unreachable());
        // Long enough that the next connect, which would fail as well and raise the attempt to 2,
        // stays away while the checks run.
        AmqpService::reconnectDelay = std::chrono::milliseconds(300);
        QList<QString> seen;
        AmqpService::errorCallback = [&](const std::exception_ptr &e) { seen << exceptionTextOf(e); };
        const auto closed = std::make_exception_ptr(AmqpException(AmqpErrorKind::connectionClosed, "CONNECTION_FORCED", 320));
        AmqpService::_handleError(closed);
        // Called with no event loop turn in between, so the first reconnect is still pending when
        // the second error comes in.
        AmqpService::_handleError(closed);
        QVERIFY(waitUntil([&] { return env.logContains(QStringLiteral("Переподключение уже выполняется, пропускаем")); }, 2000));
        // One attempt and one unit of budget (5 - 1 = 4) for two errors, yet both reached the
        // callback: the guard holds back the reconnect, not the report.
        QCOMPARE(AmqpService::reconnectAttempt, 1);
        QCOMPARE(AmqpService::remainingBudget, 4);
        QCOMPARE(seen.size(), 2);
    }

    void otherFailuresOnlyReachTheCallback_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("reconnects");
        // The first three kinds are reported and nothing more; the four after them also start a
        // reconnect. The kind travels as an int, a type the test table already knows.
        QTest::newRow("missed heartbeats") << int(AmqpErrorKind::heartbeatTimeout) << false;
        QTest::newRow("socket error") << int(AmqpErrorKind::socket) << false;
        QTest::newRow("cut short by close") << int(AmqpErrorKind::closedByClient) << false;
        QTest::newRow("connection failed") << int(AmqpErrorKind::connectionFailed) << true;
        QTest::newRow("connection closed") << int(AmqpErrorKind::connectionClosed) << true;
        QTest::newRow("channel closed") << int(AmqpErrorKind::channelClosed) << true;
        QTest::newRow("fatal protocol error") << int(AmqpErrorKind::fatalProtocol) << true;
    }
    void otherFailuresOnlyReachTheCallback()
    {
        QFETCH(int, kind);
        QFETCH(bool, reconnects);
        TestEnv env;
        AmqpService service(unreachable());
        AmqpService::reconnectDelay = std::chrono::seconds(30); // keep the follow-up connect out of the way
        int calls = 0;
        AmqpService::errorCallback = [&](const std::exception_ptr &) { ++calls; };
        AmqpService::_handleError(std::make_exception_ptr(AmqpException(AmqpErrorKind(kind), "boom")));
        spinFor(50);
        QCOMPARE(calls, 1);
        QCOMPARE(AmqpService::isReconnecting, reconnects);
        // With the next connect 30 seconds away, the attempt can only come from the error itself.
        QCOMPARE(AmqpService::reconnectAttempt, reconnects ? 1 : 0);
        // A plain error is not one of the client's kinds either.
        AmqpService::_handleError(AmqpService::_asException(QStringLiteral("plain")));
        // Read without spinning the event loop, so the callback has to run before _handleError()
        // returns.
        QCOMPARE(calls, 2);
        QCOMPARE(AmqpService::reconnectAttempt, reconnects ? 1 : 0);
    }

    // Texts filled into log lines and errors keep a "%1" of their own.
    void percentSignsInTextsStay()
    {
        TestEnv env;
        AmqpConnectionSettings settings = unreachable();
        // If the service filled its message with chained arg() calls, the "%1" inside the host
        // would be taken for a placeholder and replaced by the next value.
        settings.host = QStringLiteral("::1%1"); // the loopback with its interface as scope
        AmqpService service(settings);
        AmqpService::reconnectDelay = std::chrono::seconds(30);
        QStringList seen;
        AmqpService::errorCallback = [&](const std::exception_ptr &e) { seen << exceptionTextOf(e); };
        AmqpService::_handleError(AmqpService::_asException(QStringLiteral("queue %1 of %3 gone")));
        // A plain error starts no reconnect and costs no budget, hence false and the full 5.
        const QString line = QStringLiteral(" [*] Исключение AMQP queue %1 of %3 gone идетПереподключение[false] оставшийсяБюджет[5]  ERROR: ");
        // The expected text ends after "ERROR: ", where the logged line may go on, so it is looked
        // for as a substring of the joined lines.
        QVERIFY2(amqpLines(env).join('\n').contains(line), qPrintable(amqpLines(env).join('\n')));
        runDetached(service.connect());
        // The first text is the plain error from above; the second comes from the failed connect.
        QVERIFY(waitUntil([&] { return seen.size() >= 2; }, 10000));
        QVERIFY2(seen[1].contains(QStringLiteral("could not connect to ::1%1:") + QString::number(settings.port) + QStringLiteral(" after 1 attempts: ")), qPrintable(seen[1]));
    }

    void reconnectClosesThenReportsDisconnection()
    {
        TestEnv env;
        AmqpService service(unreachable());
        AmqpService::reconnectDelay = std::chrono::milliseconds(50);
        int disconnected = 0;
        // Counts first and throws afterwards, so the test can tell that the callback ran from what
        // its exception does.
        AmqpService::disconnectedCallback = [&] {
            ++disconnected;
            throw std::runtime_error("callback failed");
        };
        AmqpService::_handleError(std::make_exception_ptr(AmqpException(AmqpErrorKind::connectionClosed, "x", 320)));
        QVERIFY(waitUntil([&] { return disconnected >= 1; }, 2000));
        // The callback's failure escapes the reconnect but the next connect still runs.
        QVERIFY(waitUntil([&] { return env.logContains(QStringLiteral("Unhandled error: callback failed")); }, 2000));
        // The attempt is charged when the error is handled, so the connect that follows already
        // logs attempt 1 and budget 4.
        const QString nextConnect
            = QStringLiteral(" [*] AMQP запрошено подключение client[%1] reconnectAttempt[1] оставшийсяБюджет[4]").arg(identityHashText());
        // On a string list contains() compares whole entries, so the line must match in full, with
        // the hash of the current client.
        QVERIFY2(waitUntil([&] { return amqpLines(env).contains(nextConnect); }, 5000), qPrintable(amqpLines(env).join('\n')));
    }

private:
    // Computed at the time of the call, because each construction installs another client and with
    // it another hash.
    static QString identityHashText() { return QString::number(identityHash(AmqpService::client().get())); }
    static QString exceptionTextOf(const std::exception_ptr &e) { return exceptionText(e); }
};

// Runs with a QCoreApplication: the timers and sockets need an event loop, but no display.
QTEST_GUILESS_MAIN(TestAmqpService)
#include "test_amqp_service.moc"

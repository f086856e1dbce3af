// Log shipping against a local log store on 127.0.0.1: the push body and
// headers, what each answer does to the buffer, the 24-hour and size bounds,
// and the one-shot timer that keeps pushes from overlapping.
#include <QElapsedTimer>
#include <QtTest>

#include "app/models/context/app_context.h"
#include "app/services/log_sender_output.h"
#include "app/services/service_app_context.h"
#include "app/services/service_log_sender.h"
#include "app/services/service_terminals.h"
#include "support/closed_port.h"
#include "support/fake_http_server.h"
#include "support/libs/logger/logger.h"
#include "support/task_wait.h"
#include "support/test_env.h"
#include "support/tools/tools_storage.h"

namespace {
using Json = nlohmann::ordered_json;

// Shared by the tests here that point a sender at a store. On the wire it is expected only as
// Base64 of its UTF-8 bytes behind "Basic "; pushBodyAndHeaders searches the log and the request
// bodies for both the plain and the Base64 form.
const QString kCredential = QStringLiteral("logs-user:Xq7-pa55\"word");

// Here microsecond is the part below the millisecond, not the whole fraction: a time ending in
// .123 with microsecond 456 is pushed as .123456.
LogRecord record(const QDateTime &time, const QString &message, int microsecond = 0)
{
    LogRecord r;
    r.time = time;
    r.microsecond = microsecond;
    r.message = message;
    return r;
}

// Takes ISO text with or without milliseconds. A text Qt cannot parse gives an invalid QDateTime
// without an error, so a typo in a test shows up only as a failed comparison.
QDateTime utc(const char *iso) { return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs).toUTC(); }

// Texts in buffer order, oldest first, so comparing with a list checks the order as well as what
// was kept.
QStringList messages(const ServiceLogSender &sender)
{
    QStringList out;
    for (const LogRecord &r : sender.buffer())
        out << r.message;
    return out;
}

// The store takes nanoseconds as text, while the sender holds microseconds. Three zeros are
// appended to the digits: 1714557600123456 becomes "1714557600123456000".
QString timeText(const LogRecord &r) { return QString::number(ServiceLogSender::epochMicros(r)) + QStringLiteral("000"); }

// A sender on this server whose push ends before the call returns.
void pushNow(ServiceLogSender &sender) { waitTask(sender.sendLogs()); }

// A port on 127.0.0.1 that refuses connections.
} // namespace

// Tests that push build their own FakeHttpServer and aim a sender at it. Where the sender is a
// local variable it is declared after the server, so it is destroyed first and never outlives the
// address it posts to.
class TestLogSender : public QObject {
    Q_OBJECT
private slots:
    // Takes records down the whole path: logger, LogSenderOutput, the sender's buffer, and the
    // HTTP body the store receives. The later tests mostly fill the buffer with addLog() directly.
    void pushBodyAndHeaders()
    {
        TestEnv env;
        FakeHttpServer store;
        store.handler = [](const RecordedRequest &) { return FakeAnswer::text(204, {}); };
        // The sender is registered before the logger because the logger's output feeds it. The
        // factory holds store by reference, so store has to stay alive for as long as the factory
        // can run.
        env.reg().registerLazySingleton<ServiceLogSender>(
            [&] { return std::make_shared<ServiceLogSender>(LogSenderSettings{store.baseUrl(), kCredential}); });
        registerLogger(false, {}, {}, {}, {std::make_shared<LogSenderOutput>()});
        // Stored before init(), so that ServiceTerminals picks up this id instead of making a
        // random one. The expected body below names it as dalvi_id.
        service<ToolsStorage>().putString(ServiceTerminals::keyTerminalId, QStringLiteral("3f1c2d4e-display"));
        env.reg().registerLazySingleton<ServiceTerminals>([] { return std::make_shared<ServiceTerminals>(); });
        service<ServiceTerminals>().init();
        env.reg().registerLazySingleton<ServiceAppContext>([] { return std::make_shared<ServiceAppContext>(); });
        // Feeds the three context labels of the expected stream: terminalId gives
        // context_terminalID, the order's number gives context_orderNum and its id gives
        // context_orderId.
        service<ServiceAppContext>().setContext(AppContext::fromJsonText(
            R"({"terminalId":"T-1","order":{"id":"order-1","number":"7","orderItems":[],"loyalty":{},"discountAmount":0,"status":"New"}})"));
        auto &sender = service<ServiceLogSender>();
        pushNow(sender); // what the set-up logged
        // Forgets the push of the set-up records, so that the count of 1 and requests[0] below
        // mean the push under test.
        store.requests.clear();

        // Five records in three styles. logI, logW and logE put the calling class and method in
        // brackets before the text, info() puts its first argument there, and addLog() takes the
        // message as it is.
        logI(QStringLiteral("Заказ открыт"));
        currentLogger()->info(QStringLiteral("Request"), QStringLiteral("GET /api"));
        // Today's noon is at most about half a day behind the clock, so the 24-hour bound cannot
        // drop it. It may also lie ahead of the records around it; the body still has to keep the
        // order of adding, not of time.
        const QDateTime noon(QDate::currentDate(), QTime(12, 0, 0, 123), Qt::LocalTime);
        sender.addLog(record(noon, QStringLiteral("[Clock.tick] полдень"), 456));
        logW(QStringLiteral("Гость сказал \"привет\"\nи ушёл"));
        logE(QStringLiteral("Сбой"), QStringLiteral("boom"));
        // Copied before the push, because an accepted push empties the buffer and the expected
        // text needs the exact time of each record.
        const std::vector<LogRecord> sent = sender.buffer();
        QCOMPARE(int(sent.size()), 5);

        pushNow(sender);
        QCOMPARE(store.requests.size(), 1);
        const RecordedRequest &push = store.requests[0];
        QCOMPARE(push.method, QStringLiteral("POST"));
        QCOMPARE(push.path, QStringLiteral("/loki/api/v1/push/mobile"));
        QCOMPARE(push.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(push.header("X-Scope-OrgID"), QByteArray("dalvi"));
        QCOMPARE(push.header("Authorization"), "Basic " + kCredential.toUtf8().toBase64());

        // Compared as text, so key order, the lack of spaces and the escaping all count: Cyrillic
        // stays as plain UTF-8, while quotes and the line break are escaped. The second argument
        // of logE, "boom", is not part of the pushed line. Each arg() fills the %1 of its own
        // literal before the pieces are joined.
        const QString expected =
            QStringLiteral("{\"streams\":[{\"stream\":{\"dalvi_id\":\"3f1c2d4e-display\",\"context_terminalID\":\"T-1\","
                           "\"context_orderNum\":\"7\",\"context_orderId\":\"order-1\"},\"values\":[")
            + QStringLiteral("[\"%1\",\"[TestLogSender.pushBodyAndHeaders] Заказ открыт\"],").arg(timeText(sent[0]))
            + QStringLiteral("[\"%1\",\"Request GET /api\"],").arg(timeText(sent[1]))
            + QStringLiteral("[\"%1\",\"[Clock.tick] полдень\"],").arg(timeText(sent[2]))
            + QStringLiteral("[\"%1\",\"[TestLogSender.pushBodyAndHeaders] Гость сказал \\\"привет\\\"\\nи ушёл\"],").arg(timeText(sent[3]))
            + QStringLiteral("[\"%1\",\"[TestLogSender.pushBodyAndHeaders] Сбой\"]]}]}").arg(timeText(sent[4]));
        QCOMPARE(QString::fromUtf8(push.body), expected);
        // Shows how the digits are made up: 123 milliseconds, 456 microseconds, then the three
        // appended zeros.
        QVERIFY(timeText(sent[2]).endsWith(QStringLiteral("123456000")));
        QCOMPARE(timeText(sent[2]), QString::number(noon.toMSecsSinceEpoch()) + QStringLiteral("456000"));
        // Reads the same body back through a parser: entry 3 is the logW record, whose escapes
        // must turn into a real quote and a real line break again.
        const Json parsed = Json::parse(push.body.toStdString());
        QCOMPARE(parsed["streams"][0]["values"][3][1].get<std::string>(),
                 std::string("[TestLogSender.pushBodyAndHeaders] Гость сказал \"привет\"\nи ушёл"));

        // Accepted: gone from the buffer. The credential never reaches a log line.
        QCOMPARE(sender.bufferSize(), 0);
        // The buffer is empty by now, yet a push still goes out. The 401 makes the sender log an
        // error with the answer's text, which is the path where request details could slip into
        // the log.
        store.handler = [](const RecordedRequest &) { return FakeAnswer::text(401, "invalid credentials"); };
        pushNow(sender);
        QVERIFY(env.logContains(QStringLiteral("Ошибка отправки логов код(401) [invalid credentials]")));
        QVERIFY(!env.logContains(kCredential));
        QVERIFY(!env.logContains(QString::fromLatin1(kCredential.toUtf8().toBase64())));
        // Holds both pushes made since the clear() above, the accepted and the refused one.
        for (const RecordedRequest &r : store.requests)
            QVERIFY(!r.body.contains(kCredential.toUtf8()) && !r.body.contains(kCredential.toUtf8().toBase64()));
    }

    // An empty context means that setContext() is not called at all. The rows fix one rule: a
    // value that is missing or empty gives no label, rather than a label with empty text. An order
    // with id "" and number "12" therefore yields context_orderNum alone.
    void labelsOfTheOpenOrder_data()
    {
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("stream");
        QTest::newRow("no context") << QString() << QStringLiteral(R"({"dalvi_id":"d-1"})");
        QTest::newRow("terminal, no order")
            << QStringLiteral(R"({"terminalId":"T-9","orderOpened":false})") << QStringLiteral(R"({"dalvi_id":"d-1","context_terminalID":"T-9"})");
        QTest::newRow("empty terminal, order without number")
            << QStringLiteral(R"({"terminalId":"","order":{"id":"o-2","orderItems":[],"loyalty":{},"discountAmount":0,"status":"New"}})")
            << QStringLiteral(R"({"dalvi_id":"d-1","context_orderId":"o-2"})");
        QTest::newRow("order with empty id")
            << QStringLiteral(R"({"terminalId":"T-9","order":{"id":"","number":"12","orderItems":[],"loyalty":{},"discountAmount":0,"status":"New"}})")
            << QStringLiteral(R"({"dalvi_id":"d-1","context_terminalID":"T-9","context_orderNum":"12"})");
    }
    // No labels source is set on the sender, so the labels come from the registered
    // ServiceTerminals and ServiceAppContext. Both have to be registered and filled before the
    // push.
    void labelsOfTheOpenOrder()
    {
        QFETCH(QString, context);
        QFETCH(QString, stream);
        TestEnv env;
        FakeHttpServer store;
        store.handler = [](const RecordedRequest &) { return FakeAnswer::text(204, {}); };
        service<ToolsStorage>().putString(ServiceTerminals::keyTerminalId, QStringLiteral("d-1"));
        env.reg().registerLazySingleton<ServiceTerminals>([] { return std::make_shared<ServiceTerminals>(); });
        service<ServiceTerminals>().init();
        env.reg().registerLazySingleton<ServiceAppContext>([] { return std::make_shared<ServiceAppContext>(); });
        if (!context.isEmpty())
            service<ServiceAppContext>().setContext(AppContext::fromJsonText(context.toStdString()));
        ServiceLogSender sender(LogSenderSettings{store.baseUrl(), kCredential});
        // Only the stream is compared, so the text does not matter. The time has to be recent,
        // since the sender runs on the real clock here and drops records older than a day.
        sender.addLog(record(QDateTime::currentDateTime(), QStringLiteral("x")));
        pushNow(sender);
        QCOMPARE(store.requests.size(), 1);
        const Json body = Json::parse(store.requests[0].body.toStdString());
        // Json is the ordered variant, so dump() keeps the order of the body and the comparison
        // covers the order of the labels too.
        QCOMPARE(QString::fromStdString(body["streams"][0]["stream"].dump()), stream);
    }

    // The decoded column is what a JSON parser must give back. It equals the message except for
    // surrogate halves without a partner: these have no valid UTF-8 form, so each one has to
    // arrive as U+FFFD.
    void bodyIsValidJsonWhateverTheMessage_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("decoded");
        QTest::newRow("quotes and backslashes") << QStringLiteral(R"(a "b" \c\ /d)") << QStringLiteral(R"(a "b" \c\ /d)");
        // Begins with U+0000 on purpose: a conversion that stops at a zero character would lose
        // all of the text after it.
        const QString controls = QString(QChar(0)) + QChar(1) + QChar(0x1f) + QChar(0x7f) + QStringLiteral("\t\r\n\b\f");
        QTest::newRow("control characters") << controls << controls;
        // The high half is followed by "b", not by a low half. Only the half is replaced; the "b"
        // must not be swallowed as its partner.
        QTest::newRow("lone high half") << QStringLiteral("a") + QChar(0xD83D) + QStringLiteral("b") << QStringLiteral("a\uFFFDb");
        QTest::newRow("lone low half at the end") << QStringLiteral("a") + QChar(0xDE00) << QStringLiteral("a\uFFFD");
        // Both halves are present but in the wrong order, so they do not form a pair and two
        // replacement characters are expected, not one.
        QTest::newRow("halves reversed") << QString(QChar(0xDE00)) + QChar(0xD83D) << QStringLiteral("\uFFFD\uFFFD");
        QTest::newRow("pair") << QStringLiteral("smile 😀 ₽ ё") << QStringLiteral("smile 😀 ₽ ё");
        // JSON allows these two separators unescaped inside strings. The row only demands that
        // they come back unchanged, in whichever form they were sent.
        QTest::newRow("line separators") << QStringLiteral("a\u2028b\u2029c") << QStringLiteral("a\u2028b\u2029c");
        QTest::newRow("empty") << QString() << QString();
    }
    // Calls the static buildBody() directly, so neither an environment nor a server is needed. The
    // same text serves as message and as label, and both are checked after parsing.
    void bodyIsValidJsonWhateverTheMessage()
    {
        QFETCH(QString, message);
        QFETCH(QString, decoded);
        LogStoreLabels labels;
        labels.dalviId = message; // labels go through the same escaping
        const QByteArray body = ServiceLogSender::buildBody({LogPushEntry{1714557600123456, message}}, labels);
        Json parsed;
        try {
            parsed = Json::parse(body.toStdString()); // strict: invalid UTF-8 fails too
        } catch (const std::exception &e) {
            // QFAIL also returns from the test, so the checks below never run on an empty
            // document.
            QFAIL(e.what());
        }
        QCOMPARE(QString::fromStdString(parsed["streams"][0]["values"][0][1].get<std::string>()), decoded);
        // get<std::string>() throws on a JSON number, so this checks that the time is sent as a
        // string as well as its digits.
        QCOMPARE(QString::fromStdString(parsed["streams"][0]["values"][0][0].get<std::string>()), QStringLiteral("1714557600123456000"));
        QCOMPARE(QString::fromStdString(parsed["streams"][0]["stream"]["dalvi_id"].get<std::string>()), decoded);
    }

    // One row for each kind of answer. The kept column lists what the buffer holds afterwards;
    // "during" is added by the server's handler in the middle of the push, so it survives in each
    // row whose request reaches the server. An empty logged column means that no particular line
    // is looked for.
    void outcomes_data()
    {
        QTest::addColumn<int>("status"); // 0: the connection is refused
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<QString>("logged");
        QTest::addColumn<bool>("parseError");
        const QStringList all{"09:00", "09:59:59.999999", "10:00", "11:00", "during"};
        const QStringList none{"during"};
        QTest::newRow("204") << 204 << QByteArray() << none << QString() << false;
        QTest::newRow("200") << 200 << QByteArray("{}") << none << QString() << false;
        // A redirect counts as a failure like a 500: nothing leaves the buffer and the answer's
        // text goes into the log.
        QTest::newRow("301") << 301 << QByteArray("moved") << all
                             << QStringLiteral("Ошибка при отправке логов в loki [Ошибка отправки логов код(301) [moved]]") << false;
        QTest::newRow("500") << 500 << QByteArray("internal") << all
                             << QStringLiteral("Ошибка при отправке логов в loki [Ошибка отправки логов код(500) [internal]]") << false;
        // The connection never opens, so the handler does not run and "during" is absent from the
        // list.
        QTest::newRow("refused") << 0 << QByteArray() << QStringList{"09:00", "09:59:59.999999", "10:00", "11:00"}
                                 << QStringLiteral("Ошибка при отправке логов в loki [HttpClientError [HttpErrorType.connectionError]") << false;
        // The store names 10:00 as its oldest acceptable time. Records strictly before it go, here
        // 09:00 and 09:59:59.999999, hence "2" in the log line; the one at exactly 10:00 stays for
        // the next push.
        QTest::newRow("400 too far behind")
            << 400
            << QByteArray("entry with timestamp 2024-05-01 09:00:00 +0000 UTC ignored, reason: 'entry too far behind, "
                          "oldest acceptable timestamp is: 2024-05-01T10:00:00Z'")
            << QStringList{"10:00", "11:00", "during"} << QStringLiteral("Удалено 2 логов старше 2024-05-01 10:00:00.000Z") << false;
        // 13:00 at +03:00 is 10:00 UTC, so the same two records go. Reading the time without its
        // offset would drop all of them.
        QTest::newRow("400 too far behind, offset")
            << 400 << QByteArray("entry too far behind, oldest acceptable timestamp is: 2024-05-01T13:00:00+03:00")
            << QStringList{"10:00", "11:00", "during"} << QStringLiteral("Удалено 2 логов старше 2024-05-01 10:00:00.000Z") << false;
        // A 400 without the "too far behind" text says nothing about age, so no record is dropped.
        QTest::newRow("400 other") << 400 << QByteArray("error at least one label pair is required per stream") << all
                                   << QStringLiteral("код(400) [error at least one label pair") << false;
        // Month 13 and hour 99 cannot be parsed. Without a usable limit the sender must keep
        // everything and log the parsing error; the next row expects the same when the answer
        // names no time.
        QTest::newRow("400 too far behind, bad time")
            << 400 << QByteArray("entry too far behind, oldest acceptable timestamp is: 2024-13-45T99:00:00Z") << all
            << QStringLiteral("Ошибка парсинга времени из ошибки Loki: ") << true;
        QTest::newRow("400 too far behind, no time")
            << 400 << QByteArray("entry too far behind") << all << QStringLiteral("Ошибка парсинга времени из ошибки Loki: ") << true;
    }
    // Runs one push against the scripted answer, then checks the buffer, the log, the signal and
    // the timer.
    void outcomes()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, kept);
        QFETCH(QString, logged);
        QFETCH(bool, parseError);
        TestEnv env;
        FakeHttpServer store;
        LogSenderSettings settings{store.baseUrl(), kCredential};
        // Status 0 swaps the address for a port with no listener. This has to happen before the
        // sender is built from the settings.
        if (status == 0)
            settings.baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(closedPort());
        ServiceLogSender sender(settings);
        // With its own labels source the sender needs neither ServiceTerminals nor
        // ServiceAppContext, which are not registered in this test.
        sender.setLabelsSource([] { return LogStoreLabels{QStringLiteral("d-1")}; });
        // A fixed noon puts all records within the last few hours, so the 24-hour bound removes
        // nothing and the answer alone decides what stays.
        sender.setClock([] { return utc("2024-05-01T12:00:00Z"); });
        sender.addLog(record(utc("2024-05-01T09:00:00Z"), QStringLiteral("09:00")));
        // The extra 999 microseconds put this record one microsecond before 10:00, the closest it
        // can come to the limit and still be dropped.
        sender.addLog(record(utc("2024-05-01T09:59:59.999Z"), QStringLiteral("09:59:59.999999"), 999));
        sender.addLog(record(utc("2024-05-01T10:00:00Z"), QStringLiteral("10:00")));
        sender.addLog(record(utc("2024-05-01T11:00:00Z"), QStringLiteral("11:00")));
        store.handler = [&](const RecordedRequest &) {
            // Arrives while the push is in flight: not part of it.
            sender.addLog(record(utc("2024-05-01T11:59:00Z"), QStringLiteral("during")));
            FakeAnswer a = FakeAnswer::text(status, answer);
            // The redirect points back at this same server, so following it would show up as a
            // second request.
            if (status == 301)
                a.headers.push_back({"Location", store.baseUrl().toUtf8() + "/elsewhere"});
            return a;
        };
        QSignalSpy finished(&sender, &ServiceLogSender::sendFinished);
        pushNow(sender);
        QCOMPARE(finished.size(), 1);
        // Integer division picks out the 2xx answers: 204 / 100 is 2, while 301 gives 3 and a
        // refused connection gives 0.
        QCOMPARE(finished[0][0].toBool(), status / 100 == 2);
        QCOMPARE(store.requests.size(), status == 0 ? 0 : 1); // a redirect is not followed
        if (status)
            QCOMPARE(Json::parse(store.requests[0].body.toStdString())["streams"][0]["values"].size(), size_t(4));
        QCOMPARE(messages(sender), kept);
        if (!logged.isEmpty())
            QVERIFY2(env.logContains(logged), qPrintable(env.logText()));
        QCOMPARE(env.logContains(QStringLiteral("Ошибка парсинга времени из ошибки Loki: ")), parseError);
        // This line announces the clean-up before the time is read, so it is expected even in the
        // rows where the time turns out to be unreadable.
        QCOMPARE(env.logContains(QStringLiteral("Удаляем старые логи из-за ошибки таймстемпов")),
                 status == 400 && answer.contains("too far behind"));
        QVERIFY(!sender.isSending());
        // init() was never called here, so it is the end of the push that armed the timer, after
        // failures as well as successes. Five minutes is the default interval, as the settings
        // above leave it alone.
        QVERIFY(sender.timer().isActive());
        QCOMPARE(sender.timer().intervalAsDuration(), std::chrono::milliseconds(std::chrono::minutes(5)));
    }

    // The bound is checked at its edge: one millisecond more than a day old goes, exactly a day
    // old stays.
    void recordsOlderThanADayGoBeforeEveryPush()
    {
        TestEnv env;
        FakeHttpServer store;
        // The first answer is a failure, so the two remaining records stay in the buffer for the
        // second push. The handler reads this variable by reference, which lets the test change
        // the answer later.
        int answer = 500;
        store.handler = [&](const RecordedRequest &) { return FakeAnswer::text(answer, {}); };
        ServiceLogSender sender(LogSenderSettings{store.baseUrl(), kCredential});
        QDateTime now = utc("2024-05-02T12:00:00Z");
        // Captures now by reference, so assigning to it moves the sender's clock.
        sender.setClock([&] { return now; });
        sender.addLog(record(utc("2024-05-01T11:59:59.999Z"), QStringLiteral("older")));
        sender.addLog(record(utc("2024-05-01T12:00:00Z"), QStringLiteral("a day exactly")));
        sender.addLog(record(utc("2024-05-02T11:00:00Z"), QStringLiteral("recent")));
        pushNow(sender);
        QVERIFY(env.logContains(QStringLiteral("Удалено старых логов: 1")));
        QCOMPARE(Json::parse(store.requests[0].body.toStdString())["streams"][0]["values"].size(), size_t(2));
        QCOMPARE(messages(sender), (QStringList{"a day exactly", "recent"}));

        // A day later the kept ones are stale too; the push still goes, empty.
        env.clearLog();
        // The limit moves to noon of May 2. The record from 11:00 that day is now an hour too old,
        // and the one from May 1 a whole day.
        now = now.addDays(1);
        answer = 204;
        pushNow(sender);
        QVERIFY(env.logContains(QStringLiteral("Удалено старых логов: 2")));
        QCOMPARE(store.requests.size(), 2);
        // With no records left the body still has its stream, with an empty list of values.
        QCOMPARE(Json::parse(store.requests[1].body.toStdString())["streams"][0]["values"].size(), size_t(0));
        QCOMPARE(sender.bufferSize(), 0);
    }

    // Switching the log file replays the history into the new logger; the store
    // already has those records in the buffer and must get each one once.
    void aSwitchOfTheLogFileShipsEachRecordOnce()
    {
        TestEnv env;
        FakeHttpServer store;
        store.handler = [](const RecordedRequest &) { return FakeAnswer::text(204, {}); };
        env.reg().registerLazySingleton<ServiceLogSender>(
            [&] { return std::make_shared<ServiceLogSender>(LogSenderSettings{store.baseUrl(), kCredential}); });
        registerLogger(false, {}, {}, {}, {std::make_shared<LogSenderOutput>()});
        auto &sender = service<ServiceLogSender>();
        for (int i = 1; i <= 20; ++i)
            logI(QStringLiteral("запись %1").arg(i));
        QCOMPARE(sender.bufferSize(), 20);

        const QString path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/app_logs.txt");
        // A file left by an earlier run would spoil the count of 20 lines below.
        QFile::remove(path);
        updateLogger(true, 1);
        // The replay runs from the event loop, so the test waits for it. Logging the next record
        // earlier could mix it with the replayed ones.
        QTRY_COMPARE(service<LimitedConsoleOutput>().getCash().size(), size_t(20)); // the replay has run
        QCOMPARE(service<LimitedFileOutput>().file()->readLines().size(), 20);
        logI(QStringLiteral("после переключения"));
        // 20 records from before the switch plus the new one. Had the replay reached the sender
        // again, there would be 41.
        QCOMPARE(sender.bufferSize(), 21);

        pushNow(sender);
        QCOMPARE(store.requests.size(), 1);
        const Json values = Json::parse(store.requests[0].body.toStdString())["streams"][0]["values"];
        QCOMPARE(values.size(), size_t(21));
        QCOMPARE(QString::fromStdString(values[0][1].get<std::string>()),
                 QStringLiteral("[TestLogSender.aSwitchOfTheLogFileShipsEachRecordOnce] запись 1"));
        QCOMPARE(QString::fromStdString(values[20][1].get<std::string>()),
                 QStringLiteral("[TestLogSender.aSwitchOfTheLogFileShipsEachRecordOnce] после переключения"));
        QFile::remove(path);
    }

    // The buffer holds at most 1001 records; the next one pushes out the front. Nothing is sent,
    // as neither init() nor sendLogs() is called.
    void boundPushesOutTheOldest()
    {
        TestEnv env;
        // The address is never contacted, but it must not be empty: a sender without a store keeps
        // no records at all.
        ServiceLogSender sender(LogSenderSettings{QStringLiteral("http://127.0.0.1:9"), kCredential});
        const QDateTime now = QDateTime::currentDateTime();
        for (int i = 1; i <= 1001; ++i)
            sender.addLog(record(now, QString::number(i)));
        QCOMPARE(sender.bufferSize(), 1001);
        sender.addLog(record(now, QStringLiteral("1002")));
        QCOMPARE(sender.bufferSize(), 1001);
        QCOMPARE(sender.buffer().front().message, QStringLiteral("2"));
        QCOMPARE(sender.buffer().back().message, QStringLiteral("1002"));
    }

    // Default settings carry no address. Each entry point must then do nothing: addLog() drops the
    // record, init() leaves the timer off, and sendLogs() ends without emitting sendFinished.
    void withoutStoreNothingIsKeptOrSent()
    {
        TestEnv env;
        ServiceLogSender sender(LogSenderSettings{});
        sender.addLog(record(QDateTime::currentDateTime(), QStringLiteral("x")));
        QCOMPARE(sender.bufferSize(), 0);
        sender.init();
        QVERIFY(!sender.timer().isActive());
        QVERIFY(env.logContains(QStringLiteral("Адрес хранилища логов не задан, логи не отправляются")));
        QSignalSpy finished(&sender, &ServiceLogSender::sendFinished);
        pushNow(sender);
        QCOMPARE(finished.size(), 0);
    }

    // The answer is held back for 150 ms, which leaves time to look at the sender while its push
    // is still running.
    void timerIsOneShotAndRearmedAfterEachPush()
    {
        TestEnv env;
        FakeHttpServer store;
        store.handler = [](const RecordedRequest &) {
            FakeAnswer a = FakeAnswer::text(204, {});
            a.delayMs = 150;
            return a;
        };
        ServiceLogSender sender(LogSenderSettings{store.baseUrl(), kCredential});
        QVERIFY(!sender.timer().isActive()); // before init nothing is sent
        sender.init();
        QVERIFY(sender.timer().isActive());
        QVERIFY(sender.timer().isSingleShot());
        QCOMPARE(sender.timer().intervalAsDuration(), std::chrono::milliseconds(300000));

        // While a push is in flight: no timer, and neither a second push nor init starts one.
        bool done = false;
        // The lambda takes references as parameters and captures nothing, because the lambda
        // object is gone once this statement ends while the coroutine goes on. The task runs at
        // once up to its first suspension, so isSending() can be checked on the next line.
        auto first = [](ServiceLogSender &s, bool &flag) -> QCoro::Task<> {
            co_await s.sendLogs();
            flag = true;
        }(sender, done);
        QVERIFY(sender.isSending());
        QVERIFY(!sender.timer().isActive());
        // Returns without sending while the first push is running; the count of one request below
        // confirms it.
        pushNow(sender);
        sender.init();
        QVERIFY(!sender.timer().isActive());
        QTRY_VERIFY(done);
        QCOMPARE(store.requests.size(), 1);
        QVERIFY(sender.timer().isActive());
        QCOMPARE(sender.timer().intervalAsDuration(), std::chrono::milliseconds(300000));
        // Almost the full interval is left, with up to a second allowed for the time since the
        // timer was armed.
        QVERIFY(sender.timer().remainingTimeAsDuration() > std::chrono::milliseconds(299000));
    }

    // The interval of 80 ms is shorter than the answer's delay of 120 ms. A repeating timer would
    // start the second push at 80 ms, inside the first; one armed at the end of each push starts
    // it at about 200 ms.
    void pushesFollowEachOtherAfterTheInterval()
    {
        TestEnv env;
        FakeHttpServer store;
        QElapsedTimer clock;
        clock.start();
        QList<qint64> starts, ends;
        store.handler = [&](const RecordedRequest &) {
            starts << clock.elapsed();
            // The start is already counted at this point, so odd pushes get 500 and even ones 204.
            // The interval thus has to hold after both failures and successes.
            FakeAnswer a = FakeAnswer::text(starts.size() % 2 ? 500 : 204, {});
            a.delayMs = 120;
            return a;
        };
        LogSenderSettings settings{store.baseUrl(), kCredential};
        settings.interval = std::chrono::milliseconds(80);
        ServiceLogSender sender(settings);
        connect(&sender, &ServiceLogSender::sendFinished, this, [&] { ends << clock.elapsed(); });
        sender.init();
        // Four finished pushes give at least three gaps to measure.
        QTRY_VERIFY_WITH_TIMEOUT(ends.size() >= 4, 10000);
        // Measured a little after the timer was armed, hence the small allowance.
        for (int i = 1; i < ends.size(); ++i)
            QVERIFY2(starts[i] >= ends[i - 1] + 80 - 5, qPrintable(QStringLiteral("push %1 began %2 ms after the previous ended")
                                                                     .arg(i).arg(starts[i] - ends[i - 1])));
    }
};

// An application object without a GUI is enough: the timers and sockets need only its event loop.
QTEST_GUILESS_MAIN(TestLogSender)
#include "test_log_sender.moc"

/*
 * Raises errors on purpose and checks the reports that reach a local fake report server: their
 * framing, stack frames, request details and secrets left out. Some tests build their own reporter
 * inside a plain environment; others start the registered one, because there the error arises
 * inside another service that reports it. In both cases start() has to finish before the error
 * occurs. Capturing just queues a report, and sending needs the event loop, so the tests wait with
 * QTRY_COMPARE before they read what the server recorded.
 */
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include "app/api/auth_rest_client.h"
#include "app/api/payloads_rest_client.h"
#include "app/api/request.h"
#include "app/services/amqp/service_rabbit.h"
#include "app/services/error_reporter.h"
#include "support/backend_test_env.h"
#include "support/platform_skips.h"
#include "support/rabbit_test_env.h"
#include "support/fake_error_report_server.h"
#include "support/task_wait.h"

namespace {
// The 20 ms retry delay keeps the retry tests short. Everything not set here stays at the
// reporter's default.
ErrorReporterOptions optionsFor(const QString &dsn)
{
    ErrorReporterOptions o;
    o.dsn = dsn;
    o.release = QStringLiteral("dalvi-display@test");
    o.retryDelay = std::chrono::milliseconds(20);
    return o;
}

// Really throws and catches, because the stack test expects this function as the newest frame and
// its caller as the next one.
AnyError tracedError()
{
    try {
        throw ApiUnknownError(QStringLiteral("Сбой подключения"));
    } catch (...) {
        // Has to run inside the handler, while there is a current exception to take.
        return AnyError::current();
    }
}

// The search resumes one byte after each hit, so overlapping matches count too: "aa" occurs twice
// in "aaa".
int occurrences(const QByteArray &text, const QByteArray &part)
{
    int n = 0;
    for (qsizetype at = text.indexOf(part); at >= 0; at = text.indexOf(part, at + 1))
        ++n;
    return n;
}

QCoro::Task<RootPayload> fetchPayload(QString code) { return service<PayloadsRestClient>().getPayload(code); }
} // namespace

// There is no shared setup: each test that needs an environment, server or reporter creates them
// as locals in that order, so they are destroyed in reverse and the environment goes last.
class TestErrorReporter : public QObject {
    Q_OBJECT
private slots:
    void envelopeFramingAndAuth_data()
    {
        QTest::addColumn<bool>("withSecret");
        QTest::newRow("public key") << false;
        QTest::newRow("public and secret key") << true;
    }
    void envelopeFramingAndAuth()
    {
        QFETCH(bool, withSecret);
        TestEnv env;
        FakeErrorReportServer server;
        ErrorReporter reporter;
        QVERIFY(awaitVoid(reporter.start(optionsFor(server.dsn(withSecret)))).value);
        QVERIFY(reporter.isEnabled());
        // Added before the capture, since the event is expected to carry the breadcrumbs gathered
        // up to that moment.
        reporter.addBreadcrumb(QStringLiteral("navigation"), QStringLiteral("ScreenHome"));
        const QString id = reporter.captureException(tracedError());
        // The identifier is 32 lowercase hexadecimal digits without dashes. The same value must
        // appear in the envelope header and in the event.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(id).hasMatch());
        QCOMPARE(reporter.pendingCount(), 1); // queued, not sent inside the call
        QVERIFY(server.envelopes.isEmpty());
        // Runs the event loop until the envelope has arrived or the wait times out; nothing could
        // be sent before this point.
        QTRY_COMPARE(server.envelopes.size(), 1);
        const auto &e = server.envelopes[0];
        QVERIFY2(e.problem.isEmpty(), qPrintable(e.problem));
        QCOMPARE(QString::fromStdString(e.header["event_id"].get<std::string>()), id);
        // Counted in the raw bytes because parsing would merge a repeated key and hide the
        // duplicate.
        QCOMPARE(occurrences(e.raw, "\"sent_at\""), 1);
        // Compared with the flag instead of just required, so the public-key row also proves that
        // no secret is sent.
        QCOMPARE(e.auth.contains("sentry_secret=" + server.secretKey().toUtf8()), withSecret);
        QCOMPARE(e.event["event_id"].get<std::string>(), id.toStdString());
        const auto &exception = e.event["exception"]["values"][0];
        QCOMPARE(exception["type"].get<std::string>(), std::string("ApiUnknownError"));
        QCOMPARE(QString::fromStdString(exception["value"].get<std::string>()), QStringLiteral("Unknown error: \"Сбой подключения\""));
        QCOMPARE(e.event["breadcrumbs"]["values"][0]["message"].get<std::string>(), std::string("ScreenHome"));
        // The payload holds Cyrillic text: the length counts UTF-8 bytes, not characters.
        const std::string payload = e.event.dump();
        // The message has 15 Cyrillic letters, which take 30 bytes in UTF-8 but 15 units in a
        // QString, so a length counted in characters would come out too small.
        QVERIFY(e.itemHeader["length"].get<qsizetype>() > QString::fromStdString(payload).size());
        // Stands after the envelope checks, so they have already run when the frame checks are
        // skipped.
        DALVI_SKIP_ON_WINDOWS(DALVI_WINDOWS_FRAMES_UNNAMED);
        // Oldest frame first: the newest is the function that threw, below it its callers.
        const auto &frames = exception["stacktrace"]["frames"];
        // Also guards the access to the second-newest frame below.
        QVERIFY2(frames.size() > 2, frames.dump().c_str());
        const auto &frame = frames.back();
        QVERIFY2(frame["function"].get<std::string>().find("tracedError") != std::string::npos, frames.dump().c_str());
        QVERIFY(frame["filename"].get<std::string>().find("test_error_reporter.cpp") != std::string::npos);
        QVERIFY(frame["lineno"].get<int>() > 0);
        QVERIFY2(frames[frames.size() - 2]["function"].get<std::string>().find("envelopeFramingAndAuth") != std::string::npos,
                 frames.dump().c_str());
    }

    // A library's error carries no frames: a decode error is reported with the
    // frames of the place that caught it.
    void decodeErrorOfAMessageCarriesFrames()
    {
        RabbitTestEnv env;
        FakeErrorReportServer server;
        // Starts the registered reporter, not a local one, because the report has to come from the
        // message handler itself.
        QVERIFY(awaitVoid(service<ErrorReporter>().start(optionsFor(server.dsn()))).value);
        AmqpMessage message;
        message.body = "{not json";
        env.rabbit().onMessage(message);
        QTRY_COMPARE(server.envelopes.size(), 1);
        const auto &exception = server.envelopes[0].event["exception"]["values"][0];
        // A partial match, since the type name of the JSON library's exception may carry its
        // namespaces.
        QVERIFY(exception["type"].get<std::string>().find("parse_error") != std::string::npos);
        DALVI_SKIP_ON_WINDOWS(DALVI_WINDOWS_FRAMES_UNNAMED);
        const auto &frames = exception["stacktrace"]["frames"];
        QVERIFY2(frames.size() > 2, server.envelopes[0].event.dump().c_str());
        // Looks for the handler and for this test anywhere in the list, because other frames may
        // lie between or above them.
        bool onMessage = false, test = false;
        for (const auto &f : frames) {
            // Uses a default because a frame may have no function name, and one unnamed frame
            // should not end the search.
            const std::string function = f.value("function", std::string());
            onMessage = onMessage || function.find("ServiceRabbit::onMessage") != std::string::npos;
            test = test || function.find("decodeErrorOfAMessageCarriesFrames") != std::string::npos;
        }
        QVERIFY2(onMessage && test, frames.dump().c_str());
    }

    void failedRequestEvent()
    {
        BackendTestEnv env;
        FakeErrorReportServer server;
        QVERIFY(awaitVoid(service<ErrorReporter>().start(optionsFor(server.dsn()))).value);
        // Signing in gives the request a token, without which the checks that it is filtered out
        // would prove nothing.
        env.signIn();
        env.backend.scriptNext(FakeBackend::payloadPath, FakeAnswer::json(404, R"({"detail":"Payload not found","code":"NOT_FOUND"})"));
        auto request = Request<RootPayload>::create(fetchPayload(QStringLiteral("0000")), false, false);
        QCoro::waitFor(request->send());
        QTRY_COMPARE(server.envelopes.size(), 1);
        const auto &event = server.envelopes[0].event;
        const QString base = env.backend.baseUrl();
        const auto &exception = event["exception"]["values"][0];
        // The two spaces before "status code" belong to the expected text.
        QCOMPARE(QString::fromStdString(exception["value"].get<std::string>()),
                 QStringLiteral("Failed GET %1/api/v1/payload/0000,  status code: 404").arg(base));
        QCOMPARE(exception["mechanism"]["type"].get<std::string>(), ErrorReporter::httpMechanism.toStdString());
        QVERIFY(exception["mechanism"]["description"].get<std::string>().find("HttpErrorType.badResponse") != std::string::npos);
        QCOMPARE(QString::fromStdString(event["request"]["url"].get<std::string>()), base + "/api/v1/payload/0000");
        QCOMPARE(event["request"]["method"].get<std::string>(), std::string("GET"));
        QCOMPARE(event["request"]["headers"]["Authorization"].get<std::string>(), std::string("[Filtered]"));
        QCOMPARE(event["contexts"]["response"]["status_code"].get<int>(), 404);
        // The length of the scripted body in bytes: {"detail":"Payload not
        // found","code":"NOT_FOUND"} has 49 characters, all ASCII.
        QCOMPARE(event["contexts"]["response"]["body_size"].get<int>(), 49);
        QCOMPARE(event["contexts"]["response"]["data"].get<std::string>(), std::string(R"({"detail":"Payload not found","code":"NOT_FOUND"})"));
        QCOMPARE(event["transaction"].get<std::string>(), std::string("/api/v1/payload/0000"));
        // Compared as text, so the order of the tags counts as well; it is not alphabetical. The
        // status is a string here but a number in the response context.
        QCOMPARE(event["tags"].dump(), std::string(R"({"error_message":"Payload not found","error_code":"NOT_FOUND","status_code":"404"})"));
        bool httpCrumb = false;
        // The category is tested first, so the data of breadcrumbs of another kind, which may have
        // no status code, is not read.
        for (const auto &b : event["breadcrumbs"]["values"])
            httpCrumb = httpCrumb || (b["category"] == "http" && b["data"]["status_code"] == 404);
        QVERIFY(httpCrumb);
        // Searches the whole envelope, so a token that slipped into a breadcrumb or a body would
        // be found too, not just one in the header.
        QVERIFY(!server.envelopes[0].raw.contains(env.backend.currentToken().toUtf8()));
    }

    void bodyPolicies_data()
    {
        QTest::addColumn<int>("policy");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("kept");
        QTest::newRow("never") << int(MaxBodySize::never) << 10 << false;
        // The limits are inclusive: 4000 characters are kept under small and 4001 are dropped, and
        // likewise 10000 and 10001 under medium. A body over the limit is left out whole, not cut.
        QTest::newRow("small 4000") << int(MaxBodySize::small) << 4000 << true;
        QTest::newRow("small 4001") << int(MaxBodySize::small) << 4001 << false;
        QTest::newRow("medium 10000") << int(MaxBodySize::medium) << 10000 << true;
        QTest::newRow("medium 10001") << int(MaxBodySize::medium) << 10001 << false;
        QTest::newRow("always") << int(MaxBodySize::always) << 100000 << true;
    }
    void bodyPolicies()
    {
        QFETCH(int, policy);
        QFETCH(int, length);
        QFETCH(bool, kept);
        const auto text = FailedRequestInterceptor::filtered(QString(length, QLatin1Char('x')), MaxBodySize(policy));
        QCOMPARE(text.has_value(), kept);
        // The two forms differ on purpose: an object is written without spaces, an array with a
        // space after each comma. A null body gives no text at all.
        QCOMPARE(FailedRequestInterceptor::bodyText(Json{{"a", 1}}).value(), QStringLiteral(R"({"a":1})"));
        QCOMPARE(FailedRequestInterceptor::bodyText(Json::array({1, 2})).value(), QStringLiteral("[1, 2]"));
        QVERIFY(!FailedRequestInterceptor::bodyText(nullptr));
    }

    void refusalsAreFinal_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("laterDropped");
        QTest::newRow("429 Retry-After") << 429 << QByteArray("Retry-After") << QByteArray("60") << true;
        // The header reads seconds, categories separated by semicolons, then scope. This row names
        // error, the next one just transaction, so errors still go out there. The empty category
        // list in "60::organization" covers every category, and it counts even on a 200 answer.
        QTest::newRow("429 rate limits") << 429 << QByteArray("X-Sentry-Rate-Limits") << QByteArray("60:error;transaction:organization") << true;
        QTest::newRow("429 other category") << 429 << QByteArray("X-Sentry-Rate-Limits") << QByteArray("60:transaction:organization") << false;
        QTest::newRow("200 with rate limits") << 200 << QByteArray("X-Sentry-Rate-Limits") << QByteArray("60::organization") << true;
        // A report refused as too large is given up, but it sets no waiting time, so the next one
        // is sent.
        QTest::newRow("413") << 413 << QByteArray() << QByteArray() << false;
    }
    void refusalsAreFinal()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, header);
        QFETCH(QByteArray, value);
        QFETCH(bool, laterDropped);
        TestEnv env;
        FakeErrorReportServer server;
        FakeAnswer refusal = FakeAnswer::json(status, "{}");
        if (!header.isEmpty())
            refusal.headers.emplace_back(header, value);
        server.nextAnswers << refusal;
        ErrorReporter reporter;
        // Created before the capture so that no signal is missed. By the checks in this file,
        // argument 1 is the status, 2 the success flag and 3 the number of attempts.
        QSignalSpy done(&reporter, &ErrorReporter::envelopeDone);
        QCoro::waitFor(reporter.start(optionsFor(server.dsn())));
        reporter.captureException(tracedError());
        QTRY_COMPARE(done.size(), 1);
        QCOMPARE(done[0][1].toInt(), status);
        QCOMPARE(done[0][3].toInt(), 1);
        // Five times the retry delay, long enough for a wrongly scheduled repeat to arrive.
        QTest::qWait(100);
        QCOMPARE(server.envelopes.size(), 1); // never repeated
        reporter.captureException(tracedError());
        QTRY_COMPARE(done.size(), 2);
        // While the limit holds, the second report is still announced as done but does not reach
        // the server, so the count stays at 1. In the other rows it becomes 2.
        QCOMPARE(server.envelopes.size(), laterDropped ? 1 : 2);
        QCOMPARE(reporter.rateLimitedUntil(QStringLiteral("error")).has_value(), laterDropped);
    }

    void networkFailuresRetriedBounded()
    {
        TestEnv env;
        QTcpServer dropper; // answers with something that is not HTTP: a failure without any answer
        QVERIFY(dropper.listen(QHostAddress::LocalHost, 0));
        int connections = 0;
        connect(&dropper, &QTcpServer::newConnection, &dropper, [&] {
            // Takes every waiting connection, since several may have arrived by the time the
            // signal is handled.
            while (QTcpSocket *s = dropper.nextPendingConnection()) {
                ++connections;
                connect(s, &QTcpSocket::readyRead, s, [s] {
                    s->readAll();
                    s->write("NOT HTTP\r\n\r\n");
                    s->disconnectFromHost();
                });
            }
        });
        // Written out by hand because the target is a bare socket, not the fake server: a key, the
        // local address with the chosen port, and 7 as the project.
        ErrorReporterOptions o = optionsFor(QStringLiteral("http://0123456789abcdef0123456789abcdef@127.0.0.1:%1/7").arg(dropper.serverPort()));
        o.maxRetries = 2;
        ErrorReporter reporter;
        QSignalSpy done(&reporter, &ErrorReporter::envelopeDone);
        QCoro::waitFor(reporter.start(o));
        reporter.captureException(tracedError());
        QTRY_COMPARE(done.size(), 1);
        QCOMPARE(done[0][2].toBool(), false);
        QCOMPARE(done[0][3].toInt(), 3); // first attempt and two retries
        QVERIFY(connections >= 3 && connections <= 6); // the network layer may resend each once by itself
        // A report that has used up its attempts is dropped from the queue, not kept for later.
        QCOMPARE(reporter.pendingCount(), 0);
    }

    void offWithoutDsn_data()
    {
        QTest::addColumn<QString>("dsn");
        QTest::newRow("empty") << "";
        QTest::newRow("not a DSN") << "not a url";
        // Has a key and a host but an empty path, so it names no project to report to.
        QTest::newRow("no project") << "http://key@127.0.0.1:1/";
    }
    void offWithoutDsn()
    {
        QFETCH(QString, dsn);
        TestEnv env;
        FakeErrorReportServer server;
        ErrorReporter reporter;
        bool ran = false;
        // The second argument of start() is the application's own work, here a coroutine that just
        // records that it ran.
        QCoro::waitFor(reporter.start(optionsFor(dsn), [&ran]() -> QCoro::Task<> {
            ran = true;
            co_return;
        }));
        QVERIFY(ran); // the application runs either way
        QVERIFY(!reporter.isEnabled());
        // The empty identifier tells the caller that nothing was queued.
        QVERIFY(reporter.captureException(tracedError()).isEmpty());
        QTest::qWait(50);
        QVERIFY(server.requests.isEmpty());
        QCOMPARE(reporter.pendingCount(), 0);
    }

    void renewalWithoutAnswerReportsTheIncoming401()
    {
        BackendTestEnv env;
        FakeErrorReportServer server;
        // Uses the secret key too, so the log check at the end covers both keys.
        QCoro::waitFor(service<ErrorReporter>().start(optionsFor(server.dsn(true))));
        env.signIn();
        // The next payload request is answered with 401, which makes the client try to renew its
        // token.
        env.backend.expireTokens();
        QTcpServer probe;
        // Port 0 lets the system pick a free port. Closing the socket again leaves an address
        // where nothing listens, so the token request fails without an answer.
        probe.listen(QHostAddress::LocalHost, 0);
        const QString closed = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
        probe.close();
        // Replaces the token client for this test. The address is captured by value because the
        // factory runs later.
        env.reg().registerLazySingleton<AuthRestClient>([closed] { return std::make_shared<AuthRestClient>(closed); });
        const auto result = awaitResult(fetchPayload(QStringLiteral("4242")));
        QVERIFY(result.failedWith<HttpClientError>());
        // Two reports: the token request's own network failure, and the incoming 401 as a failed request.
        QTRY_COMPARE(server.envelopes.size(), 2);
        // The token failure comes first because it happens while the 401 is still being handled.
        // It has no request section, which tells it apart from the failed-request report.
        QCOMPARE(server.envelopes[0].event["exception"]["values"][0]["type"].get<std::string>(), std::string("HttpClientError"));
        QVERIFY(!server.envelopes[0].event.contains("request"));
        const auto &event = server.envelopes[1].event;
        QCOMPARE(event["transaction"].get<std::string>(), std::string("/api/v1/payload/4242"));
        QCOMPARE(event["contexts"]["response"]["status_code"].get<int>(), 401);
        QVERIFY(event["contexts"]["response"].contains("data")); // responses always kept here
        QVERIFY(env.auth().authData()); // a network failure does not remove the token

        // Neither the DSN nor its keys reach the log.
        for (const QString &line : env.logLines()) {
            QVERIFY2(!line.contains(server.publicKey()) && !line.contains(server.secretKey()), qPrintable(line));
        }
    }
};

QTEST_GUILESS_MAIN(TestErrorReporter)
#include "test_error_reporter.moc"

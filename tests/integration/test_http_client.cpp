/*
 * Runs HTTP clients against a scripted local server and checks the interceptor order, the error
 * types, the log text, the artificial delay and the query string. Apart from the first test, which
 * inspects the clients registered by BackendTestEnv, requests go through loggedClient(), whose
 * callback adds a bearer token to the headers. The server's handler picks the answer,
 * awaitResult() waits for the outcome, and the test then reads the result, the log or the recorded
 * request. The log accumulates within a test, so checks that text is absent depend on when the log
 * was last cleared.
 */
#include <QElapsedTimer>
#include <QtTest>

#include "app/api/auth_rest_client.h"
#include "app/api/payloads_rest_client.h"
#include "app/api/terminals_rest_client.h"
#include "support/backend_test_env.h"
#include "support/closed_port.h"
#include "support/fake_http_server.h"
#include "support/libs/rest/compact_log_interceptor.h"
#include "support/task_wait.h"

namespace {
// A client with only the compact log, against a scripted server.
std::shared_ptr<HttpClient> loggedClient(const QString &baseUrl, HttpTimeouts timeouts = {})
{
    // The callback sets a recognisable token on the request options. The log tests then expect
    // "Bearer *****" in its place and search for the raw value.
    return HttpClientBuilder::instanceClient(baseUrl, {}, [](RequestOptions &o) { setHeader(o.headers, "Authorization", "Bearer secret-token-1"); }, 2,
                                             timeouts);
}

} // namespace

class TestHttpClient : public QObject {
    Q_OBJECT
private slots:
    // The lists are compared element by element, so a moved interceptor fails as surely as a
    // missing one. RefreshTokenInterceptor comes first in the payloads client but after the log in
    // the terminals client.
    void interceptorOrders()
    {
        BackendTestEnv env;
        QCOMPARE(service<AuthRestClient>().client().interceptorNames(),
                 (QStringList{"RequestConfigureInterceptor", "CompactLogInterceptor", "ErrorReporterHttpInterceptor"}));
        // The retry clients carry the same chain as the auth client, without
        // RefreshTokenInterceptor, so a request repeated through them cannot enter the token
        // refresh again.
        const QStringList retry{"RequestConfigureInterceptor", "CompactLogInterceptor", "ErrorReporterHttpInterceptor"};
        QCOMPARE(service<PayloadsRestClient>().client().interceptorNames(),
                 (QStringList{"RefreshTokenInterceptor", "RequestConfigureInterceptor", "CompactLogInterceptor", "ErrorReporterHttpInterceptor"}));
        QCOMPARE(service<PayloadsRestClient>().retryClient().interceptorNames(), retry);
        QCOMPARE(service<TerminalsRestClient>().client().interceptorNames(),
                 (QStringList{"RequestConfigureInterceptor", "CompactLogInterceptor", "RefreshTokenInterceptor", "ErrorReporterHttpInterceptor"}));
        QCOMPARE(service<TerminalsRestClient>().retryClient().interceptorNames(), retry);
        // Covers the three main clients; the timeouts of the retry clients are not compared here.
        for (HttpClient *c : {&service<AuthRestClient>().client(), &service<PayloadsRestClient>().client(), &service<TerminalsRestClient>().client()}) {
            QCOMPARE(c->timeouts().connect, std::chrono::milliseconds(30000));
            QCOMPARE(c->timeouts().send, std::chrono::milliseconds(30000));
            QCOMPARE(c->timeouts().receive, std::chrono::milliseconds(30000));
        }
    }

    void failuresWithAndWithoutResponse_data()
    {
        QTest::addColumn<int>("scenario");
        QTest::addColumn<bool>("hasResponse");
        QTest::addColumn<QString>("type");
        QTest::newRow("status 500") << 0 << true << "HttpErrorType.badResponse";
        QTest::newRow("status 404") << 1 << true << "HttpErrorType.badResponse";
        QTest::newRow("connection refused") << 2 << false << "HttpErrorType.connectionError";
        QTest::newRow("slow answer") << 3 << false << "HttpErrorType.receiveTimeout";
    }
    // An HTTP error status still carries a response, while a refused connection or a timeout
    // carries none. Callers can rely on hasResponse() to tell these apart before they read
    // response().
    void failuresWithAndWithoutResponse()
    {
        QFETCH(int, scenario);
        QFETCH(bool, hasResponse);
        QFETCH(QString, type);
        TestEnv env;
        FakeHttpServer server;
        server.handler = [scenario](const RecordedRequest &) {
            if (scenario == 0)
                return FakeAnswer::json(500, R"({"detail":"boom"})");
            if (scenario == 1)
                return FakeAnswer::text(404, "Not Found");
            FakeAnswer slow = FakeAnswer::json(200, "{}");
            // Ten times the 200 ms receive limit set below, so the client gives up long before
            // this answer is sent.
            slow.delayMs = 2000;
            return slow;
        };
        // In scenario 2 the request goes to a port that refuses connections, so the handler never
        // sees it.
        const QString base = scenario == 2 ? QStringLiteral("http://127.0.0.1:%1").arg(closedPort()) : server.baseUrl();
        HttpTimeouts timeouts;
        timeouts.receive = std::chrono::milliseconds(200);
        auto client = loggedClient(base, timeouts);
        const auto result = awaitResult(client->fetch(client->options("GET", "/x")));
        // Checked before the rethrow because the catch below takes only HttpClientError; another
        // exception type would escape the test function.
        QVERIFY(result.failedWith<HttpClientError>());
        try {
            std::rethrow_exception(result.error);
        } catch (const HttpClientError &e) {
            QCOMPARE(e.hasResponse(), hasResponse);
            QCOMPARE(httpErrorTypeName(e.type()), type);
            // Only scenarios 0 and 1 get here, so the choice between 500 and 404 is complete, and
            // response() is not touched when there is none.
            if (hasResponse)
                QCOMPARE(e.response()->statusCode, scenario == 0 ? 500 : 404);
        }
    }

    void compactLogLines()
    {
        TestEnv env;
        FakeHttpServer server;
        server.handler = [](const RecordedRequest &r) {
            if (r.path == "/objects")
                return FakeAnswer::json(200, R"([{"a":1},{"b":"two"}])");
            if (r.path == "/values")
                return FakeAnswer::json(200, R"([1,"two",3.5])");
            if (r.path == "/token")
                return FakeAnswer::json(200, R"({"access_token":"secret-token-2","scope":"s"})");
            if (r.path == "/plain-token") { // JSON without a JSON content type, and a session cookie
                FakeAnswer a = FakeAnswer::text(200, R"({"refresh_token":"secret-token-3"})");
                a.headers.emplace_back("Set-Cookie", "session=secret-token-4; HttpOnly");
                return a;
            }
            // Paths not named above end here, which gives both "/bad" requests their 422.
            return FakeAnswer::json(422, R"({"detail":"Неверные данные"})");
        };
        auto client = loggedClient(server.baseUrl());
        const QString base = server.baseUrl();

        QVERIFY(!awaitResult(client->fetch(client->options("GET", "/objects"))).failed());
        QVERIFY(env.logContains(QStringLiteral("Request => [GET %1/objects] headers[{Authorization: Bearer *****}] data[null]").arg(base)));
        QVERIFY(env.logContains(QStringLiteral("Request <= [GET %1/objects] code[200] headers[").arg(base)));
        // An array of objects is logged as JSON, with its quotes kept.
        QVERIFY(env.logContains(QStringLiteral(R"(data[[{"a":1},{"b":"two"}]])")));

        QVERIFY(!awaitResult(client->fetch(client->options("GET", "/values"))).failed());
        // An array of plain values is logged differently: items are separated by a comma and a
        // space, and strings lose their quotes, so "two" appears as two.
        QVERIFY(env.logContains(QStringLiteral("data[[1, two, 3.5]]")));

        // The body is sent as a form but logged as JSON. Only the value of "password" is masked;
        // the user name stays readable.
        RequestOptions form = client->options("POST", "/token", Json{{"username", "dalvi-app"}, {"password", "grant-secret"}});
        form.formEncoded = true;
        QVERIFY(!awaitResult(client->fetch(form)).failed());
        QVERIFY(env.logContains(QStringLiteral(R"(data[{"username":"dalvi-app","password":"*****"}])")));
        QVERIFY(env.logContains(QStringLiteral(R"(data[{"access_token":"*****","scope":"s"}])")));

        QVERIFY(!awaitResult(client->fetch(client->options("GET", "/plain-token"))).failed());
        // The answer is served as text, yet the token in it must still be masked, so masking
        // cannot depend on the content type.
        QVERIFY(env.logContains(QStringLiteral(R"(data[{"refresh_token":"*****"}])")));
                QVERIFY(env.logContains(QStringLiteral("Set-Cookie: *****")));

        // Escapes in the address stay as they are; the status code lands only in its own place.
        QVERIFY(awaitResult(client->fetch(client->options("GET", "/bad%22x%2F1"))).failed());
        // A single arg() call replaces only the lowest-numbered marker, here %1. The %22 and %2F
        // in the expected text therefore survive and match the escapes in the logged address.
        QVERIFY(env.logContains(QStringLiteral("Request <= [GET %1/bad%22x%2F1] ERROR 422 headers[").arg(base)));

        QVERIFY(awaitResult(client->fetch(client->options("PUT", "/bad", Json{{"k", "v"}}))).failed());
        // The line holds the request headers first, then the method, address, status and body of
        // the answer. A request with a JSON body also shows its content-type, placed before
        // Authorization.
        QVERIFY(env.logContains(QStringLiteral("Request <= [PUT %1/bad] ERROR 422 headers[{content-type: application/json, Authorization: Bearer *****}] "
                                               "[PUT %1/bad] code[422] data[{\"detail\":\"Неверные данные\"}]")
                                    .arg(base)));

        auto refused = loggedClient(QStringLiteral("http://127.0.0.1:%1").arg(closedPort()));
        QVERIFY(awaitResult(refused->fetch(refused->options("GET", "/x"))).failed());
        QVERIFY(env.logContains(QStringLiteral("] headers[{Authorization: Bearer *****}] Exception [HttpErrorType.connectionError] "
                                               "[HttpClientError [HttpErrorType.connectionError]: The connection errored: Connection refused, Error: ")));
        // Runs last so that it covers the lines of every request above. Besides the secrets, it
        // requires an exception entry to stay on one line.
        for (const QString &line : env.logLines()) {
            QVERIFY2(!line.contains("secret-token") && !line.contains("grant-secret"), qPrintable(line));
            QVERIFY2(!line.contains('\n') || !line.contains("Exception ["), qPrintable(line));
        }
    }

    void slowRequestSimulation()
    {
        TestEnv env;
        FakeHttpServer server;
        server.handler = [](const RecordedRequest &) { return FakeAnswer::json(200, "{}"); };
        auto client = loggedClient(server.baseUrl());
        // The setting matches part of the address and ignores case: "/API/V1/Payload" applies to
        // "/api/v1/payload/42".
        SlowRequests::url() = QStringLiteral("/API/V1/Payload");
        SlowRequests::ms() = 300;
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!awaitResult(client->fetch(client->options("GET", "/api/v1/payload/42"))).failed());
        QVERIFY(timer.elapsed() >= 300);
        // Positions in the whole log are compared to prove order: the "Request !=" entry must come
        // before both the slow-down notice and the answer. The order of those two between
        // themselves is not checked.
        const int slow = env.logText().indexOf(QStringLiteral("[E] Request != [GET %1/api/v1/payload/42] headers[").arg(server.baseUrl()));
        QVERIFY(slow >= 0);
        QVERIFY(env.logText().indexOf("Запрос замедлен!") > slow);
        QVERIFY(env.logText().indexOf("Request <= [GET") > slow);

        // Without this the notice from the first request would still be in the log and the absence
        // check below would fail.
        env.clearLog();
        QVERIFY(!awaitResult(client->fetch(client->options("GET", "/other"))).failed());
        QVERIFY(!env.logContains("Запрос замедлен!"));
        // These settings are static and outlive the test's objects, so they are put back to keep
        // the delay out of later tests.
        SlowRequests::url().clear();
        SlowRequests::ms() = 0;
    }

    void queryParameters()
    {
        TestEnv env;
        FakeHttpServer server;
        server.handler = [](const RecordedRequest &) { return FakeAnswer::json(200, "{}"); };
        auto client = loggedClient(server.baseUrl());
        RequestOptions o = client->options("POST", "/tasks", Json::object());
        // A parameter without a value is left out altogether, not sent as an empty "dropped=". The
        // comparison with the full query string below would show either form.
        o.queryParameters = {{"sync", QStringLiteral("true")}, {"dropped", std::nullopt}};
        QVERIFY(!awaitResult(client->fetch(o)).failed());
        QCOMPARE(server.requests.last().query.toString(), QStringLiteral("sync=true"));
    }
};

QTEST_GUILESS_MAIN(TestHttpClient)
#include "test_http_client.moc"

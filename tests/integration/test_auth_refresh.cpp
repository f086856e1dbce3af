/*
 * Runs the app's REST clients against a fake backend in the test process and checks how an access
 * token is fetched, renewed after a 401 and dropped. signIn stores a token; expireTokens makes the
 * backend refuse it, so the next payload or task request sets off a renewal and, if that works,
 * one repeat. Results are read from the requests the backend recorded, the stored token and the
 * interceptor's log lines. signIn costs one token request itself, so totals that follow it start
 * from one, and faults are set up after it because it needs a working token service.
 */
#include <QTcpServer>
#include <QtTest>

#include "app/api/auth_rest_client.h"
#include "app/api/payloads_rest_client.h"
#include "app/api/request.h"
#include "app/api/terminals_rest_client.h"
#include "app/services/service_auth.h"
#include "app/services/service_payloads.h"
#include "support/backend_test_env.h"
#include "support/task_wait.h"
#include "support/tools/tools_storage.h"

namespace {
// Not a coroutine itself: it passes on the client's task, and a QCoro task starts running at the
// call. The client is looked up in the registry at that moment, so a BackendTestEnv has to exist
// first.
QCoro::Task<RootPayload> fetchPayload(QString code) { return service<PayloadsRestClient>().getPayload(code); }

QCoro::Task<TaskResponse> fetchTask()
{
    // Left with its default contents, since the tests look at the number of /tasks requests and
    // their Authorization header, not at the body.
    TaskData task;
    return service<TerminalsRestClient>().sendTask(QStringLiteral("pos-plugin"), task, true, QStringLiteral("pos-terminal-1"));
}

// Both tasks are already running when they arrive here, because QCoro tasks start eagerly;
// awaiting them in turn therefore does not put the requests in sequence. If a throws, b is not
// awaited and the error is a's.
QCoro::Task<Awaited<bool>> both(QCoro::Task<> a, QCoro::Task<> b)
{
    Awaited<bool> out;
    try {
        co_await std::move(a);
        co_await std::move(b);
        out.value = true;
    } catch (...) {
        // Kept as a value so that the test can print errorText() in a QVERIFY2 instead of having
        // the exception leave waitFor.
        out.error = std::current_exception();
    }
    co_return out;
}

// Drops the result but lets an exception through. It turns Task<RootPayload> and
// Task<TaskResponse> into the same Task<>, which both() needs. Taking t by value keeps the task
// alive in this coroutine's frame until it has finished.
template <class T> QCoro::Task<> discard(QCoro::Task<T> t) { co_await std::move(t); }
} // namespace

// Each test builds its own BackendTestEnv, so tokens, scripted answers and recorded requests do
// not carry over between tests or data rows.
class TestAuthRefresh : public QObject {
    Q_OBJECT
private slots:
    // Checks the sign-in request on the wire and then both places where the token ends up: the
    // auth service's memory and persistent storage.
    void passwordGrant()
    {
        BackendTestEnv env;
        const auto result = awaitResult(env.auth().getNewToken(false));
        QVERIFY(!result.failed());
        const RecordedRequest r = env.backend.requestsTo(FakeBackend::tokenPath).last();
        QCOMPARE(r.method, QStringLiteral("POST"));
        QCOMPARE(r.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
        QVERIFY(!r.hasHeader("Authorization"));
        const QUrlQuery form(QString::fromUtf8(r.body));
        QStringList keys;
        for (const auto &item : form.queryItems())
            keys << item.first;
        // QUrlQuery keeps the items in the order they were sent, so this fixes the order of the
        // fields as well as the set: an extra field fails the test too.
        QCOMPARE(keys, (QStringList{"grant_type", "client_id", "username", "password"}));
        QCOMPARE(form.queryItemValue("client_id"), QStringLiteral("services-cli"));
        QCOMPARE(form.queryItemValue("username"), QStringLiteral("dalvi-app"));
        QCOMPARE(env.auth().authData()->accessToken, env.backend.currentToken());
        QVERIFY(service<ToolsStorage>().getStringNullable(ServiceAuth::keyStorageAuthData).has_value());
    }

    // The enum travels through the table as an int and is cast back in the test. The failure
    // column holds the beginning of the error text, not the whole of it.
    void tokenFetchFailures_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("failure");
        QTest::newRow("invalid grant 401") << int(FakeBackend::TokenAnswer::invalidGrant401) << "RequestException displayText[invalid_grant] key[{error: invalid_grant, error_description: Invalid user credentials}]";
        QTest::newRow("invalid grant 400") << int(FakeBackend::TokenAnswer::invalidGrant400) << "RequestException displayText[invalid_grant]";
        QTest::newRow("missing scope") << int(FakeBackend::TokenAnswer::missingScope) << "scope: required key is missing";
        QTest::newRow("malformed JSON") << int(FakeBackend::TokenAnswer::malformedJson) << "expected an object, got string";
        QTest::newRow("server error") << int(FakeBackend::TokenAnswer::serverError) << "RequestException displayText[token service down]";
    }
    // Whether the token service refuses, breaks or sends something unparsable, the outcome is the
    // same: the task fails, no token is stored and no alert is shown.
    void tokenFetchFailures()
    {
        QFETCH(int, answer);
        QFETCH(QString, failure);
        BackendTestEnv env;
        env.backend.tokenAnswer = FakeBackend::TokenAnswer(answer);
        const auto result = awaitResult(env.auth().getNewToken(false));
        QVERIFY(result.failed());
        QVERIFY2(result.errorText().startsWith(failure), qPrintable(result.errorText()));
        QVERIFY(!env.auth().authData());
        QVERIFY(env.navigator->alerts.isEmpty()); // no default errors for the token request
    }

    void concurrentUnauthorizedShareOneRenewal_data()
    {
        QTest::addColumn<bool>("terminals");
        QTest::newRow("payloads client") << false;
        QTest::newRow("terminals client") << true;
    }
    // Two requests go out with the same expired token and both get a 401. One of them renews the
    // token; the other finds that the token has changed and just repeats. That makes four calls to
    // the path, but a single renewal.
    void concurrentUnauthorizedShareOneRenewal()
    {
        QFETCH(bool, terminals);
        BackendTestEnv env;
        env.backend.payloads.insert("4242", FakeBackend::samplePayload());
        env.signIn();
        // Read before the renewal, because currentToken() returns the new token afterwards.
        const QString old = env.backend.currentToken();
        env.backend.expireTokens();
        const QString path = terminals ? QStringLiteral("/tasks") : FakeBackend::payloadPath;
        const auto result = terminals ? QCoro::waitFor(both(discard(fetchTask()), discard(fetchTask())))
                                      : QCoro::waitFor(both(discard(fetchPayload("4242")), discard(fetchPayload("4242"))));
        QVERIFY2(!result.failed(), qPrintable(result.errorText()));
        // A renewal for each 401 would make this 3.
        QCOMPARE(env.backend.tokenRequests(), 2); // sign-in and one renewal
        const auto calls = env.backend.requestsTo(path);
        QCOMPARE(calls.size(), 4); // two refused, two repeated
        const QByteArray renewed = "Bearer " + env.backend.currentToken().toUtf8();
        // The order matters: both refused calls must come before both repeats, which shows that
        // the two requests really overlapped.
        QCOMPARE(calls[0].header("Authorization"), "Bearer " + old.toUtf8());
        QCOMPARE(calls[1].header("Authorization"), "Bearer " + old.toUtf8());
        QCOMPARE(calls[2].header("Authorization"), renewed);
        QCOMPARE(calls[3].header("Authorization"), renewed);
        QVERIFY(env.logContains("[RefreshTokenInterceptor] Try refresh token on error "));
        QVERIFY(env.logContains("[RefreshTokenInterceptor] Repeat request after refresh token "));
        // This line comes from the request that did not renew. Together with the two lines above
        // it, it proves that both routes through the interceptor were taken.
        QVERIFY(env.logContains("[RefreshTokenInterceptor] Repeat request on error, because token changed "));
    }

    // A 401 on the repeat must not start another renewal, or a backend that refuses every token
    // would keep the request looping.
    void repeatedUnauthorizedIsNotRenewedAgain()
    {
        BackendTestEnv env;
        // Without pairing there would be no payload to lose, and the rootPayload check below would
        // pass for nothing.
        env.pair();
        env.signIn();
        env.backend.alwaysUnauthorized = true;
        auto request = Request<RootPayload>::create(fetchPayload("4242"), true, true);
        const auto details = QCoro::waitFor(request->send());
        QVERIFY(details.apiError);
        QCOMPARE(details.apiError->statusCode(), 401);
        QCOMPARE(env.backend.tokenRequests(), 2);                          // sign-in and one renewal
        QCOMPARE(env.backend.requestsTo(FakeBackend::payloadPath).size(), 2); // the request and its one repeat
        // The 401 reaches the runner with a token stored: the display is logged out.
        QVERIFY(!env.auth().authData());
        QVERIFY(!env.payloads().rootPayload());
        // Polls while the event loop runs, since the alerts may appear after send() has finished.
        // The list is compared in order.
        QTRY_COMPARE(env.navigator->titles(), (QStringList{"Не удалось войти в аккаунт", "Not authenticated"}));
    }

    // The status of the failed renewal decides the fate of the token: 401, 404 and 422 remove it,
    // while 400 and 500 leave it in place for a later attempt.
    void refusedRenewal_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("tokenRemoved");
        QTest::newRow("401") << 401 << true;
        QTest::newRow("404") << 404 << true;
        QTest::newRow("422") << 422 << true;
        QTest::newRow("400") << 400 << false;
        QTest::newRow("500") << 500 << false;
    }
    void refusedRenewal()
    {
        QFETCH(int, status);
        QFETCH(bool, tokenRemoved);
        BackendTestEnv env;
        env.signIn();
        env.backend.expireTokens();
        // Scripted after signIn, whose own token request would otherwise be the next one.
        env.backend.scriptNext(FakeBackend::tokenPath,
                               FakeAnswer::json(status, R"({"error":"invalid_grant","error_description":"Invalid user credentials"})"));
        const auto result = awaitResult(fetchPayload("4242"));
        QVERIFY(result.failedWith<HttpClientError>());
        try {
            // An exception_ptr can be inspected only by throwing it again. The status must be the
            // payload request's 401, not the status of the renewal: in the 500 row the caller
            // still sees 401.
            std::rethrow_exception(result.error);
        } catch (const HttpClientError &e) {
            QCOMPARE(e.response()->statusCode, 401); // the incoming 401 goes on
        }
        QCOMPARE(env.backend.requestsTo(FakeBackend::payloadPath).size(), 1);
        QCOMPARE(!env.auth().authData().has_value(), tokenRemoved);
        // Memory and storage have to agree; a token left in storage alone could come back at the
        // next start.
        QCOMPARE(!service<ToolsStorage>().getStringNullable(ServiceAuth::keyStorageAuthData).has_value(), tokenRemoved);
        QVERIFY(env.logContains("[RefreshTokenInterceptor] Failed refresh token  ERROR: "));
        QVERIFY(env.logContains("[RefreshTokenInterceptor] Failed refresh token http://"));
    }

    // The token service gives no answer at all: the incoming 401 goes on, and the token stays.
    void renewalWithoutAnyResponse()
    {
        BackendTestEnv env;
        env.signIn();
        const QString stored = env.auth().authData()->accessToken;
        env.backend.expireTokens();
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        // The port has to be read before close(), because serverPort() returns 0 once the server
        // stops listening. With nobody listening there, a connection is refused.
        const QString closed = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
        probe.close();
        // Replaces the client after signIn, which still needed the fake backend. The address is
        // captured by value because the factory runs later, at the first lookup.
        env.reg().registerLazySingleton<AuthRestClient>([closed] { return std::make_shared<AuthRestClient>(closed); });
        const auto result = awaitResult(fetchPayload("4242"));
        QVERIFY(result.failedWith<HttpClientError>());
        try {
            std::rethrow_exception(result.error);
        } catch (const HttpClientError &e) {
            // The refused connection has no response, so this tells the payload's own 401 apart
            // from the renewal's error.
            QVERIFY(e.hasResponse());
            QCOMPARE(e.response()->statusCode, 401);
        }
        QCOMPARE(env.backend.requestsTo(FakeBackend::payloadPath).size(), 1); // not repeated
        QCOMPARE(env.auth().authData()->accessToken, stored); // no answer removes nothing
        QVERIFY(env.logContains("[RefreshTokenInterceptor] Try refresh token on error http://"));
        QVERIFY(env.logContains("[RefreshTokenInterceptor] Failed refresh token  ERROR: "));
        QVERIFY(env.logContains("[RefreshTokenInterceptor] Failed refresh token http://"));
    }

    // Another part of the program stored a new token while this renewal was failing:
    // the request is repeated once with that token instead of failing.
    void tokenChangedWhileTheRenewalFailed()
    {
        BackendTestEnv env;
        env.signIn();
        const QString old = env.auth().authData()->accessToken;
        env.backend.expireTokens();
        FakeAnswer failing = FakeAnswer::json(500, R"({"error":"down"})");
        // Holds back the 500 so that the new token is stored while the renewal is still waiting
        // for its answer.
        failing.delayMs = 300;
        env.backend.scriptNext(FakeBackend::tokenPath, failing);
        const int tokenRequestsBefore = env.backend.tokenRequests();
        // Fires when the renewal request arrives. signIn has made one token request, so the count
        // is 2 at that point and the token is swapped while the renewal is in flight.
        QObject::connect(&env.backend, &FakeHttpServer::requestArrived, &env.backend, [&](const QString &path) {
            if (path.contains(FakeBackend::tokenPath) && env.backend.tokenRequests() == tokenRequestsBefore + 1) {
                // Copies the stored data and changes the access token alone, leaving the other
                // fields as signIn set them.
                AuthData changed = *env.auth().authData();
                changed.accessToken = QStringLiteral("token-from-elsewhere");
                env.auth().setAuthData(changed);
            }
        });
        const auto result = awaitResult(fetchPayload("4242"));
        QVERIFY(env.logContains("[RefreshTokenInterceptor] Try refresh token on error http://"));
        QVERIFY2(env.logContains("[RefreshTokenInterceptor] Repeat request on error after failed refresh, because token changed http://"),
                 qPrintable(env.logText()));
        const auto payloadRequests = env.backend.requestsTo(FakeBackend::payloadPath);
        QCOMPARE(payloadRequests.size(), 2);
        QCOMPARE(payloadRequests[0].header("Authorization"), ("Bearer " + old).toUtf8());
        QCOMPARE(payloadRequests[1].header("Authorization"), QByteArray("Bearer token-from-elsewhere"));
        // The fake accepts only its own newest token: the repeat's 401 is the failure passed on.
        QVERIFY(result.failedWith<HttpClientError>());
        // The 401 on the repeat does not remove the token that was stored from elsewhere.
        QCOMPARE(env.auth().authData()->accessToken, QStringLiteral("token-from-elsewhere"));
    }

    // Without a stored token there is nothing to renew: the request goes out without an
    // Authorization header, and its failure reaches the caller with no call to the token service.
    void noTokenPassesTheFailureOn()
    {
        BackendTestEnv env;
        const auto result = awaitResult(fetchPayload("4242"));
        QVERIFY(result.failedWith<HttpClientError>());
        QCOMPARE(env.backend.tokenRequests(), 0);
        QVERIFY(!env.backend.requests.last().hasHeader("Authorization"));
    }
};

QTEST_GUILESS_MAIN(TestAuthRefresh)
#include "test_auth_refresh.moc"

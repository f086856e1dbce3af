/*
 * Drives Request<int> with coroutines that succeed, fail or hang on demand, and checks which
 * handlers run, what the user sees and what the caller gets back. A test picks an Outcome,
 * future() turns it into a value or an exception, and send() sorts that into ResponseDetails and
 * calls the handlers, which have to be registered before it. Alerts end up in a recording
 * navigator that init() creates anew with the services. Further tests cover cancelling, the logout
 * after a 401 and throwRequestFailure(), which turns details back into an exception for callers.
 */
#include <QtTest>

#include <qcoro/qcorotimer.h>

#include "app/api/auth_rest_client.h"
#include "app/api/request.h"
#include "app/config/config.h"
#include "app/services/error_reporter.h"
#include "app/services/service_auth.h"
#include "app/services/service_payloads.h"
#include "support/fake_backend.h"
#include "support/recording_fakes.h"
#include "support/task_wait.h"
#include "support/test_config.h"
#include "support/test_env.h"
#include "support/tools/tools_flushbar.h"
#include "support/tools/tools_progress_indicator.h"
#include "support/tools/tools_storage.h"

// Names what the coroutine made by future() does. The enum is unscoped, so the data rows can use
// the bare names.
enum Outcome { ok, requestException, httpWithResponse404, httpWithResponse500, httpWithoutResponse, decodeFailure, numericErrorCode, thrownDetails, never, noServiceAddress };
// Lets the enum be a column type for QTest::addColumn and QFETCH. The macro has to stand outside
// any namespace, which is why the enum is not in the anonymous one below.
Q_DECLARE_METATYPE(Outcome)

namespace {
// Nothing is sent to this address; the options only describe the request the answer is said to
// belong to.
HttpResponse response(int status, Json data)
{
    HttpResponse r;
    r.statusCode = status;
    r.data = std::move(data);
    r.requestOptions.method = QStringLiteral("GET");
    r.requestOptions.baseUrl = QStringLiteral("http://127.0.0.1:1");
    r.requestOptions.path = QStringLiteral("/api/v1/payload/123");
    return r;
}

// The error carries a response, and that decides its sorting: with one it is an API failure,
// without one, as from withoutResponse(), a network failure.
HttpClientError withResponse(int status, Json data)
{
    HttpResponse r = response(status, std::move(data));
    return HttpClientError(HttpErrorType::badResponse, r.requestOptions, r, QStringLiteral("bad status"));
}

HttpClientError withoutResponse()
{
    // The response built here serves only for its request options; the error itself gets none.
    return HttpClientError(HttpErrorType::connectionError, response(0, nullptr).requestOptions, std::nullopt,
                           QStringLiteral("The connection errored: Connection refused"));
}

// Produces the value 7 or throws what the outcome asks for. An exception is kept in the task and
// comes out where the task is awaited, inside the request.
QCoro::Task<int> future(Outcome outcome)
{
    // Nobody completes this gate, so the coroutine stays suspended here and only a cancel can end
    // the request.
    if (outcome == never) {
        AsyncCompleter<> gate;
        co_await gate;
    }
    // A QCoro task starts running as soon as it is called. This pause makes it return unfinished,
    // so the result arrives later from the event loop, as a real answer would.
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    switch (outcome) {
    case never:
    case ok: co_return 7;
    case requestException: throw RequestException(response(409, nullptr), QStringLiteral("Конфликт"), QStringLiteral("conflict"));
    case httpWithResponse404: throw withResponse(404, Json{{"detail", "Не найдено"}});
    case httpWithResponse500: throw withResponse(500, Json{{"error", "Сбой"}});
    case httpWithoutResponse: throw withoutResponse();
    case decodeFailure: throw JsonDecodeError("scope", "required key is missing");
    // The code is a number where a string or null is expected, so reading the error body fails in
    // turn. That makes it an internal failure instead of an API one.
    case numericErrorCode: throw withResponse(400, Json{{"error_code", 17}});
    // The thrown object is already a finished result, which the runner has to pass on as it is.
    case thrownDetails: throw ResponseDetails<int>::network(AnyError::value(QStringLiteral("prepared")));
    case noServiceAddress: {
        // The settings left the address empty or rejected it.
        AuthRestClient client{QString()};
        co_await client.getToken(QStringLiteral("p"), QStringLiteral("master"), QStringLiteral("u"));
        co_return 7;
    }
    }
    co_return 0;
}

// The gate comes by value, so the coroutine has its own object for as long as it is suspended.
QCoro::Task<int> waitFor(AsyncCompleter<> gate)
{
    co_await gate;
    co_return 1;
}

// Records every handler call of a runner as one word each.
template <class R> void recordAll(R &request, QStringList &calls)
{
    // The handlers keep a reference to the list, so it has to outlive the request; the tests
    // declare it first.
    request.onResponse([&calls](const int &v) { calls << QStringLiteral("response:%1").arg(v); });
    // Registered beside the API default, so a 404 shows that a handler for one status takes the
    // place of the default.
    request.onErrorApi([&calls](const RequestException &e) { calls << QStringLiteral("api404:") + e.displayText(); }, 404);
    request.onErrorApiDefault([&calls](const RequestException &e) { calls << QStringLiteral("apiDefault:%1").arg(e.statusCode()); });
    request.onErrorNetworkDefault([&calls](const AnyError &e) { calls << QStringLiteral("network:") + e.typeName; });
    request.onErrorUnhandledDefault([&calls](const AnyError &e) { calls << QStringLiteral("unhandled:") + e.typeName; });
    request.onFinishWithError([&calls](const ResponseDetails<int> &) { calls << QStringLiteral("finishWithError"); });
    request.onFinish([&calls](const ResponseDetails<int> &) { calls << QStringLiteral("finish"); });
}

// Lets a test start send() and go on while it is pending. The shared pointer is held by value and
// keeps the request alive meanwhile; the target of out has to live until the task has finished.
template <class T> QCoro::Task<> sendInto(std::shared_ptr<Request<T>> request, std::optional<ResponseDetails<T>> *out)
{
    *out = co_await request->send();
}
} // namespace

class TestRequestRunner : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> _env;
    // The same object is registered as DialogNavigator, so a test can set hasView and read the
    // alerts the code under test has raised.
    std::shared_ptr<RecordingDialogNavigator> _navigator;

    // Sets up the state a logout has to clear: a token and a payload. The services it uses are
    // registered by init().
    void storeTokenAndPayload()
    {
        service<ServiceAuth>().setAuthData(AuthData::fromJson(FakeBackend().tokenAnswerFor(QStringLiteral("stored-token"))));
        service<ServicePayloads>().setData(RootPayload::fromJson(FakeBackend::samplePayload()));
    }

private slots:
    void init()
    {
        // The environment comes first because everything below registers in it. The lazy services
        // are built on first use, when the rest is already in place.
        _env = std::make_unique<TestEnv>();
        auto &r = _env->reg();
        r.registerSingleton<Config>(std::make_shared<TestConfig>());
        r.registerLazySingleton<ErrorReporter>([] { return std::make_shared<ErrorReporter>(); });
        r.registerLazySingleton<ServiceAuth>([] { return std::make_shared<ServiceAuth>(); });
        r.registerLazySingleton<ServicePayloads>([] { return std::make_shared<ServicePayloads>(); });
        _navigator = std::make_shared<RecordingDialogNavigator>();
        r.registerSingleton<DialogNavigator>(_navigator);
    }
    void cleanup()
    {
        _navigator.reset();
        _env.reset();
    }

    // A row lists the expected handler calls in order, separated by blanks. Each failure calls one
    // specific handler, then finishWithError, then finish; a success calls response and finish.
    void outcomeSorting_data()
    {
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QString>("calls");
        QTest::newRow("success") << ok << "response:7 finish";
        QTest::newRow("RequestException is an API failure") << requestException << "apiDefault:409 finishWithError finish";
        QTest::newRow("404 goes to its executor only") << httpWithResponse404 << "api404:Не найдено finishWithError finish";
        QTest::newRow("500 goes to the default") << httpWithResponse500 << "apiDefault:500 finishWithError finish";
        QTest::newRow("no response is a network failure") << httpWithoutResponse << "network:HttpClientError finishWithError finish";
        QTest::newRow("undecodable body is a network failure") << decodeFailure << "network:JsonDecodeError finishWithError finish";
        QTest::newRow("numeric error_code is an internal failure") << numericErrorCode << "unhandled:JsonDecodeError finishWithError finish";
        QTest::newRow("thrown details pass unchanged") << thrownDetails << "network:String finishWithError finish";
        QTest::newRow("no service address is not a connection failure")
            << noServiceAddress << "unhandled:ConfigurationError finishWithError finish";
    }
    void outcomeSorting()
    {
        QFETCH(Outcome, outcome);
        QFETCH(QString, calls);
        QStringList recorded;
        // The two flags are autoCatch and showDefaults, as the later tests name them. With the
        // second off no alert is raised, and the handlers alone are checked.
        auto request = Request<int>::create(future(outcome), true, false);
        recordAll(*request, recorded);
        // QCoro::waitFor runs the event loop until the task is done, which the pause in future()
        // depends on.
        const auto details = QCoro::waitFor(request->send());
        QCOMPARE(recorded.join(' '), calls);
        QCOMPARE(details.hasError, outcome != ok);
        // Each optional counts as 0 or 1, so a sum of 1 means that exactly one of the four is set,
        // on success as well as on failure.
        const int set = int(details.response.has_value()) + int(details.apiError.has_value()) + int(details.networkError.has_value())
            + int(details.unhandledError.has_value());
        QCOMPARE(set, 1);
    }

    void unmatchedFailuresReachUnhandledExecutors()
    {
        QStringList recorded;
        auto request = Request<int>::create(future(httpWithResponse500), true, false);
        // This handler matches 404 only and there is no API default, so the 500 falls through to
        // the unhandled default, which still gets the type and the status.
        request->onErrorApi([&](const RequestException &) { recorded << "api404"; }, 404);
        request->onErrorUnhandledDefault([&](const AnyError &e) { recorded << QStringLiteral("unhandled:%1:%2").arg(e.typeName).arg(*e.statusCode); });
        QCoro::waitFor(request->send());
        QCOMPARE(recorded, QStringList{"unhandled:RequestException:500"});

        recorded.clear();
        // The same fallback holds for a network failure with no network default.
        auto network = Request<int>::create(future(httpWithoutResponse), true, false);
        network->onErrorUnhandledDefault([&](const AnyError &e) { recorded << "unhandled:" + e.typeName; });
        QCoro::waitFor(network->send());
        QCOMPARE(recorded, QStringList{"unhandled:HttpClientError"});
    }

    // A cancelled request has to finish for its caller at once, while its handlers and the default
    // alerts stay silent. Default errors are switched on here, so the empty alert list at the end
    // proves something.
    void cancelDropsTheOutcome()
    {
        auto &overlay = service<ToolsProgressIndicator>();
        AsyncCompleter<> gate;
        QStringList recorded;
        auto request = Request<int>::create(waitFor(gate), true, true);
        recordAll(*request, recorded);
        request->withProgressDialog();
        std::optional<ResponseDetails<int>> details;
        // Runs up to the first suspension before it returns, so the progress entry is already
        // pending on the next line. The task is kept in a variable while the test goes on.
        QCoro::Task<> sending = sendInto(request, &details);
        QCOMPARE(overlay.pending().size(), size_t(1));
        QVERIFY(overlay.pending().front().isCancelable);

        overlay.cancelAttempt(); // the user cancels
        // Checks again and again while the event loop runs, because the cancel reaches the caller
        // only there.
        QTRY_VERIFY(details.has_value());
        QVERIFY(details->isSkipped());
        // A skipped request is reported through unhandledError, so hasError alone does not tell a
        // cancel from a failure.
        QCOMPARE(details->unhandledError->text, QStringLiteral("Was Skip"));
        QVERIFY(!request->progressKey());
        QTRY_COMPARE(overlay.pending().size(), size_t(0));

        gate.complete(); // the answer arrives late and is dropped
        // Gives the late answer time to come through; without the wait the checks below would pass
        // too early.
        QTest::qWait(20);
        QVERIFY(recorded.isEmpty());
        QVERIFY(_navigator->alerts.isEmpty());
    }

    // The alert column is what the user reads, and debugStart is how the technical text begins.
    // Internal failures show a general sentence and keep their cause for the debug text. An empty
    // alert means that none is expected.
    void defaultErrors_data()
    {
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<bool>("showDefaults");
        QTest::addColumn<bool>("hasView");
        QTest::addColumn<QString>("alert");
        QTest::addColumn<QString>("debugStart");
        QTest::newRow("network") << httpWithoutResponse << true << true << "Не удалось подключиться к интернету" << "HttpClientError [HttpErrorType.connectionError]";
        QTest::newRow("api") << httpWithResponse500 << true << true << "Сбой" << "RequestException displayText[Сбой] key[{error: Сбой}]";
        QTest::newRow("api detail") << httpWithResponse404 << true << true << "Не найдено" << "RequestException displayText[Не найдено]";
        QTest::newRow("internal") << numericErrorCode << true << true << "Что-то пошло не так" << "error_code: expected a string or null";
        QTest::newRow("no service address") << noServiceAddress << true << true << "Что-то пошло не так"
                                            << "Адрес сервиса не задан или неверен в настройках: auth_base_url";
        QTest::newRow("defaults off") << httpWithResponse500 << false << true << "" << "";
        QTest::newRow("no view") << httpWithResponse500 << true << false << "" << "";
    }
    void defaultErrors()
    {
        QFETCH(Outcome, outcome);
        QFETCH(bool, showDefaults);
        QFETCH(bool, hasView);
        QFETCH(QString, alert);
        QFETCH(QString, debugStart);
        _navigator->hasView = hasView;
        auto request = Request<int>::create(future(outcome), true, showDefaults);
        QCoro::waitFor(request->send());
        // Lets the event loop run a little longer, so an alert raised just after send() has
        // returned is counted too.
        QTest::qWait(5);
        if (alert.isEmpty()) {
            QVERIFY(_navigator->alerts.isEmpty());
            // With a view and the defaults off nothing counts as displayed. Without a view the
            // flag is still true when the defaults are on, although no alert was raised.
            QCOMPARE(request->errorDisplayed(), hasView ? false : showDefaults);
            return;
        }
        QCOMPARE(_navigator->titles(), QStringList{alert});
        QVERIFY(_navigator->alerts[0].isError);
        QVERIFY2(_navigator->alerts[0].debugMessage.startsWith(debugStart), qPrintable(_navigator->alerts[0].debugMessage));
        QVERIFY(request->errorDisplayed());
    }

    // Only a 401 that meets a stored token with autoCatch on logs the user out. The message is
    // then a dialog when the defaults are on and a toast when they are off.
    void unauthorizedLogsOut_data()
    {
        QTest::addColumn<bool>("tokenStored");
        QTest::addColumn<bool>("autoCatch");
        QTest::addColumn<bool>("showDefaults");
        QTest::addColumn<bool>("loggedOut");
        QTest::addColumn<QStringList>("alerts");
        QTest::addColumn<QString>("toast");
        const QString title = QStringLiteral("Не удалось войти в аккаунт");
        // The second text comes from the API default. The test registers its own 401 handler, so
        // it takes this text out again before comparing.
        QTest::newRow("token, defaults on") << true << true << true << true << QStringList{title, "Not authenticated"} << "";
        QTest::newRow("token, defaults off") << true << true << false << true << QStringList{} << title;
        QTest::newRow("no token") << false << true << true << false << QStringList{"Not authenticated"} << "";
        QTest::newRow("auto catch off") << true << false << false << false << QStringList{} << "";
    }
    void unauthorizedLogsOut()
    {
        QFETCH(bool, tokenStored);
        QFETCH(bool, autoCatch);
        QFETCH(bool, showDefaults);
        QFETCH(bool, loggedOut);
        QFETCH(QStringList, alerts);
        QFETCH(QString, toast);
        // The payload is stored in both branches, so its survival can be checked even without a
        // token.
        if (tokenStored)
            storeTokenAndPayload();
        else
            service<ServicePayloads>().setData(RootPayload::fromJson(FakeBackend::samplePayload()));
        // The lambda captures nothing, so the coroutine does not depend on the lambda object while
        // it is suspended.
        auto task = []() -> QCoro::Task<int> {
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
            throw withResponse(401, Json{{"detail", "Not authenticated"}});
        };
        QStringList recorded;
        auto request = Request<int>::create(task(), autoCatch, showDefaults);
        request->onErrorApi([&](const RequestException &e) { recorded << QString::number(e.statusCode()); }, 401);
        const auto details = QCoro::waitFor(request->send());
        QTest::qWait(5);
        QVERIFY(details.apiError);
        QCOMPARE(recorded, QStringList{"401"}); // still an ordinary API failure afterwards
        // The token is missing either after a logout or because this row never stored one.
        QCOMPARE(!service<ServiceAuth>().authData().has_value(), loggedOut || !tokenStored);
        QCOMPARE(!service<ServicePayloads>().rootPayload().has_value(), loggedOut);
        // A logout has to clear the stored copy as well as the one in memory, or the payload would
        // come back from storage.
        QCOMPARE(!service<ToolsStorage>().getStringNullable(ServicePayloads::keyPayload).has_value(), loggedOut);
        // With a 401 executor the API default does not run; without one it adds its text.
        QStringList expected = alerts;
        expected.removeAll(QStringLiteral("Not authenticated"));
        QCOMPARE(_navigator->titles(), expected);
        auto &bar = service<ToolsFlushbar>();
        // A hidden bar counts as empty, so old text in it does not matter.
        QCOMPARE(bar.visible() ? bar.text() : QString(), toast);
    }

    // Unlike the test above there is no 401 handler, so the API default runs as well. The list
    // comparison fixes the order: the logout message first, then the text of the answer.
    void apiDefaultAddsItsTextAfterTheLogout()
    {
        storeTokenAndPayload();
        auto task = []() -> QCoro::Task<int> {
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
            throw withResponse(401, Json{{"detail", "Not authenticated"}});
        };
        auto request = Request<int>::create(task(), true, true);
        QCoro::waitFor(request->send());
        QTest::qWait(5);
        QCOMPARE(_navigator->titles(), (QStringList{"Не удалось войти в аккаунт", "Not authenticated"}));
    }

    void handlerFailurePropagates()
    {
        auto request = Request<int>::create(future(ok), true, false);
        // An exception from a handler is not sorted into the details like one from the task. It
        // leaves send() and reaches whoever awaits it.
        request->onResponse([](const int &) { throw std::runtime_error("handler broke"); });
        const auto result = awaitResult(request->send());
        QCOMPARE(result.errorText(), QStringLiteral("handler broke"));
    }

    void internalFailureIsLogged()
    {
        auto request = Request<int>::create(future(numericErrorCode), true, false);
        QCoro::waitFor(request->send());
        QVERIFY(_env->logContains("RequestBase catchInternalError \n\nException[JsonDecodeError][\nerror_code: expected a string or null, got number\n]"));
    }

    // The last column is the what() text of the exception that throwRequestFailure() throws for
    // the details. It keeps the original error's own text; the text passed by the caller does not
    // show up in any of these rows.
    void callerFailurePreference_data()
    {
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("thrown");
        QTest::newRow("api") << httpWithResponse500 << false << "RequestException displayText[Сбой] key[{error: Сбой}]";
        QTest::newRow("network") << httpWithoutResponse << false << "HttpClientError [HttpErrorType.connectionError]: The connection errored: Connection refused";
        QTest::newRow("internal") << numericErrorCode << false << "error_code: expected a string or null, got number";
        QTest::newRow("plain value") << thrownDetails << false << "prepared";
        QTest::newRow("cancelled") << never << true << "cancelled";
    }
    void callerFailurePreference()
    {
        QFETCH(Outcome, outcome);
        QFETCH(bool, cancel);
        QFETCH(QString, thrown);
        auto request = Request<int>::create(future(outcome), true, false);
        if (cancel) {
            request->withProgressDialog();
            // The timer fires only once waitFor() below runs the event loop, so the cancel arrives
            // after send() has started. The lambda holds its own shared pointer to the request.
            QTimer::singleShot(0, [request] { request->cancel(); });
        }
        const auto details = QCoro::waitFor(request->send());
        QString text;
        try {
            throwRequestFailure(details, QStringLiteral("Failed test"));
        } catch (const std::exception &e) {
            text = QString::fromUtf8(e.what());
        }
        QCOMPARE(text, thrown);
    }

    // The details claim an error but none of the error fields is set. Only then does the caller's
    // text appear, in quotes, inside an ApiUnknownError.
    void unknownErrorWhenNothingUsable()
    {
        ResponseDetails<int> empty;
        empty.hasError = true;
        try {
            throwRequestFailure(empty, QStringLiteral("Failed auth.getToken"));
            QFAIL("no failure");
        } catch (const ApiUnknownError &e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Unknown error: \"Failed auth.getToken\""));
        }
    }
};

QTEST_GUILESS_MAIN(TestRequestRunner)
#include "test_request_runner.moc"

/*
 * Takes the services that pair a display through their whole road against a fake backend: the
 * terminal's id, the look-up of a payload by code, the connect request and the subscription.
 * BackendTestEnv supplies the backend, a fake consumer, a health recorder and a navigator, whose
 * records the tests read after each call. The order matters: a subscription needs the payload
 * stored first, and a request needs a token, so tests call signIn() and pair() unless the lack of
 * one is their subject. Failure tables pass set-up functions as data, so one test body serves all
 * rows.
 */
#include <QtTest>

#include "app/api/payloads_rest_client.h"
#include "app/api/request.h"
#include "app/services/service_app_context.h"
#include "app/services/service_auth.h"
#include "app/services/service_device.h"
#include "app/services/service_payloads.h"
#include "app/services/service_terminals.h"
#include "support/backend_test_env.h"
#include "support/task_wait.h"
#include "support/tools/tools_progress_indicator.h"
#include "support/tools/tools_storage.h"
#include "ui/home/home_view_model.h"

namespace {
// Qt's name for version 4 is Random.
const QUuid::Version v4 = QUuid::Random;

// Gives "key=value" texts in the order of sending, so comparing lists also checks the order of the
// attributes.
QStringList attributeTexts(const ConnectData &data)
{
    QStringList out;
    for (const Attribute &a : data.attributes)
        out << a.key + QLatin1Char('=') + a.value;
    return out;
}

// An empty result means any failure; wrongCode tells a 404 from the rest. The flag is only ever
// set to true, so callers reset it between look-ups, and it must outlive the task, which writes to
// it while running.
QCoro::Task<std::optional<RootPayload>> lookUpPayload(QString code, bool *wrongCode)
{
    // What the connect dialog does: 404 is its own case, other failures get the defaults.
    auto request = Request<RootPayload>::create(service<PayloadsRestClient>().getPayload(code), false, true);
    request->onErrorApi([wrongCode](const RequestException &) { *wrongCode = true; }, 404);
    const auto details = co_await request->send();
    co_return details.response;
}

// The steps of pairing in the order they depend on each other. The payload is stored before the
// subscription, which is skipped without one. An exception from any step ends the task and reaches
// the caller as its failure.
QCoro::Task<> pairingRun(QString code)
{
    auto &auth = service<ServiceAuth>();
    // Asks for a token only when none is held, so a run from a clean start issues exactly one.
    if (!auth.isContainsToken())
        co_await auth.getNewToken(true);
    bool wrongCode = false;
    const auto payload = co_await lookUpPayload(code, &wrongCode);
    if (!payload)
        throw std::runtime_error("no payload");
    service<ServicePayloads>().setData(*payload);
    co_await service<ServiceTerminals>().sendConnect();
    co_await service<ServiceTerminals>().sendSubscribe({.withProgressDialog = true});
}

// How a connect-failure row prepares the backend and the connect answer to come.
using ConnectSetUp = std::function<void(BackendTestEnv &env, Json &answer)>;

// The backend's answer is good here; the failure comes afterwards, when the consumer is started
// with it.
void consumerFails(BackendTestEnv &env, Json &) { env.consumer->failWith = QStringLiteral("Отключено от AMQP сервера."); }
void connectServerError(BackendTestEnv &env, Json &)
{
    env.backend.scriptNext("/connect", FakeAnswer::json(500, R"({"detail":"Сбой регистрации"})"));
}
// Leaves out a required key, so the answer arrives with status 200 but cannot be decoded.
void brokerSettingsMissing(BackendTestEnv &, Json &answer) { answer.erase("rabbit_mq_config"); }
// The answer comes late and the user cancels while waiting.
void cancelledWhileWaiting(BackendTestEnv &env, Json &answer)
{
    FakeAnswer slow = FakeAnswer::json(200, QByteArray::fromStdString(answer.dump()));
    // Much later than the cancel at 100 ms and than the limit of 1000 ms the test allows, so a
    // call that waited for the answer would fail on time.
    slow.delayMs = 1500;
    env.backend.scriptNext("/connect", slow);
    // Fires only once the event loop runs, which is while the test waits for the connect task.
    QTimer::singleShot(100, [] { service<ToolsProgressIndicator>().cancelAttempt(); });
}

// How a subscribe-failure row prepares the backend.
using SubscribeSetUp = std::function<void(BackendTestEnv &env)>;

// The task ends with status 5 and this result (JSON; empty for none).
SubscribeSetUp taskFailsWith(const QString &result)
{
    // The text is captured by value, because the function is kept in the data table and runs long
    // after this call has returned.
    return [result](BackendTestEnv &env) {
        // A discarded JSON value marks a task without a result. The text "null" is a different
        // input, an explicit JSON null, and the table expects the same outcome for both.
        env.backend.taskAnswer = FakeBackend::sampleTaskAnswer(5, result.isEmpty() ? Json(Json::value_t::discarded) : Json::parse(result.toStdString()));
    };
}
void pluginUnreachable(BackendTestEnv &env)
{
    env.backend.scriptNext("/tasks", FakeAnswer::json(502, R"({"detail":"Нет связи с плагином"})"));
}
// Status 3 is the successful one; the fault lies in the context, where orderOpened is a text
// instead of a boolean.
void contextUndecodable(BackendTestEnv &env) { env.backend.taskAnswer = FakeBackend::sampleTaskAnswer(3, Json{{"orderOpened", "yes"}}); }
} // namespace

// Makes the set-up functions usable as data columns. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(ConnectSetUp)
Q_DECLARE_METATYPE(SubscribeSetUp)

class TestPairingServices : public QObject {
    Q_OBJECT
private slots:
    // The id is written to storage when first made. Later instances read it back, and clear()
    // removes the pairing data but not the id.
    void terminalIdMadeOnce()
    {
        BackendTestEnv env;
        env.terminals().init();
        const QString id = env.terminals().terminalId();
        // 32 hex digits and 4 hyphens, so the text carries no braces.
        QCOMPARE(id.size(), 36);
        QCOMPARE(QUuid::fromString(id).version(), v4);
        ServiceTerminals again;
        again.init();
        QCOMPARE(again.terminalId(), id);
        again.clear();
        ServiceTerminals afterClear;
        afterClear.init();
        QCOMPARE(afterClear.terminalId(), id);
    }

    // The id is random, so rows hold "<id>" in its place and the test fills it in. A device name
    // goes between the system and the id, and a stored payload adds the terminal group at the end;
    // without them the attributes are left out rather than sent empty.
    void connectAttributes_data()
    {
        QTest::addColumn<bool>("paired");
        QTest::addColumn<QString>("deviceName");
        QTest::addColumn<QStringList>("attributes");
        QTest::newRow("bare") << false << "" << QStringList{"Device.os=windows", "Device.DeviceGuid=<id>"};
        QTest::newRow("device name") << false << "Касса у входа" << QStringList{"Device.os=windows", "Device.name=Касса у входа", "Device.DeviceGuid=<id>"};
        QTest::newRow("paired") << true << "" << QStringList{"Device.os=windows", "Device.DeviceGuid=<id>", "Iiko.Terminal.Group.Id=group-7"};
        QTest::newRow("paired with name") << true << "D1"
                                          << QStringList{"Device.os=windows", "Device.name=D1", "Device.DeviceGuid=<id>", "Iiko.Terminal.Group.Id=group-7"};
    }
    void connectAttributes()
    {
        QFETCH(bool, paired);
        QFETCH(QString, deviceName);
        QFETCH(QStringList, attributes);
        BackendTestEnv env;
        // The name has to be in storage before ServiceDevice::init(), which is what reads it.
        if (!deviceName.isEmpty())
            service<ToolsStorage>().putString(ServiceDevice::keyDeviceName, deviceName);
        service<ServiceDevice>().init();
        env.terminals().init();
        if (paired)
            env.pair();
        const auto data = QCoro::waitFor(env.terminals().buildConnectData());
        attributes.replaceInStrings("<id>", env.terminals().terminalId());
        QCOMPARE(attributeTexts(data), attributes);
        // The app version cannot be read in the test program. The attribute is then skipped with a
        // log line and the rest is still sent, which is why no row lists a version.
        QVERIFY(env.logContains("Connect: не удалось прочитать версию приложения  ERROR: "));
        QVERIFY(env.logContains("Connect: версия приложения недоступна, атрибут App.*.Version пропущен"));
    }

    // Follows one good answer to each place it must reach: the request sent, the consumer, the
    // settings, the log and the storage.
    void connectStoresAnswerAndStartsConsumer()
    {
        BackendTestEnv env;
        env.terminals().init();
        env.signIn();
        env.pair();
        const auto result = awaitResult(env.terminals().sendConnect());
        QVERIFY2(!result.failed(), qPrintable(result.errorText()));
        const RecordedRequest put = env.backend.requestsTo("/connect").last();
        QCOMPARE(put.method, QStringLiteral("PUT"));
        QCOMPARE(put.path, QStringLiteral("/api/v1/terminals/%1/components/dalvi-app/connect").arg(env.terminals().terminalId()));
        QCOMPARE(Json::parse(put.body.toStdString())["attributes"][0].dump(), std::string(R"({"key":"Device.os","value":"windows"})"));
        QCOMPARE(env.consumer->started.size(), 1);
        QCOMPARE(env.consumer->started[0].password, QStringLiteral("fake-broker-password"));
        QCOMPARE(env.terminals().getSettingsPin(), QStringLiteral("7391"));
        // The logged answer lists the broker's user, host and port but has no password, and its
        // config shows the session timeout without the settings pin.
        QVERIFY(env.logContains("Вызван {id: registration-1, number: 12, rabbit_mq_config: {user: display, vhost: /pos, host: 127.0.0.1, port: 5672}, "
                                "config: {data: {session_timeout_minutes: 240}}, attributes: [], tasks: []}"));
        // A second instance stands for a restart: it must find the same answer in storage without
        // asking the backend.
        ServiceTerminals restarted;
        restarted.init();
        QCOMPARE(restarted.connectData()->rabbitMqConfig.password, QStringLiteral("fake-broker-password"));
        QVERIFY(service<ToolsStorage>().getStringNullable(ServiceTerminals::keyStorage).has_value());
    }

    // The failure column is the whole error text. Only the "consumer fails" row stores the new
    // answer, because the answer is saved before the consumer is started; in the others no usable
    // answer ever arrives.
    void connectFailures_data()
    {
        QTest::addColumn<ConnectSetUp>("setUp");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("newAnswerStored");
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("consumer fails") << ConnectSetUp(consumerFails) << "Отключено от AMQP сервера." << true << false;
        QTest::newRow("server error") << ConnectSetUp(connectServerError)
                                      << "RequestException displayText[Сбой регистрации] key[{detail: Сбой регистрации}]" << false << false;
        QTest::newRow("missing key") << ConnectSetUp(brokerSettingsMissing) << "rabbit_mq_config: required key is missing" << false << false;
        QTest::newRow("cancelled") << ConnectSetUp(cancelledWhileWaiting) << "cancelled" << false << true;
    }
    void connectFailures()
    {
        QFETCH(ConnectSetUp, setUp);
        QFETCH(QString, failure);
        QFETCH(bool, newAnswerStored);
        QFETCH(bool, cancelled);
        BackendTestEnv env;
        env.terminals().init();
        env.signIn();
        // An older answer is in place first. Finding its password afterwards proves that the
        // failed call left the stored data alone.
        env.terminals().setData(ConnectResponse::fromJson(FakeBackend::sampleConnectAnswer("old-broker-password", "1111")));
        Json fresh = FakeBackend::sampleConnectAnswer("new-broker-password", "2222");
        // Runs before the answer is handed to the backend, since a row may change it, for example
        // by erasing a key.
        setUp(env, fresh);
        env.backend.connectAnswer = fresh;
        QElapsedTimer timer;
        timer.start();
        const auto result = awaitResult(env.terminals().sendConnect(false));
        QVERIFY(result.failed());
        QCOMPARE(result.errorText(), failure);
        if (cancelled) {
            QVERIFY(result.failedWith<RequestCancelledError>());
            QVERIFY(timer.elapsed() < 1000); // ends at the cancel, not when the late answer comes
            // Lets the late answer arrive, 1500 ms after the request, before the stored data is
            // checked. It must not be applied after the cancel.
            QTest::qWait(1600);
        }
        QCOMPARE(env.terminals().connectData()->rabbitMqConfig.password,
                 newAnswerStored ? QStringLiteral("new-broker-password") : QStringLiteral("old-broker-password"));
        QVERIFY(env.navigator->alerts.isEmpty()); // start-up check: no default errors
    }

    // Takes the pin through three states: no connect answer, an answer whose config has no data,
    // and a full answer. In the first two the pin from the app's own config applies.
    void settingsUpdates()
    {
        BackendTestEnv env;
        env.config->settingsPin = QStringLiteral("0000");
        env.terminals().init();
        TerminalConfigData update;
        update.settingsPin = QStringLiteral("5555");
        update.sessionTimeoutMinutes = 30;
        env.terminals().updateConfig(update); // before any connect: logged, no effect
        QVERIFY(!env.terminals().connectData());
        QCOMPARE(env.terminals().getSettingsPin(), QStringLiteral("0000"));

        Json noData = FakeBackend::sampleConnectAnswer();
        noData["config"] = Json::object();
        env.terminals().setData(ConnectResponse::fromJson(noData));
        QCOMPARE(env.terminals().getSettingsPin(), QStringLiteral("0000"));

        env.terminals().setData(ConnectResponse::fromJson(FakeBackend::sampleConnectAnswer("b", "7391")));
        // With connect data present the update takes effect at once, but only in memory, as the
        // restarted instance below shows.
        env.terminals().updateConfig(update);
        QCOMPARE(env.terminals().getSettingsPin(), QStringLiteral("5555"));
        QCOMPARE(*env.terminals().connectData()->config.data->sessionTimeoutMinutes, 30LL);
        // The log line names the timeout alone; the pin was part of the same update and is left
        // out.
        QVERIFY(env.logContains("data [{session_timeout_minutes: 30}]"));
        ServiceTerminals restarted; // the stored answer was not rewritten
        restarted.init();
        QCOMPARE(restarted.getSettingsPin(), QStringLiteral("7391"));
        for (const QString &line : env.logLines())
            QVERIFY2(!containsNumber(line, "5555") && !containsNumber(line, "7391"), qPrintable(line));
    }

    // Tries four codes: a known one, one with special characters, an unknown one, and one whose
    // payload cannot be decoded. Only the 404 answers may set wrongCode.
    void payloadByCode()
    {
        BackendTestEnv env;
        env.signIn();
        env.backend.payloads.insert("4242", FakeBackend::samplePayload());
        Json noAddress = FakeBackend::samplePayload();
        // The address is a required field, so this payload is found by its code but fails to
        // decode.
        noAddress["payload"]["terminal_info"]["restaurant"].erase("address");
        env.backend.payloads.insert("5353", noAddress);

        bool wrongCode = false;
        auto found = QCoro::waitFor(lookUpPayload("4242", &wrongCode));
        QVERIFY(found && !wrongCode);
        QCOMPARE(found->payload.terminalInfo.restaurant.address, QStringLiteral("Москва, Тверская 1"));
        QCOMPARE(env.backend.requests.last().path, QStringLiteral("/api/v1/payload/4242"));

        // The code is typed freely; it stays one path segment whatever it holds.
        found = QCoro::waitFor(lookUpPayload("42/../x?y#z %", &wrongCode));
        QVERIFY(!found && wrongCode);
        // Taken from the raw path, because a decoded one would hide the difference: "/" became
        // %2F, "?" %3F, "#" %23, the space %20 and "%" %25, so the server sees a single segment.
        QCOMPARE(env.backend.requests.last().rawPath, QStringLiteral("/api/v1/payload/42%2F..%2Fx%3Fy%23z%20%25"));
        wrongCode = false;

        found = QCoro::waitFor(lookUpPayload("0000", &wrongCode));
        QVERIFY(!found && wrongCode);
        QVERIFY(env.navigator->alerts.isEmpty()); // the 404 executor stops the default

        wrongCode = false;
        found = QCoro::waitFor(lookUpPayload("5353", &wrongCode));
        QVERIFY(!found && !wrongCode);
        QTRY_COMPARE(env.navigator->titles(), QStringList{"Не удалось подключиться к интернету"}); // a decoding failure is a network failure
        // Nothing is stored at this point, not even for the code that was found: saving a payload
        // is the caller's step, as in pairingRun().
        QVERIFY(!env.payloads().rootPayload());
        QVERIFY(!service<ToolsStorage>().getStringNullable(ServicePayloads::keyPayload));
    }

    // Checks a good subscription from the request to its effects: the context is applied, a
    // success is counted, the time is noted and the timer for the next subscription runs.
    void subscribeAppliesContext()
    {
        BackendTestEnv env;
        env.terminals().init();
        env.signIn();
        env.pair();
        const auto result = awaitResult(env.terminals().sendSubscribe());
        QVERIFY2(!result.failed(), qPrintable(result.errorText()));
        QCOMPARE((*result.value)->status, 3LL);
        const RecordedRequest post = env.backend.requestsTo("/tasks").last();
        // The path names the plugin's terminal and component, both from the payload. The display's
        // own id travels in the body, so the two must not be swapped.
        QCOMPARE(post.path, QStringLiteral("/api/v1/terminals/pos-terminal-1/components/pos-plugin/tasks"));
        QCOMPARE(post.query.toString(), QStringLiteral("sync=true"));
        QCOMPARE(Json::parse(post.body.toStdString()).dump(),
                 Json({{"method", "dalvi_subscribe"}, {"relative_expiration", 60},
                       {"payload", {{"terminal_id", env.terminals().terminalId().toStdString()}, {"device_name", ""}, {"component_key", "dalvi-app"}}}})
                     .dump());
        QCOMPARE(*service<ServiceAppContext>().payload()->terminalId, QStringLiteral("pos-terminal-1"));
        // The default source of a subscription, used when the caller names none.
        QCOMPARE(env.health->successes, QStringList{"ручной"});
        QVERIFY(env.terminals().subscribedAt());
        QVERIFY(env.terminals().subscriptionTimer() && env.terminals().subscriptionTimer()->isActive());
        QVERIFY(env.logContains(QStringLiteral("sendSubscribe[ручной] старт terminalIdПлагина[pos-terminal-1] componentПлагина[pos-plugin] "
                                               "terminalIdЛокальный[%1]").arg(env.terminals().terminalId())));
        QVERIFY(env.logContains("sendSubscribe[ручной] ответ status[3] elapsedMs["));
        QVERIFY(env.logContains("sendSubscribe[ручной] контекст применен terminalIdКонтекста[pos-terminal-1] currentIikoScreen[OrderScreen] orderOpened[true]"));
        QVERIFY(env.logContains("Запуск таймера подписки через [60] сек последнееОбновление["));
    }

    // The error quotes the result's message if there is one, otherwise the whole result, such as
    // {code: 7, why: x}. With no result the error is the bare name. The mark column describes the
    // same failure as reported to the health service.
    void subscribeFailures_data()
    {
        QTest::addColumn<SubscribeSetUp>("setUp");
        QTest::addColumn<QString>("failure"); // the error text starts with this
        QTest::addColumn<bool>("wholeText"); // ... and is exactly this
        QTest::addColumn<QString>("mark"); // the health error's text starts with this
        QTest::addColumn<bool>("countedAsSuccess");
        QTest::newRow("message") << taskFailsWith(R"({"message":"Плагин недоступен"})") << "FailedSubscribeError: \"Плагин недоступен\"" << true
                                 << "status[5] result[Плагин недоступен]" << false;
        QTest::newRow("object without message") << taskFailsWith(R"({"code":7,"why":"x"})") << "FailedSubscribeError: \"{code: 7, why: x}\"" << true
                                                << "status[5] result[{code: 7, why: x}]" << false;
        QTest::newRow("plain value") << taskFailsWith(R"("timeout")") << "FailedSubscribeError: \"timeout\"" << true << "status[5] result[timeout]" << false;
        QTest::newRow("no result") << taskFailsWith("") << "FailedSubscribeError" << true << "status[5] result[null]" << false;
        QTest::newRow("result null is no result") << taskFailsWith("null") << "FailedSubscribeError" << true << "status[5] result[null]" << false;
        QTest::newRow("server error") << SubscribeSetUp(pluginUnreachable) << "RequestException displayText[Нет связи с плагином]" << false
                                      << "ResponseDetails hasError[true] apiError[" << false;
        // The task itself succeeded, so the health service counts a success and no error mark is
        // expected.
        QTest::newRow("context undecodable") << SubscribeSetUp(contextUndecodable) << "orderOpened: " << false << "" << true;
    }
    void subscribeFailures()
    {
        QFETCH(SubscribeSetUp, setUp);
        QFETCH(QString, failure);
        QFETCH(bool, wholeText);
        QFETCH(QString, mark);
        QFETCH(bool, countedAsSuccess);
        BackendTestEnv env;
        env.terminals().init();
        env.signIn();
        env.pair();
        setUp(env);
        const auto result = awaitResult(env.terminals().sendSubscribe({.showDefaultErrors = false}));
        // Rows whose text goes on with variable details set wholeText to false and are compared by
        // their beginning only.
        QVERIFY(result.failed());
        QVERIFY2(result.errorText().startsWith(failure), qPrintable(result.errorText()));
        if (wholeText)
            QCOMPARE(result.errorText(), failure);
        // Returns early, since the checks below expect a counted error and no timer, the opposite
        // of this row.
        if (countedAsSuccess) {
            // Counted as a success and the timer restarted before the context failed to decode.
            QCOMPARE(env.health->successes.size(), 1);
            QVERIFY(env.terminals().subscriptionTimer()->isActive());
            return;
        }
        QCOMPARE(env.health->errors.size(), 1);
        QVERIFY2(env.health->errors[0].first.startsWith(mark), qPrintable(env.health->errors[0].first));
        QCOMPARE(env.health->errors[0].second, QStringLiteral("ручной"));
        // A null timer, not just a stopped one: a failed first subscription never gets as far as
        // creating it.
        QVERIFY(!env.terminals().subscriptionTimer());
        QVERIFY(!service<ServiceAppContext>().payload());
    }

    // A missing payload is no exception. The call ends normally with an empty result, reports the
    // reason to the health service under the given source, and sends no request.
    void subscribeWithoutPayload()
    {
        BackendTestEnv env;
        env.terminals().init();
        const auto result = awaitResult(env.terminals().sendSubscribe({.source = ServiceTerminals::sourceRabbitReconnect}));
        QVERIFY(!result.failed());
        // Two levels: the task did deliver a value, and that value is an empty optional.
        QVERIFY(!result.value->has_value());
        QCOMPARE(env.health->errors.size(), 1);
        QCOMPARE(env.health->errors[0], qMakePair(QStringLiteral("pluginConnectionData == null"), QStringLiteral("rabbit_reconnect")));
        QVERIFY(env.logContains("sendSubscribe[rabbit_reconnect] пропущен: pluginConnectionData == null"));
        QVERIFY(env.backend.requestsTo("/tasks").isEmpty());
    }

    // A cancel by the user is neither a success nor an error for the health service, and the task
    // ends with its own error type.
    void subscribeCancelled()
    {
        BackendTestEnv env;
        env.terminals().init();
        env.signIn();
        env.pair();
        FakeAnswer slow = FakeAnswer::json(200, QByteArray::fromStdString(env.backend.taskAnswer.dump()));
        slow.delayMs = 1000;
        env.backend.scriptNext("/tasks", slow);
        QTimer::singleShot(100, [] { service<ToolsProgressIndicator>().cancelAttempt(); });
        const auto result = awaitResult(env.terminals().sendSubscribe({.withProgressDialog = true}));
        QVERIFY(result.failedWith<RequestCancelledError>());
        QVERIFY(env.logContains("sendSubscribe[ручной] отменен пользователем elapsedMs["));
        QVERIFY(env.health->errors.isEmpty());
        QTest::qWait(1100); // the late answer is dropped
        QVERIFY(!service<ServiceAppContext>().payload());
        QVERIFY(env.health->successes.isEmpty());
    }

    void pairingRunKeepsSecretsOutOfTheLog()
    {
        BackendTestEnv env;
        // The backend and the app's config get the same password; if they differed, no token would
        // be issued.
        env.backend.password = env.config->password = QStringLiteral("Gr4nt-Pa55word-18c");
        env.backend.payloads.insert("4242", FakeBackend::samplePayload());
        env.backend.connectAnswer = FakeBackend::sampleConnectAnswer("Br0ker-Secret-77", "9468");
        env.terminals().init();
        const auto result = awaitVoid(pairingRun("4242"));
        QVERIFY2(!result.failed(), qPrintable(result.errorText()));
        // A renewal on the way, so the refresh path is scanned as well.
        env.backend.expireTokens();
        // The expired token makes this call fetch a new one before it can succeed, hence the two
        // tokens counted below.
        QVERIFY(!awaitResult(env.terminals().sendSubscribe({.showDefaultErrors = false})).failed());
        QCOMPARE(env.backend.tokensIssued, 2);
        QVERIFY(service<ServiceAppContext>().payload().has_value());

        // Covers each secret of the run: the password for the token request, both access tokens,
        // the refresh token, the broker's password and the settings pin.
        const QStringList secrets{"Gr4nt-Pa55word-18c", "fake-access-1", "fake-access-2", "refresh-fake-access", "Br0ker-Secret-77", "9468"};
        const QStringList lines = env.logLines();
        // Guards the scan below, which would pass without checking anything if the log were empty.
        QVERIFY(lines.size() > 20);
        for (const QString &line : lines) {
            for (const QString &secret : secrets)
                QVERIFY2(!containsSecret(line, secret), qPrintable(QStringLiteral("%1 in: %2").arg(secret, line)));
        }
    }

    // signIn() is left out on purpose, so the token request is part of the count.
    void startupCheckRequestCount()
    {
        BackendTestEnv env;
        env.terminals().init();
        env.pair();
        // The home screen's own check, as the display runs it after the first frame.
        HomeViewModel home;
        home.checkConfig();
        // The steps of the check run in the event loop, so the test waits for the flag to drop
        // before it counts.
        QTRY_VERIFY(!home.isCheckingConfig());
        // A failed step shows an alert carrying what failed.
        QVERIFY2(env.navigator->alerts.isEmpty(), qPrintable(env.navigator->alerts.value(0).debugMessage));
        QCOMPARE(env.backend.requests.size(), 3); // token, connect, subscribe
        // The size type's width depends on the platform, while %lld needs a long long, hence the
        // cast.
        qInfo("HTTP requests of a start-up check: %lld", qlonglong(env.backend.requests.size()));
    }
};

QTEST_GUILESS_MAIN(TestPairingServices)
#include "test_pairing_services.moc"

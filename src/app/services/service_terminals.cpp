/*
 * Keeps the display registered: a connect request yields the stored answer and starts the
 * consumer, and a subscribe task is then renewed from a timer. The request methods are coroutines
 * that may outlive the service, so after a request's wait they check a QPointer before touching
 * members. A successful subscribe ends the current error streak, records its time and hands any
 * context in the answer to the context holder. The timer callback compares that time with a share
 * of the session timeout and either waits another period or subscribes again. Its failures lead to
 * slower retries and, once the streak has lasted long enough, to an alert whose button runs the
 * callback again.
 */
#include "app/services/service_terminals.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QUuid>
#include <cmath>

#include "app/api/request.h"
#include "app/api/request_texts.h"
#include "app/api/terminals_rest_client.h"
#include "app/config/config.h"
#include "app/models/errors/backend_errors.h"
#include "app/services/consumer_starter.h"
#include "app/services/service_app_context.h"
#include "app/services/dialog_navigator.h"
#include "app/services/service_device.h"
#include "app/services/service_payloads.h"
#include "app/services/subscribe_health_marks.h"
#include "support/async/run_detached.h"
#include "support/di/service_registry.h"
#include "support/libs/logger/logger.h"
#include "app/services/stored_record.h"
#include "support/tools/tools_storage.h"
#include "support/utils/log_value_text.h"
#include "support/utils/json_secrets.h"
#include "support/wrappers/wrapper_package_info.h"

namespace {
SubscribeHealthMarks &health() { return service<SubscribeHealthMarks>(); }

QString isoOrNull(const std::optional<QDateTime> &time)
{
    return time ? time->toString(Qt::ISODateWithMs) : QStringLiteral("null");
}

QString valueText(const Json &value) { return mapText(value); }
} // namespace

ServiceTerminals::ServiceTerminals(QObject *parent) : QObject(parent) {}

ServiceTerminals::~ServiceTerminals() { onDispose(); }

// Restores the last connect answer, so the settings PIN and the timer callback have data before a
// new connect is made. A stored terminal id that is empty counts as missing: a new one is made and
// written back at once, so later starts reuse it.
void ServiceTerminals::init()
{
    auto &storage = service<ToolsStorage>();
    _connectData = readStoredRecord(keyStorage, [](const Json &json) { return ConnectResponse::fromJson(json); });
    _terminalId = storage.getStringNullable(keyTerminalId).value_or(QString());
    if (_terminalId.isEmpty()) {
        _terminalId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        storage.putString(keyTerminalId, _terminalId);
    }
}

// Collects the attributes one by one; the device name, terminal id and terminal group are left out
// when empty, never sent as blanks. The group comes from the pairing payload, so a display without
// one connects without that attribute.
QCoro::Task<ConnectData> ServiceTerminals::buildConnectData()
{
    ConnectData data;
    data.attributes.emplace_back(QStringLiteral("Device.os"), QStringLiteral("windows"));
    const QString deviceName = co_await service<ServiceDevice>().getDeviceName();
    if (!deviceName.isEmpty())
        data.attributes.emplace_back(QStringLiteral("Device.name"), deviceName);
    try {
        registry().get<WrapperPackageInfo>()->getVersion();
    } catch (const std::exception &e) {
        logE(QStringLiteral("Connect: не удалось прочитать версию приложения"), QString::fromUtf8(e.what()));
        logI(QStringLiteral("Connect: версия приложения недоступна, атрибут App.*.Version пропущен"));
    }
    if (!_terminalId.isEmpty())
        data.attributes.emplace_back(QStringLiteral("Device.DeviceGuid"), _terminalId);
    const auto &payload = service<ServicePayloads>().rootPayload();
    if (payload && !payload->payload.terminalInfo.terminalGroup.id.isEmpty())
        data.attributes.emplace_back(QStringLiteral("Iiko.Terminal.Group.Id"), payload->payload.terminalInfo.terminalGroup.id);
    co_return data;
}

QCoro::Task<ConnectResponse> ServiceTerminals::sendConnect(bool isShowDefaultErrors)
{
    // The pointer turns null when the service is destroyed, which is how the code after the
    // request's wait learns that the members are gone.
    QPointer<ServiceTerminals> self(this);
    const ConnectData data = co_await buildConnectData();
    const QString componentKey = registry().get<Config>()->componentKey();
    auto request = Request<ConnectResponse>::create(service<TerminalsRestClient>().sendConnect(componentKey, data, _terminalId), true,
                                                    isShowDefaultErrors);
    request->withProgressDialog();
    const auto details = co_await request->send();
    if (!self)
        throw RequestCancelledError();
    if (!details.hasError && details.response) {
        // The answer is stored before the consumer starts. If startListen fails, the exception
        // reaches the caller, but the new connect data stays in memory and in storage.
        setData(*details.response);
        co_await service<ConsumerStarter>().startListen(details.response->rabbitMqConfig);
        co_return *details.response;
    }
    throwRequestFailure(details, QStringLiteral("Failed terminals connect"));
}

// Memory and storage change together here: an answer overwrites the stored record, and none
// removes it. The password and settings PIN keys are taken out of the copy that is logged, so a
// new secret field in the answer needs its key added to that list.
void ServiceTerminals::setData(const std::optional<ConnectResponse> &response)
{
    logI(QStringLiteral("Вызван ")
         + (response ? mapText(jsonsecrets::withoutKeys(response->toJson(), {QStringLiteral("password"), QStringLiteral("settings_pin")}))
                     : QStringLiteral("null")));
    _connectData = response;
    auto &storage = service<ToolsStorage>();
    if (response)
        storage.putString(keyStorage, response->toJsonString());
    else
        storage.remove(keyStorage);
}

void ServiceTerminals::updateConfig(const TerminalConfigData &data)
{
    logI(QStringLiteral("data [") + mapText(jsonsecrets::withoutKeys(data.toJson(), {QStringLiteral("settings_pin")})) + QLatin1Char(']'));
    // Without a connect answer there is nothing to attach settings to, so they are dropped and not
    // kept for a later connect.
    if (!_connectData)
        return;
    // The settings are replaced as a whole, not merged: a field missing from the new data does not
    // keep its former value. After a restart, init() brings back the settings of the stored
    // answer.
    TerminalConfig fresh;
    fresh.data.emplace(data);
    _connectData->config = std::move(fresh); // a copy of the answer with new settings; the stored one stays
}

// A PIN from the current connect settings wins; the configured default applies when the answer,
// its settings or the PIN itself is absent.
QString ServiceTerminals::getSettingsPin() const
{
    if (_connectData && _connectData->config.data && _connectData->config.data->settingsPin)
        return *_connectData->config.data->settingsPin;
    return registry().get<Config>()->defaultSettingsPin();
}

// Forgets the connect answer and stops the renewal, but keeps the terminal id, so the next connect
// presents the same display.
void ServiceTerminals::clear()
{
    setData(std::nullopt);
    cancelSubscriptionTimer();
    _subscriptionErrorSince.reset();
}

// Also run by the destructor, so it has to work when called twice. It leaves the connect answer
// and the stored values alone, unlike clear().
void ServiceTerminals::onDispose()
{
    cancelSubscriptionTimer();
    _subscriptionErrorSince.reset();
    _isSubscriptionErrorPopupShown = false;
}

// ---- subscribe ----

QCoro::Task<std::optional<TaskResponse>> ServiceTerminals::sendSubscribe() { return sendSubscribe(SubscribeOptions{}); }

// Takes the options by value: the coroutine's own copy keeps the source reference below valid
// across every wait, even when the caller passed a temporary.
QCoro::Task<std::optional<TaskResponse>> ServiceTerminals::sendSubscribe(SubscribeOptions options)
{
    const QString &source = options.source;
    QPointer<ServiceTerminals> self(this);
    const QString deviceName = co_await service<ServiceDevice>().getDeviceName();
    if (!self)
        co_return std::nullopt;
    const auto &payload = service<ServicePayloads>().rootPayload();
    // A missing pairing payload is marked as an error for the health monitor but returned as an
    // empty result, not thrown. The timer callback therefore goes on at its normal period and
    // starts no error streak.
    if (!payload) {
        logE(QStringLiteral("sendSubscribe[%1] пропущен: pluginConnectionData == null").arg(source));
        health().markSubscribeError(QStringLiteral("pluginConnectionData == null"), source);
        co_return std::nullopt;
    }
    // Copied, because the stored payload may be replaced while the request is awaited.
    const Connection connection = payload->payload.connection;
    QElapsedTimer elapsed;
    elapsed.start();
    logI(QStringLiteral("sendSubscribe[%1] старт terminalIdПлагина[%2] componentПлагина[%3] terminalIdЛокальный[%4]")
             .arg(source, connection.terminalId, connection.componentName, _terminalId));

    // Two terminal ids are in play: the display's own goes into the task body, while the one from
    // the pairing payload is passed to sendTask with the component name.
    TaskData task;
    task.payload.terminalId = _terminalId;
    task.payload.deviceName = deviceName;
    task.payload.componentKey = registry().get<Config>()->componentKey();
    auto request = Request<TaskResponse>::create(
        service<TerminalsRestClient>().sendTask(connection.componentName, task, true, connection.terminalId), true, options.showDefaultErrors);
    if (options.withProgressDialog)
        request->withProgressDialog();
    const auto details = co_await request->send();
    if (!self)
        throw RequestCancelledError();

    // Tested before the error branch, so a cancelled request is not marked here as a subscribe
    // error.
    if (details.isSkipped()) {
        // The user cancelled the overlay: no answer will come, but the caller must not wait for ever.
        logI(QStringLiteral("sendSubscribe[%1] отменен пользователем elapsedMs[%2]").arg(source).arg(elapsed.elapsed()));
        throw RequestCancelledError();
    }
    if (details.hasError || !details.response) {
        logE(QStringLiteral("sendSubscribe[%1] ошибка запроса elapsedMs[%2] details[%3]").arg(source).arg(elapsed.elapsed()).arg(details.toString()));
        health().markSubscribeError(details.toString(), source);
        throwRequestFailure(details, QStringLiteral("Failed terminals connect"));
    }

    const TaskResponse answer = *details.response;
    // "result": null is no result, on the failure path as on the success path.
    const bool hasResult = answer.result && !answer.result->is_null();
    logI(QStringLiteral("sendSubscribe[%1] ответ status[%2] elapsedMs[%3]").arg(source).arg(answer.status).arg(elapsed.elapsed()));
    // A request that went through can still carry a task that did not complete. Any other status
    // is a failure: the error takes the result's "message" value if there is one, otherwise the
    // whole result as text, and no text at all when the result is absent or null.
    if (answer.status != TaskResponse::statusCompleted) {
        std::optional<QString> message;
        if (hasResult) {
            const Json &result = *answer.result;
            if (result.is_object() && result.contains("message"))
                message = valueText(result["message"]);
            else
                message = valueText(result);
        }
        const QString status = QStringLiteral("status[%1] result[%2]").arg(answer.status).arg(message.value_or(QStringLiteral("null")));
        logE(QStringLiteral("sendSubscribe[%1] завершился неуспешно по статусу ").arg(source) + status);
        health().markSubscribeError(status, source);
        throw FailedSubscribeError(message);
    }

    // The bookkeeping comes before the context is applied. If reading the context throws, the
    // subscribe still counts as made, and a requested timer is already running.
    _subscriptionErrorSince.reset();
    health().markSubscribeSuccess(source);
    updateSubscribedAt();
    if (options.restartTimerOnSuccess)
        startSubscriptionTimer();
    if (hasResult)
        applyContext(*answer.result, source);
    co_return answer;
}

void ServiceTerminals::updateSubscribedAt() { _subscribedAt = _now(); }

void ServiceTerminals::cancelSubscriptionTimer()
{
    if (_subscriptionTimer) {
        _subscriptionTimer->stop();
        _subscriptionTimer.reset();
    }
}

// Holds at most one timer, since a new start drops the pending one. Being single-shot, it has to
// be armed again after each run, so ticks do not pile up behind a slow subscribe.
void ServiceTerminals::startOneShot(std::chrono::milliseconds delay)
{
    cancelSubscriptionTimer();
    _subscriptionTimer = std::make_unique<QTimer>();
    _subscriptionTimer->setSingleShot(true);
    connect(_subscriptionTimer.get(), &QTimer::timeout, this,
            [this] { runDetached(_onSubscriptionTimerFire(), QStringLiteral("ServiceTerminals.subscriptionTimer")); });
    _subscriptionTimer->start(delay);
}

void ServiceTerminals::startSubscriptionTimer()
{
    cancelSubscriptionTimer();
    logI(QStringLiteral("Запуск таймера подписки через [%1] сек последнееОбновление[%2]")
             .arg(std::chrono::duration_cast<std::chrono::seconds>(_period).count())
             .arg(isoOrNull(_subscribedAt)));
    startOneShot(_period);
}

QCoro::Task<> ServiceTerminals::_onSubscriptionTimerFire()
{
    // Returns without arming the timer again, so the renewal stops here until something else
    // starts it, such as a successful subscribe with restartTimerOnSuccess set.
    if (!_connectData) {
        logE(QStringLiteral("_onSubscriptionTimerFire пропущен: connectData == null"));
        co_return;
    }
    QPointer<ServiceTerminals> self(this);
    std::exception_ptr failure;
    try {
        long long timeout = defaultSessionTimeoutMinutes;
        if (_connectData->config.data && _connectData->config.data->sessionTimeoutMinutes)
            timeout = *_connectData->config.data->sessionTimeoutMinutes;
        // Rounded to the nearest minute, halves away from zero.
        const long long m = std::llround(double(timeout) * subscribeThreshold);
        // The oldest subscribe time that still counts as current. With the default timeout, 240 *
        // 0.75 gives 180 minutes, so the threshold lies 10800 seconds back; a timeout of 5 gives
        // 3.75, rounded to 4 minutes.
        const QDateTime threshold = _now().addSecs(-m * 60);
        logI(QStringLiteral("_onSubscriptionTimerFire таймаутСессииМинут[%1] порогВремени[%2] последнееОбновление[%3]")
                 .arg(m)
                 .arg(threshold.toString(Qt::ISODateWithMs), isoOrNull(_subscribedAt)));
        // A time exactly on the threshold is still current. When no subscribe has succeeded yet
        // there is no time to compare, and the request is sent at once.
        if (_subscribedAt && *_subscribedAt >= threshold) {
            logI(QStringLiteral("_onSubscriptionTimerFire пропуск sendSubscribe: подписка еще актуальна"));
            startSubscriptionTimer();
            co_return;
        }
        // The restart is switched off because this method arms the timer itself, which also covers
        // the empty result returned when there is no pairing payload.
        co_await sendSubscribe({.showDefaultErrors = false, .restartTimerOnSuccess = false, .source = sourceTimer});
        if (!self)
            co_return;
        startSubscriptionTimer();
    } catch (...) {
        // Only saved here, because C++ does not allow co_await inside a catch handler; the
        // recovery below has to wait on the alert.
        failure = std::current_exception();
    }
    if (!failure || !self)
        co_return;
    const AnyError error = AnyError::of(failure);
    // A failure that sendSubscribe has already marked under the timer source is marked a second
    // time under the callback source, so the two counts overlap.
    health().markSubscribeError(error.text, sourceTimerCallback);
    logE(QStringLiteral("_onSubscriptionTimerFire завершился с ошибкой, включаем восстановление"), error.text);
    co_await _handleSubscriptionTimerError(error);
}

// The first failure opens the streak, and later ones measure from it until a successful subscribe
// clears it. With the default 5-minute retry and requests that fail at once, failures fall at 0,
// 5, 10 and so on, and the one at 60 minutes (3600000 ms) reaches the limit and goes to the alert.
QCoro::Task<> ServiceTerminals::_handleSubscriptionTimerError(AnyError error)
{
    if (!_subscriptionErrorSince)
        _subscriptionErrorSince = _now();
    const qint64 elapsedMs = _subscriptionErrorSince->msecsTo(_now());
    const qint64 limitMinutes = errorStreakLimit.count();
    if (elapsedMs >= limitMinutes * 60 * 1000) {
        logE(QStringLiteral("Ошибка _onSubscriptionTimerFire не устранена за [%1] минут, показываем popup").arg(limitMinutes));
        co_await _showSubscriptionErrorPopup(error);
        co_return;
    }
    cancelSubscriptionTimer();
    logI(QStringLiteral("Восстановление _onSubscriptionTimerFire: повтор через [%1] минут elapsedМинут[%2] лимитМинут[%3]")
             .arg(std::chrono::duration_cast<std::chrono::minutes>(_retryDelay).count())
             .arg(elapsedMs / 60000)
             .arg(limitMinutes));
    startOneShot(_retryDelay);
}

QCoro::Task<> ServiceTerminals::_showSubscriptionErrorPopup(AnyError error)
{
    // One alert at a time: a failure that arrives while it is open adds neither a second alert nor
    // a timer.
    if (_isSubscriptionErrorPopupShown)
        co_return;
    DialogNavigator *navigator = dialogNavigator();
    // With no view to show the alert on, the retry is armed instead. The streak is kept, so the
    // next failure comes straight back here.
    if (!navigator || !navigator->hasCurrentView()) {
        logE(QStringLiteral("Не удалось показать popup: отсутствует контекст"));
        startOneShot(_retryDelay);
        co_return;
    }
    QPointer<ServiceTerminals> self(this);
    cancelSubscriptionTimer(); // the alert carries the retry; nothing runs by itself meanwhile
    _isSubscriptionErrorPopupShown = true;
    // Shared with the button callback, which is handed to the navigator and may outlive this
    // coroutine's frame; a plain local could be gone by the time it is pressed.
    auto repeatPressed = std::make_shared<bool>(false);
    AlertRequest alert;
    alert.title = RequestTexts::errorUnknown();
    alert.buttonText = RequestTexts::alertRepeat();
    alert.isError = true;
    alert.debugMessage = error.text;
    alert.barrierDismissible = false;
    alert.onButton = [repeatPressed] { *repeatPressed = true; };
    try {
        co_await navigator->showAlert(std::move(alert));
    } catch (...) {
    }
    if (!self)
        co_return;
    // Cleared before the repeat starts, or the guard at the top would swallow the repeat's own
    // failure. The streak start is not cleared, so a single failed repeat is enough to show the
    // alert again.
    _isSubscriptionErrorPopupShown = false;
    // The repeat runs once the alert is gone, so a failing repeat can bring it back.
    if (*repeatPressed)
        runDetached(_onSubscriptionTimerFire(), QStringLiteral("ServiceTerminals.subscriptionErrorPopup"));
}

void ServiceTerminals::applyContext(const Json &result, const QString &source)
{
    // Straight to the holder: the broker filters and their last creation time do not apply here.
    AppContext context = AppContext::fromJson(result);
    // The texts for the log are taken now because the context is moved into the holder below. An
    // order flag that is absent is logged as "null", distinct from "false".
    const QString terminalId = context.terminalId.value_or(QStringLiteral("null"));
    const QString screen = context.currentIikoScreen.value_or(QStringLiteral("null"));
    const QString opened = context.orderOpened ? (*context.orderOpened ? QStringLiteral("true") : QStringLiteral("false")) : QStringLiteral("null");
    service<ServiceAppContext>().setContext(std::move(context));
    logI(QStringLiteral("sendSubscribe[%1] контекст применен terminalIdКонтекста[%2] currentIikoScreen[%3] orderOpened[%4]")
             .arg(source, terminalId, screen, opened));
}

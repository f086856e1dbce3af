/*
 * Runs two pairing sequences as coroutines over the token, terminals and payload services. The
 * start-up check turns each step's exception into a value, skips the steps after the first failure
 * and hands that failure to an alert or a retry timer. The typed-code sequence is split: the first
 * half gets a token and sends the request, and the response handler starts the second, which
 * confirms, stores, connects and subscribes. An await can outlast the pairing object or the
 * dialog, so they are checked again before further use.
 */
#include "app/services/service_pairing.h"

#include <QScopeGuard>

#include "app/api/payloads_rest_client.h"
#include "app/api/request.h"
#include "app/api/request_texts.h"
#include "app/services/dialog_navigator.h"
#include "app/services/error_reporter.h"
#include "app/services/service_auth.h"
#include "app/services/service_payloads.h"
#include "app/services/service_terminals.h"
#include "branding/translate/app_translates.h"
#include "branding/translate/fill_placeholders.h"
#include "support/async/run_detached.h"
#include "support/di/service_registry.h"
#include "support/libs/logger/logger.h"
#include "support/libs/rest/any_error.h"
#include "support/tools/tools_navigator.h"

namespace {
// The failure of one awaited step, null when it succeeded. Wrapped: a task
// cannot carry a bare exception_ptr as its value.
struct StepOutcome {
    std::exception_ptr failure;
};

// Awaits the step, drops its value and hands back what it threw. C++ forbids co_await inside a
// catch block, so the exception becomes a value and the caller can await the alert afterwards.
template <class T> QCoro::Task<StepOutcome> failureOf(QCoro::Task<T> step)
{
    try {
        co_await std::move(step);
    } catch (...) {
        co_return StepOutcome{std::current_exception()};
    }
    co_return StepOutcome{};
}

void report(const AnyError &error)
{
    if (registry().isRegistered<ErrorReporter>())
        service<ErrorReporter>().captureException(error, error.stackTrace);
}
} // namespace

ServicePairing::ServicePairing(QObject *parent) : QObject(parent)
{
    _checkRetry.setSingleShot(true);
    connect(&_checkRetry, &QTimer::timeout, this, &ServicePairing::checkConfig);
}

void ServicePairing::setCheckingConfig(bool checking)
{
    if (_isCheckingConfig == checking)
        return;
    _isCheckingConfig = checking;
    emit checkingConfigChanged();
}

void ServicePairing::checkConfig()
{
    if (_isCheckingConfig)
        return;
    // This run replaces a retry still waiting, which would otherwise start another check later.
    _checkRetry.stop();
    runDetached(runCheckConfig(), QStringLiteral("ServicePairing.checkConfig"));
}

QCoro::Task<> ServicePairing::runCheckConfig()
{
    QPointer<ServicePairing> self(this);
    setCheckingConfig(true);
    // Runs on each way out, the early return included. The flag stays true until alertAndRetry has
    // ended, so a checkConfig called directly from there would return at once; the repeat goes
    // through the event loop instead.
    const auto done = qScopeGuard([&self] {
        if (self)
            self->setCheckingConfig(false);
    });

    if (!service<ServicePayloads>().rootPayload()) {
        // Pairing by code belongs to the connect dialog, which cannot be dismissed here.
        logI(QStringLiteral("Нет данных подключения: ждём код подключения"));
        // The navigator is a parameter, not a capture: parameters are copied into the coroutine
        // frame, while captures would die with the temporary lambda.
        if (DialogNavigator *navigator = dialogNavigator(); navigator && navigator->hasCurrentView())
            runDetached([](DialogNavigator *n) -> QCoro::Task<> { co_await n->showDialog(QStringLiteral("connect"), false); }(navigator),
                        QStringLiteral("ServicePairing.checkConfig"));
        co_return;
    }
    std::exception_ptr failure;
    QString failedText;
    if (!service<ServiceAuth>().isContainsToken()) {
        failure = (co_await failureOf(service<ServiceAuth>().getNewToken(true))).failure;
        failedText = QStringLiteral("Failed get new token");
    }
    // After a failed token both connect and subscribe are skipped, and failedText keeps the token
    // step's text. It is set after a success too, but read only when failure is non-null.
    if (self && !failure) {
        // false turns off the request's own alerts, since alertAndRetry handles this failure.
        failure = (co_await failureOf(service<ServiceTerminals>().sendConnect(false))).failure;
        failedText = QStringLiteral("Failed connect to terminals");
    }
    if (self && !failure) {
        failure = (co_await failureOf(service<ServiceTerminals>().sendSubscribe({.showDefaultErrors = false}))).failure;
        failedText = QStringLiteral("Failed subscribe to updates");
    }
    if (self && failure) {
        logE(failedText, AnyError::of(failure).text);
        co_await alertAndRetry(failure);
    }
}

QCoro::Task<> ServicePairing::alertAndRetry(std::exception_ptr error)
{
    const AnyError failure = AnyError::of(error);
    report(failure);
    DialogNavigator *navigator = dialogNavigator();
    if (!navigator || !navigator->hasCurrentView()) {
        // Nobody could press a repeat button: try again later rather than stay unpaired.
        logI(QStringLiteral("Проверка подключения повторится через %1 с").arg(retryWithoutAlert.count() / 1000));
        _checkRetry.start(retryWithoutAlert);
        co_return;
    }
    QPointer<ServicePairing> self(this);
    // Shared with the button callback, which may be kept longer than this coroutine lives.
    auto repeatPressed = std::make_shared<bool>(false);
    AlertRequest alert;
    alert.title = RequestTexts::errorUnknown();
    alert.buttonText = RequestTexts::alertRepeat();
    alert.isError = true;
    alert.debugMessage = failure.text;
    alert.barrierDismissible = false;
    alert.onButton = [repeatPressed] { *repeatPressed = true; };
    try {
        co_await navigator->showAlert(std::move(alert));
    } catch (...) {
    }
    // The repeat starts once the alert is gone, so a failing repeat can bring it back.
    if (self && *repeatPressed)
        QTimer::singleShot(0, self, &ServicePairing::checkConfig);
}

QString ServicePairing::confirmMessage(const QString &restaurant)
{
    return fillPlaceholders(toString(AppTranslates::connectConfirmMessage), {restaurant});
}

QCoro::Task<> ServicePairing::handleCode(QString code, CodeDialog dialog)
{
    QPointer<ServicePairing> self(this);
    if (!service<ServiceAuth>().isContainsToken()) {
        try {
            co_await service<ServiceAuth>().getNewToken(true);
        } catch (...) {
            // The token request shows nothing of its own; the dialog stays as it is.
            const AnyError error = AnyError::current();
            logE(QStringLiteral("Failed get new token"), error.text);
            report(error);
            co_return;
        }
        // The dialog may have closed while the token was fetched; the code is then dropped unsent.
        if (!self || !dialog.shown())
            co_return;
    }
    auto request = Request<RootPayload>::create(service<PayloadsRestClient>().getPayload(code), false, true);
    request->withProgressDialog();
    // A living dialog is enough to go on here; shown() is asked after the confirmation, before
    // anything is stored.
    request->onResponse([self, dialog](const RootPayload &payload) {
        if (self && dialog.alive())
            runDetached(self->onResponsePayload(payload, dialog), QStringLiteral("DialogConnect.onResponsePayload"));
    });
    request->onErrorApi(
        [dialog](const RequestException &) {
            if (dialog.shown() && dialog.onCodeRefused)
                dialog.onCodeRefused();
        },
        404);
    // The shared_ptr parameter keeps the request alive in the detached coroutine until send()
    // finishes, since the local pointer goes when handleCode returns.
    runDetached([](std::shared_ptr<Request<RootPayload>> r) -> QCoro::Task<> { co_await r->send(); }(request),
                QStringLiteral("DialogConnect.handleCode"));
}

// Touches no member after an await, so it needs no QPointer to the service; added code that does
// would need one.
QCoro::Task<> ServicePairing::onResponsePayload(RootPayload rootPayload, CodeDialog dialog)
{
    DialogNavigator *navigator = dialogNavigator();
    if (!navigator)
        co_return;
    AlertRequest confirm;
    confirm.title = toString(AppTranslates::connectConfirmTitle);
    confirm.message = confirmMessage(rootPayload.payload.terminalInfo.restaurant.name);
    confirm.buttonText = toString(AppTranslates::connectConfirmAccept);
    confirm.onButtonTapResult = QStringLiteral("true");
    confirm.secondaryButtonText = toString(AppTranslates::buttonCancel);
    confirm.isError = false;
    const QVariant answer = co_await navigator->showAlert(std::move(confirm));
    // Declined, or the dialog went away meanwhile: nothing is stored, the dialog stays for another code.
    if (!dialog.shown() || !isConfirmed(answer))
        co_return;
    // Stored before connecting because sendSubscribe returns none without a stored payload. If
    // connect fails, the next checkConfig finds the payload and tries to connect instead of
    // opening the connect dialog.
    service<ServicePayloads>().setData(rootPayload);
    try {
        co_await service<ServiceTerminals>().sendConnect();
    } catch (...) {
        co_return; // the runner's alert is shown; the payload stays stored
    }
    if (!dialog.shown())
        co_return;
    // Detached so that the status dialog opens without waiting for the subscribe answer.
    runDetached(
        []() -> QCoro::Task<> {
            co_await service<ServiceTerminals>().sendSubscribe({.withProgressDialog = true});
        }(),
        QStringLiteral("DialogConnect.sendSubscribe"));
    // Every route above the home screen goes, the connect dialog with them.
    service<ToolsNavigator>().clearBackStack();
    navigator->clearBackStack();
    if (navigator->hasCurrentView())
        runDetached([](DialogNavigator *n) -> QCoro::Task<> { co_await n->showDialog(QStringLiteral("status"), true); }(navigator),
                    QStringLiteral("DialogConnect.status"));
}

#include "ui/service/dialog_connect_model.h"

#include <QPointer>

#include "app/api/payloads_rest_client.h"
#include "app/api/request.h"
#include "app/services/dialog_navigator.h"
#include "app/services/error_reporter.h"
#include "app/services/service_auth.h"
#include "app/services/service_payloads.h"
#include "app/services/service_terminals.h"
#include "branding/translate/app_translates.h"
#include "support/async/run_detached.h"
#include "support/libs/logger/logger.h"
#include "support/libs/rest/any_error.h"
#include "support/tools/tools_navigator.h"
#include "ui/dialog_host.h"
#include "ui/dialog_route.h"
#include "branding/translate/fill_placeholders.h"

void DialogConnectModel::setCode(const QString &code)
{
    if (code == _code && !_isCodeError)
        return;
    _code = code;
    _isCodeError = false;
    emit changed();
}

QString DialogConnectModel::errorText() const
{
    return _isCodeError ? toString(AppTranslates::dialogConnectErrorCode) : QString();
}

void DialogConnectModel::setCodeError(bool error)
{
    _isCodeError = error;
    emit changed();
}

bool DialogConnectModel::isShown() const
{
    auto *route = qobject_cast<DialogRoute *>(parent());
    return !route || !route->closing();
}

QString DialogConnectModel::confirmMessage(const QString &restaurant)
{
    return fillPlaceholders(toString(AppTranslates::connectConfirmMessage), {restaurant});
}

QCoro::QmlTask DialogConnectModel::accept() { return onButtonTap(); }

QCoro::Task<> DialogConnectModel::onButtonTap()
{
    if (_code.isEmpty())
        co_return;
    co_await handleCode(_code);
}

QCoro::Task<> DialogConnectModel::handleCode(QString code)
{
    QPointer<DialogConnectModel> self(this);
    if (!service<ServiceAuth>().isContainsToken()) {
        try {
            co_await service<ServiceAuth>().getNewToken(true);
        } catch (...) {
            // The token request shows nothing of its own; the dialog stays as it is.
            const AnyError error = AnyError::current();
            logE(QStringLiteral("Failed get new token"), error.text);
            if (registry().isRegistered<ErrorReporter>())
                service<ErrorReporter>().captureException(error, error.stackTrace);
            co_return;
        }
        if (!self || !isShown())
            co_return;
    }
    auto request = Request<RootPayload>::create(service<PayloadsRestClient>().getPayload(code), false, true);
    request->withProgressDialog();
    request->onResponse([self](const RootPayload &payload) {
        if (self)
            runDetached(self->onResponsePayload(payload), QStringLiteral("DialogConnect.onResponsePayload"));
    });
    request->onErrorApi(
        [self](const RequestException &) {
            if (self && self->isShown())
                self->setCodeError(true);
        },
        404);
    runDetached([](std::shared_ptr<Request<RootPayload>> r) -> QCoro::Task<> { co_await r->send(); }(request),
                QStringLiteral("DialogConnect.handleCode"));
}

QCoro::Task<> DialogConnectModel::onResponsePayload(RootPayload rootPayload)
{
    QPointer<DialogConnectModel> self(this);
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
    if (!self || !isShown() || !isConfirmed(answer))
        co_return;
    service<ServicePayloads>().setData(rootPayload);
    try {
        co_await service<ServiceTerminals>().sendConnect();
    } catch (...) {
        co_return; // the runner's alert is shown; the payload stays stored
    }
    if (!self || !isShown())
        co_return;
    runDetached(
        []() -> QCoro::Task<> {
            co_await service<ServiceTerminals>().sendSubscribe({.withProgressDialog = true});
        }(),
        QStringLiteral("DialogConnect.sendSubscribe"));
    service<ToolsNavigator>().clearBackStack();
    if (registry().isRegistered<DialogHost>())
        service<DialogHost>().clearBackStack();
    if (navigator->hasCurrentView())
        runDetached([](DialogNavigator *n) -> QCoro::Task<> { co_await n->showDialog(QStringLiteral("status"), true); }(navigator),
                    QStringLiteral("DialogConnect.status"));
}

/*
 * Carries the typed code from the dialog to ServicePairing and brings a refusal back as an error
 * flag. The accept button runs onButtonTap(), which ignores an empty code, and handleCode() then
 * awaits the service with two callbacks into this model. Each state change emits the one shared
 * changed() signal.
 */
#include "ui/service/dialog_connect_model.h"

#include <QPointer>

#include "app/services/service_pairing.h"
#include "branding/translate/app_translates.h"
#include "support/di/service_registry.h"
#include "ui/shell/dialog_route.h"

void DialogConnectModel::setCode(const QString &code)
{
    // The same code still passes while an error is showing, so that the error gets cleared.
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

QString DialogConnectModel::confirmMessage(const QString &restaurant) { return ServicePairing::confirmMessage(restaurant); }

QCoro::QmlTask DialogConnectModel::accept() { return onButtonTap(); }

QCoro::Task<> DialogConnectModel::onButtonTap()
{
    if (_code.isEmpty())
        co_return;
    co_await handleCode(_code);
}

QCoro::Task<> DialogConnectModel::handleCode(QString code)
{
    // The callbacks may run after the dialog is destroyed, so they check this guarded pointer
    // instead of using a bare this.
    QPointer<DialogConnectModel> self(this);
    ServicePairing::CodeDialog dialog{
        this,
        [self] { return self && self->isShown(); },
        [self] {
            if (self)
                self->setCodeError(true);
        },
    };
    co_await service<ServicePairing>().handleCode(std::move(code), std::move(dialog));
}

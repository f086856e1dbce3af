/*
 * Runs the service flows as coroutines over the dialog navigator: settings() asks for the PIN if
 * one is set, then opens the connect or the status dialog depending on whether a root payload
 * exists. The status dialog's button starts unlink(), which confirms, clears the stored state and
 * ends at the connect dialog. The dialogs are opened by the names given in registerDialogs(), so
 * the strings in both places must match. After an awaited answer that leads to further steps, the
 * flows check the current view again.
 */
#include "ui/service/service_menu.h"

#include "app/services/service_app_context.h"
#include "app/services/service_payloads.h"
#include "app/services/service_terminals.h"
#include "branding/translate/app_translates.h"
#include "branding/translate/fill_placeholders.h"
#include "support/async/run_detached.h"
#include "support/di/service_registry.h"
#include "support/tools/tools_navigator.h"
#include "ui/shell/dialog_host.h"
#include "ui/service/dialog_connect_model.h"
#include "ui/service/dialog_settings_pin_model.h"
#include "ui/shell/widget_alert_model.h"

namespace {
QString restaurantName()
{
    // Without a root payload the name is empty, so callers need no check of their own.
    const auto &root = service<ServicePayloads>().rootPayload();
    return root ? root->payload.terminalInfo.restaurant.name : QString();
}
} // namespace

AlertRequest ServiceMenu::statusAlert()
{
    const auto &root = service<ServicePayloads>().rootPayload();
    AlertRequest alert;
    alert.title = toString(AppTranslates::connectSuccessTitle);
    // The values are passed in order: terminal id first, restaurant name second.
    alert.message = fillPlaceholders(toString(AppTranslates::connectSuccessMessage),
                                     {root ? root->payload.terminalInfo.terminal.id : QString(), restaurantName()});
    alert.buttonText = toString(AppTranslates::connectSuccessAction);
    alert.isError = false;
    // The status dialog closes, then the unlink flow asks for confirmation.
    alert.onButton = [] { runDetached(unlink(), QStringLiteral("DialogStatus.onButtonTap")); };
    return alert;
}

void ServiceMenu::registerDialogs(DialogHost &host)
{
    host.registerDialog(QStringLiteral("connect"), [] {
        return std::pair<QString, QObject *>{QStringLiteral("DialogConnect"), new DialogConnectModel};
    });
    host.registerDialog(QStringLiteral("settings_pin"), [] {
        return std::pair<QString, QObject *>{QStringLiteral("DialogSettingsPin"), new DialogSettingsPinModel};
    });
    // statusAlert() is called inside the factory, so its texts come from the payload present when
    // the dialog is created, not at registration.
    host.registerDialog(QStringLiteral("status"), [] {
        return std::pair<QString, QObject *>{QStringLiteral("WidgetAlert"), new WidgetAlertModel(statusAlert())};
    });
}

QCoro::Task<> ServiceMenu::settings()
{
    DialogNavigator *navigator = dialogNavigator();
    if (!navigator || !navigator->hasCurrentView())
        co_return;
    // An empty PIN means no PIN dialog at all; the flow goes straight on.
    if (!service<ServiceTerminals>().getSettingsPin().isEmpty()) {
        const QVariant pin = co_await navigator->showDialog(QStringLiteral("settings_pin"), true);
        // The view can disappear while the dialog is awaited, so it is checked again along with
        // the answer.
        if (!isConfirmed(pin) || !navigator->hasCurrentView())
            co_return;
    }
    // The payload is looked up only after the PIN step, so a change made while that dialog was
    // open is taken into account.
    if (!service<ServicePayloads>().rootPayload())
        co_await navigator->showDialog(QStringLiteral("connect"), true);
    else
        co_await navigator->showDialog(QStringLiteral("status"), true);
}

void ServiceMenu::openSettings() { runDetached(settings(), QStringLiteral("ServiceMenu.openSettings")); }

QCoro::Task<> ServiceMenu::unlink()
{
    DialogNavigator *navigator = dialogNavigator();
    if (!navigator || !navigator->hasCurrentView())
        co_return;
    AlertRequest confirm;
    confirm.title = toString(AppTranslates::disconnectTitle);
    // The restaurant's name has to be read here, before the payload is cleared below.
    confirm.message = fillPlaceholders(toString(AppTranslates::disconnectMessage), {restaurantName()});
    confirm.buttonText = toString(AppTranslates::disconnectAccept);
    confirm.onButtonTapResult = QStringLiteral("true");
    confirm.secondaryButtonText = toString(AppTranslates::buttonCancel);
    confirm.isError = false;
    const QVariant answer = co_await navigator->showAlert(std::move(confirm));
    // Nothing has been cleared up to this point, so cancelling leaves the pairing as it was.
    if (!isConfirmed(answer) || !navigator->hasCurrentView())
        co_return;
    // The consumer keeps running; without a payload its messages are ignored.
    service<ServicePayloads>().clear();
    service<ServiceTerminals>().clear();
    service<ServiceAppContext>().clear();
    service<ToolsNavigator>().clearBackStack();
    // DialogHost is looked up only when registered; the services above are used without such a
    // check.
    if (registry().isRegistered<DialogHost>())
        service<DialogHost>().clearBackStack();
    // With the payload cleared, this is the same dialog settings() would now choose.
    co_await navigator->showDialog(QStringLiteral("connect"), false);
}

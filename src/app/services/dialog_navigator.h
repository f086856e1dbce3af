#pragma once
// How services open a dialog outside a view (request-runner alerts, the
// subscription alert, the start-up check): the application shell implements
// this and registers it; until it is registered there is no current view and
// nothing is shown.
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "support/di/service_registry.h"

struct AlertRequest {
    QString title;
    QString message;
    QString buttonText;    // empty: the alert's own accept text
    bool isError = true;   // the error style
    QString debugMessage;  // technical text the alert can reveal
    bool barrierDismissible = true; // cancelable: close icon, tap outside and back close it
    std::function<void()> onButton; // called when the button is pressed, before the alert closes
    std::optional<QString> onButtonTapResult; // the value the primary button closes the alert with
    QString secondaryButtonText; // empty: no secondary button
};

class DialogNavigator {
public:
    virtual ~DialogNavigator() = default;
    // The application navigator has a view that is still shown.
    virtual bool hasCurrentView() const = 0;
    // Shows the alert; completes with the value that closed it (the primary
    // button's onButtonTapResult, true from the close icon or a tap outside,
    // none otherwise); fails when it cannot be shown.
    virtual QCoro::Task<QVariant> showAlert(AlertRequest request) = 0;
    // A service dialog by its route name ("connect", "status", "settings_pin");
    // completes with the value that closed it. Without a shell nothing is shown.
    virtual QCoro::Task<QVariant> showDialog(QString name, bool isCancelable)
    {
        co_return QVariant();
    }
    // Closes every open dialog without a value. Without a shell there are none.
    virtual void clearBackStack() {}
};

// Callers compare a dialog's value with the text "true": only the primary
// button of a confirmation returns it; every other way out is a refusal.
inline bool isConfirmed(const QVariant &result)
{
    return result.typeId() == QMetaType::QString && result.toString() == QStringLiteral("true");
}

// The registered navigator, or none.
inline DialogNavigator *dialogNavigator()
{
    return registry().isRegistered<DialogNavigator>() ? registry().get<DialogNavigator>().get() : nullptr;
}

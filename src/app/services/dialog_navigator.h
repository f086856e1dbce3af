#pragma once
// How services open a dialog outside a view (request-runner alerts, the
// subscription alert): the application shell implements this and registers it;
// until it is registered there is no current view and nothing is shown.
#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

#include "support/di/service_registry.h"

struct AlertRequest {
    QString title;
    QString message;
    QString buttonText;    // empty: the alert's own accept text
    bool isError = true;   // the error style
    QString debugMessage;  // technical text the alert can reveal
    bool barrierDismissible = true;
    std::function<void()> onButton; // called when the button is pressed, before the alert closes
};

class DialogNavigator {
public:
    virtual ~DialogNavigator() = default;
    // The application navigator has a view that is still shown.
    virtual bool hasCurrentView() const = 0;
    // Shows the alert; completes when it is closed, fails when it cannot be shown.
    virtual QCoro::Task<> showAlert(AlertRequest request) = 0;
};

// The registered navigator, or none.
inline DialogNavigator *dialogNavigator()
{
    return registry().isRegistered<DialogNavigator>() ? registry().get<DialogNavigator>().get() : nullptr;
}

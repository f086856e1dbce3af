#pragma once
// Pairing: the road from the token to the first subscribe, in one place for
// both of its starts. The start-up check brings a display that holds a
// pairing payload to life (a token when none is stored, connect, the first
// subscribe) and alerts a failed step with a repeat; without a view to alert
// in it tries again by itself. A code typed in the connect dialog goes the
// whole way: a token when none is stored, the payload for the code (404: a
// wrong code), the user confirms the restaurant, the payload is stored,
// connect, the first subscribe, and the status dialog replaces the connect
// dialog. Views ask it and show what it says; its dialogs go through the
// DialogNavigator.
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <exception>
#include <functional>
#include <qcoro/qcorotask.h>

#include "app/models/payload/payload_data.h"

class ServicePairing : public QObject {
    Q_OBJECT
public:
    explicit ServicePairing(QObject *parent = nullptr);

    // The start-up check, once after the first frame and again from the
    // repeat of its alerts. A call while one runs changes nothing: it would
    // register the terminal twice.
    void checkConfig();
    bool isCheckingConfig() const { return _isCheckingConfig; }
    // Without a view to show an alert in, the check runs again after this.
    std::chrono::milliseconds retryWithoutAlert{std::chrono::seconds(60)};

    // The connect dialog a code was typed in. The road stops where the dialog
    // is gone (owner destroyed) or no longer shown (closing).
    struct CodeDialog {
        QPointer<QObject> owner;
        std::function<bool()> isShown;      // asked only while owner lives
        std::function<void()> onCodeRefused; // the payloads service does not know the code
        bool alive() const { return !owner.isNull(); }
        bool shown() const { return alive() && (!isShown || isShown()); }
    };
    // The token when none is stored, then the request for the code's payload
    // is sent; its answer leads on to the confirmation. Completes once the
    // request is on its way (the accept button is busy until then).
    QCoro::Task<> handleCode(QString code, CodeDialog dialog);
    // The confirmation, then store, connect, the first subscribe and the status dialog.
    QCoro::Task<> onResponsePayload(RootPayload rootPayload, CodeDialog dialog);

    // The confirmation's message for a restaurant.
    static QString confirmMessage(const QString &restaurant);

signals:
    void checkingConfigChanged();

private:
    QCoro::Task<> runCheckConfig();
    // Reports a failed step, then offers the repeat (or schedules it without a view).
    QCoro::Task<> alertAndRetry(std::exception_ptr error);
    void setCheckingConfig(bool checking);

    QTimer _checkRetry;
    bool _isCheckingConfig = false;
};

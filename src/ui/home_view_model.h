#pragma once
// What the home screen shows: whether the display is paired and, for now, the
// plain lines of the current context; and the start-up check that brings a
// paired display to life (token, terminal registration, first subscribe).
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <memory>
#include <qcoro/qcorotask.h>

#include "support/tools/tools_event_bus.h"

class HomeViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool paired READ paired NOTIFY changed)
    Q_PROPERTY(QString pairingText READ pairingText NOTIFY changed)
    Q_PROPERTY(QStringList contextLines READ contextLines NOTIFY changed)
public:
    explicit HomeViewModel(QObject *parent = nullptr);

    Q_INVOKABLE void refresh();
    // The start-up check, once after the first frame and again from the retry of
    // its alerts. Without a view to show an alert in, it retries by itself.
    Q_INVOKABLE void checkConfig();
    bool isCheckingConfig() const { return _isCheckingConfig; }
    std::chrono::milliseconds retryWithoutAlert{std::chrono::seconds(60)};

    bool paired() const { return _paired; }
    QString pairingText() const { return _pairingText; }
    QStringList contextLines() const { return _contextLines; }

signals:
    void changed();

private:
    QStringList buildContextLines() const;
    QCoro::Task<> runCheckConfig();
    // Reports a failed step, then offers the retry (or schedules it without a view).
    QCoro::Task<> alertAndRetry(std::exception_ptr error);

    // Held so the bus outlives the subscription below, which is dropped first.
    std::shared_ptr<ToolsEventBus> _bus;
    EventSubscription _contextChanged;
    QTimer _checkRetry;
    bool _isCheckingConfig = false;
    bool _paired = false;
    QString _pairingText;
    QStringList _contextLines;
};

#pragma once
// The display's registration with the terminals service: its own terminal id
// (made once), the stored connect answer (broker credentials and terminal
// settings), the settings PIN, and the subscribe task with its timer that
// keeps the POS side informed that the display is alive.
#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "app/models/connect/connect_response.h"
#include "app/models/task/task_data.h"
#include "support/libs/rest/any_error.h"

class ServiceTerminals : public QObject {
    Q_OBJECT
public:
    static inline const QString keyTerminalId = QStringLiteral("ServiceTerminals.keyTerminalId");
    static inline const QString keyStorage = QStringLiteral("ServiceTerminals.keyStorage");

    // Subscribe sources: who asked (log lines and the health monitor's counters).
    static inline const QString sourceManual = QStringLiteral("ручной");
    static inline const QString sourceTimer = QStringLiteral("таймер");
    static inline const QString sourceRabbitReconnect = QStringLiteral("rabbit_reconnect");
    static inline const QString sourceTimerCallback = QStringLiteral("исключение_колбэка_таймера");

    // How a subscribe is made.
    struct SubscribeOptions {
        bool showDefaultErrors = true; // the request runner's alerts on a failure
        bool restartTimerOnSuccess = true; // the subscription timer starts again from a success
        QString source = sourceManual;
        bool withProgressDialog = false;
    };

    static constexpr long long defaultSessionTimeoutMinutes = 240;
    static constexpr double subscribeThreshold = 0.75;
    static constexpr std::chrono::minutes errorStreakLimit{60};

    explicit ServiceTerminals(QObject *parent = nullptr);
    ~ServiceTerminals() override;

    void init();
    // Registers the display and starts the consumer with the answer's broker
    // credentials. Fails with the request's or the consumer's failure, or
    // RequestCancelledError when the user cancelled the overlay.
    QCoro::Task<ConnectResponse> sendConnect(bool isShowDefaultErrors = true);
    void setData(const std::optional<ConnectResponse> &response);
    // Settings from the broker: in memory only, the stored answer stays.
    void updateConfig(const TerminalConfigData &data);
    QString getSettingsPin() const;
    void clear();
    void onDispose();

    // None when no pairing payload is stored; fails with the request's failure,
    // FailedSubscribeError, or RequestCancelledError when the user cancelled.
    QCoro::Task<std::optional<TaskResponse>> sendSubscribe(SubscribeOptions options);
    QCoro::Task<std::optional<TaskResponse>> sendSubscribe(); // with the default options
    void startSubscriptionTimer();
    QCoro::Task<> _onSubscriptionTimerFire();
    QCoro::Task<> _handleSubscriptionTimerError(AnyError error);
    QCoro::Task<> _showSubscriptionErrorPopup(AnyError error);
    void updateSubscribedAt();

    // The attributes of the next connect, in order.
    QCoro::Task<ConnectData> buildConnectData();

    QString terminalId() const { return _terminalId; }
    const std::optional<ConnectResponse> &connectData() const { return _connectData; }
    QTimer *subscriptionTimer() const { return _subscriptionTimer.get(); }
    const std::optional<QDateTime> &subscribedAt() const { return _subscribedAt; }
    const std::optional<QDateTime> &subscriptionErrorSince() const { return _subscriptionErrorSince; }
    bool isSubscriptionErrorPopupShown() const { return _isSubscriptionErrorPopupShown; }

    // Time and timer periods: the 60-second tick and the 300-second recovery.
    void setClock(std::function<QDateTime()> now) { _now = std::move(now); }
    void setSubscriptionIntervals(std::chrono::milliseconds period, std::chrono::milliseconds retryDelay)
    {
        _period = period;
        _retryDelay = retryDelay;
    }
    std::chrono::milliseconds subscriptionPeriod() const { return _period; }
    std::chrono::milliseconds subscriptionRetryDelay() const { return _retryDelay; }

private:
    void cancelSubscriptionTimer();
    void startOneShot(std::chrono::milliseconds delay);
    void applyContext(const Json &result, const QString &source);

    QString _terminalId;
    std::optional<ConnectResponse> _connectData;
    std::unique_ptr<QTimer> _subscriptionTimer;
    std::optional<QDateTime> _subscribedAt;
    std::optional<QDateTime> _subscriptionErrorSince;
    bool _isSubscriptionErrorPopupShown = false;

    std::function<QDateTime()> _now = [] { return QDateTime::currentDateTime(); };
    std::chrono::milliseconds _period{std::chrono::seconds(60)};
    std::chrono::milliseconds _retryDelay{std::chrono::seconds(300)};
};

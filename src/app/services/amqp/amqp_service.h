#pragma once
// The display's one connection to the broker: creates the client, opens the
// connection and one channel, reports through three class-level callbacks and
// reconnects by itself within a budget (quick retries, then a pause of a minute).
// All state is class-level: a new construction replaces the current client.
#include <QString>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

#include "support/platform/amqp_client.h"

class AmqpService {
public:
    static constexpr int budget = 5;

    explicit AmqpService(AmqpConnectionSettings settings);

    // Never fails towards its caller: a failure goes to _handleError.
    QCoro::Task<> connect();

    // The current client; reading it before any construction is an error.
    static std::shared_ptr<AmqpClient> client();

    static inline std::shared_ptr<AmqpChannel> channel;
    static inline int remainingBudget = budget;
    static inline bool isReconnecting = false;
    static inline int reconnectAttempt = 0;
    static inline std::function<void()> connectedCallback;
    static inline std::function<void()> disconnectedCallback;
    static inline std::function<void(const std::exception_ptr &)> errorCallback;

    // Wait before a reconnect, and the pause once a series is used up.
    static inline std::chrono::milliseconds reconnectDelay{1500};
    static inline std::chrono::milliseconds pauseDelay{std::chrono::minutes(1)};

    // Internal.
    static inline std::shared_ptr<AmqpClient> _client;
    static void _handleError(const std::exception_ptr &error, const QString &stackTrace = QString());
    static QCoro::Task<> _reconnect();
    static std::exception_ptr _asException(const std::exception_ptr &value) { return value; }
    static std::exception_ptr _asException(const QString &value);
    static void _onClientConnectedAndChannelCreated(std::shared_ptr<AmqpChannel> newChannel);
    static QString _getRandomConnectionName(const QString &name);
    static QString _getRandomString();
    static inline const QString _alphabet = QStringLiteral("AaBbCcDdEeFfGgHhIiJjKkLlMmNnOoPpQqRrSsTtUuVvWwXxYyZz1234567890");

    // Forgets the class-level state and drops timers still pending (a fresh
    // start of the connection manager, as at process start).
    static void reset();

private:
    static QCoro::Task<> _connect();
};

// The developer log "AMQP": debug level in the application's log pipeline.
void amqpDeveloperLog(const QString &message, const std::exception_ptr &error = nullptr, const QString &stackTrace = QString());

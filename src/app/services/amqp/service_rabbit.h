#pragma once
// The consumer of the display's own broker queue: connects through
// AmqpService, consumes the queue named after the display, filters every
// message (addressee, component, method, pairing, creation time) and hands
// accepted contexts to the context holder and settings to the terminals
// service. It recovers the consumer with its own timers and, after a
// reconnection, fetches the current context once through a subscribe. The
// filters themselves are RabbitMessageFilter.
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <source_location>

#include "app/models/connect/connect_response.h"
#include "app/services/consumer_starter.h"
#include "support/async/async_completer.h"
#include "support/platform/amqp_client.h"
#include "support/utils/date_time_text.h"

class ServiceRabbit : public QObject, public ConsumerStarter {
    Q_OBJECT
public:
    static inline const QString disconnectedText = QStringLiteral("Отключено от AMQP сервера.");
    static inline const QString queueSuffix = QStringLiteral("-dalvi-app");

    // The waits of the consumer.
    struct Timing {
        std::chrono::milliseconds connectedWait{2000}; // after the connected callback, before set-up
        std::chrono::milliseconds recoverDelay{2000}; // after the last disconnection or error event
        std::chrono::milliseconds retryUnit{1000}; // retry delays are 2, 4, 8, 16, 32, 60 of these
        std::chrono::milliseconds connectAttemptWait{1500}; // between the client's socket attempts
    };

    // The local time.
    using Clock = std::function<QDateTime()>;

    explicit ServiceRabbit(QObject *parent = nullptr);
    // Shorter waits and a fixed clock for tests and benchmarks.
    ServiceRabbit(Timing timing, Clock clock, QObject *parent = nullptr);
    ~ServiceRabbit() override;

    QCoro::Task<> startListen(RabbitMQConfig config) override;
    QCoro::Task<> stopListen();
    QCoro::Task<> recoverConnection();
    QCoro::Task<> onConnected();
    void onDisconnected();
    void onError(const std::exception_ptr &error);
    void onMessage(const AmqpMessage &message);
    QCoro::Task<> onDispose();

    // What the consumer knows, for the health screens and the tests.
    bool isConnected() const { return _isConnected; }
    bool isDisposed() const { return _isDisposed; }
    bool hasListenedOnce() const { return _hasListenedOnce; }
    int recoverAttempt() const { return _recoverAttempt; }
    // The creation time of the last accepted context.
    const std::optional<PreciseDateTime> &lastCreatedAt() const { return _lastCreatedAt; }
    // The broker settings of the last start, kept for recovering.
    const std::optional<RabbitMQConfig> &rabbitMqConfig() const { return _rabbitMqConfig; }

private:
    QCoro::Task<> _startListenImpl(RabbitMQConfig config);
    void _scheduleRecoverFromDisconnect();
    void _scheduleRecoverRetry();
    void _markContextResyncRequired();
    QCoro::Task<> _resyncContextAfterReconnect();

    QCoro::Task<> _onConnectedForStart(AsyncCompleter<> completion);
    // The steps of onConnected, in their order. Those that log take its
    // source location, so the set-up's lines keep the mark they always had.
    void _setConnected();
    QString _queueName() const;
    QCoro::Task<std::shared_ptr<AmqpChannel>> _channelForSetUp(std::source_location where);
    bool _isTakenBySetUp(const std::shared_ptr<AmqpChannel> &channel) const;
    QCoro::Task<> _joinSetUpOn(std::shared_ptr<AmqpChannel> channel, QString queueName, std::source_location where);
    QCoro::Task<std::shared_ptr<AmqpQueue>> _declareQueue(std::shared_ptr<AmqpChannel> channel, QString queueName,
                                                         std::source_location where);
    QCoro::Task<> _startConsumer(std::shared_ptr<AmqpChannel> channel, std::shared_ptr<AmqpQueue> queue,
                                 QString queueName, std::source_location where);
    void _listenTo(const std::shared_ptr<AmqpConsumer> &consumer, int generation, const QString &queueName);
    void _finishSetUp(bool resync, AsyncCompleter<> setUpOutcome);
    void _startContextResync();
    void _onConsumerError(int generation, const QString &queueName, const std::exception_ptr &error);
    void _onConsumerDone(int generation, const QString &queueName);
    QString _componentKey() const;

    // Keeps the current consumer's stream alive.
    std::shared_ptr<AmqpConsumer> _consumer;
    // The channel our consumer is set up (or being set up) on.
    std::weak_ptr<AmqpChannel> _setUpChannel;
    // The outcome of the set-up in flight (none when no set-up runs), shared with a
    // second connected callback that finds it running: that start must not succeed
    // before the set-up does.
    std::optional<AsyncCompleter<>> _setUpOutcome;

    const Timing _timing;
    const Clock _clock;
    bool _isConnected = false;
    std::optional<PreciseDateTime> _lastCreatedAt;
    std::optional<RabbitMQConfig> _rabbitMqConfig;
    bool _isRecovering = false;
    int _listenGeneration = 0;
    int _recoverAttempt = 0;
    std::unique_ptr<QTimer> _recoverRetryTimer;
    bool _isDisposed = false;
    bool _hasListenedOnce = false;
    bool _isContextResyncRequired = false;
    bool _isContextResyncRunning = false;
    std::unique_ptr<QTimer> _recoverTimer;
    std::optional<AsyncCompleter<>> _startListenInFlight;
};

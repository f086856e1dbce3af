#include "app/services/amqp/service_rabbit.h"

#include <QPointer>
#include <QScopeGuard>
#include <qcoro/qcorotimer.h>

#include "app/config/config.h"
#include "app/models/rabbit/rabbit_message.h"
#include "app/services/amqp/amqp_service.h"
#include "app/services/amqp/rabbit_message_filter.h"
#include "app/services/error_reporter.h"
#include "app/services/service_app_context.h"
#include "app/services/service_connection_health.h"
#include "app/services/service_payloads.h"
#include "app/services/service_terminals.h"
#include "support/async/run_detached.h"
#include "support/di/service_registry.h"
#include "support/libs/logger/logger.h"
#include "support/libs/rest/any_error.h"
#include "support/libs/stack_trace.h"
#include "support/utils/date_time_text.h"
#include "support/utils/log_value_text.h"
#include "support/utils/exception_text.h"
#include "support/utils/identity_hash.h"
#include "support/utils/json_secrets.h"

#include <QRegularExpression>
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace {

QString boolText(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }

QString hashText(const void *object) { return object ? QString::number(identityHash(object)) : QStringLiteral("null"); }

QString clientHash()
{
    return hashText(AmqpService::_client.get());
}

QString channelHash() { return hashText(AmqpService::channel.get()); }

ServiceConnectionHealth &health() { return service<ServiceConnectionHealth>(); }

void stopAndDrop(std::unique_ptr<QTimer> &timer)
{
    if (timer) {
        timer->stop();
        timer.reset();
    }
}

// Whether a parsed message holds a secret: a secret key at any depth, or a
// text that may be a JSON document of its own (masked() reads those).
bool mayHoldSecret(const Json &json)
{
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> out;
        for (const QString &key : jsonsecrets::secretKeys())
            out.push_back(key.toLower().toStdString());
        return out;
    }();
    // The containers are walked directly: the library's iterators cost more
    // than the check itself on every delivery.
    if (const auto *object = json.get_ptr<const Json::object_t *>()) {
        for (const auto &[key, value] : *object) {
            for (const std::string &secret : keys) {
                if (key.size() == secret.size()
                    && std::equal(key.begin(), key.end(), secret.begin(),
                                  [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; }))
                    return true;
            }
            if (mayHoldSecret(value))
                return true;
        }
        return false;
    }
    if (const auto *array = json.get_ptr<const Json::array_t *>()) {
        for (const Json &item : *array)
            if (mayHoldSecret(item))
                return true;
        return false;
    }
    if (json.is_string()) {
        const std::string &text = json.get_ref<const std::string &>();
        const auto first = text.find_first_not_of(" \t\r\n");
        return first != std::string::npos && (text[first] == '{' || text[first] == '[');
    }
    return false;
}

// The payload as logged: settings messages carry the settings PIN, which
// never goes into a log line. A parsed payload is judged by its keys once
// read (escapes in a key cannot hide it), and the text is only rewritten
// when it holds a secret.
QString loggablePayload(const QByteArray &body, const Json *parsed)
{
    if (parsed) {
        if (!mayHoldSecret(*parsed))
            return QString::fromUtf8(body);
        return QString::fromStdString(jsonsecrets::masked(*parsed).dump());
    }
    const QString text = QString::fromUtf8(body);
    bool secret = false;
    for (const QString &key : jsonsecrets::secretKeys())
        secret = secret || text.contains(key, Qt::CaseInsensitive);
    if (!secret)
        return text;
    static const QRegularExpression value(QStringLiteral(R"re(("(?:%1)"\s*:\s*)("(?:[^"\\]|\\.)*"|[^,}\]\s]+))re")
                                              .arg(jsonsecrets::secretKeys().join(QLatin1Char('|'))),
                                          QRegularExpression::CaseInsensitiveOption);
    QString out = text;
    out.replace(value, QStringLiteral("\\1\"%1\"").arg(QLatin1String(jsonsecrets::mask())));
    return out;
}

} // namespace

ServiceRabbit::ServiceRabbit(QObject *parent) : ServiceRabbit(Timing{}, {}, parent) {}

ServiceRabbit::ServiceRabbit(Timing timing, Clock clock, QObject *parent)
    : QObject(parent), _timing(timing), _clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
{
}

ServiceRabbit::~ServiceRabbit() = default;

QString ServiceRabbit::_componentKey() const
{
    return service<Config>().componentKey();
}

QCoro::Task<> ServiceRabbit::startListen(RabbitMQConfig config)
{
    if (_startListenInFlight) {
        logI(QStringLiteral("Rabbit startListen: ожидаем завершение предыдущего"));
        AsyncCompleter<> running = *_startListenInFlight;
        co_await running; // its failure is ours; the new configuration is not used
        co_return;
    }
    AsyncCompleter<> done;
    _startListenInFlight = done;
    QPointer<ServiceRabbit> self(this);
    std::exception_ptr failure;
    try {
        auto task = _startListenImpl(std::move(config));
        co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    if (self)
        _startListenInFlight.reset();
    if (failure) {
        done.completeError(failure);
        std::rethrow_exception(failure);
    }
    done.complete();
}

QCoro::Task<> ServiceRabbit::_startListenImpl(RabbitMQConfig config)
{
    QPointer<ServiceRabbit> self(this);
    _rabbitMqConfig = config;
    logI(QStringLiteral("Rabbit startListen запрошен host[%1] port[%2] vhost[%3] user[%4]")
             .arg(config.host, config.port, config.vhost, config.user));
    _listenGeneration += 1;
    {
        auto stopping = stopListen();
        co_await std::move(stopping);
    }
    if (!self)
        co_return;
    _lastCreatedAt.reset();

    AmqpConnectionSettings settings;
    settings.host = config.host;
    bool ok = false;
    const int port = config.port.trimmed().toInt(&ok);
    settings.port = ok ? port : 5672;
    settings.virtualHost = config.vhost;
    settings.user = config.user;
    settings.password = config.password;
    settings.connectionName = _componentKey();
    settings.maxConnectionAttempts = 5;
    settings.reconnectWaitTime = _timing.connectAttemptWait;
    AmqpService amqp(settings);

    // The three callbacks share one completion: the first of them decides the start.
    AsyncCompleter<> completion;
    AmqpService::connectedCallback = [self, completion]() {
        if (self)
            runDetached(self->_onConnectedForStart(completion), QStringLiteral("ServiceRabbit.onConnected"));
    };
    AmqpService::disconnectedCallback = [self, completion]() mutable {
        if (!self)
            return;
        self->onDisconnected();
        completion.completeError(std::make_exception_ptr(PlainException(disconnectedText)));
    };
    AmqpService::errorCallback = [self, completion](const std::exception_ptr &error) mutable {
        if (!self)
            return;
        self->onError(error);
        completion.completeError(error);
    };
    runDetached(amqp.connect(), QStringLiteral("AmqpService.connect"));
    co_await completion;
}

QCoro::Task<> ServiceRabbit::_onConnectedForStart(AsyncCompleter<> completion)
{
    QPointer<ServiceRabbit> self(this);
    {
        auto waiting = QCoro::sleepFor(_timing.connectedWait);
        co_await std::move(waiting);
    }
    if (!self)
        co_return;
    try {
        auto setUp = onConnected();
        co_await std::move(setUp);
        completion.complete();
    } catch (...) {
        completion.completeError(std::current_exception());
    }
}

QCoro::Task<> ServiceRabbit::onConnected()
{
    const std::source_location where = std::source_location::current();
    QPointer<ServiceRabbit> self(this);
    logI(QStringLiteral("Подключено к AMQP серверу. client: %1, channel: %2").arg(clientHash(), channelHash()));
    health().markRabbitConnected();

    const bool resync = _isContextResyncRequired;
    _setConnected();
    const QString queueName = _queueName();
    // How this call's set-up ended, for a second connected callback that waits on it;
    // a set-up left half-way (the service went away) counts as failed.
    AsyncCompleter<> setUpOutcome;
    const auto settle = qScopeGuard([setUpOutcome]() mutable {
        setUpOutcome.completeError(std::make_exception_ptr(PlainException(QStringLiteral("Rabbit set-up stopped"))));
    });
    try {
        auto opening = _channelForSetUp(where);
        const std::shared_ptr<AmqpChannel> channel = co_await std::move(opening);
        if (!self)
            co_return;
        if (_isTakenBySetUp(channel)) {
            auto joining = _joinSetUpOn(channel, queueName, where);
            co_await std::move(joining);
            co_return;
        }
        _setUpChannel = channel;
        _setUpOutcome = setUpOutcome;
        // However this set-up ends, a later callback no longer waits on it.
        const auto settingUp = qScopeGuard([self] {
            if (self)
                self->_setUpOutcome.reset();
        });
        auto declaring = _declareQueue(channel, queueName, where);
        const std::shared_ptr<AmqpQueue> queue = co_await std::move(declaring);
        if (!self)
            co_return;
        auto consuming = _startConsumer(channel, queue, queueName, where);
        co_await std::move(consuming);
        if (!self)
            co_return;
        _finishSetUp(resync, setUpOutcome);
    } catch (...) {
        const auto error = std::current_exception();
        if (self)
            logE(QStringLiteral("Error: ") + exceptionText(error));
        std::rethrow_exception(error);
    }
}

void ServiceRabbit::_setConnected()
{
    _isConnected = true;
    _recoverAttempt = 0;
    // The recovery timer is left to run: it finds the consumer connected and does nothing.
    stopAndDrop(_recoverRetryTimer);
}

QString ServiceRabbit::_queueName() const
{
    return service<ServiceTerminals>().terminalId() + QLatin1Char('-') + _componentKey();
}

QCoro::Task<std::shared_ptr<AmqpChannel>> ServiceRabbit::_channelForSetUp(std::source_location where)
{
    std::shared_ptr<AmqpChannel> channel = AmqpService::channel;
    if (channel)
        co_return channel;
    QPointer<ServiceRabbit> self(this);
    logI(QStringLiteral("Missing channel"), where);
    auto opening = AmqpService::client()->channel();
    channel = co_await std::move(opening);
    if (self)
        logI(QStringLiteral("onChannel ") + hashText(channel.get()), where);
    co_return channel;
}

bool ServiceRabbit::_isTakenBySetUp(const std::shared_ptr<AmqpChannel> &channel) const
{
    return _setUpChannel.lock() == channel && (_setUpOutcome || (_consumer && !_consumer->isFinished()));
}

QCoro::Task<> ServiceRabbit::_joinSetUpOn(std::shared_ptr<AmqpChannel> channel, QString queueName,
                                          std::source_location where)
{
    // A second connected callback of the same client (a reconnect timer of an
    // earlier start connects again) finds this channel taken by our own set-up:
    // the broker closes the connection when a consumer tag is reused on a channel.
    logI(QStringLiteral("onConsumer Channel %1 queue %2 уже слушается").arg(hashText(channel.get()), queueName), where);
    if (_setUpOutcome) {
        // Succeeding here would report a start whose passive declare may still fail.
        AsyncCompleter<> running = *_setUpOutcome;
        co_await running;
        co_return;
    }
    if (_isContextResyncRequired)
        _startContextResync();
}

QCoro::Task<std::shared_ptr<AmqpQueue>> ServiceRabbit::_declareQueue(std::shared_ptr<AmqpChannel> channel,
                                                                     QString queueName, std::source_location where)
{
    QPointer<ServiceRabbit> self(this);
    // Passive: the queue is made on the broker's side; a missing one fails the set-up.
    auto declaring = channel->queue(queueName, true, true, false, true, false);
    std::shared_ptr<AmqpQueue> queue = co_await std::move(declaring);
    if (self)
        logI(QStringLiteral("onQueue Channel %1 name %2").arg(hashText(channel.get()), queueName), where);
    co_return queue;
}

QCoro::Task<> ServiceRabbit::_startConsumer(std::shared_ptr<AmqpChannel> channel, std::shared_ptr<AmqpQueue> queue,
                                            QString queueName, std::source_location where)
{
    QPointer<ServiceRabbit> self(this);
    auto consuming = queue->consume(queueName, true);
    std::shared_ptr<AmqpConsumer> consumer = co_await std::move(consuming);
    if (!self)
        co_return;
    _listenGeneration += 1;
    const int generation = _listenGeneration;
    logI(QStringLiteral("onConsumer Channel %1 queue %2").arg(hashText(channel.get()), queueName), where);
    _consumer = consumer;
    _listenTo(consumer, generation, queueName);
}

void ServiceRabbit::_listenTo(const std::shared_ptr<AmqpConsumer> &consumer, int generation, const QString &queueName)
{
    QPointer<ServiceRabbit> self(this);
    consumer->listen(
        [self](const AmqpMessage &message) {
            if (self)
                self->onMessage(message);
        },
        [self, generation, queueName](const std::exception_ptr &error) {
            if (self)
                self->_onConsumerError(generation, queueName, error);
        },
        [self, generation, queueName]() {
            if (self)
                self->_onConsumerDone(generation, queueName);
        });
}

void ServiceRabbit::_finishSetUp(bool resync, AsyncCompleter<> setUpOutcome)
{
    _hasListenedOnce = true;
    setUpOutcome.complete();
    if (resync)
        _startContextResync();
}

void ServiceRabbit::_startContextResync()
{
    _isContextResyncRequired = false;
    runDetached(_resyncContextAfterReconnect(), QStringLiteral("ServiceRabbit._resyncContextAfterReconnect"));
}

void ServiceRabbit::_onConsumerError(int generation, const QString &queueName, const std::exception_ptr &error)
{
    if (generation != _listenGeneration)
        return;
    logE(QStringLiteral("Ошибка потока Rabbit consumer queue[%1]").arg(queueName), exceptionText(error));
    health().markRabbitError(exceptionText(error));
    _isConnected = false;
    _markContextResyncRequired();
    runDetached(recoverConnection(), QStringLiteral("ServiceRabbit.recoverConnection"));
}

void ServiceRabbit::_onConsumerDone(int generation, const QString &queueName)
{
    if (generation != _listenGeneration)
        return;
    logI(QStringLiteral("Rabbit consumer завершен queue[%1]").arg(queueName));
    health().markRabbitDisconnected();
    _isConnected = false;
    _markContextResyncRequired();
    runDetached(recoverConnection(), QStringLiteral("ServiceRabbit.recoverConnection"));
}

void ServiceRabbit::onDisconnected()
{
    logI(QStringLiteral("Отключено от AMQP сервера. client: %1, channel: %2").arg(clientHash(), channelHash()));
    health().markRabbitDisconnected();
    _markContextResyncRequired();
    _isConnected = false;
    _scheduleRecoverFromDisconnect();
}

void ServiceRabbit::onError(const std::exception_ptr &error)
{
    const QString text = exceptionText(error);
    logE(QStringLiteral("An error occurred: %1 client: %2, channel: %3").arg(text, clientHash(), channelHash()));
    health().markRabbitError(text);
    _markContextResyncRequired();
    _isConnected = false;
    _scheduleRecoverFromDisconnect();
}

void ServiceRabbit::_markContextResyncRequired()
{
    // Before the first set-up nothing was missed: the first subscribe brings the context.
    if (_hasListenedOnce)
        _isContextResyncRequired = true;
}

void ServiceRabbit::_scheduleRecoverFromDisconnect()
{
    if (_isDisposed || !_rabbitMqConfig)
        return;
    if (_recoverTimer)
        _recoverTimer->stop();
    _recoverTimer = std::make_unique<QTimer>();
    _recoverTimer->setSingleShot(true);
    _recoverTimer->setInterval(_timing.recoverDelay);
    QObject::connect(_recoverTimer.get(), &QTimer::timeout, this, [this] {
        if (!_isDisposed && !_isConnected)
            runDetached(recoverConnection(), QStringLiteral("ServiceRabbit.recoverConnection"));
    });
    _recoverTimer->start();
}

QCoro::Task<> ServiceRabbit::recoverConnection()
{
    if (_isDisposed || !_rabbitMqConfig || _isRecovering)
        co_return;
    QPointer<ServiceRabbit> self(this);
    _isRecovering = true;
    logI(QStringLiteral("Rabbit recoverConnection: переподключение consumer"));
    _lastCreatedAt.reset();
    try {
        auto starting = startListen(*_rabbitMqConfig);
        co_await std::move(starting);
    } catch (...) {
        if (self) {
            logE(QStringLiteral("Rabbit recoverConnection: ошибка"), exceptionText(std::current_exception()));
            _scheduleRecoverRetry();
        }
    }
    if (self)
        _isRecovering = false;
}

void ServiceRabbit::_scheduleRecoverRetry()
{
    if (_isDisposed || _isConnected || (_recoverRetryTimer && _recoverRetryTimer->isActive()))
        return;
    const int n = _recoverAttempt;
    _recoverAttempt = n + 1;
    const int delaySec = n >= 5 ? 60 : std::min(60, 1 << (n + 1));
    logI(QStringLiteral("Rabbit recoverConnection: планируем повтор attempt[%1] delaySec[%2]").arg(n + 1).arg(delaySec));
    _recoverRetryTimer = std::make_unique<QTimer>();
    _recoverRetryTimer->setSingleShot(true);
    _recoverRetryTimer->setInterval(_timing.retryUnit * delaySec);
    QObject::connect(_recoverRetryTimer.get(), &QTimer::timeout, this, [this] {
        if (!_isDisposed && !_isConnected)
            runDetached(recoverConnection(), QStringLiteral("ServiceRabbit.recoverConnection"));
    });
    _recoverRetryTimer->start();
}

QCoro::Task<> ServiceRabbit::_resyncContextAfterReconnect()
{
    if (_isContextResyncRunning) {
        logI(QStringLiteral("Rabbit reconnect context resync already running"));
        co_return;
    }
    QPointer<ServiceRabbit> self(this);
    _isContextResyncRunning = true;
    logI(QStringLiteral("Rabbit reconnect: запрос актуального app context (subscribe)"));
    try {
        auto subscribing = service<ServiceTerminals>().sendSubscribe(
            {.showDefaultErrors = false, .source = ServiceTerminals::sourceRabbitReconnect});
        co_await std::move(subscribing);
    } catch (...) {
        if (self)
            logE(QStringLiteral("Rabbit reconnect: не удалось обновить app context"), exceptionText(std::current_exception()));
    }
    if (self)
        _isContextResyncRunning = false;
}

QCoro::Task<> ServiceRabbit::stopListen()
{
    QPointer<ServiceRabbit> self(this);
    logI(QStringLiteral("Rabbit stopListen запрошен isConnected[%1]").arg(boolText(_isConnected)));
    health().markRabbitDisconnected();
    stopAndDrop(_recoverRetryTimer);
    stopAndDrop(_recoverTimer);
    _listenGeneration += 1;
    if (_rabbitMqConfig) {
        try {
            auto closing = AmqpService::client()->close();
            co_await std::move(closing);
        } catch (...) {
            if (self)
                logE(QStringLiteral("Rabbit stopListen: ошибка закрытия AMQP client"), exceptionText(std::current_exception()));
        }
    }
    if (self)
        _isConnected = false;
}

QCoro::Task<> ServiceRabbit::onDispose()
{
    _isDisposed = true;
    stopAndDrop(_recoverRetryTimer);
    stopAndDrop(_recoverTimer);
    auto stopping = stopListen();
    co_await std::move(stopping);
}

void ServiceRabbit::onMessage(const AmqpMessage &message)
{
    // Parsed once: the log line below is masked on the parsed document, and decoding reads the same one.
    std::optional<Json> parsed;
    try {
        parsed = message.payloadAsJson();
    } catch (...) {
        // Reported below, in the order the checks are made.
    }
    logD(QStringLiteral("Received ") + loggablePayload(message.body, parsed ? &*parsed : nullptr));
    health().markRabbitMessageReceived();
    try {
        if (!parsed)
            parsed = message.payloadAsJson(); // fails here with the reason
        const Json &json = *parsed;
        const RabbitMessage rabbit = RabbitMessage::fromJson(json);

        RabbitFilterInput input;
        input.displayTerminalId = service<ServiceTerminals>().terminalId();
        input.componentKey = _componentKey();
        if (const auto &root = service<ServicePayloads>().rootPayload())
            input.pairedTerminalId = root->payload.connection.terminalId;
        input.previousCreatedAt = _lastCreatedAt;
        input.now = _clock();
        const RabbitVerdict verdict = RabbitMessageFilter::judge(rabbit, input);
        for (const RabbitVerdict::Line &line : verdict.lines)
            logAt(line.level, line.text, QString(), std::source_location::current());
        if (verdict.forgetPrevious)
            _lastCreatedAt.reset();
        if (verdict.action == RabbitVerdict::Action::applySettings) {
            service<ServiceTerminals>().updateConfig(std::get<UpdateConfigData>(rabbit.data).data);
            return;
        }
        if (!verdict.applies()) {
            health().markRabbitIgnored(verdict.ignoredReason);
            return;
        }

        const CreateTaskData &task = std::get<CreateTaskData>(rabbit.data);
        const AppContext &context = task.payload;
        const std::optional<PreciseDateTime> &created = task.createdAt;
        _lastCreatedAt = created;
        const std::optional<QString> orderOpened
            = context.orderOpened ? std::optional<QString>(boolText(*context.orderOpened)) : std::nullopt;
        logI(QStringLiteral("Применяем app context createdAt[%1] currentIikoScreen[%2] orderOpened[%3] orderId[%4] "
                            "orderNumber[%5]")
                 .arg(dateTimeText(created), textOrNull(context.currentIikoScreen), textOrNull(orderOpened),
                      context.order ? context.order->id : QStringLiteral("null"),
                      context.order ? textOrNull(context.order->number) : QStringLiteral("null")));
        service<ServiceAppContext>().setContext(context);
        health().markContextUpdated(created);
    } catch (...) {
        const AnyError error = AnyError::current();
        logE(QStringLiteral("Failed decode payload [") + loggablePayload(message.body, parsed ? &*parsed : nullptr)
                 + QLatin1Char(']'),
             error.text);
        health().markRabbitDecodeError(error.text);
        if (registry().isRegistered<ErrorReporter>())
            // A library's error carries no frames: those of this catch stand for it.
            service<ErrorReporter>().captureException(error, error.hasStackTrace() ? error.stackTrace : capturedStackLines());
    }
}

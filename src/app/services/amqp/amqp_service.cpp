#include "app/services/amqp/amqp_service.h"

#include <QObject>
#include <QScopeGuard>
#include <QTimer>
#include <random>

#include "support/async/run_detached.h"
#include "support/libs/logger/logger.h"
#include "support/utils/exception_text.h"
#include "support/utils/identity_hash.h"

namespace {

// Owner of the delayed reconnects; reset() drops them by replacing it.
QObject *&timerOwner()
{
    // Returned by reference so that reset() can put a new object in its place.
    static QObject *owner = new QObject;
    return owner;
}

// How many times reset() ran: a reconnect still closing the old client when
// it runs must not schedule a connect into the fresh start.
int &resetCount()
{
    static int count = 0;
    return count;
}

QString boolText(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }

bool isBrokerClientError(const std::exception_ptr &error)
{
    // An exception_ptr can be examined only by rethrowing and catching it; anything but an
    // AmqpException counts as no broker client error.
    try {
        std::rethrow_exception(error);
    } catch (const AmqpException &e) {
        return e.isBrokerClientError();
    } catch (...) {
        return false;
    }
}

bool isClosedByClient(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const AmqpException &e) {
        return e.kind() == AmqpErrorKind::closedByClient;
    } catch (...) {
        return false;
    }
}

} // namespace

void amqpDeveloperLog(const QString &message, const std::exception_ptr &error, const QString &stackTrace)
{
    Logger *logger = currentLogger();
    // Without a current logger the message is dropped, so callers need not check for one.
    if (!logger)
        return;
    QString errorText;
    if (error) {
        errorText = exceptionText(error);
        if (!stackTrace.isEmpty())
            errorText += QLatin1Char('\n') + stackTrace;
    }
    logger->log(LogLevel::debug, QStringLiteral("[AMQP] ") + LoggerTools::modifyLogMessage(message), errorText);
}

AmqpService::AmqpService(AmqpConnectionSettings settings)
{
    // The state is static, so constructing another service restarts the counters and replaces the
    // shared client for all users.
    remainingBudget = budget;
    isReconnecting = false;
    reconnectAttempt = 0;
    settings.connectionName = _getRandomConnectionName(settings.connectionName);
    _client = AmqpClient::create(std::move(settings));
    AmqpClient *created = _client.get();
    // The client is also the context object, so Qt drops this connection when it is destroyed. The
    // raw pointer avoids a client that keeps itself alive.
    QObject::connect(created, &AmqpClient::errorEvent, created, [created](const std::exception_ptr &error) {
        // A late error of a replaced client must not start a reconnect on its successor.
        if (_client.get() == created)
            _handleError(error);
    });
}

std::shared_ptr<AmqpClient> AmqpService::client()
{
    // _client is also empty after reset(), until the next service is constructed.
    if (!_client)
        throw std::logic_error("AmqpService._client is read before any AmqpService was constructed");
    return _client;
}

void AmqpService::reset()
{
    // Deleting the context object cancels the single-shot timers bound to it; later ones use the
    // new object.
    delete timerOwner();
    timerOwner() = new QObject;
    // A _reconnect still suspended compares this count when it ends and then schedules nothing.
    ++resetCount();
    _client.reset();
    channel.reset();
    remainingBudget = budget;
    isReconnecting = false;
    reconnectAttempt = 0;
    connectedCallback = nullptr;
    disconnectedCallback = nullptr;
    errorCallback = nullptr;
}

QString AmqpService::_getRandomString()
{
    // A freshly seeded general-purpose generator, as for any throwaway name.
    std::mt19937 generator(std::random_device{}());
    // Both bounds are inclusive, hence the size less 1.
    std::uniform_int_distribution<int> index(0, int(_alphabet.size()) - 1);
    QString text;
    for (int i = 0; i < 8; ++i)
        text += _alphabet.at(index(generator));
    return text;
}

QString AmqpService::_getRandomConnectionName(const QString &name)
{
    // Eight random characters and an underscore precede the name, so connections with the same
    // base name can be told apart.
    return _getRandomString() + QLatin1Char('_') + name;
}

std::exception_ptr AmqpService::_asException(const QString &value)
{
    return std::make_exception_ptr(PlainException(value));
}

QCoro::Task<> AmqpService::connect()
{
    return _connect();
}

QCoro::Task<> AmqpService::_connect()
{
    amqpDeveloperLog(QStringLiteral(" [*] AMQP запрошено подключение client[%1] reconnectAttempt[%2] оставшийсяБюджет[%3]")
                         .arg(identityHash(_client.get()))
                         .arg(reconnectAttempt)
                         .arg(remainingBudget));
    // This copy keeps the client alive across the wait, even if _client is replaced, and lets the
    // check below notice the replacement.
    std::shared_ptr<AmqpClient> current = client();
    std::shared_ptr<AmqpChannel> opened;
    std::exception_ptr failure;
    try {
        auto task = current->channel();
        opened = co_await std::move(task);
    } catch (...) {
        // Stored instead of handled here, so that success and failure both pass the
        // replaced-client check first.
        failure = std::current_exception();
    }
    if (current != _client) {
        // Replaced meanwhile (a new start, or a reset): the late outcome of an old
        // client must not drive the callbacks of the start that replaced it.
        amqpDeveloperLog(QStringLiteral(" [*] AMQP итог подключения прежнего клиента отброшен client[%1]").arg(identityHash(current.get())));
        co_return;
    }
    try {
        if (failure && isClosedByClient(failure))
            // The client was closed while connecting, on purpose: whoever closed it
            // carries on, and the callbacks may already belong to a newer start.
            amqpDeveloperLog(QStringLiteral(" [*] AMQP подключение прервано закрытием клиента client[%1]")
                                 .arg(identityHash(current.get())));
        else if (failure)
            _handleError(_asException(failure));
        else
            _onClientConnectedAndChannelCreated(std::move(opened));
    } catch (const std::exception &e) {
        // A callback threw; connect itself never fails towards its caller.
        logUnhandledError(QString::fromUtf8(e.what()), QStringLiteral("AmqpService.connect"));
    }
}

void AmqpService::_onClientConnectedAndChannelCreated(std::shared_ptr<AmqpChannel> newChannel)
{
    // Channel and counters are set before the callback, which therefore already sees the connected
    // state and a full budget.
    channel = std::move(newChannel);
    remainingBudget = budget;
    isReconnecting = false;
    reconnectAttempt = 0;
    amqpDeveloperLog(QStringLiteral("\x1B[32m AMQP client Connected channel[%1]").arg(identityHash(channel.get())));
    if (connectedCallback)
        connectedCallback();
}

void AmqpService::_handleError(const std::exception_ptr &error, const QString &stackTrace)
{
    // One arg() call: a "%1" inside the error text is not a placeholder.
    amqpDeveloperLog(QStringLiteral(" [*] Исключение AMQP %1 идетПереподключение[%2] оставшийсяБюджет[%3]")
                         .arg(exceptionText(error), boolText(isReconnecting), QString::number(remainingBudget)),
                     error, stackTrace);
    // Told of every error that arrives here, including those that start no reconnect.
    if (errorCallback)
        errorCallback(error);
    // Other errors end with the log entry and the callback. The reconnect runs detached, so this
    // method does not wait for it.
    if (isBrokerClientError(error))
        runDetached(_reconnect(), QStringLiteral("AmqpService._reconnect"));
}

QCoro::Task<> AmqpService::_reconnect()
{
    if (isReconnecting) {
        amqpDeveloperLog(QStringLiteral(" [*] Переподключение уже выполняется, пропускаем"));
        co_return;
    }
    isReconnecting = true;
    reconnectAttempt += 1;
    remainingBudget -= 1;
    amqpDeveloperLog(QStringLiteral(" [*] Попытка переподключения[%1] оставшийсяБюджет[%2]")
                         .arg(reconnectAttempt)
                         .arg(remainingBudget));

    if (remainingBudget == 0) {
        amqpDeveloperLog(QStringLiteral(" [*] Серия попыток AMQP исчерпана; повтор через 1 минуту"));
        QTimer::singleShot(pauseDelay, timerOwner(), [] {
            remainingBudget = budget;
            isReconnecting = false;
            runDetached(_connect(), QStringLiteral("AmqpService.connect"));
        });
        co_return;
    }

    // The next connect is scheduled whatever happens below, also when a step throws.
    const auto scheduleConnect = qScopeGuard([startedIn = resetCount()] {
        if (startedIn != resetCount())
            return;
        QTimer::singleShot(reconnectDelay, timerOwner(), [] {
            isReconnecting = false;
            runDetached(_connect(), QStringLiteral("AmqpService.connect"));
        });
    });

    if (channel) {
        try {
            auto closing = channel->close();
            co_await std::move(closing);
        } catch (...) {
            amqpDeveloperLog(QStringLiteral(" [*] Не удалось закрыть канал во время переподключения"),
                             std::current_exception());
        }
    }
    channel.reset();
    try {
        auto closing = client()->close();
        co_await std::move(closing);
    } catch (...) {
        amqpDeveloperLog(QStringLiteral(" [*] Не удалось закрыть клиент во время переподключения"),
                         std::current_exception());
    }
    if (disconnectedCallback)
        disconnectedCallback();
}

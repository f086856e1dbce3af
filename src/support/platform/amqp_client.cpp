/*
 * Offers a coroutine interface to an AMQP connection whose work runs on a thread of its own. Calls
 * go through request(), which queues an operation to the worker and hands the result, or the
 * exception, back through the shared link to complete the caller's wait. Deliveries and consumer
 * ends come in through the dispatch functions, which find the consumer by channel and tag; the
 * consumer holds them until someone listens. The link's epoch rises at close and destruction, and
 * operations carry the number that was current when they were requested.
 */
#include "support/platform/amqp_client.h"

#include <QThread>

#include "support/async/async_completer.h"
#include "support/libs/json_parse.h"
#include "support/platform/amqp_client_worker.h"

// ---------------------------------------------------------------- AmqpException

AmqpException::AmqpException(AmqpErrorKind kind, QString message, int replyCode)
    : std::runtime_error(
          (QStringLiteral("AmqpException(%1%2): %3")
               .arg(kindName(kind), replyCode ? QStringLiteral(", %1").arg(replyCode) : QString(), message))
              .toStdString()),
      _kind(kind), _message(std::move(message)), _replyCode(replyCode)
{
}

// A heartbeat time-out, a socket error, a close by this client and the kind other do not count.
bool AmqpException::isBrokerClientError() const
{
    return _kind == AmqpErrorKind::connectionFailed || _kind == AmqpErrorKind::connectionClosed
        || _kind == AmqpErrorKind::channelClosed || _kind == AmqpErrorKind::fatalProtocol;
}

QString AmqpException::kindName(AmqpErrorKind kind)
{
    switch (kind) {
    case AmqpErrorKind::connectionFailed: return QStringLiteral("connectionFailed");
    case AmqpErrorKind::connectionClosed: return QStringLiteral("connectionClosed");
    case AmqpErrorKind::channelClosed: return QStringLiteral("channelClosed");
    case AmqpErrorKind::fatalProtocol: return QStringLiteral("fatalProtocol");
    case AmqpErrorKind::heartbeatTimeout: return QStringLiteral("heartbeatTimeout");
    case AmqpErrorKind::socket: return QStringLiteral("socket");
    case AmqpErrorKind::closedByClient: return QStringLiteral("closedByClient");
    case AmqpErrorKind::other: return QStringLiteral("other");
    }
    // Reached only with a value outside the enumeration. The switch has no default label, so a
    // compiler can warn about a kind added without a name.
    return QStringLiteral("other");
}

nlohmann::ordered_json AmqpMessage::payloadAsJson() const
{
    return parseJson(std::string_view(body.constData(), size_t(body.size())));
}

// ---------------------------------------------------------------- AmqpClient

AmqpClient::AmqpClient(AmqpConnectionSettings settings) : _settings(std::move(settings)) {}

// A client must be owned by a shared_ptr, because request(), channel() and close() call
// shared_from_this().
std::shared_ptr<AmqpClient> AmqpClient::create(AmqpConnectionSettings settings)
{
    std::shared_ptr<AmqpClient> client(new AmqpClient(std::move(settings)));
    client->start();
    return client;
}

void AmqpClient::start()
{
    _link = std::make_shared<AmqpClientLink>(this);
    _drainLater.setSingleShot(true);
    _drainLater.setInterval(0);
    connect(&_drainLater, &QTimer::timeout, this, [link = std::weak_ptr<AmqpClientLink>(_link)] {
        if (auto alive = link.lock())
            alive->drain();
    });
    _thread = new QThread;
    _thread->setObjectName(QStringLiteral("amqp"));
    _worker = new AmqpClientWorker(_settings, _link);
    // From here on, calls queued to the worker run on the amqp thread, one after another.
    _worker->moveToThread(_thread);
    // The worker goes on its own thread, as the thread ends.
    connect(_thread, &QThread::finished, _worker, &QObject::deleteLater);
    _thread->start();
}

AmqpClient::~AmqpClient()
{
    _link->stopping = true;
    ++_link->epoch;
    _link->detach();
    // quit() takes effect only when the running call returns, so the socket is shut down first;
    // otherwise wait() could block on a hung connection.
    _link->shutdownSocket();
    _thread->quit();
    _thread->wait();
    delete _thread;
}

template <class R, class Op, class OnResult> QCoro::Task<R> AmqpClient::request(Op op, OnResult onResult)
{
    // Keeps the client, and so its thread and worker, alive until the answer; the destructor
    // cannot run during a request.
    auto self = shared_from_this();
    AsyncCompleter<R> done;
    // Read at the time of the request: a close() that comes later raises the epoch, and the
    // operation still arrives with the older number.
    const quint64 epoch = _link->epoch.load();
    auto link = _link;
    QMetaObject::invokeMethod(
        _worker,
        [worker = _worker, link, op = std::move(op), onResult = std::move(onResult), done, epoch]() mutable {
            // Runs on the worker's thread. An exception must not escape into the event loop, so it
            // is carried back and fails the awaiting coroutine.
            try {
                if constexpr (std::is_void_v<R>) {
                    op(*worker, epoch);
                    link->post([done](AmqpClient &) mutable { done.complete(); });
                } else {
                    R result = op(*worker, epoch);
                    link->post([done, onResult, result = std::move(result)](AmqpClient &) mutable {
                        // onResult runs before the completion, so what it registers is in place
                        // when the caller resumes; nullptr means there is none.
                        if constexpr (!std::is_same_v<OnResult, std::nullptr_t>)
                            onResult(result);
                        done.complete(std::move(result));
                    });
                }
            } catch (...) {
                link->post([done, error = std::current_exception()](AmqpClient &) mutable { done.completeError(error); });
            }
        },
        Qt::QueuedConnection);
    co_return co_await done;
}

QCoro::Task<std::shared_ptr<AmqpChannel>> AmqpClient::channel()
{
    auto self = shared_from_this();
    // Tasks are made before they are awaited: temporaries inside an awaited
    // call expression are destroyed twice by this compiler.
    auto task = request<int>([](AmqpClientWorker &w, quint64 epoch) { return w.openChannel(epoch); });
    const int id = co_await std::move(task);
    co_return std::make_shared<AmqpChannel>(self, id);
}

QCoro::Task<> AmqpClient::close()
{
    auto self = shared_from_this();
    // Raised before the request below is made, so calls already queued hold an older epoch, while
    // closeConnection() is called whatever the number is.
    ++_link->epoch;
    // A connect under way may sit in a blocking handshake with a hung broker.
    if (_link->connecting.load())
        _link->shutdownSocket();
    auto task = request<void>([](AmqpClientWorker &w, quint64) { w.closeConnection(); });
    co_await std::move(task);
}

void AmqpClient::dispatchDelivery(int channel, const QString &tag, const AmqpMessage &message)
{
    auto it = _consumers.find({channel, tag});
    if (it == _consumers.end())
        return;
    AmqpConsumer::Pending event;
    event.message = message;
    it->second->push(std::move(event));
}

void AmqpClient::dispatchConsumerEnd(int channel, const QString &tag, const std::exception_ptr &error)
{
    auto it = _consumers.find({channel, tag});
    if (it == _consumers.end())
        return;
    // The map may hold the last reference, so this local copy keeps the consumer alive through
    // push().
    auto consumer = it->second;
    _consumers.erase(it);
    AmqpConsumer::Pending event;
    event.error = error;
    // A null error means a normal end: exactly one of the two fields is set.
    event.end = !error;
    consumer->push(std::move(event));
}

void AmqpClient::dispatchError(const std::exception_ptr &error)
{
    emit errorEvent(error);
}

// ---------------------------------------------------------------- channel, queue, consumer

QCoro::Task<> AmqpChannel::close()
{
    auto self = shared_from_this();
    // Copied, so the lambda that runs on the worker's thread does not touch the channel object.
    const int id = _id;
    auto task = _client->request<void>([id](AmqpClientWorker &w, quint64 epoch) { w.closeChannel(epoch, id); });
    co_await std::move(task);
}

QCoro::Task<std::shared_ptr<AmqpQueue>> AmqpChannel::queue(QString name, bool passive, bool durable, bool exclusive,
                                                           bool autoDelete, bool)
{
    auto self = shared_from_this();
    const int id = _id;
    const QByteArray n = name.toUtf8();
    auto task = _client->request<std::pair<quint32, quint32>>(
        [id, n, passive, durable, exclusive, autoDelete](AmqpClientWorker &w, quint64 epoch) {
            return w.declareQueue(epoch, id, n, passive, durable, exclusive, autoDelete);
        });
    const auto counts = co_await std::move(task);
    co_return std::make_shared<AmqpQueue>(self, name, counts.first, counts.second);
}

QCoro::Task<> AmqpChannel::publish(QString routingKey, QByteArray body, QString contentType, bool persistent,
                                   QString exchange)
{
    auto self = shared_from_this();
    const int id = _id;
    auto task = _client->request<void>([id, ex = exchange.toUtf8(), key = routingKey.toUtf8(), body,
                                        type = contentType.toUtf8(), persistent](AmqpClientWorker &w, quint64 epoch) {
        w.publish(epoch, id, ex, key, body, type, persistent);
    });
    // Ends once the worker's publish call has returned, and fails with what that call threw.
    co_await std::move(task);
}

QCoro::Task<std::shared_ptr<AmqpConsumer>> AmqpQueue::consume(QString consumerTag, bool noAck)
{
    auto channel = _channel;
    auto client = channel->client();
    const int id = channel->id();
    auto consumer = std::make_shared<AmqpConsumer>(id, _name);
    // Registered as the worker's answer arrives, before any delivery that follows it.
    auto onResult = [client = client.get(), consumer, id](const QByteArray &tag) {
        consumer->_tag = QString::fromUtf8(tag);
        client->_consumers[{id, consumer->_tag}] = consumer;
    };
    auto task = client->request<QByteArray>(
        [id, q = _name.toUtf8(), t = consumerTag.toUtf8(), noAck](AmqpClientWorker &w, quint64 epoch) {
            return w.consume(epoch, id, q, t, noAck);
        },
        onResult);
    co_await std::move(task);
    co_return consumer;
}

void AmqpConsumer::push(Pending event)
{
    // Set on arrival, which may be before the handlers have seen the waiting events.
    if (event.error || event.end)
        _finished = true;
    // Waiting events go first: with two still pending, a third that arrives before replay() is put
    // behind them instead of overtaking.
    if (_listening && _pending.empty())
        handle(event);
    else
        _pending.push_back(std::move(event));
}

void AmqpConsumer::handle(const Pending &event)
{
    if (event.message) {
        if (_onMessage)
            _onMessage(*event.message);
    } else if (event.error) {
        if (_onError)
            _onError(event.error);
    } else if (event.end) {
        if (_onDone)
            _onDone();
    }
}

void AmqpConsumer::listen(OnMessage onMessage, OnError onError, OnDone onDone)
{
    _onMessage = std::move(onMessage);
    _onError = std::move(onError);
    _onDone = std::move(onDone);
    _listening = true;
    // Queued, so the handlers do not run inside listen() itself; Qt drops the call if the consumer
    // is destroyed first.
    if (!_pending.empty())
        QMetaObject::invokeMethod(this, [this]() { replay(); }, Qt::QueuedConnection);
}

void AmqpConsumer::replay()
{
    while (!_pending.empty()) {
        // Taken out before handling, so a handler that leads back here does not meet the same
        // event again.
        Pending event = std::move(_pending.front());
        _pending.pop_front();
        handle(event);
    }
}

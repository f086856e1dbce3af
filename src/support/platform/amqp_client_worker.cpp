#include "support/platform/amqp_client_worker.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>

#include <amqp_tcp_socket.h>
#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

namespace {

// Copies the bytes, so the text stays valid once the library releases the buffer they point into.
QString bytesText(const amqp_bytes_t &bytes)
{
    return QString::fromUtf8(static_cast<const char *>(bytes.bytes), int(bytes.len));
}

std::string bytesString(const amqp_bytes_t &bytes)
{
    return std::string(static_cast<const char *>(bytes.bytes), bytes.len);
}

// Makes no copy: the result points into data, which must outlive the library call and stay
// unchanged during it. The const_cast is there because amqp_bytes_t has only a non-const pointer;
// the calls here just read through it.
amqp_bytes_t asBytes(const QByteArray &data)
{
    amqp_bytes_t b;
    b.len = size_t(data.size());
    b.bytes = const_cast<char *>(data.constData());
    return b;
}

// Splits into whole seconds and the rest in microseconds: 1500 ms gives tv_sec 1 and tv_usec
// 500000.
timeval asTimeval(std::chrono::milliseconds ms)
{
    timeval tv;
    tv.tv_sec = long(ms.count() / 1000);
    tv.tv_usec = long((ms.count() % 1000) * 1000);
    return tv;
}

// A status not listed here counts as a socket failure, timeouts included, so callers must sort out
// harmless statuses before they ask.
AmqpErrorKind kindOfStatus(int status)
{
    switch (status) {
    case AMQP_STATUS_HEARTBEAT_TIMEOUT:
        return AmqpErrorKind::heartbeatTimeout;
    case AMQP_STATUS_BAD_AMQP_DATA:
    case AMQP_STATUS_UNKNOWN_CLASS:
    case AMQP_STATUS_UNKNOWN_METHOD:
    case AMQP_STATUS_UNEXPECTED_STATE:
    case AMQP_STATUS_WRONG_METHOD:
    case AMQP_STATUS_INCOMPATIBLE_AMQP_VERSION:
        return AmqpErrorKind::fatalProtocol;
    default:
        return AmqpErrorKind::socket;
    }
}

// How long one pump waits for a frame: short, so requests from the main
// thread are served promptly; heartbeats are sent and checked inside it.
constexpr std::chrono::milliseconds pumpWait{20};

} // namespace

// ---------------------------------------------------------------- AmqpClientLink

void AmqpClientLink::post(Event event)
{
    std::lock_guard lock(_mutex);
    // After detach() there is nobody to run the event, so it is dropped.
    if (!_client)
        return;
    _events.push_back(std::move(event));
    // At most one drain is outstanding; it also picks up events posted after it was scheduled.
    if (!_drainScheduled)
        scheduleDrainLocked();
}

// Holds the worker back until the queue is below maxQueued, the client is detached or stop is set.
// The 10 ms limit on each wait lets a change of stop be noticed without a signal on _room. post()
// itself does not check the limit, so results and errors still get through when the queue is full.
void AmqpClientLink::waitForRoom(const std::atomic<bool> &stop)
{
    std::unique_lock lock(_mutex);
    while (_client && _events.size() >= maxQueued && !stop.load())
        _room.wait_for(lock, std::chrono::milliseconds(10));
}

// The caller holds _mutex, which keeps detach() from clearing _client between the caller's check
// and the call below. The closure takes a weak pointer because the link may be gone by the time
// the loop runs it.
void AmqpClientLink::scheduleDrainLocked()
{
    _drainScheduled = true;
    std::weak_ptr<AmqpClientLink> weak = weak_from_this();
    QMetaObject::invokeMethod(
        _client,
        [weak]() {
            if (auto link = weak.lock())
                link->drain();
        },
        Qt::QueuedConnection);
}

void AmqpClientLink::drain()
{
    if (!_client)
        return;
    // The events below may drop the last owner of the client.
    std::shared_ptr<AmqpClient> keep = _client->weak_from_this().lock();
    if (!keep)
        return;
    QElapsedTimer slice;
    slice.start();
    for (;;) {
        Event event;
        {
            // The lock covers only the taking of an event. The event runs without it, so the
            // worker can go on posting and a handler may itself call into the link.
            std::lock_guard lock(_mutex);
            // _client is tested again in each round because the event just run may have detached
            // it.
            if (_events.empty() || !_client) {
                // Cleared under the same lock as the test for empty: a post() right after this
                // sees false and schedules a new drain, so no event is left lying.
                _drainScheduled = false;
                return;
            }
            event = std::move(_events.front());
            _events.pop_front();
            _room.notify_one();
        }
        event(*keep);
        // Tested after an event has run, so each drain makes progress, and one slow event can
        // overrun the slice.
        if (slice.elapsed() >= sliceMs) {
            bool more = false;
            {
                std::lock_guard lock(_mutex);
                more = !_events.empty() && _client;
                // Stays true while events are left, so that post() does not schedule a second
                // drain beside the timer started below.
                _drainScheduled = more;
            }
            // Not a posted event: the loop would run it together with the
            // next pass of posted events, ahead of the timers already due,
            // and two slices would follow each other with no frame between.
            if (more)
                keep->_drainLater.start();
            return;
        }
    }
}

// Drops the queued events without running them and wakes a worker held in waitForRoom(), which
// then sees that the client is gone.
void AmqpClientLink::detach()
{
    std::lock_guard lock(_mutex);
    _client = nullptr;
    _events.clear();
    _room.notify_all();
}

// -1 stands for no socket. It must be set before the connection is destroyed: the system may give
// a closed descriptor's number to something else, and shutdownSocket() would then hit that.
void AmqpClientLink::setSocket(int fd)
{
    std::lock_guard lock(_socketMutex);
    _socket = fd;
}

void AmqpClientLink::shutdownSocket()
{
    std::lock_guard lock(_socketMutex);
    if (_socket >= 0) {
#ifdef Q_OS_WIN
        ::shutdown(SOCKET(_socket), SD_BOTH);
#else
        ::shutdown(_socket, SHUT_RDWR);
#endif
    }
}

// ---------------------------------------------------------------- AmqpClientWorker

AmqpClientWorker::AmqpClientWorker(AmqpConnectionSettings settings, std::shared_ptr<AmqpClientLink> link)
    : _settings(std::move(settings)), _link(std::move(link))
{
}

// Drops the connection without a closing handshake and without ending the consumers' streams;
// closeConnection() does both.
AmqpClientWorker::~AmqpClientWorker()
{
    destroyConnection();
}

// Cuts short a request whose epoch is no longer the link's. A request made under the new epoch
// passes, so the client can be used again after a close, whereas stopping turns down every
// request.
void AmqpClientWorker::checkEpoch(quint64 epoch) const
{
    if (_link->epoch.load() != epoch || _link->stopping.load())
        throw AmqpException(AmqpErrorKind::closedByClient, QStringLiteral("the client was closed"));
}

// Returns false when a close cut the wait short. It sleeps in steps of about 10 ms to notice that
// soon; with 3 ms left the step is 4 ms, so the wait ends with that step.
bool AmqpClientWorker::sleepInterruptible(std::chrono::milliseconds duration, quint64 epoch) const
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < duration.count()) {
        if (_link->epoch.load() != epoch || _link->stopping.load())
            return false;
        QThread::msleep(std::min<qint64>(10, duration.count() - t.elapsed() + 1));
    }
    return true;
}

void AmqpClientWorker::connectIfNeeded(quint64 epoch)
{
    if (_conn)
        return;
    _link->connecting = true;
    const auto doneConnecting = qScopeGuard([&flag = _link->connecting] { flag = false; });

    const QByteArray host = _settings.host.toUtf8();
    amqp_connection_state_t conn = nullptr;
    QString lastError;
    const int attempts = std::max(1, _settings.maxConnectionAttempts);
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        checkEpoch(epoch);
        conn = amqp_new_connection();
        amqp_socket_t *socket = amqp_tcp_socket_new(conn);
        if (!socket) {
            amqp_destroy_connection(conn);
            throw AmqpException(AmqpErrorKind::other, QStringLiteral("could not create a socket"));
        }
        timeval tv = asTimeval(_settings.socketTimeout);
        const int status = amqp_socket_open_noblock(socket, host.constData(), _settings.port, &tv);
        if (status == AMQP_STATUS_OK) {
            _link->setSocket(amqp_socket_get_sockfd(socket));
            break;
        }
        lastError = QString::fromUtf8(amqp_error_string2(status));
        amqp_destroy_connection(conn);
        conn = nullptr;
        if (attempt < attempts && !sleepInterruptible(_settings.reconnectWaitTime, epoch))
            checkEpoch(epoch);
    }
    if (!conn)
        throw AmqpException(AmqpErrorKind::connectionFailed,
                            QStringLiteral("could not connect to %1:%2 after %3 attempts: %4")
                                .arg(_settings.host, QString::number(_settings.port), QString::number(attempts), lastError));

    timeval handshake = asTimeval(_settings.handshakeTimeout);
    amqp_set_handshake_timeout(conn, &handshake);
    timeval rpc = asTimeval(_settings.rpcTimeout);
    amqp_set_rpc_timeout(conn, &rpc);

    // consumer_cancel_notify: a deleted queue ends the consumer instead of leaving it silent.
    const QByteArray name = _settings.connectionName.toUtf8();
    amqp_table_entry_t capabilities[1];
    capabilities[0].key = amqp_cstring_bytes("consumer_cancel_notify");
    capabilities[0].value.kind = AMQP_FIELD_KIND_BOOLEAN;
    capabilities[0].value.value.boolean = 1;
    amqp_table_entry_t entries[2];
    entries[0].key = amqp_cstring_bytes("connection_name");
    entries[0].value.kind = AMQP_FIELD_KIND_UTF8;
    entries[0].value.value.bytes = asBytes(name);
    entries[1].key = amqp_cstring_bytes("capabilities");
    entries[1].value.kind = AMQP_FIELD_KIND_TABLE;
    entries[1].value.value.table.num_entries = 1;
    entries[1].value.value.table.entries = capabilities;
    amqp_table_t properties;
    properties.num_entries = 2;
    properties.entries = entries;

    const QByteArray vhost = _settings.virtualHost.toUtf8();
    const QByteArray user = _settings.user.toUtf8();
    const QByteArray password = _settings.password.toUtf8();
    const amqp_rpc_reply_t reply = amqp_login_with_properties(
        conn, vhost.constData(), _settings.maxChannels, _settings.maxFrameSize, int(_settings.heartbeatPeriod.count()),
        &properties, AMQP_SASL_METHOD_PLAIN, user.constData(), password.constData());
    if (reply.reply_type != AMQP_RESPONSE_NORMAL) {
        std::optional<AmqpException> error;
        if (reply.reply_type == AMQP_RESPONSE_SERVER_EXCEPTION && reply.reply.id == AMQP_CONNECTION_CLOSE_METHOD) {
            auto *m = static_cast<amqp_connection_close_t *>(reply.reply.decoded);
            error.emplace(AmqpErrorKind::connectionClosed, bytesText(m->reply_text), m->reply_code);
            amqp_connection_close_ok_t ok{};
            amqp_send_method(conn, 0, AMQP_CONNECTION_CLOSE_OK_METHOD, &ok);
        } else if (reply.reply_type == AMQP_RESPONSE_LIBRARY_EXCEPTION) {
            error.emplace(AmqpErrorKind::connectionFailed,
                          QStringLiteral("login failed: ") + QString::fromUtf8(amqp_error_string2(reply.library_error)));
        } else {
            error.emplace(AmqpErrorKind::fatalProtocol, QStringLiteral("login failed: unexpected reply"));
        }
        _link->setSocket(-1);
        amqp_destroy_connection(conn);
        checkEpoch(epoch); // cut short by a close: say so rather than what the cut socket said
        throw *error;
    }
    _conn = conn;
    _channels.clear();
    _consumers.clear();
    startPump();
}

// The timer is created on first use, in the thread that connects, and is kept for later
// connections. Interval 0 fires again on each turn of the event loop, which lets queued requests
// run between two reads.
void AmqpClientWorker::startPump()
{
    if (!_pump) {
        _pump = new QTimer(this);
        _pump->setInterval(0);
        connect(_pump, &QTimer::timeout, this, &AmqpClientWorker::pump);
    }
    _pump->start();
}

// Clears the consumers without telling them; callers that owe them an end must post it first.
// Calling it without a connection does no harm.
void AmqpClientWorker::destroyConnection()
{
    if (_pump)
        _pump->stop();
    _channels.clear();
    _consumers.clear();
    if (!_conn)
        return;
    _link->setSocket(-1);
    amqp_destroy_connection(_conn);
    _conn = nullptr;
}

// A null error means a normal end of the stream, any other one a failure. Taking the consumer out
// of _consumers is left to the caller.
void AmqpClientWorker::postConsumerEnd(int channel, const std::string &tag, std::exception_ptr error)
{
    const QString t = QString::fromStdString(tag);
    _link->post([channel, t, error](AmqpClient &client) { client.dispatchConsumerEnd(channel, t, error); });
}

void AmqpClientWorker::postError(std::exception_ptr error)
{
    _link->post([error](AmqpClient &client) { client.dispatchError(error); });
}

// Always throws, and callers build on that: code after a call to it is not reached. The ends are
// posted before destroyConnection() empties _consumers, and the consumers hear of the failure
// before the client's general error event.
void AmqpClientWorker::loseConnection(AmqpException error)
{
    const auto ep = std::make_exception_ptr(error);
    for (const auto &[channel, tag] : _consumers)
        postConsumerEnd(channel, tag, ep);
    destroyConnection();
    postError(ep);
    throw error;
}

void AmqpClientWorker::endConsumers(int channel, const std::exception_ptr &error)
{
    for (auto it = _consumers.begin(); it != _consumers.end();) {
        if (it->first == channel) {
            // Posted before the erase, as the tag is read from the entry itself.
            postConsumerEnd(it->first, it->second, error);
            it = _consumers.erase(it);
        } else {
            ++it;
        }
    }
}

void AmqpClientWorker::dropChannel(int channel, const std::exception_ptr &error)
{
    endConsumers(channel, error);
    _channels.erase(channel);
}

// Returns the error instead of throwing it, so that checkReply() can throw it to a waiting request
// while handleFrame() drops it. The connection and its other channels live on.
AmqpException AmqpClientWorker::answerChannelClose(int channel, const amqp_channel_close_t &close)
{
    AmqpException error(AmqpErrorKind::channelClosed, bytesText(close.reply_text), close.reply_code);
    // The broker waits for close-ok before the channel number may be used again.
    amqp_channel_close_ok_t ok{};
    amqp_send_method(_conn, amqp_channel_t(channel), AMQP_CHANNEL_CLOSE_OK_METHOD, &ok);
    const auto ep = std::make_exception_ptr(error);
    dropChannel(channel, ep);
    postError(ep);
    return error;
}

// Does not return, because loseConnection() throws. The result of sending close-ok is ignored, as
// the connection is destroyed next in any case.
void AmqpClientWorker::answerConnectionClose(const amqp_connection_close_t &close)
{
    AmqpException error(AmqpErrorKind::connectionClosed, bytesText(close.reply_text), close.reply_code);
    amqp_connection_close_ok_t ok{};
    amqp_send_method(_conn, 0, AMQP_CONNECTION_CLOSE_OK_METHOD, &ok);
    loseConnection(error);
}

// Any status but OK costs the whole connection, not just the channel, and ends in an exception.
void AmqpClientWorker::checkStatus(int status, const char *what)
{
    if (status == AMQP_STATUS_OK)
        return;
    loseConnection(AmqpException(kindOfStatus(status),
                                 QString::fromUtf8(what) + QStringLiteral(": ") + QString::fromUtf8(amqp_error_string2(status))));
}

// Returns only when the call succeeded. A channel.close from the broker costs just that channel;
// the other failures cost the connection. The cases without a break do not run on into the next,
// since loseConnection() throws.
void AmqpClientWorker::checkReply(const amqp_rpc_reply_t &reply, const char *what, int channel)
{
    switch (reply.reply_type) {
    case AMQP_RESPONSE_NORMAL:
        return;
    case AMQP_RESPONSE_NONE:
        loseConnection(AmqpException(AmqpErrorKind::fatalProtocol, QString::fromUtf8(what) + QStringLiteral(": no reply")));
    case AMQP_RESPONSE_LIBRARY_EXCEPTION:
        checkStatus(reply.library_error, what);
        return;
    case AMQP_RESPONSE_SERVER_EXCEPTION:
        if (reply.reply.id == AMQP_CONNECTION_CLOSE_METHOD)
            answerConnectionClose(*static_cast<amqp_connection_close_t *>(reply.reply.decoded));
        if (reply.reply.id == AMQP_CHANNEL_CLOSE_METHOD)
            throw answerChannelClose(channel, *static_cast<amqp_channel_close_t *>(reply.reply.decoded));
        loseConnection(AmqpException(AmqpErrorKind::fatalProtocol,
                                     QString::fromUtf8(what) + QStringLiteral(": unexpected method %1").arg(reply.reply.id)));
    }
}

// Throws without touching the connection, so a request on a channel that has since been dropped
// does not harm the others.
void AmqpClientWorker::requireChannel(int channel) const
{
    if (!_conn || !_channels.count(channel))
        throw AmqpException(AmqpErrorKind::other, QStringLiteral("channel %1 is not open").arg(channel));
}

int AmqpClientWorker::openChannel(quint64 epoch)
{
    // Tested before connecting, so a request from before a close does not bring the connection up
    // again.
    checkEpoch(epoch);
    connectIfNeeded(epoch);
    // A limit of 0 means none was agreed; 65535 is then the highest number a 16-bit channel field
    // can hold.
    const int limit = amqp_get_channel_max(_conn) > 0 ? amqp_get_channel_max(_conn) : 65535;
    // Takes the lowest free number, since 0 is reserved for the connection itself: with 1, 2 and 4
    // open the new channel is 3.
    int id = 1;
    while (_channels.count(id))
        ++id;
    if (id > limit)
        throw AmqpException(AmqpErrorKind::other, QStringLiteral("no free channel"));
    amqp_channel_open(_conn, amqp_channel_t(id));
    checkReply(amqp_get_rpc_reply(_conn), "channel.open", id);
    _channels.insert(id);
    return id;
}

// Does nothing when the channel has already gone. The epoch is ignored, so a close still goes
// through after the client has moved on.
void AmqpClientWorker::closeChannel(quint64, int channel)
{
    if (!_conn || !_channels.count(channel))
        return;
    // Ended before the blocking call, so the consumers see a normal end even if the close then
    // fails.
    endConsumers(channel, nullptr);
    const amqp_rpc_reply_t reply = amqp_channel_close(_conn, amqp_channel_t(channel), AMQP_REPLY_SUCCESS);
    // Taken out before the reply is checked, because checkReply() may throw.
    _channels.erase(channel);
    checkReply(reply, "channel.close", channel);
}

void AmqpClientWorker::closeConnection()
{
    if (!_conn)
        return;
    // A null error gives the consumers a normal end, and no error event is posted for a close we
    // asked for.
    for (const auto &[channel, tag] : _consumers)
        postConsumerEnd(channel, tag, nullptr);
    _consumers.clear();
    // A dead or hung broker cannot answer; the connection goes either way.
    amqp_connection_close(_conn, AMQP_REPLY_SUCCESS);
    destroyConnection();
}

std::pair<quint32, quint32> AmqpClientWorker::declareQueue(quint64 epoch, int channel, const QByteArray &name,
                                                           bool passive, bool durable, bool exclusive, bool autoDelete)
{
    checkEpoch(epoch);
    requireChannel(channel);
    amqp_queue_declare_ok_t *ok = amqp_queue_declare(_conn, amqp_channel_t(channel), asBytes(name), passive, durable,
                                                     exclusive, autoDelete, amqp_empty_table);
    // Throws on failure, for example when a passive declare finds no such queue. The broker has
    // then closed the channel, and the caller needs a new one.
    checkReply(amqp_get_rpc_reply(_conn), "queue.declare", channel);
    return {ok ? ok->message_count : 0, ok ? ok->consumer_count : 0};
}

QByteArray AmqpClientWorker::consume(quint64 epoch, int channel, const QByteArray &queue, const QByteArray &tag,
                                     bool noAck)
{
    checkEpoch(epoch);
    requireChannel(channel);
    amqp_basic_consume_ok_t *ok = amqp_basic_consume(_conn, amqp_channel_t(channel), asBytes(queue),
                                                     tag.isEmpty() ? amqp_empty_bytes : asBytes(tag), 0, noAck, 0,
                                                     amqp_empty_table);
    checkReply(amqp_get_rpc_reply(_conn), "basic.consume", channel);
    // With an empty tag the broker picks one, and only its reply tells which. Deliveries carry
    // that name, so it is the one to record and return.
    const std::string actual = ok ? bytesString(ok->consumer_tag) : tag.toStdString();
    // Lets a later cancel, channel close or lost connection end this stream. The pump runs on this
    // same thread, so it reads no delivery before this method returns.
    _consumers.insert({channel, actual});
    return QByteArray::fromStdString(actual);
}

void AmqpClientWorker::publish(quint64 epoch, int channel, const QByteArray &exchange, const QByteArray &routingKey,
                               const QByteArray &body, const QByteArray &contentType, bool persistent)
{
    checkEpoch(epoch);
    requireChannel(channel);
    amqp_basic_properties_t props{};
    // The library sends only the properties whose flag is set here.
    props._flags = AMQP_BASIC_CONTENT_TYPE_FLAG | AMQP_BASIC_DELIVERY_MODE_FLAG;
    props.content_type = asBytes(contentType);
    // AMQP's values: 2 is persistent, 1 is transient.
    props.delivery_mode = persistent ? 2 : 1;
    const int status = amqp_basic_publish(_conn, amqp_channel_t(channel), asBytes(exchange), asBytes(routingKey), 0, 0,
                                          &props, asBytes(body));
    // Publishing has no reply, so this covers only the sending. If the broker objects, say to an
    // unknown exchange, it closes the channel later and the pump or the next request finds out.
    checkStatus(status, "basic.publish");
}

void AmqpClientWorker::pump()
{
    if (!_conn) {
        if (_pump)
            _pump->stop();
        return;
    }
    // Reading stops while the main thread is far behind; the socket holds the rest.
    _link->waitForRoom(_link->stopping);
    // The wait above also ends on a stop, and nothing more should be read then.
    if (_link->stopping.load())
        return;
    // Lets the library reuse its buffers; without it they would grow with the traffic. Pointers
    // into earlier frames are invalid afterwards, so whatever is kept must have been copied.
    amqp_maybe_release_buffers(_conn);
    amqp_envelope_t envelope;
    timeval tv = asTimeval(pumpWait);
    const amqp_rpc_reply_t reply = amqp_consume_message(_conn, &envelope, &tv, 0);
    try {
        if (reply.reply_type == AMQP_RESPONSE_NORMAL) {
            AmqpMessage message;
            // A deep copy, like the texts below, because the envelope is destroyed before the
            // event is posted.
            message.body = QByteArray(static_cast<const char *>(envelope.message.body.bytes),
                                      qsizetype(envelope.message.body.len));
            message.exchange = bytesText(envelope.exchange);
            message.routingKey = bytesText(envelope.routing_key);
            message.consumerTag = bytesText(envelope.consumer_tag);
            message.deliveryTag = envelope.delivery_tag;
            const int channel = envelope.channel;
            amqp_destroy_envelope(&envelope);
            _link->post([channel, message = std::move(message)](AmqpClient &client) {
                client.dispatchDelivery(channel, message.consumerTag, message);
            });
            return;
        }
        // No frame within the 20 ms is the normal idle case. Passed on to checkReply(), it would
        // count as a socket failure and drop the connection.
        if (reply.reply_type == AMQP_RESPONSE_LIBRARY_EXCEPTION && reply.library_error == AMQP_STATUS_TIMEOUT)
            return;
        // The library reports this when the next frame is not a delivery, and keeps the frame for
        // us. It has to be fetched and handled here: checkReply() would take the status for a
        // protocol error, and a mere basic.cancel would end the connection.
        if (reply.reply_type == AMQP_RESPONSE_LIBRARY_EXCEPTION && reply.library_error == AMQP_STATUS_UNEXPECTED_STATE) {
            amqp_frame_t frame;
            checkStatus(amqp_simple_wait_frame(_conn, &frame), "wait frame");
            handleFrame(frame);
            return;
        }
        checkReply(reply, "consume", 0);
    } catch (const AmqpException &) {
        // Already handed to the main thread as events.
    }
}

void AmqpClientWorker::handleFrame(const amqp_frame_t &frame)
{
    if (frame.frame_type != AMQP_FRAME_METHOD)
        return;
    const int channel = frame.channel;
    switch (frame.payload.method.id) {
    case AMQP_BASIC_CANCEL_METHOD: {
        auto *m = static_cast<amqp_basic_cancel_t *>(frame.payload.method.decoded);
        const std::string tag = bytesString(m->consumer_tag);
        // Posts an end only if the consumer was still known, so a stream that has already ended
        // does not get a second one.
        if (_consumers.erase({channel, tag}))
            postConsumerEnd(channel, tag, nullptr);
        return;
    }
    case AMQP_CHANNEL_CLOSE_METHOD:
        // The returned error is dropped, as no request is waiting; the consumers and the client
        // have been told through events.
        answerChannelClose(channel, *static_cast<amqp_channel_close_t *>(frame.payload.method.decoded));
        return;
    case AMQP_CONNECTION_CLOSE_METHOD:
        // Throws, so control does not run on into the next case; pump() catches it.
        answerConnectionClose(*static_cast<amqp_connection_close_t *>(frame.payload.method.decoded));
    case AMQP_BASIC_RETURN_METHOD: {
        amqp_message_t message;
        // A returned message is followed by its header and body. They are read and thrown away
        // here so that the channel's next frames are not mistaken for something else.
        const amqp_rpc_reply_t reply = amqp_read_message(_conn, amqp_channel_t(channel), &message, 0);
        if (reply.reply_type == AMQP_RESPONSE_NORMAL)
            amqp_destroy_message(&message);
        else
            checkReply(reply, "basic.return", channel);
        return;
    }
    default:
        return; // acks, flow and blocked notices mean nothing to us
    }
}

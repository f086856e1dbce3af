/*
 * Serves a request in up to two attempts over one lazily opened broker connection. Both public
 * calls go through ensureConnected and declare; publish then hands the body to publishOnce, which
 * blocks until the broker confirms or refuses it. The connection handle and the set of declared
 * queue names belong together: when the connection goes, the names are cleared too. Failing steps
 * fill an error text, and the last one travels in the result signal.
 */
#include "amqp_publisher.h"

#include <QDateTime>

#include <amqp_tcp_socket.h>

#include <sys/time.h>

namespace {
constexpr amqp_channel_t kChannel = 1;
constexpr int kConnectTimeoutSec = 3;
constexpr int kRpcTimeoutSec = 5;
// Bounds the whole wait for one confirm, in milliseconds, while the two limits above are in
// seconds.
constexpr int kConfirmTimeoutMs = 5000;

// Wraps without copying, so the byte array must outlive the call that uses the result. The length
// is explicit, so a body may contain zero bytes.
amqp_bytes_t bytesOf(const QByteArray &data) { return amqp_bytes_t{static_cast<size_t>(data.size()), const_cast<char *>(data.constData())}; }

// The decoded method lives in the connection's memory, so call this before the connection is
// destroyed; the returned string is a copy.
QString methodError(const amqp_method_t &method)
{
    if (method.id == AMQP_CONNECTION_CLOSE_METHOD) {
        // The reply text is counted, not zero-terminated, hence the explicit length.
        const auto *m = static_cast<amqp_connection_close_t *>(method.decoded);
        return QStringLiteral("connection closed by broker: %1 %2")
            .arg(m->reply_code)
            .arg(QString::fromUtf8(static_cast<const char *>(m->reply_text.bytes), int(m->reply_text.len)));
    }
    if (method.id == AMQP_CHANNEL_CLOSE_METHOD) {
        const auto *m = static_cast<amqp_channel_close_t *>(method.decoded);
        return QStringLiteral("channel closed by broker: %1 %2")
            .arg(m->reply_code)
            .arg(QString::fromUtf8(static_cast<const char *>(m->reply_text.bytes), int(m->reply_text.len)));
    }
    // Pads the id to eight hex digits: basic.ack gives "0x003c0050".
    return QStringLiteral("unexpected method 0x%1").arg(method.id, 8, 16, QLatin1Char('0'));
}
} // namespace

AmqpPublisher::AmqpPublisher(const BrokerAccount &account)
    : _account(account)
{
}

AmqpPublisher::~AmqpPublisher() { dropConnection(); }

// Turns a library reply into a bool; error is written only on failure. The connection is left
// alone, so callers drop it themselves.
bool AmqpPublisher::replyOk(const amqp_rpc_reply_t &reply, const char *what, QString &error)
{
    switch (reply.reply_type) {
    case AMQP_RESPONSE_NORMAL:
        return true;
    case AMQP_RESPONSE_NONE:
        error = QStringLiteral("%1: no reply").arg(QLatin1String(what));
        break;
    case AMQP_RESPONSE_LIBRARY_EXCEPTION:
        error = QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromUtf8(amqp_error_string2(reply.library_error)));
        break;
    case AMQP_RESPONSE_SERVER_EXCEPTION:
        error = QStringLiteral("%1: %2").arg(QLatin1String(what), methodError(reply.reply));
        break;
    }
    return false;
}

bool AmqpPublisher::ensureConnected(QString &error)
{
    // A handle only means that no earlier call saw the connection fail. If the broker has gone
    // since, the next operation finds out and drops it.
    if (_conn)
        return true;
    _conn = amqp_new_connection();
    amqp_socket_t *socket = amqp_tcp_socket_new(_conn);
    if (!socket) {
        error = QStringLiteral("cannot create socket");
        dropConnection();
        return false;
    }
    timeval connectTimeout{kConnectTimeoutSec, 0};
    const QByteArray host = _account.host.toUtf8();
    const int rc = amqp_socket_open_noblock(socket, host.constData(), _account.port, &connectTimeout);
    if (rc != AMQP_STATUS_OK) {
        error = QStringLiteral("connect %1:%2: %3").arg(_account.host).arg(_account.port).arg(QString::fromUtf8(amqp_error_string2(rc)));
        // No connection was established, so there is no closing handshake to hold and the handle
        // is destroyed directly.
        amqp_destroy_connection(_conn);
        _conn = nullptr;
        return false;
    }
    timeval rpcTimeout{kRpcTimeoutSec, 0};
    // Set before login, so that a broker which accepts the socket but never answers cannot block
    // the thread for good.
    amqp_set_handshake_timeout(_conn, &rpcTimeout);
    amqp_set_rpc_timeout(_conn, &rpcTimeout);

    // A connection name lets a test close the display's connections and leave ours alone.
    amqp_table_entry_t entry;
    entry.key = amqp_cstring_bytes("connection_name");
    entry.value.kind = AMQP_FIELD_KIND_UTF8;
    entry.value.value.bytes = amqp_cstring_bytes("posim");
    // The table points at the entry on the stack, which has to last until the login call returns.
    amqp_table_t properties{1, &entry};
    const QByteArray vhost = _account.vhost.toUtf8(), user = _account.user.toUtf8(), password = _account.password.toUtf8();
    // The zero after the frame size turns heartbeats off: between requests nothing here reads the
    // socket or could answer them.
    if (!replyOk(amqp_login_with_properties(_conn, vhost.constData(), 0, AMQP_DEFAULT_FRAME_SIZE, 0, &properties,
                                            AMQP_SASL_METHOD_PLAIN, user.constData(), password.constData()),
                 "login", error)) {
        dropConnection();
        return false;
    }
    amqp_channel_open(_conn, kChannel);
    if (!replyOk(amqp_get_rpc_reply(_conn), "channel.open", error)) {
        dropConnection();
        return false;
    }
    // Confirms must be on before the first publish; without them no ack would come and publishOnce
    // would run into its deadline.
    amqp_confirm_select(_conn, kChannel);
    if (!replyOk(amqp_get_rpc_reply(_conn), "confirm.select", error)) {
        dropConnection();
        return false;
    }
    _declared.clear();
    return true;
}

void AmqpPublisher::dropConnection()
{
    if (!_conn)
        return;
    // Best effort: a dead socket fails these quickly, a live one closes politely.
    amqp_connection_close(_conn, AMQP_REPLY_SUCCESS);
    // Frees the handle whatever the close returned. Clearing the pointer makes a second call a
    // no-op and lets ensureConnected build a new connection.
    amqp_destroy_connection(_conn);
    _conn = nullptr;
    _declared.clear();
}

bool AmqpPublisher::declare(const QString &queue, QString &error)
{
    const QByteArray name = queue.toUtf8();
    // The flags 0, 1, 0, 0 mean not passive, durable, not exclusive, not auto-deleted. Declaring
    // an existing queue with the same properties changes nothing; different ones make the broker
    // close the channel, which fails here.
    amqp_queue_declare(_conn, kChannel, amqp_cstring_bytes(name.constData()), 0, 1, 0, 0, amqp_empty_table);
    if (!replyOk(amqp_get_rpc_reply(_conn), "queue.declare", error)) {
        dropConnection();
        return false;
    }
    // Lets the library recycle its buffers, which would otherwise grow over a long-lived
    // connection.
    amqp_maybe_release_buffers(_conn);
    _declared.insert(queue);
    return true;
}

void AmqpPublisher::declareQueue(const QString &queue, quint64 ticket)
{
    QString error;
    bool ok = false;
    // One retry on a fresh connection: the first failure may be a connection
    // the broker dropped while we were idle.
    for (int attempt = 0; attempt < 2 && !ok; ++attempt)
        ok = ensureConnected(error) && declare(queue, error);
    // The text of a failed first attempt may still be in error, so success sends an empty string
    // instead.
    emit queueDeclared(ticket, ok, ok ? QString() : error);
}

bool AmqpPublisher::publishOnce(const QString &queue, const QByteArray &body, bool &returned, QString &error)
{
    returned = false;
    amqp_basic_properties_t props{};
    props._flags = AMQP_BASIC_CONTENT_TYPE_FLAG | AMQP_BASIC_DELIVERY_MODE_FLAG;
    props.content_type = amqp_cstring_bytes("application/json");
    props.delivery_mode = 2; // persistent: survives a broker restart with the durable queue
    const QByteArray routingKey = queue.toUtf8();
    // The empty exchange name is the default exchange, which routes by queue name. The 1 sets the
    // mandatory flag: an unroutable message comes back as basic.return instead of vanishing
    // silently.
    const int rc = amqp_basic_publish(_conn, kChannel, amqp_empty_bytes, amqp_cstring_bytes(routingKey.constData()), 1, 0, &props,
                                      bytesOf(body));
    if (rc != AMQP_STATUS_OK) {
        error = QStringLiteral("basic.publish: %1").arg(QString::fromUtf8(amqp_error_string2(rc)));
        dropConnection();
        return false;
    }
    // One deadline covers the whole loop, so unrelated frames cannot extend the wait.
    const qint64 deadline = QDateTime::currentMSecsSinceEpoch() + kConfirmTimeoutMs;
    for (;;) {
        const qint64 left = deadline - QDateTime::currentMSecsSinceEpoch();
        if (left <= 0) {
            error = QStringLiteral("no publisher confirm within %1 ms").arg(kConfirmTimeoutMs);
            dropConnection();
            return false;
        }
        timeval wait{};
        // Splits the rest into seconds and microseconds: 4321 ms becomes 4 s and 321000 us.
        wait.tv_sec = decltype(wait.tv_sec)(left / 1000);
        wait.tv_usec = decltype(wait.tv_usec)((left % 1000) * 1000);
        amqp_frame_t frame;
        const int frc = amqp_simple_wait_frame_noblock(_conn, &frame, &wait);
        if (frc != AMQP_STATUS_OK) {
            error = QStringLiteral("waiting for confirm: %1").arg(QString::fromUtf8(amqp_error_string2(frc)));
            dropConnection();
            return false;
        }
        if (frame.frame_type != AMQP_FRAME_METHOD)
            continue;
        switch (frame.payload.method.id) {
        case AMQP_BASIC_ACK_METHOD:
            amqp_maybe_release_buffers(_conn);
            if (returned)
                error = QStringLiteral("message returned: no queue %1").arg(queue);
            // For an unroutable message the broker sends the return first and then still an ack,
            // so an ack alone does not prove that the message reached a queue.
            return !returned;
        case AMQP_BASIC_NACK_METHOD:
            error = QStringLiteral("broker refused the message (nack)");
            amqp_maybe_release_buffers(_conn);
            // A nack leaves the connection usable, so it is kept for the next attempt.
            return false;
        case AMQP_BASIC_RETURN_METHOD: {
            returned = true;
            amqp_message_t message;
            // The returned header and body follow on the same channel and must be read off before
            // the ack can be seen. The break below leaves only the switch, and the loop goes on
            // waiting.
            const amqp_rpc_reply_t r = amqp_read_message(_conn, frame.channel, &message, 0);
            if (r.reply_type == AMQP_RESPONSE_NORMAL)
                amqp_destroy_message(&message);
            break;
        }
        case AMQP_CHANNEL_CLOSE_METHOD: {
            // The text is taken first, because dropping the connection frees the frame it comes
            // from.
            error = methodError(frame.payload.method);
            amqp_channel_close_ok_t ok{};
            amqp_send_method(_conn, frame.channel, AMQP_CHANNEL_CLOSE_OK_METHOD, &ok);
            dropConnection();
            return false;
        }
        case AMQP_CONNECTION_CLOSE_METHOD: {
            error = methodError(frame.payload.method);
            amqp_connection_close_ok_t ok{};
            amqp_send_method(_conn, 0, AMQP_CONNECTION_CLOSE_OK_METHOD, &ok);
            // The broker has already ended the connection, so after close-ok it is destroyed
            // without a close request of our own.
            amqp_destroy_connection(_conn);
            _conn = nullptr;
            _declared.clear();
            return false;
        }
        default:
            break;
        }
    }
}

void AmqpPublisher::publish(const QString &queue, const QByteArray &body, quint64 ticket)
{
    QString error;
    bool ok = false;
    for (int attempt = 0; attempt < 2 && !ok; ++attempt) {
        if (!ensureConnected(error))
            continue;
        // The display only declares its queue passively: make sure it exists
        // (again, after a broker reset) before the first message on a connection.
        if (!_declared.contains(queue) && !declare(queue, error))
            continue;
        bool returned = false;
        ok = publishOnce(queue, body, returned, error);
        // Forgetting the name makes the next attempt, or the next publish, declare the queue again
        // before sending.
        if (returned)
            _declared.remove(queue);
    }
    // Emitted once per call, whatever the number of attempts. The time is taken after the outcome
    // is known, not when the message was sent.
    emit published(ticket, ok, QDateTime::currentMSecsSinceEpoch(), ok ? QString() : error);
}

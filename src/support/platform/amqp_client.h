#pragma once
// The AMQP 0-9-1 client. The library underneath blocks (login, RPCs, the
// frames of a delivery) and only serves heartbeats inside its own calls, so
// one connection lives on one worker thread that only it touches. Everything
// here is asked for from the main thread; results, deliveries and error events
// come back on the main thread, in the order the worker produced them.
#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <QString>
#include <chrono>
#include <exception>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>
#include <stdexcept>

class AmqpClientWorker;
class AmqpClientLink;
class QThread;

struct AmqpConnectionSettings {
    QString host = QStringLiteral("127.0.0.1");
    int port = 5672;
    QString virtualHost = QStringLiteral("/");
    // SASL PLAIN.
    QString user;
    QString password;
    // Socket attempts within one connect, and the wait between two of them.
    int maxConnectionAttempts = 5;
    std::chrono::milliseconds reconnectWaitTime{1500};
    // Sent to the broker as the client property "connection_name".
    QString connectionName;
    int maxChannels = 0; // 0: accept the broker's limit
    int maxFrameSize = 131072; // the smaller of this and the broker's limit applies: ask for the broker's 131072
    std::chrono::seconds heartbeatPeriod{5};
    int maxMissedHeartbeats = 3;
    // Bounds on the blocking steps, so a hung broker cannot hold the worker.
    std::chrono::milliseconds socketTimeout{5000};
    std::chrono::milliseconds handshakeTimeout{10000};
    std::chrono::milliseconds rpcTimeout{10000};
};

// What went wrong, told apart as the connection manager needs it.
enum class AmqpErrorKind {
    connectionFailed, // every socket attempt failed, or the handshake did not complete
    connectionClosed, // the broker closed the connection (connection.close)
    channelClosed, // the broker closed a channel (channel.close), e.g. 404 on a passive declare
    fatalProtocol, // the peer broke the protocol
    heartbeatTimeout, // the broker went silent past the heartbeat deadline
    socket, // the socket failed under an open connection
    closedByClient, // the request was cut short because its client was closed
    other,
};

class AmqpException : public std::runtime_error {
public:
    AmqpException(AmqpErrorKind kind, QString message, int replyCode = 0);
    AmqpErrorKind kind() const { return _kind; }
    int replyCode() const { return _replyCode; }
    const QString &message() const { return _message; }
    // connection failed, connection or channel closed by the broker, fatal protocol error
    bool isBrokerClientError() const;
    static QString kindName(AmqpErrorKind kind);

private:
    AmqpErrorKind _kind;
    QString _message;
    int _replyCode;
};

struct AmqpMessage {
    QByteArray body;
    QString exchange;
    QString routingKey;
    QString consumerTag;
    quint64 deliveryTag = 0;
    QString payloadAsString() const { return QString::fromUtf8(body); }
    // Throws when the body is not JSON.
    nlohmann::ordered_json payloadAsJson() const;
};

class AmqpClient;
class AmqpQueue;

// Deliveries of one consumer as an event stream: messages, then either an
// error (the connection or channel died) or the end (cancelled, or closed by
// us). Events that come before anyone listens are kept and handed over then.
class AmqpConsumer : public QObject {
    Q_OBJECT
public:
    using OnMessage = std::function<void(const AmqpMessage &)>;
    using OnError = std::function<void(const std::exception_ptr &)>;
    using OnDone = std::function<void()>;

    AmqpConsumer(int channel, QString queue) : _channel(channel), _queue(std::move(queue)) {}
    const QString &tag() const { return _tag; }
    const QString &queueName() const { return _queue; }
    int channelId() const { return _channel; }
    bool isFinished() const { return _finished; }
    void listen(OnMessage onMessage, OnError onError, OnDone onDone);

private:
    friend class AmqpClient;
    friend class AmqpQueue;
    struct Pending {
        std::optional<AmqpMessage> message;
        std::exception_ptr error;
        bool end = false;
    };
    void push(Pending event);
    void handle(const Pending &event);
    void replay();

    int _channel;
    QString _queue;
    QString _tag;
    bool _finished = false;
    bool _listening = false;
    std::deque<Pending> _pending;
    OnMessage _onMessage;
    OnError _onError;
    OnDone _onDone;
};

class AmqpChannel : public std::enable_shared_from_this<AmqpChannel> {
public:
    AmqpChannel(std::shared_ptr<AmqpClient> client, int id) : _client(std::move(client)), _id(id) {}
    int id() const { return _id; }
    const std::shared_ptr<AmqpClient> &client() const { return _client; }
    QCoro::Task<> close();
    QCoro::Task<std::shared_ptr<AmqpQueue>> queue(QString name, bool passive = false, bool durable = false,
                                                  bool exclusive = false, bool autoDelete = false, bool noWait = false);
    // Publishing, for the POS side of tests, tools and benchmarks.
    QCoro::Task<> publish(QString routingKey, QByteArray body, QString contentType = QStringLiteral("application/json"),
                          bool persistent = false, QString exchange = QString());

private:
    std::shared_ptr<AmqpClient> _client;
    int _id;
};

class AmqpQueue {
public:
    AmqpQueue(std::shared_ptr<AmqpChannel> channel, QString name, quint32 messageCount, quint32 consumerCount)
        : _channel(std::move(channel)), _name(std::move(name)), _messageCount(messageCount), _consumerCount(consumerCount)
    {
    }
    const QString &name() const { return _name; }
    quint32 messageCount() const { return _messageCount; }
    quint32 consumerCount() const { return _consumerCount; }
    const std::shared_ptr<AmqpChannel> &channel() const { return _channel; }
    // noAck: the broker counts a delivery as acknowledged when it sends it.
    QCoro::Task<std::shared_ptr<AmqpConsumer>> consume(QString consumerTag = QString(), bool noAck = true);

private:
    std::shared_ptr<AmqpChannel> _channel;
    QString _name;
    quint32 _messageCount;
    quint32 _consumerCount;
};

class AmqpClient : public QObject, public std::enable_shared_from_this<AmqpClient> {
    Q_OBJECT
public:
    static std::shared_ptr<AmqpClient> create(AmqpConnectionSettings settings);
    ~AmqpClient() override;

    const AmqpConnectionSettings &settings() const { return _settings; }
    // Connects first when needed, then opens a new channel.
    QCoro::Task<std::shared_ptr<AmqpChannel>> channel();
    // Ends the connection; requests made before are cut short. The client may
    // be asked for a channel again later and then connects anew.
    QCoro::Task<> close();

signals:
    // Failures of the open connection that no request was waiting for.
    void errorEvent(const std::exception_ptr &error);

private:
    friend class AmqpChannel;
    friend class AmqpQueue;
    friend class AmqpConsumer;
    friend class AmqpClientLink;
    friend class AmqpClientWorker;
    explicit AmqpClient(AmqpConnectionSettings settings);
    void start();
    // Runs op on the worker; onResult, when given, runs on the main thread in
    // order with the worker's other events, before the caller resumes.
    template <class R, class Op, class OnResult = std::nullptr_t> QCoro::Task<R> request(Op op, OnResult onResult = nullptr);
    void dispatchDelivery(int channel, const QString &tag, const AmqpMessage &message);
    void dispatchConsumerEnd(int channel, const QString &tag, const std::exception_ptr &error);
    void dispatchError(const std::exception_ptr &error);

    AmqpConnectionSettings _settings;
    std::shared_ptr<AmqpClientLink> _link;
    // Goes on with a drain whose slice ran out once the timers due meanwhile
    // (a frame, an animation step) have had their turn.
    QTimer _drainLater;
    QThread *_thread = nullptr;
    AmqpClientWorker *_worker = nullptr;
    // Live consumers; an entry goes when its stream ends.
    std::map<std::pair<int, QString>, std::shared_ptr<AmqpConsumer>> _consumers;
};

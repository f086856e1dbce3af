#pragma once
// Inside of the AMQP client: the worker that owns the library connection on
// its own thread, and the link through which it hands events to the main thread.
#include <QObject>
#include <QPointer>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <string>

#include <amqp.h>

#include "support/platform/amqp_client.h"

class QTimer;

// Shared by the main-side client and its worker. Events go one way, worker to
// main, through one ordered queue that the main thread drains in short slices
// so a burst of deliveries cannot hold the event loop.
class AmqpClientLink : public std::enable_shared_from_this<AmqpClientLink> {
public:
    using Event = std::function<void(AmqpClient &)>;

    explicit AmqpClientLink(AmqpClient *client) : _client(client) {}

    // Worker side. Waits while the main thread is far behind (bounded buffer).
    void post(Event event);
    void waitForRoom(const std::atomic<bool> &stop);

    // Main side.
    void drain();
    void detach();

    // Requests made before a close are cut short: each carries the epoch it was made in.
    std::atomic<quint64> epoch{0};
    std::atomic<bool> stopping{false};

    // The socket under a blocking step, so the main thread can break that step.
    void setSocket(int fd);
    void shutdownSocket();
    std::atomic<bool> connecting{false};

    static constexpr size_t maxQueued = 256;
    static constexpr int sliceMs = 4;

private:
    void scheduleDrainLocked();

    std::mutex _mutex;
    std::condition_variable _room;
    std::deque<Event> _events;
    bool _drainScheduled = false;
    AmqpClient *_client;
    std::mutex _socketMutex;
    int _socket = -1;
};

class AmqpClientWorker : public QObject {
    Q_OBJECT
public:
    AmqpClientWorker(AmqpConnectionSettings settings, std::shared_ptr<AmqpClientLink> link);
    ~AmqpClientWorker() override;

    // Each runs on the worker thread and throws AmqpException on failure.
    int openChannel(quint64 epoch);
    void closeChannel(quint64 epoch, int channel);
    void closeConnection();
    // The queue's message and consumer counts.
    std::pair<quint32, quint32> declareQueue(quint64 epoch, int channel, const QByteArray &name, bool passive,
                                             bool durable, bool exclusive, bool autoDelete);
    QByteArray consume(quint64 epoch, int channel, const QByteArray &queue, const QByteArray &tag, bool noAck);
    void publish(quint64 epoch, int channel, const QByteArray &exchange, const QByteArray &routingKey,
                 const QByteArray &body, const QByteArray &contentType, bool persistent);

private:
    void checkEpoch(quint64 epoch) const;
    void connectIfNeeded(quint64 epoch);
    void requireChannel(int channel) const;
    void startPump();
    void pump();
    void handleFrame(const amqp_frame_t &frame);
    // Turns a failed reply into an exception; a broker close is answered and
    // the connection or channel torn down, with events for consumers and listeners.
    void checkReply(const amqp_rpc_reply_t &reply, const char *what, int channel);
    void checkStatus(int status, const char *what);
    [[noreturn]] void loseConnection(AmqpException error);
    // A close sent by the broker, answered with close-ok. A channel's is dropped
    // with its consumers and the error (returned) posted; a connection's is lost.
    AmqpException answerChannelClose(int channel, const amqp_channel_close_t &close);
    [[noreturn]] void answerConnectionClose(const amqp_connection_close_t &close);
    // Ends the channel's consumers, with the error (none: a plain end).
    void endConsumers(int channel, const std::exception_ptr &error);
    void dropChannel(int channel, const std::exception_ptr &error);
    void destroyConnection();
    void postConsumerEnd(int channel, const std::string &tag, std::exception_ptr error);
    void postError(std::exception_ptr error);
    bool sleepInterruptible(std::chrono::milliseconds duration, quint64 epoch) const;

    AmqpConnectionSettings _settings;
    std::shared_ptr<AmqpClientLink> _link;
    amqp_connection_state_t _conn = nullptr;
    std::set<int> _channels;
    int _nextChannel = 1;
    std::set<std::pair<int, std::string>> _consumers;
    QTimer *_pump = nullptr;
};

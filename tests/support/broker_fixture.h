#pragma once
// Tests against the private RabbitMQ node of scripts/broker. scripts/test
// starts the node and exports where it is:
//   DALVI_BROKER_DIR, DALVI_BROKER_HOST, DALVI_BROKER_PORT, DALVI_BROKER_VHOST,
//   DALVI_BROKER_USER, DALVI_BROKER_PASSWORD  the shared node (never stopped by a test)
//   DALVI_BROKER_FAULTS_DIR  folder of a second node that fault tests start, stop and pause
// Without them the broker tests skip (a bare ctest run outside scripts/test).
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "support/main_loop.h"
#include "support/platform/amqp_client.h"

struct BrokerEnv {
    QString dir;
    QString host;
    int port = 0;
    QString vhost;
    QString user;
    QString password;

    // The shared node, when scripts/test started one.
    static std::optional<BrokerEnv> shared();
    // Reads the env file of a node folder (after scripts/broker start there).
    static std::optional<BrokerEnv> fromFolder(const QString &dir);

    AmqpConnectionSettings settings(const QString &connectionName = QStringLiteral("test_publisher")) const;
};

#define DALVI_REQUIRE_BROKER(var)                                                                                    \
    const std::optional<BrokerEnv> var##Opt = BrokerEnv::shared();                                                   \
    if (!var##Opt)                                                                                                   \
        QSKIP("no broker: DALVI_BROKER_PORT is not set (run through scripts/test, or export `scripts/broker env`)"); \
    const BrokerEnv &var = *var##Opt;

// Runs scripts/broker with args for the node in folder dir, without blocking
// the event loop; returns the exit code (-1 when it could not run) and output.
struct ScriptResult {
    int exitCode = -1;
    QString output;
};
QCoro::Task<ScriptResult> runBrokerScript(QString dir, QStringList args, int timeoutMs = 120000);
ScriptResult brokerScript(const QString &dir, const QStringList &args, int timeoutMs = 120000);

// The POS side: publishes to a queue through its own client (its own thread,
// so publishing never blocks the loop under test). It is the scope guard of the
// queues it declares: those still there are deleted when it goes, also when a
// test failed on the way.
class TestPublisher {
public:
    explicit TestPublisher(const BrokerEnv &env);
    ~TestPublisher();
    // Declares the queue durable, as the backend creates it; true on success.
    bool declareQueue(const QString &queue);
    bool deleteQueue(const QString &queue);
    bool publish(const QString &queue, const QByteArray &body, bool persistent = false);
    QCoro::Task<> publishAsync(QString queue, QByteArray body);
    void close();

private:
    std::shared_ptr<AmqpChannel> channel();
    BrokerEnv _env;
    std::shared_ptr<AmqpClient> _client;
    std::shared_ptr<AmqpChannel> _channel;
    QStringList _declared;
};

/*
 * Locates a RabbitMQ node, runs the broker script against it and publishes messages to it. Queues
 * are declared and deleted through script processes, while message bodies go through an AMQP
 * client created on first use. The synchronous calls wait on tasks with waitTask. A publisher
 * remembers the queues it declared, and its destructor deletes those still left.
 */
#include "support/broker_fixture.h"
#include "support/task_wait.h"

#include <QCoreApplication>
#include <QEventLoop>

#include "support/host_command.h"

namespace {
// The source folder is a string literal supplied by the build and joined to the path at compile
// time.
QString scriptPath() { return QStringLiteral(DALVI_SOURCE_DIR "/scripts/broker"); }
} // namespace

std::optional<BrokerEnv> BrokerEnv::shared()
{
    // The port alone decides whether there is a shared node; the other variables fall back to a
    // default or stay empty.
    const QByteArray port = qgetenv("DALVI_BROKER_PORT");
    if (port.isEmpty())
        return std::nullopt;
    BrokerEnv env;
    env.dir = qEnvironmentVariable("DALVI_BROKER_DIR");
    env.host = qEnvironmentVariable("DALVI_BROKER_HOST", QStringLiteral("127.0.0.1"));
    env.port = port.toInt();
    env.vhost = qEnvironmentVariable("DALVI_BROKER_VHOST", QStringLiteral("dalvi"));
    env.user = qEnvironmentVariable("DALVI_BROKER_USER");
    env.password = qEnvironmentVariable("DALVI_BROKER_PASSWORD");
    return env;
}

std::optional<BrokerEnv> BrokerEnv::fromFolder(const QString &dir)
{
    const ScriptResult r = brokerScript(dir, {QStringLiteral("env")}, 30000);
    if (r.exitCode != 0)
        return std::nullopt;
    BrokerEnv env;
    env.dir = dir;
    for (QString line : r.output.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (!line.startsWith(QLatin1String("export ")))
            continue;
        // Drops the 7 characters of "export ". For "export DALVI_BROKER_PORT=5673" the first
        // equals sign is then at 17, giving the key before it and 5673 after it; later equals
        // signs stay in the value.
        line = line.mid(7);
        const int eq = line.indexOf(QLatin1Char('='));
        const QString key = line.left(eq);
        const QString value = line.mid(eq + 1);
        if (key == QLatin1String("DALVI_BROKER_HOST"))
            env.host = value;
        else if (key == QLatin1String("DALVI_BROKER_PORT"))
            env.port = value.toInt();
        else if (key == QLatin1String("DALVI_BROKER_VHOST"))
            env.vhost = value;
        else if (key == QLatin1String("DALVI_BROKER_USER"))
            env.user = value;
        else if (key == QLatin1String("DALVI_BROKER_PASSWORD"))
            env.password = value;
    }
    // Zero means that the port line was absent or not a number.
    if (env.port == 0)
        return std::nullopt;
    return env;
}

AmqpConnectionSettings BrokerEnv::settings(const QString &connectionName) const
{
    AmqpConnectionSettings s;
    s.host = host;
    s.port = port;
    s.virtualHost = vhost;
    s.user = user;
    s.password = password;
    s.connectionName = connectionName;
    return s;
}

// Takes its arguments by value, because the caller's strings may be gone when the coroutine
// resumes.
QCoro::Task<ScriptResult> runBrokerScript(QString dir, QStringList args, int timeoutMs)
{
    HostEnvironment env;
    if (!dir.isEmpty())
        env.insert(QStringLiteral("DALVI_BROKER_DIR"), dir);
    auto running = runHostCommand(scriptPath(), args, env, timeoutMs);
    const HostCommandResult r = co_await std::move(running);
    co_return ScriptResult{r.exitCode, r.output};
}

ScriptResult brokerScript(const QString &dir, const QStringList &args, int timeoutMs)
{
    return waitTask(runBrokerScript(dir, args, timeoutMs));
}

TestPublisher::TestPublisher(const BrokerEnv &env) : _env(env) {}

TestPublisher::~TestPublisher()
{
    // Walks over a copy, since deleteQueue removes the entry from the list being read.
    for (const QString &queue : QStringList(_declared))
        deleteQueue(queue);
}

// Returns the cached channel or opens one, and null when that fails, so callers have to check. The
// client is kept after a failure for the next try.
std::shared_ptr<AmqpChannel> TestPublisher::channel()
{
    if (_channel)
        return _channel;
    if (!_client) {
        AmqpConnectionSettings s = _env.settings();
        // A single attempt, so an unreachable broker is reported to the test promptly.
        s.maxConnectionAttempts = 1;
        _client = AmqpClient::create(s);
    }
    try {
        _channel = waitTask(_client->channel());
    } catch (const std::exception &e) {
        qWarning("publisher: %s", e.what());
        _channel.reset();
    }
    return _channel;
}

bool TestPublisher::declareQueue(const QString &queue)
{
    // Through the script, as the backend would: durable, on the node's vhost.
    const ScriptResult r = brokerScript(_env.dir, {QStringLiteral("declare-queue"), _env.vhost, queue}, 30000);
    // A queue is recorded once and only after success, so the destructor deletes just what this
    // publisher declared.
    if (r.exitCode != 0)
        qWarning("declare-queue failed: %s", qPrintable(r.output));
    else if (!_declared.contains(queue))
        _declared << queue;
    return r.exitCode == 0;
}

bool TestPublisher::deleteQueue(const QString &queue)
{
    // Forgotten before the script runs, so the destructor does not repeat a deletion that failed.
    _declared.removeAll(queue);
    const ScriptResult r = brokerScript(_env.dir, {QStringLiteral("delete-queue"), _env.vhost, queue}, 30000);
    if (r.exitCode != 0)
        qWarning("delete-queue failed: %s", qPrintable(r.output));
    return r.exitCode == 0;
}

bool TestPublisher::publish(const QString &queue, const QByteArray &body, bool persistent)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto ch = channel();
        if (!ch)
            return false;
        try {
            waitTask(ch->publish(queue, body, QStringLiteral("application/json"), persistent));
            return true;
        } catch (const std::exception &e) {
            // The broker may have been restarted under us: reconnect once.
            qWarning("publish: %s", e.what());
            // Without this reset, channel() would hand the same broken channel to the second
            // attempt. If that attempt fails too, the result is false.
            _channel.reset();
            if (_client)
                waitTask(_client->close());
        }
    }
    return false;
}

// Only the publish itself is awaited; opening the channel waits inside channel(). There is no
// retry, and nothing is sent without a channel.
QCoro::Task<> TestPublisher::publishAsync(QString queue, QByteArray body)
{
    auto ch = channel();
    if (ch) {
        auto task = ch->publish(queue, body);
        co_await std::move(task);
    }
}

// The client and the list of queues remain, so a later publish can open a new channel and the
// destructor still deletes the queues.
void TestPublisher::close()
{
    _channel.reset();
    if (_client)
        waitTask(_client->close());
}

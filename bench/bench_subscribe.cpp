// Time from sendSubscribe to the context being applied (EventAppContextChanged
// posted), against a local fake of the terminals service on 127.0.0.1, with
// the real client, interceptors, runner and logging. Prints the median of 100.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

#include "app/api/auth_rest_client.h"
#include "app/api/terminals_rest_client.h"
#include "app/config/config.h"
#include "app/services/error_reporter.h"
#include "app/services/event_app_context_changed.h"
#include "app/services/service_app_context.h"
#include "app/services/service_auth.h"
#include "app/services/service_device.h"
#include "app/services/service_payloads.h"
#include "app/services/service_terminals.h"
#include "app/services/subscribe_health_marks.h"
#include "support/app/setup_support_di.h"
#include "support/di/service_registry.h"
#include "support/tools/tools_event_bus.h"
#include "support/tools/tools_storage.h"

namespace {
// Answers every request with one fixed JSON body, keeping connections alive.
class FixedAnswerServer : public QTcpServer {
public:
    explicit FixedAnswerServer(QByteArray body) : _body(std::move(body))
    {
        // Port 0 lets the system pick a free port, which the benchmark reads back with
        // serverPort() to build the base URL.
        listen(QHostAddress::LocalHost, 0);
        // One signal can stand for several waiting connections, so the queue is emptied each time.
        // The socket is the context of its own readyRead handler, which therefore ends with it.
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = nextPendingConnection())
                connect(s, &QTcpSocket::readyRead, s, [this, s] { serve(s); });
        });
    }

private:
    // TCP may split a request over several reads or join several in one, so bytes gather in a
    // buffer per socket and one answer is written for each complete request found there.
    void serve(QTcpSocket *s)
    {
        QByteArray &buffer = _buffers[s];
        buffer += s->readAll();
        for (;;) {
            const qsizetype end = buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            // A request without a Content-Length header counts as having no body and is complete
            // at the blank line.
            qsizetype length = 0;
            for (const QByteArray &line : buffer.left(end).split('\n')) {
                // 15 is the length of "content-length:"; trimmed() also drops the carriage return
                // that splitting on the newline leaves behind.
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            }
            // The 4 covers the blank-line separator. With the separator at 120 and a 30-byte body
            // the request takes 154 bytes; with fewer, the buffer stays as it is until the next
            // readyRead.
            if (buffer.size() < end + 4 + length)
                return;
            // Only this request is removed; bytes of a following one stay for the next pass of the
            // loop.
            buffer.remove(0, end + 4 + length);
            s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(_body.size()) + "\r\n\r\n" + _body);
        }
    }
    QByteArray _body;
    QHash<QTcpSocket *, QByteArray> _buffers;
};

class BenchConfig : public Config {
public:
    // Set once the server's port is known. The three service URLs all return it, so one fake
    // server stands behind them.
    QString base;
    QString authBaseUrl() const override { return base; }
    QString payloadsBaseUrl() const override { return base; }
    QString terminalsBaseUrl() const override { return base; }
    QString oauthRealm() const override { return QStringLiteral("master"); }
    QString oauthUser() const override { return QStringLiteral("dalvi-app"); }
    QString oauthPassword() const override { return QStringLiteral("bench"); }
    QString componentKey() const override { return QStringLiteral("dalvi-app"); }
    QString defaultLanguage() const override { return QStringLiteral("ru"); }
    QString sentryDsn() const override { return {}; }
    QString logStoreUrl() const override { return {}; }
    QString logStoreCredential() const override { return {}; }
    QString defaultSettingsPin() const override { return QStringLiteral("0000"); }
    QString figmaToken() const override { return {}; }
    QString figmaApiUrl() const override { return {}; }
    QString configBackendUrl() const override { return {}; }
    QString configBackendKey() const override { return {}; }
    QString siteUrl() const override { return {}; }
};

// Does nothing, so that recording health marks adds nothing to the measured time.
class NoHealth : public SubscribeHealthMarks {
public:
    void markSubscribeSuccess(const QString &) override {}
    void markSubscribeError(const QString &, const QString &) override {}
};

const char *taskAnswer = R"({"id":"task-1","terminal_id":"pos-terminal-1","component_key":"pos-plugin","relative_expiration":60,)"
                         R"("method":"dalvi_subscribe","payload":null,"status":3,"result":{"terminalId":"pos-terminal-1",)"
                         R"("currentIikoScreen":"OrderScreen","orderOpened":true},"updated_at":"2024-05-01T10:00:01Z",)"
                         R"("created_at":"2024-05-01T10:00:00Z"})";

// The terminal_id here is the same as in taskAnswer; keep the two in step when changing either.
const char *payload = R"({"seconds_left":1,"payload":{"connection":{"terminal_id":"pos-terminal-1","component_name":"pos-plugin"},)"
                      R"("terminal_info":{"terminal":{"id":"t","name":"n"},"terminal_group":{"id":"g","name":"n"},)"
                      R"("restaurant":{"name":"r","company_name":"c","address":"a"}}}})";

// The flag belongs to the caller and must outlive the coroutine, which writes it after
// sendSubscribe has finished.
QCoro::Task<> subscribeOnce(bool *done)
{
    co_await service<ServiceTerminals>().sendSubscribe({.showDefaultErrors = false, .restartTimerOnSuccess = false});
    *done = true;
}

void BM_SendSubscribeToContextApplied(benchmark::State &state)
{
    // Declared before the registry, so the directory is removed only after the registry is gone.
    QTemporaryDir dir;
    ScopedRegistry reg;
    QCoro::waitFor(setupSupportDI({}));
    reg->registerLazySingleton<ToolsStorage>([path = dir.path()] { return std::make_shared<ToolsStorage>(path); });
    QCoro::waitFor(service<ToolsStorage>().init());
    FixedAnswerServer server(taskAnswer);
    auto config = std::make_shared<BenchConfig>();
    // Must follow the server's construction, since the port exists only once it listens.
    config->base = QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort());
    reg->registerSingleton<Config>(config);
    reg->registerLazySingleton<ErrorReporter>([] { return std::make_shared<ErrorReporter>(); });
    reg->registerLazySingleton<ServiceAuth>([] { return std::make_shared<ServiceAuth>(); });
    reg->registerLazySingleton<ServicePayloads>([] { return std::make_shared<ServicePayloads>(); });
    reg->registerLazySingleton<ServiceTerminals>([] { return std::make_shared<ServiceTerminals>(); });
    reg->registerLazySingleton<ServiceAppContext>([] { return std::make_shared<ServiceAppContext>(); });
    reg->registerLazySingleton<ServiceDevice>([] { return std::make_shared<ServiceDevice>(); });
    // The captured shared pointer keeps the config alive for the factory, which reads base when it
    // runs.
    reg->registerLazySingleton<TerminalsRestClient>([config] { return std::make_shared<TerminalsRestClient>(config->base); });
    reg->registerSingleton<SubscribeHealthMarks>(std::make_shared<NoHealth>());
    service<ServiceTerminals>().init();
    service<ServicePayloads>().setData(RootPayload::fromJson(Json::parse(payload)));
    AuthData token;
    token.accessToken = QStringLiteral("bench-token");
    service<ServiceAuth>().setAuthData(token);

    QElapsedTimer clock;
    qint64 appliedAt = 0;
    // Time is taken when the event arrives, not when the coroutine ends, so work after the context
    // is applied is left out.
    auto subscription = service<ToolsEventBus>().subscribe<EventAppContextChanged>(
        [&](const EventAppContextChanged &) { appliedAt = clock.nsecsElapsed(); });
    std::vector<double> samples;
    for (auto _ : state) {
        appliedAt = 0;
        bool done = false;
        // Started before the call because a QCoro task runs at once up to its first suspension,
        // and that part belongs to the figure.
        clock.start();
        QCoro::Task<> running = subscribeOnce(&done);
        // The fake server lives on this thread too, so this loop delivers both the client's events
        // and the server's.
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // Zero, reset before each run, means the subscribe finished without the event having
        // arrived.
        if (appliedAt == 0) {
            state.SkipWithError("context not applied");
            break;
        }
        // The library wants seconds while the samples are kept in milliseconds: 3,200,000 ns
        // becomes 0.0032 and 3.2.
        state.SetIterationTime(double(appliedAt) / 1e9);
        samples.push_back(double(appliedAt) / 1e6);
    }
    // The handler refers to locals of this function, so it is detached before they go away.
    subscription->unsubscribe();
    if (!samples.empty()) {
        std::sort(samples.begin(), samples.end());
        // Needs the sorted order. With 100 samples this is index 50, the upper of the two middle
        // values.
        state.counters["median_ms"] = samples[samples.size() / 2];
        state.counters["max_ms"] = samples.back();
    }
    reg->clear();
}
// A fixed count makes the library skip its search for a suitable number of iterations, so the
// setup is not repeated for that. Manual time makes it use the value given to SetIterationTime.
BENCHMARK(BM_SendSubscribeToContextApplied)->Iterations(100)->UseManualTime()->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    // Comes first, so that paths looked up later point to Qt's test locations and not to the
    // user's own data.
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

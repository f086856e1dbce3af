// Figures of the live-update road, against a real broker:
//   - the cost of one accepted context in onMessage (Google Benchmark);
//   - publish-to-applied latency of 1000 single messages 20 ms apart (p50, p99, max);
//   - drain throughput of 10,000 queued 5 KB contexts;
//   - the longest main-loop stall during each of these, and how much of it
//     remains beyond the pauses of the whole (virtual) machine;
//   - the time from a broker restart to the first applied context.
// Run through bench/rabbit_figures.sh, which starts a private broker for it.
// DALVI_STALL_STACKS=1 prints the main thread's stack during a recovery stall.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <amqp.h>
#include <amqp_tcp_socket.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "app/config/config_product.h"
#include "app/services/amqp/amqp_service.h"
#include "app/services/amqp/service_rabbit.h"
#include "app/services/event_app_context_changed.h"
#include "app/services/service_app_context.h"
#include "app/services/service_payloads.h"
#include "app/services/service_terminals.h"
#include "support/di/service_registry.h"
#include "support/platform/local_time_zone.h"
#include "support/machine_pauses.h"
#include "support/main_loop.h"
#include "support/rabbit_test_env.h"
#include "support/tools/tools_event_bus.h"

#include "support/stall_stacks.h"

#include <sys/resource.h>
#include <unistd.h>

using Clock = std::chrono::steady_clock;

namespace {

const QString posTerminalId = QStringLiteral("bench-pos-terminal");

// The shared node (as the broker tests find it) and the script that restarts it.
struct BrokerPlace : BrokerEnv {
    BrokerPlace() : BrokerEnv(BrokerEnv::shared().value_or(BrokerEnv{})) {}
    QString script = qEnvironmentVariable("DALVI_BROKER_SCRIPT");
};

// The publishing thread stands in for the terminal, another machine: at a
// lower priority it does not take the CPU the display's main loop would have.
void standInForAnotherMachine() { setpriority(PRIO_PROCESS, id_t(gettid()), 10); }

// The longest stall, and beside it what the program itself is answerable for:
// a virtual machine pauses all its CPUs now and then, and a stall that overlaps
// such a pause is partly the machine's. Beyond that, the main thread may be
// ready to run while the node and the publisher, which stand in for other
// machines, hold both CPUs of this one: the kernel counts that wait. And the
// host may hold just the CPU the main thread is on, and that CPU's probe shows
// it. When the thread was on the same CPU before and after the stall, all of
// that CPU's lateness counts: nothing ran there meanwhile. And a sleeping
// thread wakes by a timer the kernel may have armed on any CPU (it moves the
// timers of a CPU going idle to a busy one), so a hold of any CPU delays the
// wake: the longest hold counts, as far as the thread did not run meanwhile.
// A block of the program's own that fell within such a hold would pass for
// the machine's; the line below the stall shows every CPU's hold to judge by.
void printStall(const char *during, const MainLoopWatchdog &watch, const MachinePauses &machine)
{
    using std::chrono::microseconds;
    microseconds own{0}, busy{0}, beyondCpu{0}, paused{0};
    const LoopStall *leastExplained = nullptr;
    microseconds leastExplainedPart{-1};
    for (const LoopStall &stall : watch.stalls()) {
        const microseconds length = stall.span.length();
        const microseconds inPauses = machine.overlapWith(stall.span);
        const auto held = [&](int cpu) { return cpu >= 0 ? machine.cpuLateWithin(cpu, stall.span) : microseconds{0}; };
        microseconds anyHeld{0};
        for (int cpu : machine.cpus())
            anyHeld = std::max(anyHeld, held(cpu));
        const microseconds cpuLate =
            std::max(stall.cpuBefore == stall.cpuAfter ? held(stall.cpuBefore) : microseconds{0},
                     std::min(anyHeld, length - stall.onCpu));
        own = std::max(own, length - inPauses);
        busy = std::max(busy, std::max(microseconds{0}, length - inPauses - stall.waitingForCpu));
        // A whole-machine pause holds that CPU too, so the larger of the two is taken off.
        const microseconds unexplained = length - std::max(inPauses, cpuLate);
        beyondCpu = std::max(beyondCpu, unexplained);
        paused = std::max(paused, machine.longestWithin(stall.span));
        if (unexplained > leastExplainedPart) {
            leastExplainedPart = unexplained;
            leastExplained = &stall;
        }
    }
    if (watch.stalls().empty()) // none over 2 ms, so none overlaps a pause
        own = busy = beyondCpu = microseconds(watch.longestStallUs());
    std::printf("longest main-loop stall %s: %.2f ms (beyond the machine's own pauses: %.2f ms; beyond those and the main "
                "thread's waits for a CPU: %.2f ms; beyond the holds of single CPUs: %.2f ms; longest "
                "pause of the whole machine within a stall: %.2f ms%s)\n",
                during, watch.longestStallUs() / 1000.0, own.count() / 1000.0, busy.count() / 1000.0,
                beyondCpu.count() / 1000.0, paused.count() / 1000.0,
                machine.realTime() ? "" : ", probes without real-time priority");
    // Whether the stall the machine explains least was the program's own work
    // (running) or time the main thread spent off the CPU, blocked or asleep.
    if (leastExplained) {
        const LoopStall &stall = *leastExplained;
        const microseconds length = stall.span.length();
        const microseconds off = std::max(microseconds{0}, length - stall.onCpu - stall.waitingForCpu);
        std::string late;
        for (int cpu : machine.cpus()) {
            char one[48];
            std::snprintf(one, sizeof one, "%s%d: %.2f ms", late.empty() ? "" : ", ", cpu,
                          machine.cpuLateWithin(cpu, stall.span).count() / 1000.0);
            late += one;
        }
        std::printf("  the stall the machine explains least: %.2f ms, of which the main thread ran %.2f ms, waited for a "
                    "CPU %.2f ms and was off the CPU %.2f ms; it was on CPU %d before and %d after; each CPU late (%s)\n",
                    length.count() / 1000.0, stall.onCpu.count() / 1000.0, stall.waitingForCpu.count() / 1000.0,
                    off.count() / 1000.0, stall.cpuBefore, stall.cpuAfter, late.c_str());
    }
}

// The POS side: plain rabbitmq-c, synchronous, on whatever thread calls it.
class RawPublisher {
public:
    explicit RawPublisher(BrokerPlace place) : _place(std::move(place)) {}
    ~RawPublisher() { close(); }

    bool connect()
    {
        close();
        _conn = amqp_new_connection();
        amqp_socket_t *socket = amqp_tcp_socket_new(_conn);
        timeval tv{2, 0};
        if (amqp_socket_open_noblock(socket, _place.host.toUtf8().constData(), _place.port, &tv) != AMQP_STATUS_OK) {
            close();
            return false;
        }
        const amqp_rpc_reply_t r = amqp_login(_conn, _place.vhost.toUtf8().constData(), 0, 131072, 0,
                                              AMQP_SASL_METHOD_PLAIN, _place.user.toUtf8().constData(),
                                              _place.password.toUtf8().constData());
        if (r.reply_type != AMQP_RESPONSE_NORMAL) {
            close();
            return false;
        }
        amqp_channel_open(_conn, 1);
        if (amqp_get_rpc_reply(_conn).reply_type != AMQP_RESPONSE_NORMAL) {
            close();
            return false;
        }
        return true;
    }

    bool declare(const QString &queue)
    {
        const QByteArray q = queue.toUtf8();
        amqp_queue_declare(_conn, 1, amqp_cstring_bytes(q.constData()), 0, 1, 0, 0, amqp_empty_table);
        return amqp_get_rpc_reply(_conn).reply_type == AMQP_RESPONSE_NORMAL;
    }

    bool publish(const QString &queue, const QByteArray &body)
    {
        if (!_conn)
            return false;
        const QByteArray q = queue.toUtf8();
        amqp_basic_properties_t props{};
        props._flags = AMQP_BASIC_CONTENT_TYPE_FLAG;
        props.content_type = amqp_cstring_bytes("application/json");
        amqp_bytes_t b{size_t(body.size()), const_cast<char *>(body.constData())};
        return amqp_basic_publish(_conn, 1, amqp_empty_bytes, amqp_cstring_bytes(q.constData()), 0, 0, &props, b)
            == AMQP_STATUS_OK;
    }

    void close()
    {
        if (!_conn)
            return;
        amqp_connection_close(_conn, AMQP_REPLY_SUCCESS);
        amqp_destroy_connection(_conn);
        _conn = nullptr;
    }

private:
    BrokerPlace _place;
    amqp_connection_state_t _conn = nullptr;
};

// A context message whose order id carries its index; padded with order lines to about padTo bytes.
QByteArray contextMessage(const QString &terminalId, int index, int padTo = 0)
{
    Json lines = Json::array();
    Json context{{"terminalId", posTerminalId.toStdString()},
                 {"roundingRule", "Down"},
                 {"greetingPromoImages", Json::array()},
                 {"currentIikoScreen", "OrderEditScreen"},
                 {"orderOpened", true},
                 {"order", {{"orderItems", lines}, {"id", "bench-" + std::to_string(index)}, {"number", "17"},
                            {"discountAmount", 0}, {"status", "New"}}}};
    auto message = [&]() {
        return Json{{"method", "create_task"},
                    {"data", {{"id", std::to_string(index)},
                              {"terminal_id", terminalId.toStdString()},
                              {"component_key", "dalvi-app"},
                              {"relative_expiration", 60},
                              {"method", "dv_update_context"},
                              {"payload", context},
                              {"created_at", QDateTime::currentDateTimeUtc()
                                                 .toString(Qt::ISODateWithMs)
                                                 .toStdString()}}}};
    };
    Json m = message();
    int line = 0;
    while (int(m.dump().size()) < padTo) {
        context["order"]["orderItems"].push_back(
            {{"itemType", 0},
             {"primary", {{"name", "Капучино большой " + std::to_string(line++)}, {"quantity", 1}, {"price", "250.00"},
                          {"cost", "250.00"}, {"modifiers", Json::array({{{"name", "Сироп"}, {"quantity", 1},
                                                                          {"price", 30}, {"cost", 30}}})}}},
             {"modifiers", Json::array()}});
        m = message();
    }
    return QByteArray::fromStdString(m.dump());
}

int indexOfCurrentContext()
{
    const auto &payload = service<ServiceAppContext>().payload();
    if (!payload || !payload->order)
        return -1;
    const QString id = payload->order->id;
    return id.startsWith(QLatin1String("bench-")) ? id.mid(6).toInt() : -1;
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t i = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[i];
}

bool startListening(const BrokerPlace &place)
{
    bool done = false, failed = false;
    auto run = [&]() -> QCoro::Task<> {
        try {
            auto t = service<ServiceRabbit>().startListen(RabbitTestEnv::brokerConfig(place));
            co_await std::move(t);
        } catch (...) {
            failed = true;
        }
        done = true;
    };
    run();
    waitUntil([&] { return done; }, 60000, 1);
    return done && !failed;
}

bool runScript(const BrokerPlace &place, const QString &action)
{
    QProcess p;
    p.start(place.script, {action});
    // Waited for on the event loop so the consumer keeps running meanwhile.
    waitUntil([&] { return p.state() == QProcess::NotRunning; }, 120000, 1);
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The accepted-context road without the broker: decode, filter, apply, announce.
void BM_onMessage(benchmark::State &state)
{
    auto &rabbit = service<ServiceRabbit>();
    AmqpMessage message;
    message.body = contextMessage(service<ServiceTerminals>().terminalId(), 1, int(state.range(0)));
    for (auto _ : state) {
        rabbit.onMessage(message);
    }
    state.SetLabel(QStringLiteral("%1 bytes").arg(message.body.size()).toStdString());
}

} // namespace

int main(int argc, char **argv)
{
    stallstacks::install();
    pinLocalTimeZone(); // as the display does
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir dir;
    const BrokerPlace place;

    bool initDone = false;
    auto init = [&]() -> QCoro::Task<> {
        auto t = App::init(std::make_shared<ConfigProduct>(dir.filePath(QStringLiteral("absent.ini"))));
        co_await std::move(t);
        initDone = true;
    };
    init();
    waitUntil([&] { return initDone; }, 30000, 1);
    RootPayload root;
    root.secondsLeft = 1;
    root.payload.connection.terminalId = posTerminalId;
    root.payload.connection.componentName = QStringLiteral("bench");
    service<ServicePayloads>().setData(root);

    benchmark::Initialize(&argc, argv);
    // A typical order (about 2 KB) and the 5 KB contexts of the drain figure.
    benchmark::RegisterBenchmark("onMessage/context bytes", BM_onMessage)->Arg(2000)->Arg(5120);
    benchmark::RunSpecifiedBenchmarks();

    if (place.port == 0) {
        std::printf("\nNo broker: run bench/rabbit_figures.sh for the broker figures.\n");
        return 0;
    }

    auto &rabbit = service<ServiceRabbit>();
    const QString queue = service<ServiceTerminals>().terminalId() + QStringLiteral("-dalvi-app");
    {
        RawPublisher setup(place);
        if (!setup.connect() || !setup.declare(queue)) {
            std::fprintf(stderr, "cannot reach the broker\n");
            return 1;
        }
    }

    std::vector<Clock::time_point> applied(20000);
    std::vector<bool> seen(20000, false);
    int appliedCount = 0;
    auto subscription = service<ToolsEventBus>().subscribe<EventAppContextChanged>([&](const EventAppContextChanged &) {
        const int i = indexOfCurrentContext();
        if (i >= 0 && i < int(applied.size()) && !seen[size_t(i)]) {
            seen[size_t(i)] = true;
            applied[size_t(i)] = Clock::now();
            ++appliedCount;
        }
    });

    if (!startListening(place)) {
        std::fprintf(stderr, "the consumer did not start\n");
        return 1;
    }

    // DALVI_STALL_STACKS=<ms>: where each run's stalls are spent.
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&heartbeat, &QTimer::timeout, [] { stallstacks::tick(); });
    heartbeat.start(1);

    // ---- latency: 1000 single messages 20 ms apart
    MainLoopWatchdog watch(1);
    const MachinePauses machine;
    {
        const int n = 1000;
        std::vector<Clock::time_point> published(n);
        std::vector<QByteArray> bodies;
        for (int i = 0; i < n; ++i)
            bodies.push_back(contextMessage(service<ServiceTerminals>().terminalId(), i, 1500));
        std::atomic<bool> finished{false};
        watch.start();
        stallstacks::arm(true);
        std::thread pos([&] {
            standInForAnotherMachine();
            RawPublisher publisher(place);
            publisher.connect();
            auto next = Clock::now();
            for (int i = 0; i < n; ++i) {
                next += std::chrono::milliseconds(20);
                std::this_thread::sleep_until(next);
                published[size_t(i)] = Clock::now();
                publisher.publish(queue, bodies[size_t(i)]);
            }
            finished = true;
        });
        waitUntil([&] { return finished && appliedCount >= n; }, 60000, 1);
        pos.join();
        stallstacks::arm(false);
        watch.stop();
        std::vector<double> ms, ownMs;
        for (int i = 0; i < n; ++i)
            if (seen[size_t(i)]) {
                const TimeSpan span{published[size_t(i)], applied[size_t(i)]};
                ms.push_back(span.length().count() / 1000.0);
                ownMs.push_back(ownPart(span, machine).count() / 1000.0);
            }
        std::printf("\nlatency publish->applied, %zu of %d messages 20 ms apart (%d bytes each): p50 %.3f ms, p99 %.3f ms, max %.3f ms\n",
                    ms.size(), n, int(bodies[0].size()), percentile(ms, 0.5), percentile(ms, 0.99),
                    ms.empty() ? 0.0 : *std::max_element(ms.begin(), ms.end()));
        std::printf("the same beyond the machine's own pauses: p50 %.3f ms, p99 %.3f ms, max %.3f ms\n", percentile(ownMs, 0.5),
                    percentile(ownMs, 0.99), ownMs.empty() ? 0.0 : *std::max_element(ownMs.begin(), ownMs.end()));
        printStall("during the latency run", watch, machine);
    }

    // ---- throughput: 10,000 queued 5 KB contexts
    {
        const int n = 10000, base = 5000;
        // Named: a coroutine lambda must outlive its frame's use of the captures.
        bool stopped = false;
        auto stop = [&]() -> QCoro::Task<> {
            auto t = rabbit.stopListen();
            co_await std::move(t);
            stopped = true;
        };
        stop();
        waitUntil([&] { return stopped; }, 10000, 1);
        RawPublisher publisher(place);
        publisher.connect();
        const QByteArray sample = contextMessage(service<ServiceTerminals>().terminalId(), base, 5120);
        for (int i = 0; i < n; ++i)
            publisher.publish(queue, contextMessage(service<ServiceTerminals>().terminalId(), base + i, 5120));
        publisher.close();
        std::fill(seen.begin(), seen.end(), false);
        appliedCount = 0;
        watch.start();
        stallstacks::arm(true);
        if (!startListening(place)) {
            std::fprintf(stderr, "the consumer did not restart\n");
            return 1;
        }
        waitUntil([&] { return appliedCount >= n; }, 120000, 1);
        stallstacks::arm(false);
        watch.stop();
        Clock::time_point first = Clock::time_point::max(), last{};
        for (int i = base; i < base + n; ++i) {
            if (!seen[size_t(i)])
                continue;
            first = std::min(first, applied[size_t(i)]);
            last = std::max(last, applied[size_t(i)]);
        }
        const double seconds = std::chrono::duration<double>(last - first).count();
        std::printf("\ndrain of %d queued contexts of %d bytes: %d applied in %.3f s = %.0f contexts/s\n", n,
                    int(sample.size()), appliedCount, seconds, seconds > 0 ? (appliedCount - 1) / seconds : 0.0);
        printStall("during the drain (connect included)", watch, machine);
    }

    // ---- broker restart to the first applied context
    if (!place.script.isEmpty()) {
        std::atomic<bool> stopPublishing{false};
        std::atomic<int> nextIndex{16000};
        std::thread pos([&] {
            standInForAnotherMachine();
            RawPublisher publisher(place);
            bool up = publisher.connect();
            while (!stopPublishing) {
                if (!up)
                    up = publisher.connect();
                if (up && !publisher.publish(queue, contextMessage(service<ServiceTerminals>().terminalId(), nextIndex)))
                    up = false;
                ++nextIndex;
                std::this_thread::sleep_for(std::chrono::milliseconds(up ? 20 : 100));
            }
        });
        runScript(place, QStringLiteral("stop"));
        const auto startAsked = Clock::now();
        runScript(place, QStringLiteral("start"));
        const auto ready = Clock::now();
        const int afterRestart = nextIndex.load();
        std::fill(seen.begin(), seen.end(), false);
        appliedCount = 0;
        watch.start();
        stallstacks::arm(true);
        const bool back = waitUntil(
            [&] {
                for (int i = afterRestart; i < int(seen.size()) && i < nextIndex.load(); ++i)
                    if (seen[size_t(i)])
                        return true;
                return false;
            },
            180000, 1);
        const auto firstApplied = Clock::now();
        stallstacks::arm(false);
        watch.stop();
        stopPublishing = true;
        pos.join();
        if (back)
            std::printf("\nbroker restart: first context applied %.2f s after the node was ready (%.2f s after its start was asked)\n",
                        std::chrono::duration<double>(firstApplied - ready).count(),
                        std::chrono::duration<double>(firstApplied - startAsked).count());
        else
            std::printf("\nbroker restart: no context applied within 180 s\n");
        printStall("while recovering", watch, machine);
    }

    bool disposed = false;
    auto dispose = [&]() -> QCoro::Task<> {
        auto t = rabbit.onDispose();
        co_await std::move(t);
        disposed = true;
    };
    dispose();
    waitUntil([&] { return disposed; }, 10000, 1);
    return 0;
}

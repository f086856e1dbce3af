// Log shipping with a full buffer (1001 records): the time to build the push
// body, and the longest main-loop stall during a whole push (buffer copy, body
// built aside, request out, answer in) against a store on 127.0.0.1 that runs
// on its own thread, for typical lines and for 5000-character lines.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "app/services/service_log_sender.h"
#include "support/app/setup_support_di.h"
#include "support/di/service_registry.h"

namespace {
using Clock = std::chrono::steady_clock;

// A typical line: caller mark, Russian phrase, labelled values; or a long one
// (an order context logged whole), both with quotes to escape.
QString message(int i, int length)
{
    QString text = QStringLiteral("[ServiceRabbit.onMessage] Применяем app context createdAt[2024-05-01T10:00:00.000] "
                                  "orderId[\"order-%1\"] currentIikoScreen[OrderEditScreen]")
                       .arg(i);
    // The opening text has at least 136 characters, so a length of 120 skips this loop and is only
    // cut. For 5000 the dish fragment is repeated until the text is long enough, then cut to the
    // exact length.
    while (text.size() < length)
        text += QStringLiteral(" {\"name\":\"Пельмени сибирские\",\"price\":420}");
    // Even a length of zero leaves one character, so no message is empty.
    text.truncate(std::max<qsizetype>(length, 1));
    return text;
}

std::vector<LogPushEntry> entries(int count, int length)
{
    std::vector<LogPushEntry> out;
    // Milliseconds times 1000 give microseconds. Adding the index makes the times distinct and
    // rising, one microsecond apart.
    const qint64 now = QDateTime::currentMSecsSinceEpoch() * 1000;
    for (int i = 0; i < count; ++i)
        out.push_back(LogPushEntry{now + i, message(i, length)});
    return out;
}

const LogStoreLabels labels{QStringLiteral("3f1c2d4e-5a6b-4c7d-8e9f-0a1b2c3d4e5f"), QStringLiteral("pos-terminal-1"),
                            QStringLiteral("7"), QStringLiteral("order-7")};

void BM_BuildBody1001(benchmark::State &state)
{
    // The entries are made before the loop, so only buildBody is timed. The argument is the
    // message length, 120 or 5000.
    const auto list = entries(1001, int(state.range(0)));
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray body = ServiceLogSender::buildBody(list, labels);
        bytes = body.size();
        benchmark::DoNotOptimize(body.constData());
    }
    state.counters["body_kb"] = double(bytes) / 1024;
}
BENCHMARK(BM_BuildBody1001)->Arg(120)->Arg(5000)->Unit(benchmark::kMillisecond);

// A log store that answers 204 to every push, on its own thread so reading a
// large body costs the measured loop nothing.
class StoreThread {
public:
    StoreThread()
    {
        _fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zeroed, so the port stays 0 and the system chooses a free one.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(_fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
        // getsockname reads back the port that bind was given, in network byte order, and
        // baseUrl() needs it in the host's order.
        socklen_t len = sizeof a;
        ::getsockname(_fd, reinterpret_cast<sockaddr *>(&a), &len);
        _port = ntohs(a.sin_port);
        ::listen(_fd, 8);
        // Started last, when the socket already listens and _fd is set for run() to read.
        _thread = std::thread([this] { run(); });
    }
    ~StoreThread()
    {
        // Set before the socket is shut down, so the thread finds it when accept returns. Shutting
        // the socket down wakes a blocked accept, and the join keeps the members alive until run()
        // has left.
        _stop = true;
        ::shutdown(_fd, SHUT_RDWR);
        ::close(_fd);
        _thread.join();
    }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(_port); }

private:
    void run()
    {
        while (!_stop) {
            // Connections are served one at a time; another client waits until the current one
            // closes.
            const int c = ::accept(_fd, nullptr, nullptr);
            if (c < 0)
                return;
            std::string buffer;
            char chunk[65536];
            for (;;) {
                const ssize_t n = ::read(c, chunk, sizeof chunk);
                // Zero means the client closed the connection and a negative value is an error;
                // both end this connection only.
                if (n <= 0)
                    break;
                buffer.append(chunk, size_t(n));
                const size_t end = buffer.find("\r\n\r\n");
                if (end == std::string::npos)
                    continue;
                // Stays 0 for a request without the header, which is then complete at the blank
                // line.
                size_t length = 0;
                std::string head = buffer.substr(0, end);
                // Header names may come in any case, so the head is lowered before the search.
                std::transform(head.begin(), head.end(), head.begin(), ::tolower);
                // 15 is the length of "content-length:". stoul skips the space and stops at the
                // line end, so "content-length: 640" gives 640.
                if (const size_t at = head.find("content-length:"); at != std::string::npos)
                    length = std::stoul(head.substr(at + 15));
                // With the head ending at 200 and a body of 640, the answer waits for 200 + 4 +
                // 640 = 844 bytes.
                if (buffer.size() < end + 4 + length)
                    continue;
                // The size less one leaves out the string's closing zero byte when this is
                // written.
                const char answer[] = "HTTP/1.1 204 No Content\r\nContent-Length: 0\r\n\r\n";
                (void)!::write(c, answer, sizeof answer - 1);
                // Removes only the answered request, so the connection can carry the next push.
                buffer.erase(0, end + 4 + length);
            }
            ::close(c);
        }
    }
    int _fd = -1;
    quint16 _port = 0;
    std::atomic<bool> _stop{false};
    std::thread _thread;
};

// The longest gap between turns of the main loop while a push runs.
void BM_PushMainLoopStall(benchmark::State &state)
{
    ScopedRegistry reg;
    QCoro::waitFor(setupSupportDI({}));
    StoreThread store;
    // Declared after store and therefore destroyed before it, so the server outlives its client.
    ServiceLogSender sender(LogSenderSettings{store.baseUrl(), QStringLiteral("bench:secret")});
    sender.setLabelsSource([] { return labels; });
    const auto list = entries(1001, int(state.range(0)));

    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    // An interval of 0 fires on every turn of the loop, so the time between two ticks is the
    // length of one turn.
    tick.setInterval(0);
    // The default value marks that there has been no tick yet, and the first tick then only sets
    // the start.
    Clock::time_point last{};
    double longest = 0;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const auto now = Clock::now();
        if (last != Clock::time_point{})
            longest = std::max(longest, std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
    });
    std::vector<double> stalls;
    for (auto _ : state) {
        // Filling the buffer is preparation and is kept out of the measured time.
        state.PauseTiming();
        for (const LogPushEntry &e : list) {
            LogRecord r;
            // Back to milliseconds, so entries 0 to 999 share one time and entry 1000 gets the
            // next.
            r.time = QDateTime::fromMSecsSinceEpoch(e.epochMicros / 1000);
            r.message = e.message;
            sender.addLog(r);
        }
        state.ResumeTiming();
        bool done = false;
        // Connected before the push starts, so the signal cannot be missed. done is set on failure
        // too, which lets the wait below end.
        auto connection = QObject::connect(&sender, &ServiceLogSender::sendFinished, [&](bool ok) {
            if (!ok)
                state.SkipWithError("push failed");
            done = true;
        });
        longest = 0;
        // Cleared for each push, or the time spent refilling the buffer would count as a stall.
        last = {};
        tick.start();
        const auto started = Clock::now();
        // The coroutine runs on this thread up to its first wait. No tick can see that stretch, so
        // it is timed by hand and compared with the gaps. The task is held until the push is over.
        QCoro::Task<> running = sender.sendLogs();
        longest = std::max(longest, std::chrono::duration<double, std::milli>(Clock::now() - started).count());
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        tick.stop();
        // The handler refers to done, which belongs to this iteration, so it must not stay
        // connected.
        QObject::disconnect(connection);
        stalls.push_back(longest);
    }
    std::sort(stalls.begin(), stalls.end());
    if (!stalls.empty()) {
        // With 30 sorted samples this is index 15, the upper of the two middle values.
        state.counters["stall_median_ms"] = stalls[stalls.size() / 2];
        state.counters["stall_max_ms"] = stalls.back();
    }
}
BENCHMARK(BM_PushMainLoopStall)->Arg(120)->Arg(5000)->Iterations(30)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    QStandardPaths::setTestModeEnabled(true);
    // The timer, the network requests and waitFor all need an application object, so it exists
    // before any benchmark runs.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

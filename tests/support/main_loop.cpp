/*
 * Waits by running a nested event loop, so timers and sockets are still served meanwhile, and
 * measures how late a repeating timer fires on that loop. Each tick is compared with the one
 * before, and the change in the kernel's thread counters splits a long gap into waiting and
 * running time. The per-test check keeps one such watchdog between start() and verify().
 */
#include "support/main_loop.h"

#include <QEventLoop>
#include <QString>
#include <QTest>
#include <algorithm>
#include <cstdio>

#if defined(Q_OS_LINUX)
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>
#endif

// pred is asked before the clock, so one that already holds returns at once, and one that comes
// true during the last poll still counts even if the time is up.
bool waitUntil(const std::function<bool()> &pred, int timeoutMs, int pollMs)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QEventLoop loop;
        QTimer::singleShot(pollMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

void spinFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

MainLoopWatchdog::MainLoopWatchdog(int intervalMs) : _intervalMs(intervalMs)
{
    _timer.setTimerType(Qt::PreciseTimer);
    _timer.setInterval(intervalMs);
    QObject::connect(&_timer, &QTimer::timeout, this, [this] { tick(); });
    _clock.start();
#if defined(Q_OS_LINUX)
    // Opened on the watched thread: thread-self names the thread that opens it.
    _schedstat = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
#endif
    _lastTimes = threadTimes();
    _timer.start();
}

MainLoopWatchdog::~MainLoopWatchdog()
{
#if defined(Q_OS_LINUX)
    if (_schedstat >= 0)
        ::close(_schedstat);
#endif
}

MainLoopWatchdog::ThreadTimes MainLoopWatchdog::threadTimes() const
{
#if defined(Q_OS_LINUX)
    // "<on-CPU ns> <waiting-to-run ns> <slices>", read afresh from offset 0.
    char text[96];
    if (_schedstat < 0)
        return {};
    const ssize_t n = ::pread(_schedstat, text, sizeof text - 1, 0);
    if (n <= 0)
        return {};
    text[n] = 0;
    unsigned long long onCpu = 0, waiting = 0;
    if (std::sscanf(text, "%llu %llu", &onCpu, &waiting) != 2)
        return {};
    return {qint64(onCpu / 1000), qint64(waiting / 1000)};
#else
    return {};
#endif
}

void MainLoopWatchdog::start()
{
    reset();
    _timer.start();
}

void MainLoopWatchdog::stop() { _timer.stop(); }

void MainLoopWatchdog::reset()
{
    // Makes the next tick a mere starting point, so time spent stopped is not taken for a stall.
    _lastUs = -1;
    _lastTimes = threadTimes();
    _longestUs = 0;
    _stalls.clear();
}

void MainLoopWatchdog::tick()
{
    const qint64 now = _clock.nsecsElapsed() / 1000;
    const ThreadTimes times = threadTimes();
#if defined(Q_OS_LINUX)
    const int cpu = sched_getcpu();
#else
    const int cpu = -1;
#endif
    if (_lastUs >= 0) {
        // With a 5 ms interval, ticks 12 ms apart give a gap of 7000 us. An early tick gives a
        // negative gap, which changes nothing.
        const qint64 gap = now - _lastUs - qint64(_intervalMs) * 1000;
        if (gap > _longestUs)
            _longestUs = gap;
        if (gap > 2000) {
            const auto to = std::chrono::steady_clock::now();
            const bool known = times.onCpuUs >= 0 && _lastTimes.onCpuUs >= 0;
            // The counters also cover the timer's own interval, so both parts are capped to fit in
            // the gap: 3000 us waited and 5000 us run in a gap of 7000 become 3000 and 4000.
            const qint64 waited = known ? std::min(gap, times.waitingUs - _lastTimes.waitingUs) : 0;
            const qint64 ran = known ? std::min(gap - waited, times.onCpuUs - _lastTimes.onCpuUs) : 0;
            _stalls.push_back({{to - std::chrono::microseconds(gap), to},
                               std::chrono::microseconds(waited),
                               std::chrono::microseconds(ran),
                               _lastCpu,
                               cpu});
        }
    }
    _lastUs = now;
    _lastTimes = times;
    _lastCpu = cpu;
}

qint64 MainLoopWatchdog::longestStallMs() const { return _longestUs / 1000; }

void MainLoopStallCheck::start() { _watchdog = std::make_unique<MainLoopWatchdog>(5); }

void MainLoopStallCheck::verify()
{
    const qint64 longest = _watchdog ? _watchdog->longestStallMs() : 0;
    // Dropped before the check, because QVERIFY2 returns from the function when it fails.
    _watchdog.reset();
    // Any broker call made on the main thread blocks for far longer than this.
    QVERIFY2(longest < 500, qPrintable(QString::number(longest)));
}

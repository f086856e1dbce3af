#include "support/main_loop.h"

#include <QEventLoop>
#include <QString>
#include <QTest>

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
    _timer.start();
}

void MainLoopWatchdog::start()
{
    reset();
    _timer.start();
}

void MainLoopWatchdog::stop() { _timer.stop(); }

void MainLoopWatchdog::reset()
{
    _lastUs = -1;
    _longestUs = 0;
    _stalls.clear();
}

void MainLoopWatchdog::tick()
{
    const qint64 now = _clock.nsecsElapsed() / 1000;
    if (_lastUs >= 0) {
        const qint64 gap = now - _lastUs - qint64(_intervalMs) * 1000;
        if (gap > _longestUs)
            _longestUs = gap;
        if (gap > 2000) {
            const auto to = std::chrono::steady_clock::now();
            _stalls.push_back({to - std::chrono::microseconds(gap), to});
        }
    }
    _lastUs = now;
}

qint64 MainLoopWatchdog::longestStallMs() const { return _longestUs / 1000; }

void MainLoopStallCheck::start() { _watchdog = std::make_unique<MainLoopWatchdog>(5); }

void MainLoopStallCheck::verify()
{
    const qint64 longest = _watchdog ? _watchdog->longestStallMs() : 0;
    _watchdog.reset();
    // Any broker call made on the main thread blocks for far longer than this.
    QVERIFY2(longest < 500, qPrintable(QString::number(longest)));
}

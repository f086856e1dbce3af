#pragma once
// Waiting on the main loop without blocking it, and watching it for stalls.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "support/machine_pauses.h"

// Spins the event loop (no sleeping) until pred holds or the time is up;
// pred is checked again every pollMs.
bool waitUntil(const std::function<bool()> &pred, int timeoutMs, int pollMs = 2);
void spinFor(int ms);

// QTRY_VERIFY / QTRY_COMPARE without their 10 ms sleeps between turns: a test
// that measures the main loop's stalls must not add stalls of its own.
#define SPIN_VERIFY_WITH_TIMEOUT(expr, timeoutMs) QVERIFY2(waitUntil([&] { return bool(expr); }, (timeoutMs)), #expr)
#define SPIN_VERIFY(expr) SPIN_VERIFY_WITH_TIMEOUT(expr, 5000)
#define SPIN_COMPARE(actual, expected)                                            \
    do {                                                                          \
        waitUntil([&] { return bool((actual) == (expected)); }, 5000);           \
        QCOMPARE(actual, expected);                                               \
    } while (false)

// A gap in the main loop's ticks, how much of it the main thread spent
// ready to run but waiting for a CPU that other threads or processes held,
// and how much it ran: the rest it was off the CPU, blocked or asleep.
// The CPU it ran on at the ticks before and after the gap tells whose
// lateness to set beside it.
struct LoopStall {
    TimeSpan span;
    std::chrono::microseconds waitingForCpu{0};
    std::chrono::microseconds onCpu{0};
    int cpuBefore = -1;
    int cpuAfter = -1;
};

// Records the longest gap between ticks of a fast timer on the main loop,
// beyond the timer's own interval: a broker call made on the main thread
// shows up as a stall of seconds. It watches from construction.
class MainLoopWatchdog : public QObject {
public:
    explicit MainLoopWatchdog(int intervalMs = 5);
    ~MainLoopWatchdog() override;
    // Forgets what was seen so far and watches on (again).
    void start();
    void stop();
    void reset();
    qint64 longestStallMs() const;
    qint64 longestStallUs() const { return _longestUs; }
    // Every gap over 2 ms beyond the interval, in steady-clock time, to be set
    // beside what else happened on the machine meanwhile.
    const std::vector<LoopStall> &stalls() const { return _stalls; }

private:
    void tick();
    QTimer _timer;
    QElapsedTimer _clock;
    qint64 _lastUs = -1;
    qint64 _longestUs = 0;
    std::vector<LoopStall> _stalls;
    int _intervalMs;
    // The kernel's counts of the main thread's time on a CPU and waiting to
    // run, where it keeps them (Linux); -1 elsewhere.
    struct ThreadTimes {
        qint64 onCpuUs = -1;
        qint64 waitingUs = -1;
    };
    ThreadTimes threadTimes() const;
    int _schedstat = -1;
    ThreadTimes _lastTimes;
    int _lastCpu = -1;
};

// The per-test stall check of a test class: start() in init(), verify() in
// cleanup(), which fails the test when the loop stalled for 500 ms or more.
class MainLoopStallCheck {
public:
    void start();
    void verify();

private:
    std::unique_ptr<MainLoopWatchdog> _watchdog;
};

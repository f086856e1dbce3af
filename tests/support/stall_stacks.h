#pragma once
// DALVI_STALL_STACKS=<ms> (1 means 60): while armed, a watcher thread prints
// the main thread's stack to stderr whenever the main loop has not ticked for
// that long (and again every 300 ms of the same stall), to show where a stall
// is spent. Addresses are printed raw; resolve them with addr2line against the
// binary.
#include <atomic>
#include <chrono>
#include <cstdlib>
#if defined(__linux__)
#include <csignal>
#include <cstdio>
#include <execinfo.h>
#include <pthread.h>
#include <thread>
#include <unistd.h>
#endif

namespace stallstacks {

inline std::atomic<long long> lastTickNs{0};
inline std::atomic<bool> armed{false};
inline long long thresholdNs = 60'000'000;

inline long long nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

#if defined(__linux__)
inline pthread_t mainThread;

inline void onSignal(int)
{
    void *frames[64];
    const int n = backtrace(frames, 64);
    char header[112];
    // The monotonic time lets a stall be matched with what other processes saw then.
    const long long now = nowNs();
    const int len = std::snprintf(header, sizeof header, "=== main thread, %lld ms into a stall (at %lld.%03lld s)\n",
                                  (now - lastTickNs.load()) / 1000000, now / 1000000000, now / 1000000 % 1000);
    [[maybe_unused]] auto written = write(2, header, size_t(len));
    backtrace_symbols_fd(frames, n, 2);
}

// Call once from the main thread; does nothing unless DALVI_STALL_STACKS is set.
inline void install()
{
    const char *setting = std::getenv("DALVI_STALL_STACKS");
    static std::atomic<bool> installed{false};
    if (!setting || installed.exchange(true))
        return;
    if (const long ms = std::atol(setting); ms > 1)
        thresholdNs = ms * 1'000'000LL;
    mainThread = pthread_self();
    std::signal(SIGUSR2, onSignal);
    void *warm[2];
    backtrace(warm, 2); // loads the unwinder now, not inside the handler
    std::thread([] {
        long long dumpedFor = 0, lastDumpNs = 0;
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(thresholdNs < 30'000'000 ? 1 : 10));
            const long long last = lastTickNs.load();
            if (!armed || !last)
                continue;
            const long long now = nowNs();
            if (now - last < thresholdNs)
                continue;
            if (dumpedFor == last && now - lastDumpNs < 300'000'000)
                continue;
            dumpedFor = last;
            lastDumpNs = now;
            pthread_kill(mainThread, SIGUSR2);
        }
    }).detach();
}
#else
// Only Linux can interrupt the main thread to take its stack: nothing to arm.
inline void install() {}
#endif

// The main loop's heartbeat, from a timer on the main thread.
inline void tick() { lastTickNs = nowNs(); }
inline void arm(bool on)
{
    lastTickNs = 0;
    armed = on;
}

} // namespace stallstacks

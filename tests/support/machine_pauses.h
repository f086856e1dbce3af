#pragma once
// Watches the machine itself while a figure is measured. One thread per CPU,
// pinned to it and at real-time priority where allowed, sleeps 1 ms at a time
// and records every wake-up that came late. On a virtual machine whose CPUs are
// now and then all paused at once, a main-loop stall that overlaps such a pause
// is the machine's, not the program's: only the time every CPU was late counts
// as a pause, so nothing the program could have used is taken off its stalls.
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

struct TimeSpan {
    std::chrono::steady_clock::time_point from, to;
    std::chrono::microseconds length() const { return std::chrono::duration_cast<std::chrono::microseconds>(to - from); }
};

class MachinePauses {
public:
    MachinePauses();
    ~MachinePauses();
    MachinePauses(const MachinePauses &) = delete;
    MachinePauses &operator=(const MachinePauses &) = delete;

    // False when the probes could not get real-time priority: they then see
    // the program's own load as well, and pauses are overstated.
    bool realTime() const { return _realTime; }
    // Spans during which every CPU's probe woke late.
    std::vector<TimeSpan> pauses() const;
    std::chrono::microseconds overlapWith(const TimeSpan &span) const;
    std::chrono::microseconds longestWithin(const TimeSpan &span) const;
    // How long within span the probe on that CPU could not run: the CPU ran
    // nothing of this machine's user space meanwhile (the host held it, or the
    // kernel did). Zero for a CPU not watched.
    std::chrono::microseconds cpuLateWithin(int cpu, const TimeSpan &span) const;
    // The CPUs watched.
    const std::vector<int> &cpus() const { return _cpus; }

private:
    void watch(int cpu, std::size_t slot);
    std::vector<std::thread> _threads;
    std::vector<std::vector<TimeSpan>> _late; // per CPU
    std::vector<int> _cpus; // the CPU of each slot of _late
    mutable std::mutex _mutex;
    std::atomic<bool> _stop{false};
    std::atomic<int> _ready{0};
    std::atomic<int> _realTimeFailures{0};
    bool _realTime = true;
};

// A stall measured on the main loop, less the machine's pauses within it.
std::chrono::microseconds ownPart(const TimeSpan &stall, const MachinePauses &machine);

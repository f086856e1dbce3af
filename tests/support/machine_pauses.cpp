/*
 * Finds when the whole machine stood still. A thread per allowed CPU sleeps in short steps and
 * notes in its own slot of _late the spans by which it overslept. pauses() keeps only what all
 * slots have in common; the other queries clip those spans, or one CPU's, to a given span and take
 * the sum or the longest. The watchers run from constructor to destructor, and _mutex guards _late
 * meanwhile.
 */
#include "support/machine_pauses.h"

#include <algorithm>
#if defined(__linux__)
#include <pthread.h>
#include <sched.h>
#include <time.h>
#endif

namespace {
using Clock = std::chrono::steady_clock;
constexpr auto period = std::chrono::milliseconds(1);
// A wake-up this much later than asked counts; smaller ones are timer noise.
constexpr auto lateBy = std::chrono::microseconds(1500);

// Both lists must be in time order, without overlaps inside a list. The span that ends first is
// passed over, since nothing later in the other list can meet it. With a = {0-5, 8-10} and b =
// {3-9} the result is {3-5, 8-9}; spans that only touch give nothing.
std::vector<TimeSpan> intersect(const std::vector<TimeSpan> &a, const std::vector<TimeSpan> &b)
{
    std::vector<TimeSpan> out;
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const auto from = std::max(a[i].from, b[j].from);
        const auto to = std::min(a[i].to, b[j].to);
        if (from < to)
            out.push_back({from, to});
        if (a[i].to < b[j].to)
            ++i;
        else
            ++j;
    }
    return out;
}

// How much of span the spans cover.
std::chrono::microseconds covered(const TimeSpan &span, const std::vector<TimeSpan> &spans)
{
    std::chrono::microseconds total{0};
    for (const TimeSpan &p : intersect({span}, spans))
        total += p.length();
    return total;
}
} // namespace

#if defined(__linux__)
MachinePauses::MachinePauses()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    sched_getaffinity(0, sizeof allowed, &allowed);
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed))
            cpus.push_back(cpu);
    // Sized before the first thread starts: a later resize could move slots that watchers write
    // to.
    _late.resize(cpus.size());
    _cpus = cpus;
    for (std::size_t slot = 0; slot < cpus.size(); ++slot)
        _threads.emplace_back([this, cpu = cpus[slot], slot] { watch(cpu, slot); });
    // A watcher counts a real-time failure before it reports ready, so the failure count is final
    // after this loop.
    while (_ready.load() < int(cpus.size()))
        std::this_thread::yield();
    _realTime = _realTimeFailures.load() == 0;
}

MachinePauses::~MachinePauses()
{
    _stop = true;
    for (std::thread &t : _threads)
        t.join();
}

void MachinePauses::watch(int cpu, std::size_t slot)
{
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    pthread_setaffinity_np(pthread_self(), sizeof one, &one);
    sched_param param{};
    param.sched_priority = 50;
    if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) != 0)
        ++_realTimeFailures;
    ++_ready;
    auto last = Clock::now();
    while (!_stop) {
        const timespec sleep{0, std::chrono::nanoseconds(period).count()};
        clock_nanosleep(CLOCK_MONOTONIC, 0, &sleep, nullptr);
        const auto now = Clock::now();
        // Only a gap over 2.5 ms counts. Waking 4 ms after the last wake-up records the 3 ms from
        // 1 to 4, as the first 1 ms was the sleep asked for.
        if (now - last > period + lateBy) {
            std::lock_guard lock(_mutex);
            _late[slot].push_back({last + period, now});
        }
        last = now;
    }
}
#else
// Elsewhere (Windows, where the probes would need a real-time class and a
// virtual machine's pauses are not seen the same way) nothing is watched: no
// CPU, no pause, and realTime() says the figures are not corrected.
MachinePauses::MachinePauses() { _realTime = false; }

MachinePauses::~MachinePauses() = default;

void MachinePauses::watch(int, std::size_t) {}
#endif

std::vector<TimeSpan> MachinePauses::pauses() const
{
    std::lock_guard lock(_mutex);
    if (_late.empty())
        return {};
    std::vector<TimeSpan> all = _late.front();
    for (std::size_t i = 1; i < _late.size(); ++i)
        all = intersect(all, _late[i]);
    return all;
}

std::chrono::microseconds MachinePauses::overlapWith(const TimeSpan &span) const { return covered(span, pauses()); }

std::chrono::microseconds MachinePauses::longestWithin(const TimeSpan &span) const
{
    std::chrono::microseconds longest{0};
    for (const TimeSpan &p : intersect({span}, pauses()))
        longest = std::max(longest, p.length());
    return longest;
}

std::chrono::microseconds MachinePauses::cpuLateWithin(int cpu, const TimeSpan &span) const
{
    const auto slot = std::find(_cpus.begin(), _cpus.end(), cpu);
    if (slot == _cpus.end())
        return {};
    std::lock_guard lock(_mutex);
    return covered(span, _late[std::size_t(slot - _cpus.begin())]);
}

// A 40 ms stall with 15 ms of pauses inside it leaves 25 ms. Where nothing is watched, the whole
// stall is returned.
std::chrono::microseconds ownPart(const TimeSpan &stall, const MachinePauses &machine)
{
    return stall.length() - machine.overlapWith(stall);
}

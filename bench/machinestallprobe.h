#pragma once

// Threads that do nothing but wake up every millisecond, one pinned to each
// CPU, at a real-time priority above every thread of the benchmark and of the
// application. When one wakes late, its CPU ran none of our threads on time:
// the host took the virtual machine's CPU away, or the kernel held it. Such
// stalls freeze the cable's reader or the window, so figures taken across
// one say nothing about the program. A virtual machine may stall one CPU
// and not the other, hence a probe per CPU. A virtual machine may also run
// memory-heavy work many times slower for a while without stalling a
// wake-up; so every SlowCheckTicks ticks each probe fills a buffer of
// SlowCheckBytes, and a fill that takes more than SlowFactor times its usual
// time (and over a millisecond) is a slow spell, counted as a stall too.
//
// Threads: start() spawns the probe threads, each writing its own stall
// list; stop() joins them and merges the lists, and only then may they be
// read.

#include <QtGlobal>

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

class MachineStallProbe
{
public:
    using Clock = std::chrono::steady_clock;

    // A wake-up later than stallNs is a stall; it is counted from the moment
    // the probe should have woken to the moment it did.
    static constexpr qint64 DefaultStallNs = 10'000'000;
    explicit MachineStallProbe(qint64 stallNs = DefaultStallNs) : m_stallNs(stallNs) {}
    qint64 stallNs() const { return m_stallNs; }

    static constexpr int SlowCheckTicks = 10;
    static constexpr size_t SlowCheckBytes = 1 << 20;
    static constexpr int SlowFactor = 8;
    static constexpr int SlowCalibrationFills = 100;

    struct Stall
    {
        qint64 fromNs; // steady clock, ns since its epoch
        qint64 toNs;
        bool slow; // a slow spell, not a late wake-up
    };

    ~MachineStallProbe() { stop(); }

    void start()
    {
        m_running = true;
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        sched_getaffinity(0, sizeof allowed, &allowed);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &allowed))
                m_cpus.push_back(cpu);
        m_perCpu.resize(m_cpus.size());
        for (size_t i = 0; i < m_cpus.size(); ++i)
            m_threads.emplace_back([this, i] { run(m_cpus[i], m_perCpu[i]); });
    }

    void stop()
    {
        m_running = false;
        for (std::thread &t : m_threads)
            if (t.joinable())
                t.join();
        m_threads.clear();
        // One time-ordered list; stalls that overlap on several CPUs become one.
        std::vector<Stall> all;
        for (const auto &list : m_perCpu)
            all.insert(all.end(), list.begin(), list.end());
        m_slowSpells =
            int(std::count_if(all.begin(), all.end(), [](const Stall &s) { return s.slow; }));
        std::sort(all.begin(), all.end(),
                  [](const Stall &a, const Stall &b) { return a.fromNs < b.fromNs; });
        m_stalls.clear();
        for (const Stall &s : all) {
            if (!m_stalls.empty() && s.fromNs <= m_stalls.back().toNs)
                m_stalls.back().toNs = std::max(m_stalls.back().toNs, s.toNs);
            else
                m_stalls.push_back(s);
        }
    }

    int cpus() const { return int(m_cpus.size()); }
    // Slow spells among the stalls, before merging.
    int slowSpells() const { return m_slowSpells; }

    // Whether every probe got its real-time priority.
    bool favoured() const { return m_favoured; }
    const std::vector<Stall> &stalls() const { return m_stalls; }

    qint64 longestNs() const
    {
        qint64 longest = 0;
        for (const Stall &s : m_stalls)
            longest = std::max(longest, s.toNs - s.fromNs);
        return longest;
    }

    int countLongerThan(qint64 ns) const
    {
        return int(std::count_if(m_stalls.begin(), m_stalls.end(),
                                 [ns](const Stall &s) { return s.toNs - s.fromNs > ns; }));
    }

    // Whether [fromNs, toNs] meets a stall widened by marginNs on both sides.
    bool overlaps(qint64 fromNs, qint64 toNs, qint64 marginNs = 0) const
    {
        // Stalls are in time order and do not overlap one another.
        auto it = std::lower_bound(m_stalls.begin(), m_stalls.end(), fromNs - marginNs,
                                   [](const Stall &s, qint64 t) { return s.toNs < t; });
        return it != m_stalls.end() && it->fromNs - marginNs <= toNs;
    }

private:
    void run(int cpu, std::vector<Stall> &stalls)
    {
        cpu_set_t only;
        CPU_ZERO(&only);
        CPU_SET(cpu, &only);
        pthread_setaffinity_np(pthread_self(), sizeof only, &only);
        sched_param realTime{};
        realTime.sched_priority = 3;
        if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &realTime) != 0)
            m_favoured = false;
        stalls.reserve(4096);
        std::vector<char> buffer(SlowCheckBytes);
        std::vector<qint64> calibration;
        qint64 usualFillNs = 0; // the median of the first fills; 0 until then
        auto due = Clock::now();
        for (int tick = 0; m_running; ++tick) {
            due += std::chrono::milliseconds(1);
            std::this_thread::sleep_until(due);
            const auto woke = Clock::now();
            if (woke - due > std::chrono::nanoseconds(m_stallNs)) {
                stalls.push_back(
                    {due.time_since_epoch().count(), woke.time_since_epoch().count(), false});
                due = woke; // one stall, not one per missed tick
            }
            if (tick % SlowCheckTicks != 0)
                continue;
            const auto fillFrom = Clock::now();
            std::memset(buffer.data(), tick & 0xFF, buffer.size());
            asm volatile("" : : "r"(buffer.data()) : "memory"); // keeps the fill
            const auto fillTo = Clock::now();
            const qint64 fillNs = (fillTo - fillFrom).count();
            if (usualFillNs == 0) {
                calibration.push_back(fillNs);
                if (int(calibration.size()) == SlowCalibrationFills) {
                    std::nth_element(calibration.begin(),
                                     calibration.begin() + SlowCalibrationFills / 2,
                                     calibration.end());
                    usualFillNs = std::max<qint64>(1, calibration[SlowCalibrationFills / 2]);
                }
            } else if (fillNs > SlowFactor * usualFillNs && fillNs > 1'000'000) {
                stalls.push_back(
                    {fillFrom.time_since_epoch().count(), fillTo.time_since_epoch().count(), true});
            }
        }
    }

    const qint64 m_stallNs;
    std::vector<int> m_cpus;
    std::vector<std::thread> m_threads;
    std::vector<std::vector<Stall>> m_perCpu;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_favoured{true};
    std::vector<Stall> m_stalls; // merged by stop()
    int m_slowSpells = 0;
};

#ifndef WATCHDOG_H
#define WATCHDOG_H

// Ends a test that stops making progress with a message instead of letting it
// hang until CTest kills it. The test calls beat() whenever it gets on; a
// thread of its own aborts the process with qFatal when no beat has come for
// the given time. The message names the test's current step.

#include <QByteArray>
#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class Watchdog
{
public:
    // describe() is called from the watchdog's thread when it fires and
    // returns what the test was doing; it must only read thread-safe state.
    Watchdog(std::chrono::seconds stall, std::function<QByteArray()> describe)
        : m_stall(stall), m_describe(std::move(describe)), m_thread([this] { run(); })
    {}
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    Watchdog(const Watchdog &) = delete;
    Watchdog &operator=(const Watchdog &) = delete;

    void beat() { m_beats.fetch_add(1, std::memory_order_relaxed); }

private:
    void run()
    {
        using Clock = std::chrono::steady_clock;
        std::unique_lock<std::mutex> lock(m_mutex);
        quint64 seen = m_beats.load();
        Clock::time_point lastProgress = Clock::now();
        while (!m_done) {
            m_wake.wait_for(lock, std::chrono::milliseconds(200));
            const quint64 now = m_beats.load();
            if (now != seen) {
                seen = now;
                lastProgress = Clock::now();
            } else if (!m_done && Clock::now() - lastProgress > m_stall) {
                const QByteArray what = m_describe ? m_describe() : QByteArray();
                qFatal("watchdog: no progress for %lld s, the test hangs: %s",
                       static_cast<long long>(m_stall.count()), what.constData());
            }
        }
    }

    const std::chrono::seconds m_stall;
    const std::function<QByteArray()> m_describe;
    std::atomic<quint64> m_beats{0};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    std::thread m_thread; // last: starts once the members above exist
};

#endif // WATCHDOG_H

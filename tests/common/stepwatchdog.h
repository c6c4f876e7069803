#ifndef STEPWATCHDOG_H
#define STEPWATCHDOG_H

// A Watchdog that names the step a test has reached. The test calls step()
// as it gets on; when no step has come for the given time, the process is
// aborted with "<test function>: <step>" instead of hanging until CTest
// kills it. step() runs on the test's thread; the watchdog's own thread only
// reads the step under the mutex.

#include "watchdog.h"

#include <QByteArray>
#include <QtTest>

#include <chrono>
#include <mutex>

class StepWatchdog
{
public:
    explicit StepWatchdog(std::chrono::seconds stall)
        : m_watchdog(stall, [this] {
              std::lock_guard<std::mutex> lock(m_mutex);
              return m_step;
          })
    {}
    StepWatchdog(const StepWatchdog &) = delete;
    StepWatchdog &operator=(const StepWatchdog &) = delete;

    void step(const char *what)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_step = QByteArray(QTest::currentTestFunction()) + ": " + what;
        }
        m_watchdog.beat();
    }

private:
    std::mutex m_mutex;
    QByteArray m_step;
    Watchdog m_watchdog; // last: its thread reads the members above
};

#endif // STEPWATCHDOG_H

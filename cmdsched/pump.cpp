/*
 * Hands answers to the waiting worker: response() changes the result under the mutex and wakes the
 * waiter, while setResult() stores it lock-free.
 */
#include "pump.h"

#include <QMutexLocker>

Pump::Pump(QObject *parent) : QObject(parent) {}

Pump::~Pump() = default;

void Pump::response(Pump::ResponseResult result)
{
    QMutexLocker locker(&m_mutex);
    if (m_result == Stop)
        return;
    m_result = result;
    m_condition.wakeAll();
}

Pump::ResponseResult Pump::result() const
{
    return m_result;
}

void Pump::setResult(const Pump::ResponseResult &result)
{
    ResponseResult current = m_result.load();
    // On failure compare_exchange_weak reloads `current`, so the loop ends on success or once Stop
    // is seen.
    while (current != Stop && !m_result.compare_exchange_weak(current, result)) {
    }
}

bool Pump::pause() const
{
    return m_pause;
}

void Pump::setPause(bool pause)
{
    m_pause = pause;
}

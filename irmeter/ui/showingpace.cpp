/*
 * Tells a caller whether a showing is due and, when it is not, arms a single-shot timer for the
 * rest of the wait; callers then report shown() or putOff().
 */
#include "showingpace.h"

ShowingPace::ShowingPace(QObject *context, int intervalMs, std::function<void()> frameWanted)
    : m_intervalMs(intervalMs)
{
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, context, std::move(frameWanted));
}

bool ShowingPace::due(qint64 nowMs)
{
    if (m_shownAt >= 0) {
        // With interval 16 and the last showing at 100, a call at 110 waits 6 ms; a call at 116 or
        // later is due.
        const qint64 wait = m_intervalMs - (nowMs - m_shownAt);
        if (wait > 0) {
            // A running timer is not restarted, so repeated calls never push its timeout later.
            if (!m_timer.isActive())
                m_timer.start(int(wait));
            return false;
        }
    }
    // A showing due now makes a pending timeout needless.
    m_timer.stop();
    return true;
}

void ShowingPace::putOff(int ms)
{
    if (!m_timer.isActive())
        m_timer.start(ms);
}

void ShowingPace::shown(qint64 nowMs, int intervalMs)
{
    m_shownAt = nowMs;
    m_intervalMs = intervalMs;
}

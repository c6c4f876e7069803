#ifndef SHOWINGPACE_H
#define SHOWINGPACE_H

#include <QObject>
#include <QTimer>

#include <functional>

// When a part of the window that takes in a stream (a table view, the plot)
// may next show what it was given: at most once per interval, counted from
// showing to showing, so that showings an interval apart are never held back
// by the time the last one took. A showing that is not yet due starts a
// timer whose timeout asks for a frame, so that what waits is shown even if
// nothing else comes. Lives and runs in the GUI thread with its window.
class ShowingPace
{
public:
    ShowingPace(QObject *context, int intervalMs, std::function<void()> frameWanted);

    // Whether a showing at nowMs (a steady clock's ms) is due; when it is
    // not, the timer runs until it will be.
    [[nodiscard]] bool due(qint64 nowMs);
    // A showing happened at nowMs; the next is due intervalMs later.
    void shown(qint64 nowMs, int intervalMs);
    // A showing that was due is put off: the timer asks for a frame in ms.
    void putOff(int ms);
    int intervalMs() const { return m_intervalMs; }

private:
    qint64 m_shownAt = -1; // -1: never shown
    int m_intervalMs;
    QTimer m_timer;
};

#endif // SHOWINGPACE_H

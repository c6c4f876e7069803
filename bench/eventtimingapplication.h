#pragma once

// The benchmark's application object. It times every event the GUI thread
// delivers and keeps those that held the event loop longer than a frame and
// a half, with the thread's CPU time over the same span: a long event with
// little CPU was the thread waiting or not scheduled, one with CPU near its
// wall time was work (or a stall of the whole machine, which a virtual
// machine charges to whichever thread it froze). It also sums the paints per
// widget. Events of other threads pass through untimed, so everything kept
// here is touched by the GUI thread alone.

#include <QApplication>
#include <QByteArray>
#include <QPaintEvent>
#include <QThread>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <vector>

class EventTimingApplication : public QApplication
{
public:
    using QApplication::QApplication;

    struct LongEvent
    {
        qint64 fromNs; // steady clock, ns since its epoch
        qint64 toNs;
        double cpuMs;
        int type;
        int depth; // 0: delivered by the event loop; more: sent from within another event
        QByteArray receiver;
    };
    struct PaintCost
    {
        int count = 0;
        double ms = 0;
        double area = 0; // of the bounding rectangles
    };

    static constexpr double LongTopEventMs = 25.0;
    static constexpr double LongNestedEventMs = 15.0;

    std::vector<LongEvent> longEvents;
    // The longest event the event loop delivered, kept or not.
    qint64 longestTopNs = 0;
    std::map<QByteArray, PaintCost> paintCosts;
    bool recording = false;

    bool notify(QObject *receiver, QEvent *event) override
    {
        // Other threads' event loops deliver through here too; only the GUI
        // thread's events are timed.
        if (!recording || QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        const int depth = m_depth++;
        const qint64 from = nowNs();
        const double cpuFrom = threadCpuMs();
        const int type = event->type();
        QRect painted;
        if (type == QEvent::Paint)
            painted = static_cast<QPaintEvent *>(event)->region().boundingRect();
        QByteArray name = receiver->metaObject()->className();
        if (receiver->parent())
            name = QByteArray(receiver->parent()->metaObject()->className()) + '/' + name;
        if (!receiver->objectName().isEmpty())
            name += '(' + receiver->objectName().toUtf8() + ')';
        const bool result = QApplication::notify(receiver, event);
        const qint64 to = nowNs();
        --m_depth;
        const double wallMs = double(to - from) / 1e6;
        if (type == QEvent::Paint) {
            PaintCost &cost = paintCosts[name];
            ++cost.count;
            cost.ms += wallMs;
            cost.area += double(painted.width()) * painted.height();
        }
        if (depth == 0)
            longestTopNs = std::max(longestTopNs, to - from);
        if (wallMs > (depth == 0 ? LongTopEventMs : LongNestedEventMs))
            longEvents.push_back({from, to, threadCpuMs() - cpuFrom, type, depth, name});
        return result;
    }

private:
    static qint64 nowNs() { return std::chrono::steady_clock::now().time_since_epoch().count(); }
    static double threadCpuMs()
    {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
    }

    int m_depth = 0;
};

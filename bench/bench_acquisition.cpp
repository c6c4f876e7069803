// The whole application, fed through the virtual cable. It runs on the
// platform named by QT_QPA_PLATFORM; without one it uses the X server of
// DISPLAY when there is one (xvfb-run -a bench_acquisition) and offscreen
// otherwise.
//
//   BM_LiveSoak            one full 64-byte report per millisecond (the cable's
//                          ceiling) for --duration=SECONDS (default 60, 600 for
//                          a soak), through a 64-report ring that drops the
//                          newest report when full, as the kernel's hidraw
//                          queue does. Figures: frames sent, received, lost
//                          and dropped by the ring, the ring's highest fill,
//                          how far the reader fell behind (reports sent and not
//                          yet read), the gaps in the readings' sequence
//                          numbers, the feeder's latest wake-up and its
//                          wake-ups more than 32 ms late (a burst that can fill
//                          the ring), CPU of the GUI thread, of the feeder and
//                          of the rest (the reader and the probes) per second,
//                          paints per second of the panel, the table and the
//                          plot, passes of the event loop per second, its
//                          longest event, the click-to-dialog latency of Options (one
//                          click every 5 s), and the delay from a report's
//                          arrival to the first paint of the panel that shows
//                          its reading, as median and worst per 100k rows.
//                          A real-time probe on each CPU records the stalls of
//                          the machine itself, late wake-ups and spells of slow
//                          memory work (MachineStallProbe); the figures
//                          marked "clear" leave out the readings, clicks and
//                          losses that met one (--stall-ms=MS: the lateness
//                          that counts as a stall, 10 by default).
//                          --paint-costs lists the paints per widget; the
//                          longest events are always listed.
//   BM_RecordReading/N/K   GUI-thread cost of one recorded live reading with N
//                          rows already in the Live table, K readings per frame
//                          (28: the cable's ceiling of about 1,700 a second):
//                          the reading's own pass of the event loop, and its
//                          share of the frame that shows it (table rows, scroll,
//                          replot, paint). The idle rest of each frame interval
//                          is not timed.
#include "datamodel.h"
#include "dmmdata.h"
#include "eventtimingapplication.h"
#include "machinestallprobe.h"
#include "meterframeencoder.h"
#include "modelset.h"
#include "mydmm.h"
#include "templatewindow.h"
#include "virtualhidbus.h"
#include "virtualmetercable.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include <benchmark/benchmark.h>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
double g_durationSeconds = 60.0;
bool g_paintCosts = false;
qint64 g_stallNs = MachineStallProbe::DefaultStallNs;
constexpr int RingReports = 64;
constexpr int RowsPerBucket = 100000;

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double clockSeconds(clockid_t id)
{
    timespec ts{};
    clock_gettime(id, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

MeterFrameEncoder::Fields liveIr(int seq)
{
    MeterFrameEncoder::Fields f;
    f.mode = MeterFrameEncoder::IR;
    f.res = 10.0f + float(seq % 97) * 0.25f;
    f.resUnit = 1;
    f.vset = 500;
    f.vout = 499;
    f.current = 1.25f;
    f.testing = 1;
    // The sequence number travels in the test time.
    f.testTime = quint16(seq);
    return f;
}

qint64 nowNs()
{
    return Clock::now().time_since_epoch().count();
}

// A reading from its report's arrival to the paint that shows it, or a click
// to its dialog's first paint; steady clock ns.
struct Span
{
    qint64 from;
    qint64 to;
    qint64 ns() const { return to - from; }
};

std::vector<qint64> durations(const std::vector<Span> &spans)
{
    std::vector<qint64> ns;
    ns.reserve(spans.size());
    for (const Span &span : spans)
        ns.push_back(span.ns());
    return ns;
}

// The spans that meet no stall of the machine.
std::vector<Span> clearOf(const std::vector<Span> &spans, const MachineStallProbe &probe)
{
    std::vector<Span> clear;
    for (const Span &span : spans)
        if (!probe.overlaps(span.from, span.to))
            clear.push_back(span);
    return clear;
}

// Counts the paints of a widget and calls back on each.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(std::function<void()> onPaint = {}) : m_onPaint(std::move(onPaint)) {}
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            if (m_onPaint)
                m_onPaint();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onPaint;
};

// Opens Options as a click would, and measures until the dialog first paints;
// the dialog is then dismissed.
class OptionsProbe : public QObject
{
public:
    explicit OptionsProbe(QAction *action) : m_action(action) {}
    // From the click to the dialog's first paint, steady clock ns.
    std::vector<Span> clicks;

    void click()
    {
        if (m_waiting)
            return;
        m_waiting = true;
        m_clickedNs = nowNs();
        // Posted like the input event of a click: it waits its turn in the queue.
        QMetaObject::invokeMethod(m_action, "trigger", Qt::QueuedConnection);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_waiting && event->type() == QEvent::Paint) {
            if (auto *dialog = qobject_cast<QDialog *>(watched)) {
                m_waiting = false;
                clicks.push_back({m_clickedNs, nowNs()});
                QTimer::singleShot(0, dialog, &QDialog::reject);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QAction *m_action;
    qint64 m_clickedNs = 0;
    bool m_waiting = false;
};

double percentileMs(std::vector<qint64> v, double q)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    return double(v[std::min(v.size() - 1, size_t(q * double(v.size())))]) / 1e6;
}

void BM_LiveSoak(benchmark::State &state)
{
    for (auto _ : state) {
        auto cable = VirtualMeterCable::plugIn(QStringLiteral("SOAK"));
        cable->setInputRingCapacity(RingReports);
        TemplateWindow window(nullptr, Qt::WindowFlags());
        window.resize(1280, 800);
        window.show();
        QCoreApplication::processEvents();
        auto *dmm = window.findChild<MyDMM *>();

        // Every frame of the run, back to back, and where each one ends.
        const int frameLength = MeterFrameEncoder::liveFrame(liveIr(0)).size();
        const qint64 reports = qint64(g_durationSeconds * 1000.0);
        const int frames = int(reports * VirtualMeterCable::MaxSerialBytes / frameLength) + 1;
        QByteArray stream;
        stream.reserve(frames * frameLength);
        for (int i = 0; i < frames; ++i)
            stream += MeterFrameEncoder::liveFrame(liveIr(i));
        std::vector<std::atomic<qint64>> sentAt(size_t(frames) + 1);

        // Readings handled but not yet painted, then their delays by 100k rows.
        std::vector<qint64> unpainted;
        std::vector<std::vector<Span>> delays;
        // Frames that never became readings: skipped in the sequence.
        std::vector<qint64> missing;
        int received = 0;
        int sequenceGaps = 0;
        qint64 nextFrame = 0;
        QObject::connect(dmm, &MyDMM::updateLiveData, &window, [&](QSharedPointer<DMMData> data) {
            // Runs after the window's own handler. The reading's frame is
            // found by its sequence number, not by counting readings: after a
            // lost frame, a count would pair each reading with an earlier
            // frame's sending time and add the lost frames' time to its delay.
            const auto *ir = static_cast<const DMMDataIR *>(data.data());
            const qint64 frame = nextFrame + quint16(ir->testTime - quint16(nextFrame));
            if (frame != nextFrame) {
                ++sequenceGaps;
                for (qint64 f = nextFrame; f < frame && size_t(f) < sentAt.size(); ++f)
                    missing.push_back(f);
            }
            nextFrame = frame + 1;
            unpainted.push_back(size_t(frame) < sentAt.size() ? sentAt[size_t(frame)].load() : 0);
            ++received;
        });
        PaintWatch panelPaints([&] {
            const qint64 now = nowNs();
            const int first = received - int(unpainted.size());
            for (size_t i = 0; i < unpainted.size(); ++i) {
                if (unpainted[i] <= 0)
                    continue;
                const size_t bucket = size_t(first + int(i)) / RowsPerBucket;
                if (delays.size() <= bucket)
                    delays.resize(bucket + 1);
                delays[bucket].push_back({unpainted[i], now});
            }
            unpainted.clear();
        });
        window.findChild<QLabel *>(QStringLiteral("lcdMain"))->installEventFilter(&panelPaints);
        PaintWatch tablePaints;
        window.findChild<QTableView *>(QStringLiteral("tv1"))
            ->viewport()
            ->installEventFilter(&tablePaints);
        PaintWatch plotPaints;
        window.findChild<QWidget *>(QStringLiteral("plot1"))->installEventFilter(&plotPaints);
        OptionsProbe options(window.findChild<QAction *>(QStringLiteral("actionOptions")));
        qApp->installEventFilter(&options);

        if (!window.openDevice(QString::fromUtf8(cable->path()))) {
            state.SkipWithError("cannot open the cable");
            return;
        }

        QTimer clicker;
        QObject::connect(&clicker, &QTimer::timeout, &options, &OptionsProbe::click);
        clicker.start(5000);

        std::atomic<bool> feeding{true};
        std::atomic<bool> feederFavoured{false};
        std::atomic<int> framesSent{0};
        std::atomic<qint64> feederCpuNs{0};
        std::atomic<qint64> feederLateMaxNs{0};
        std::atomic<int> feederLateWakes{0};
        // Written by the feeder alone, read after it is joined.
        struct Behind
        {
            qint64 atNs;
            int reports;
        };
        std::vector<Behind> readerBehind;
        readerBehind.reserve(size_t(reports));
        clockid_t guiClock{};
        pthread_getcpuclockid(pthread_self(), &guiClock);
        const double cpuBefore = processCpuSeconds();
        const double guiBefore = clockSeconds(guiClock);
        const auto started = Clock::now();
        auto *timing = static_cast<EventTimingApplication *>(qApp);
        timing->longEvents.clear();
        timing->paintCosts.clear();
        timing->longestTopNs = 0;
        timing->recording = true;
        MachineStallProbe machine(g_stallNs);
        machine.start();
        // Passes of the event loop: each ends by going to sleep.
        int loopPasses = 0;
        const auto passWatch =
            QObject::connect(QAbstractEventDispatcher::instance(),
                             &QAbstractEventDispatcher::aboutToBlock, [&] { ++loopPasses; });
        std::thread feeder([&] {
            // The feeder stands for the cable's hardware, which sends a report
            // every millisecond whatever the computer is busy with: it asks
            // for real-time scheduling (else a raised priority), above
            // anything of the application, so that a loaded machine does not
            // turn its steady stream into late bursts that the ring would
            // count against the reader.
            sched_param realTime{};
            realTime.sched_priority = 2;
            feederFavoured = pthread_setschedparam(pthread_self(), SCHED_FIFO, &realTime) == 0 ||
                             setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), -15) == 0;
            qint64 offset = 0;
            int nextFrameEnd = frameLength;
            int frameIndex = 0;
            auto due = Clock::now();
            for (qint64 r = 0; r < reports && feeding; ++r) {
                std::this_thread::sleep_until(due);
                // A late wake-up sends the reports it missed in a burst,
                // which fills the ring whatever the reader does.
                const qint64 lateNs =
                    std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - due)
                        .count();
                feederLateMaxNs = std::max(feederLateMaxNs.load(), lateNs);
                if (lateNs > 32000000)
                    ++feederLateWakes;
                due += std::chrono::milliseconds(1);
                const int n = int(
                    std::min<qint64>(VirtualMeterCable::MaxSerialBytes, stream.size() - offset));
                const qint64 now = Clock::now().time_since_epoch().count();
                offset += n;
                // Frames completed by this report.
                while (nextFrameEnd <= offset && frameIndex < frames) {
                    sentAt[size_t(frameIndex)].store(now);
                    ++frameIndex;
                    nextFrameEnd += frameLength;
                }
                cable->sendSerial(stream.mid(int(offset - n), n));
                framesSent = frameIndex;
                // How far the reader is behind: reports sent and not yet read.
                const int behind = cable->pendingInputReports();
                if (behind > RingReports / 2)
                    readerBehind.push_back({now, behind});
            }
            feederCpuNs = qint64(clockSeconds(CLOCK_THREAD_CPUTIME_ID) * 1e9);
        });

        // An event loop that sleeps while there is nothing to do, as the
        // application's does; a processEvents() loop would spin and charge
        // its spinning to the GUI thread.
        {
            QEventLoop loop;
            QTimer::singleShot(int(g_durationSeconds * 1000.0), &loop, &QEventLoop::quit);
            loop.exec();
        }
        feeding = false;
        feeder.join();
        const double elapsed = std::chrono::duration<double>(Clock::now() - started).count();
        const double cpu = processCpuSeconds() - cpuBefore;
        const double gui = clockSeconds(guiClock) - guiBefore;
        const double feederCpu = double(feederCpuNs.load()) / 1e9;
        clicker.stop();
        const int panel = panelPaints.paints;
        const int table = tablePaints.paints;
        const int plot = plotPaints.paints;
        // Let the last reports through.
        QElapsedTimer drain;
        drain.start();
        while (received < framesSent && drain.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        machine.stop();
        QObject::disconnect(passWatch);
        timing->recording = false;
        qApp->removeEventFilter(&options);
        for (qint64 f = nextFrame; f < framesSent.load(); ++f)
            missing.push_back(f);

        // What the program did, apart from what a stall of the whole machine
        // did: readings and clicks whose span met no stall, and lost frames
        // sent with no stall in the 100 ms before (a stall that long fills
        // the ring whatever the reader does) or just after.
        std::vector<Span> allSpans;
        for (const auto &bucket : delays)
            allSpans.insert(allSpans.end(), bucket.begin(), bucket.end());
        const std::vector<qint64> all = durations(allSpans);
        const std::vector<qint64> allClear = durations(clearOf(allSpans, machine));
        const std::vector<qint64> optionNs = durations(options.clicks);
        const std::vector<qint64> optionClearNs = durations(clearOf(options.clicks, machine));
        const auto nearStall = [&](qint64 atNs) {
            return machine.overlaps(atNs - 100'000'000, atNs + 10'000'000);
        };
        const qint64 lostClear = std::count_if(missing.begin(), missing.end(), [&](qint64 f) {
            return !nearStall(sentAt[size_t(f)].load());
        });
        int behindMax = 0;
        int behindClearMax = 0;
        for (const Behind &b : readerBehind) {
            behindMax = std::max(behindMax, b.reports);
            if (!nearStall(b.atNs))
                behindClearMax = std::max(behindClearMax, b.reports);
        }

        state.counters["feeder_favoured"] = feederFavoured ? 1 : 0;
        state.counters["frames_sent"] = framesSent.load();
        state.counters["records_received"] = received;
        state.counters["lost"] = framesSent.load() - received;
        state.counters["ring_dropped"] = double(cable->droppedInputReports());
        state.counters["ring_max_fill"] = cable->maxInputRingFill();
        state.counters["sequence_gaps"] = sequenceGaps;
        state.counters["feeder_late_max_ms"] = double(feederLateMaxNs.load()) / 1e6;
        state.counters["feeder_late_32ms"] = feederLateWakes.load();
        state.counters["live_rows"] = window.currentLiveModel()->rowCount(QModelIndex());
        state.counters["cpu_gui"] = gui / elapsed;
        state.counters["cpu_feeder"] = feederCpu / elapsed;
        state.counters["cpu_rest"] = (cpu - gui - feederCpu) / elapsed;
        state.counters["paints_panel"] = panel / elapsed;
        state.counters["paints_table"] = table / elapsed;
        state.counters["paints_plot"] = plot / elapsed;
        state.counters["loop_passes"] = loopPasses / elapsed;
        // The longest time the window could not react: its longest event.
        state.counters["longest_event_ms"] = double(timing->longestTopNs) / 1e6;
        state.counters["delay_median_ms"] = percentileMs(all, 0.5);
        state.counters["delay_worst_ms"] = percentileMs(all, 1.0);
        state.counters["options_worst_ms"] = percentileMs(optionNs, 1.0);
        state.counters["machine_stalls"] = double(machine.stalls().size());
        state.counters["machine_slow_spells"] = machine.slowSpells();
        state.counters["machine_stalls_32ms"] = machine.countLongerThan(32'000'000);
        state.counters["machine_stall_max_ms"] = double(machine.longestNs()) / 1e6;
        state.counters["clear_delay_worst_ms"] = percentileMs(allClear, 1.0);
        state.counters["clear_options_worst_ms"] = percentileMs(optionClearNs, 1.0);
        state.counters["clear_lost"] = double(lostClear);
        state.counters["reader_behind_max"] = behindMax;
        state.counters["clear_reader_behind_max"] = behindClearMax;

        std::printf("Soak on \"%s\": %.0f s, %d readings painted\n",
                    qPrintable(QGuiApplication::platformName()), elapsed, int(all.size()));
        std::printf("  Machine (a real-time probe on each of %d CPUs%s): %zu stalls (wake-ups "
                    "over %lld ms late, and %d slow spells of a 1 MiB fill, merged), %d over "
                    "32 ms, longest %.1f ms\n",
                    machine.cpus(), machine.favoured() ? "" : ", NOT real-time",
                    machine.stalls().size(), machine.stallNs() / 1000000, machine.slowSpells(),
                    machine.countLongerThan(32'000'000), double(machine.longestNs()) / 1e6);
        std::printf("  Delay per 100k rows (\"clear\": readings that met no machine stall):\n");
        for (size_t b = 0; b < delays.size(); ++b) {
            const std::vector<qint64> d = durations(delays[b]);
            const std::vector<qint64> c = durations(clearOf(delays[b], machine));
            std::printf("  rows %7zu..%7zu: median %6.1f ms, p99 %6.1f ms, worst %6.1f ms; clear "
                        "%zu of %zu, p99 %6.1f ms, worst %6.1f ms\n",
                        b * RowsPerBucket, (b + 1) * RowsPerBucket - 1, percentileMs(d, 0.5),
                        percentileMs(d, 0.99), percentileMs(d, 1.0), c.size(), d.size(),
                        percentileMs(c, 0.99), percentileMs(c, 1.0));
        }
        std::printf("  Options click to dialog: %zu clicks, median %.1f ms, worst %.1f ms; clear "
                    "%zu, worst %.1f ms\n",
                    optionNs.size(), percentileMs(optionNs, 0.5), percentileMs(optionNs, 1.0),
                    optionClearNs.size(), percentileMs(optionClearNs, 1.0));
        std::printf("  Frames lost: %zu, with no machine stall near: %lld\n", missing.size(),
                    static_cast<long long>(lostClear));
        std::printf("  Reader behind by more than %d reports: %zu times, at most %d; with no "
                    "machine stall near: at most %d\n",
                    RingReports / 2, readerBehind.size(), behindMax, behindClearMax);
        if (g_paintCosts)
            for (const auto &[widget, cost] : timing->paintCosts)
                std::printf("  paint %-64s %7d x %6.3f ms, bounds %7.0f px\n", widget.constData(),
                            cost.count, cost.ms / cost.count, cost.area / cost.count);
        // The clear readings that waited longest, to be matched with the events.
        std::vector<Span> clearSpans = clearOf(allSpans, machine);
        std::sort(clearSpans.begin(), clearSpans.end(),
                  [](const Span &a, const Span &b) { return a.ns() > b.ns(); });
        clearSpans.resize(std::min<size_t>(clearSpans.size(), 5));
        std::printf("  Clear readings that waited longest:\n");
        for (const Span &span : clearSpans)
            std::printf("    sent at %.3f s, painted %.1f ms later\n", double(span.from) / 1e9,
                        double(span.ns()) / 1e6);
        if (!clearSpans.empty()) {
            std::printf("  Long events while the first of them waited:\n");
            for (const auto &e : timing->longEvents)
                if (e.fromNs <= clearSpans.front().to && e.toNs >= clearSpans.front().from)
                    std::printf("    at %.3f s: %*s%6.1f ms, CPU %6.1f ms, event %d to %s\n",
                                double(e.fromNs) / 1e9, 2 * e.depth, "",
                                double(e.toNs - e.fromNs) / 1e6, e.cpuMs, e.type,
                                e.receiver.constData());
        }
        // The longest events, and whether the machine stalled during them.
        auto longest = timing->longEvents;
        std::sort(longest.begin(), longest.end(), [](const auto &a, const auto &b) {
            return a.toNs - a.fromNs > b.toNs - b.fromNs;
        });
        longest.resize(std::min<size_t>(longest.size(), 12));
        std::printf("  Events that held the loop longest (%zu over %.0f ms, or %.0f ms when "
                    "nested):\n",
                    timing->longEvents.size(), EventTimingApplication::LongTopEventMs,
                    EventTimingApplication::LongNestedEventMs);
        for (const auto &e : longest)
            std::printf("    at %.3f s: %6.1f ms, CPU %6.1f ms%s, event %d to %s%s\n",
                        double(e.fromNs) / 1e9, double(e.toNs - e.fromNs) / 1e6, e.cpuMs,
                        machine.overlaps(e.fromNs, e.toNs) ? ", machine stalled" : "", e.type,
                        e.receiver.constData(), e.depth > 0 ? " (nested)" : "");
        std::fflush(stdout);

        window.close();
        cable->unplug();
        VirtualHidBus::instance().detachAll();
    }
}

// One window for the per-reading cost, its Live IR table filled directly.
TemplateWindow *g_window = nullptr;

void BM_RecordReading(benchmark::State &state)
{
    DataModel *live = g_window->models()->liveModel(DMMData::dmIR);
    live->clear();
    g_window->resetPlot();
    QSharedPointer<DMMDataIR> proto(new DMMDataIR);
    proto->res.value = 12.5;
    proto->res.text = QStringLiteral("12.5");
    proto->res.unit = QStringLiteral("G") + QChar(0x03A9);
    proto->dateTime = QDateTime(QDate(2024, 6, 25), QTime(1, 19, 6));
    proto->testing = true;
    for (qint64 i = 0; i < state.range(0); ++i)
        live->addData(proto);
    // The plot holds a point per row too, a millisecond apart, ending where
    // the timed readings begin.
    QVector<QCPGraphData> points;
    points.reserve(int(state.range(0)));
    const double lastKey = QCPAxisTickerDateTime::dateTimeToKey(proto->dateTime);
    for (qint64 i = 0; i < state.range(0); ++i)
        points.append(QCPGraphData(lastKey - double(state.range(0) - i) / 1000.0,
                                   1.0 + double(i % 900) / 100.0));
    g_window->plots().first()->graph(0)->data()->add(points, true);
    g_window->updatePlot1();
    auto *view = g_window->findChild<QTableView *>(QStringLiteral("tv1"));
    // The prefilled rows reach the view (one frame).
    QElapsedTimer settle;
    settle.start();
    while (view->model()->rowCount() < live->rowCount() && settle.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    QTest::qWait(3 * TemplateWindow::FrameIntervalMs);

    const int perFrame = int(state.range(1));
    int step = 0;
    int inFrame = 0;
    for (auto _ : state) {
        QSharedPointer<DMMDataIR> record(new DMMDataIR);
        record->res = proto->res;
        record->res.value = 10.0 + (++step % 50);
        record->dateTime = proto->dateTime.addMSecs(step);
        record->testing = true;
        QMetaObject::invokeMethod(g_window, "updateLiveData", Qt::DirectConnection,
                                  Q_ARG(QSharedPointer<DMMData>, record));
        QCoreApplication::processEvents();
        if (++inFrame == perFrame) {
            inFrame = 0;
            // The rest of the frame interval passes untimed; the frame that
            // then falls due runs in the timing.
            state.PauseTiming();
            std::this_thread::sleep_for(
                std::chrono::milliseconds(TemplateWindow::FrameIntervalMs + 2));
            state.ResumeTiming();
            QCoreApplication::processEvents();
        }
    }
    state.counters["rows"] = double(live->rowCount(QModelIndex()));
    state.counters["plot_points"] = double(g_window->plots().first()->graph(0)->dataCount());
    // Rows the view had taken at the end: it keeps up with the model.
    state.counters["rows_in_view"] = double(view->model()->rowCount());
}

} // namespace

BENCHMARK(BM_LiveSoak)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_RecordReading)
    ->Args({1000, 28})
    ->Args({1000000, 28})
    ->Iterations(2800)
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    // --duration=SECONDS for the soak, --paint-costs to list its paints per
    // widget, --stall-ms=MS for the lateness that counts as a stall of the
    // machine (10); the rest goes to the benchmark library.
    std::vector<char *> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--duration=", 11) == 0)
            g_durationSeconds = std::max(1.0, std::atof(argv[i] + 11));
        else if (std::strcmp(argv[i], "--paint-costs") == 0)
            g_paintCosts = true;
        else if (std::strncmp(argv[i], "--stall-ms=", 11) == 0)
            g_stallNs = qint64(std::max(1.0, std::atof(argv[i] + 11)) * 1e6);
        else
            args.push_back(argv[i]);
    }
    int count = int(args.size());
    // A named platform wins; else the X server of DISPLAY, else offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? QByteArray("offscreen")
                                                                          : QByteArray("xcb"));
    EventTimingApplication app(count, args.data());
    // options.ini stays out of the caller's directory.
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());

    TemplateWindow window(nullptr, Qt::WindowFlags());
    window.show();
    QCoreApplication::processEvents();
    g_window = &window;

    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_window = nullptr;
    return 0;
}

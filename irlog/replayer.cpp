/*
 * Opens a capture, picks the decoder for the tester kind it records, then decodes its reports in
 * step(), which reschedules itself with single-shot timers so that the event loop runs between
 * batches. m_report and m_haveReport carry a report that has been read but is not yet due across
 * calls, so a paced replay resumes exactly where it waited. finish() runs once: it closes the
 * writer and prints the counts.
 */
#include "replayer.h"

#include "readingwriter.h"
#include "replayclock.h"

#include <QTextStream>
#include <QTimer>

#include <algorithm>

namespace {

// Reports decoded per turn of the event loop when running as fast as possible.
constexpr int BatchSize = 4096;
// The progress line is redrawn at most every 200 ms unless forced, as a bar 30 characters wide.
constexpr int ProgressEveryMs = 200;
constexpr int ProgressWidth = 30;

void say(const QString &line)
{
    QTextStream(stderr) << "irlog: " << line << '\n';
}

} // namespace

Replayer::Replayer(const Options &options, ReadingWriter *writer, QObject *parent)
    : QObject(parent), m_options(options), m_writer(writer)
{}

Replayer::~Replayer() = default;

bool Replayer::start()
{
    if (!m_reader.open(m_options.capture)) {
        say(m_reader.errorString());
        return false;
    }
    const CaptureDevice &device = m_reader.device();
    m_decoder = makeReportDecoder(device.kind, m_writer);
    if (!m_decoder) {
        say(QStringLiteral("%1: the capture holds a %2 tester (USB %3:%4); irlog cannot "
                           "decode its reports yet")
                .arg(m_options.capture, testerKindName(device.kind))
                .arg(device.vendorId, 4, 16, QLatin1Char('0'))
                .arg(device.productId, 4, 16, QLatin1Char('0')));
        return false;
    }
    // Decoding starts on the first turn of the event loop, after the caller has connected to
    // finished().
    QTimer::singleShot(0, this, &Replayer::step);
    return true;
}

void Replayer::step()
{
    if (m_done)
        return;
    // Started on the first step, so paced times count from when decoding began and not from
    // start().
    if (!m_clock.isValid())
        m_clock.start();
    const bool paced = m_options.speed > 0;
    const qint64 firstUs = m_reader.firstTimeUs();
    bool ended = false;
    // When paced, the loop leaves only by waiting, reaching the end or failing; otherwise it stops
    // after BatchSize reports and yields to the event loop.
    for (int n = 0; paced || n < BatchSize; ++n) {
        if (!m_haveReport) {
            m_haveReport = m_reader.next(m_report);
            if (!m_haveReport) {
                ended = true;
                break;
            }
        }
        if (paced) {
            // dueUs is the report's offset from the first report, scaled by ReplayClock for the
            // speed; waitMs is how far that lies ahead of the clock, in whole milliseconds.
            const qint64 dueUs = ReplayClock::offsetUs(m_report.timeUs, firstUs, m_options.speed);
            const qint64 waitMs = dueUs / 1000 - m_clock.elapsed();
            if (waitMs > 0) {
                showProgress(false);
                // Waits are capped at one second, so a long gap in the capture still redraws the
                // progress line; m_haveReport stays true, so the same report is tried again.
                QTimer::singleShot(int(std::min<qint64>(waitMs, 1000)), this, &Replayer::step);
                return;
            }
        }
        // Cleared before feeding, so a report is fed only once even when the decoder fails on it.
        m_haveReport = false;
        ++m_fed;
        if (!m_decoder->feed(m_report)) {
            say(m_decoder->errorString());
            finish(1);
            return;
        }
    }
    showProgress(false);
    if (!ended) {
        QTimer::singleShot(0, this, &Replayer::step);
        return;
    }
    // The end of the capture, or the fault that ended it early.
    if (m_reader.hasError()) {
        say(m_reader.errorString());
        finish(1);
        return;
    }
    finish(0);
}

void Replayer::showProgress(bool force)
{
    if (!m_options.progress)
        return;
    if (!force && m_progressClock.isValid() && m_progressClock.elapsed() < ProgressEveryMs)
        return;
    m_progressClock.start();
    // Clamped to 1 so that an empty capture does not divide by zero; 250 of 1000 reports fed gives
    // 25% and 7 filled characters (25 × 30 / 100).
    const qint64 total = std::max<qint64>(1, m_reader.reportCount());
    const int percent = int(std::min<qint64>(100, m_fed * 100 / total));
    const int filled = percent * ProgressWidth / 100;
    QTextStream(stderr) << "\r[" << QString(filled, QLatin1Char('#'))
                        << QString(ProgressWidth - filled, QLatin1Char('.')) << "] " << percent
                        << "%  " << (m_decoder->liveReadings() + m_decoder->storedReadings())
                        << " readings";
}

void Replayer::finish(int status)
{
    if (m_done)
        return;
    m_done = true;
    if (m_options.progress) {
        showProgress(true);
        QTextStream(stderr) << '\n';
    }
    // A failed close of the writer turns even a complete replay into status 1.
    if (!m_writer->close()) {
        say(m_writer->errorString());
        status = 1;
    }
    // The decoder is null when start() found none, so the counts fall back to zero.
    const qint64 live = m_decoder ? m_decoder->liveReadings() : 0;
    const qint64 stored = m_decoder ? m_decoder->storedReadings() : 0;
    say(QStringLiteral("%1 readings (%2 live, %3 stored) from %4 reports")
            .arg(live + stored)
            .arg(live)
            .arg(stored)
            .arg(m_fed));
    emit finished(status);
}

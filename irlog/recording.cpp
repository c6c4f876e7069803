/*
 * Base of the record commands: it holds the options, the writer, an optional capture and status
 * line, counts live and stored readings, and routes every end of a run (duration reached, count
 * reached, write failure, lost link) into finish(), which runs only once. Subclasses call
 * startCapture before opening their link, begin once it runs, take for each reading and lose when
 * the link drops; they supply stopLink and counts.
 */
#include "recording.h"

#include "capturetap.h"
#include "capturewriter.h"
#include "hidlayer.h"
#include "readingwriter.h"
#include "statusline.h"

#include <QTextStream>
#include <QTimer>

Recording::Recording(const Options &options, ReadingWriter *writer, QObject *parent)
    : QObject(parent), m_options(options), m_writer(writer)
{}

// The tester's link is closed by the subclass's destructor before this one
// runs, so no read is left to reach the tap.
Recording::~Recording()
{
    (void)stopCapture();
}

bool Recording::startCapture(const QByteArray &path)
{
    // With no capture option nothing is tapped and start goes on.
    if (m_options.capture.isEmpty())
        return true;
    m_capture = std::make_shared<CaptureWriter>();
    if (!m_capture->open(m_options.capture)) {
        say(m_capture->errorString());
        m_capture.reset();
        return false;
    }
    // The tap is installed in HidLayer together with the cable path.
    HidLayer::setReportTap(std::make_shared<CaptureTap>(m_capture, path));
    return true;
}

bool Recording::stopCapture()
{
    if (!m_capture)
        return true;
    // The tap is removed before closing, so no report reaches a writer that is being closed.
    HidLayer::setReportTap(nullptr);
    const bool ok = m_capture->close();
    if (!ok)
        say(m_capture->errorString());
    m_capture.reset();
    return ok;
}

void Recording::say(const QString &line)
{
    QTextStream(stderr) << "irlog: " << line << '\n';
}

QString Recording::statusText(const LinkCounts &counts, double seconds)
{
    // Example: 120 readings in 60 s give "2.0 readings/s"; with zero seconds the rate is 0.
    const double rate = seconds > 0 ? double(counts.readings) / seconds : 0.0;
    return QStringLiteral("%1 readings, %2 frames, %3 checksum errors, %4 resyncs, "
                          "%5 readings/s, %6 s")
        .arg(counts.readings)
        .arg(counts.frames)
        .arg(counts.checksumErrors)
        .arg(counts.resyncs)
        .arg(rate, 0, 'f', 1)
        .arg(seconds, 0, 'f', 1);
}

void Recording::begin()
{
    m_clock.start();
    if (m_options.duration > 0)
        QTimer::singleShot(qRound64(m_options.duration * 1000), this, [this] { finish(0); });
    if (m_options.status) {
        m_status = new StatusLine(
            [this] { return statusText(counts(), m_clock.elapsed() / 1000.0); }, this);
        m_status->start();
    }
}

void Recording::take(const Reading &reading)
{
    if (m_done)
        return;
    if (m_writer && !m_writer->write(reading)) {
        // The status line is cleared first, so the error message does not land on it.
        if (m_status)
            m_status->clear();
        say(m_writer->errorString());
        finish(1);
        return;
    }
    if (m_tap)
        m_tap(reading);
    ++(reading.stored ? m_stored : m_live);
    // Example: with count 10, the tenth reading is written and then finish(0) ends the run.
    if (m_options.count > 0 && readingCount() >= m_options.count)
        finish(0);
}

void Recording::lose(const QString &detail)
{
    if (m_done)
        return;
    if (m_status)
        m_status->clear();
    say(QStringLiteral("the connection to the tester was lost") +
        (detail.isEmpty() ? QString() : QStringLiteral(": ") + detail));
    finish(1);
}

void Recording::finish(int status)
{
    if (m_done)
        return;
    // Set first, so any take, lose or finish that runs during the shutdown below does nothing.
    m_done = true;
    if (m_status)
        m_status->stop();
    stopLink();
    // The link, then the capture, then the writer are closed; any of them failing turns the status
    // into 1.
    if (!stopCapture())
        status = 1;
    if (m_writer && !m_writer->close()) {
        say(m_writer->errorString());
        status = 1;
    }
    // The clock is invalid when begin never ran, and zero seconds is reported then.
    const double seconds = m_clock.isValid() ? m_clock.elapsed() / 1000.0 : 0.0;
    const LinkCounts c = counts();
    say(QStringLiteral("%1 readings (%2 live, %3 stored) in %4 s")
            .arg(m_live + m_stored)
            .arg(m_live)
            .arg(m_stored)
            .arg(seconds, 0, 'f', 1));
    say(QStringLiteral("%1 reports, %2 serial bytes, %3 frames, %4 checksum errors, %5 resyncs")
            .arg(c.reports)
            .arg(c.serialBytes)
            .arg(c.frames)
            .arg(c.checksumErrors)
            .arg(c.resyncs));
    emit finished(status);
}

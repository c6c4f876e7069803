/*
 * Records the console tester's readings live from a HID cable. start() picks a cable path (in demo
 * mode it plugs in a virtual cable and tester instead), prepares the capture, opens the reader,
 * sends the serial line settings and then starts the reader thread. Each report reaches
 * feedReport(), where the assembler joins reports into frames. The decoder turns each frame into a
 * display state and a function, and both are kept for the next frame. Frames that show a reading
 * are stamped with the current time and handed to take(), while counts() reports the assembler's
 * tallies.
 */
#include "consolerecorder.h"

#include "hidreportreader.h"
#include "testercables.h"
#include "virtualconsolecable.h"
#include "virtualconsoletester.h"
#include "virtualhidbus.h"

#include <QDateTime>
#include <QTimer>

namespace {

// The decoder writes numbers with this separator, so that they read back as numbers.
const QString DecimalPoint = QStringLiteral(".");

// Appends a field whose value is the text itself, with the flag false and both trailing strings
// empty, unlike the value field built in reading().
void plain(QList<ReadingField> &out, const char *name, const QString &text)
{
    out << ReadingField{QString::fromLatin1(name), text, false, QString(), QString()};
}

} // namespace

ConsoleRecorder::ConsoleRecorder(const Options &options, ReadingWriter *writer, QObject *parent)
    : Recording(options, writer, parent), m_decoder(DecimalPoint),
      m_function(ConsoleFrameDecoder::initialFunction()), m_reader(new HidReportReader(this))
{
    // The reader emits from its own thread, so reports and the loss reach these slots on this
    // object's thread, in order.
    connect(m_reader, &HidReportReader::report, this, &ConsoleRecorder::feedReport);
    connect(m_reader, &HidReportReader::lost, this, &ConsoleRecorder::lose);
}

ConsoleRecorder::~ConsoleRecorder()
{
    // The demo tester is stopped before the reader closes; the virtual cable is detached only when
    // demo mode created one.
    if (m_tester)
        m_tester->stop();
    m_reader->close();
    if (m_cable)
        VirtualHidBus::instance().detach(m_cable->path());
}

QByteArray ConsoleRecorder::lineSettings()
{
    // Report ID 0, 2400 bit/s low byte first, serial format byte 3.
    static const char bytes[10] = {0x00, 0x60, 0x09, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00};
    return QByteArray(bytes, sizeof bytes);
}

QByteArray ConsoleRecorder::choosePath()
{
    // A --device path bypasses discovery; finding no cable or several returns an empty path, which
    // start() treats as failure.
    if (!options().device.isEmpty())
        return options().device.toUtf8();
    const QList<TesterCables::Cable> cables = TesterCables::find(TesterCables::Kind::Console);
    if (cables.isEmpty()) {
        say(QStringLiteral("no console cable (USB product \"%1\") found; 'irlog doctor' tells why")
                .arg(TesterCables::consoleProduct()));
        return QByteArray();
    }
    if (cables.size() > 1) {
        say(QStringLiteral("%1 console cables found; choose one with --device:")
                .arg(cables.size()));
        for (const TesterCables::Cable &cable : cables)
            say(QStringLiteral("  ") + QString::fromUtf8(cable.path));
        return QByteArray();
    }
    return cables.first().path;
}

bool ConsoleRecorder::start()
{
    QByteArray path;
    if (options().demo) {
        m_cable = VirtualConsoleCable::plugIn();
        m_cable->setIdleInterval(4); // a quiet line still yields empty reports
        m_tester = new VirtualConsoleTester(m_cable, this);
        path = m_cable->path();
    } else {
        path = choosePath();
        if (path.isEmpty())
            return false;
    }
    // The capture is ready before the first report can be read.
    if (!startCapture(path))
        return false;
    if (!m_reader->open(path)) {
        say(QStringLiteral("cannot open the cable %1: %2")
                .arg(QString::fromUtf8(path), m_reader->errorString()));
        return false;
    }
    if (!m_reader->sendFeature(lineSettings())) {
        say(QStringLiteral("the cable %1 refused its serial line settings: %2")
                .arg(QString::fromUtf8(path), m_reader->errorString()));
        m_reader->close();
        return false;
    }
    begin();
    m_reader->start();
    if (m_tester) {
        // qMax keeps the demo interval at least 1 ms, so 0 or a negative option becomes 1.
        m_tester->start(qMax(1, options().demoIntervalMs));
        // The unplug timer ticks at the tester's interval, and demoStep() checks the tester's step
        // count on each tick.
        if (options().demoUnplugAfter > 0) {
            m_unplugTimer = new QTimer(this);
            connect(m_unplugTimer, &QTimer::timeout, this, &ConsoleRecorder::demoStep);
            m_unplugTimer->start(qMax(1, options().demoIntervalMs));
        }
    }
    return true;
}

void ConsoleRecorder::demoStep()
{
    // Once the tester has taken demoUnplugAfter steps, the timer and tester stop and the virtual
    // cable leaves the bus, as if it were unplugged.
    if (m_tester->step() < options().demoUnplugAfter)
        return;
    m_unplugTimer->stop();
    m_tester->stop();
    VirtualHidBus::instance().detach(m_cable->path());
}

void ConsoleRecorder::feedReport(const QByteArray &report)
{
    // Reports still queued from the reader after the recording finished are dropped.
    if (isFinished())
        return;
    const std::optional<QString> frame = m_assembler.addReport(report);
    // Most reports only add bytes, and a frame comes back only when one is complete.
    if (!frame)
        return;
    const ConsoleDecodedFrame decoded = m_decoder.decode(*frame, m_display, m_function);
    // The decoder is given the previous display and function and returns the new ones, which must
    // be kept for the next frame.
    m_display = decoded.state;
    m_function = decoded.reading.function;
    if (decoded.showsReading)
        take(reading(decoded.reading, QDateTime::currentDateTime()));
}

LinkCounts ConsoleRecorder::counts() const
{
    LinkCounts c;
    c.reports = m_assembler.reportCount();
    c.serialBytes = m_assembler.serialByteCount();
    c.frames = m_assembler.frameCount();
    c.checksumErrors = m_assembler.badFrameCount();
    // Checksum errors come from the assembler's bad frames and resyncs from its cut bursts.
    c.resyncs = m_assembler.cutBurstCount();
    c.readings = readingCount();
    return c;
}

QList<ReadingField> ConsoleRecorder::allFields()
{
    // Only "value" is typed; the order matches the fields that reading() appends.
    return {ReadingField{QStringLiteral("value"), QVariant(), true, QString(), QString()},
            ReadingField{QStringLiteral("function"), QVariant(), false, QString(), QString()},
            ReadingField{QStringLiteral("remark"), QVariant(), false, QString(), QString()}};
}

Reading ConsoleRecorder::reading(const ConsoleReading &shown, const QDateTime &time)
{
    Reading r;
    r.time = ReadingFields::isoTime(time);
    r.mode = shown.function;
    // "OL", ">2000" and other texts that are no number give no number.
    bool ok = false;
    const double number = shown.value.trimmed().toDouble(&ok);
    r.fields << ReadingField{QStringLiteral("value"), ok ? QVariant(number) : QVariant(), true,
                             shown.unit, shown.value};
    plain(r.fields, "function", shown.function);
    plain(r.fields, "remark", shown.remark);
    return r;
}

void ConsoleRecorder::stopLink()
{
    // The virtual cable stays on the bus here; only the destructor detaches it.
    if (m_unplugTimer)
        m_unplugTimer->stop();
    if (m_tester)
        m_tester->stop();
    m_reader->close();
}

#include "recorder.h"

#include "capturetap.h"
#include "capturewriter.h"
#include "hiddevice.h"
#include "hidlayer.h"
#include "hidrawprobe.h"
#include "modelset.h"
#include "mydmm.h"
#include "readingfields.h"
#include "virtualhidbus.h"
#include "virtualmetercable.h"
#include "virtualtester.h"

#include <QTextStream>
#include <QTimer>

namespace {

constexpr ushort CableVendorId = 0x1A86;
constexpr ushort CableProductId = 0xE429;

void say(const QString &line)
{
    QTextStream(stderr) << "irlog: " << line << '\n';
}

} // namespace

Recorder::Recorder(const Options &options, ReadingWriter *writer, QObject *parent)
    : QObject(parent), m_options(options), m_writer(writer), m_models(new ModelSet(this)),
      m_fields(new ReadingFields(m_models)), m_dmm(new MyDMM(this))
{
    connect(m_dmm, &MyDMM::updateLiveData, this,
            [this](QSharedPointer<DMMData> record) { onReading(record, false); });
    connect(m_dmm, &MyDMM::updateStoreData, this,
            [this](QSharedPointer<DMMData> record) { onReading(record, true); });
    connect(m_dmm, &MyDMM::communicationTimeout, this, &Recorder::onLinkLost);
}

Recorder::~Recorder()
{
    if (m_tester)
        m_tester->stop();
    m_dmm->close();
    (void)stopCapture();
    if (m_cable)
        VirtualHidBus::instance().detach(m_cable->path());
}

bool Recorder::startCapture(const QString &path)
{
    if (m_options.capture.isEmpty())
        return true;
    m_capture = std::make_shared<CaptureWriter>();
    if (!m_capture->open(m_options.capture)) {
        say(m_capture->errorString());
        m_capture.reset();
        return false;
    }
    HidLayer::setReportTap(std::make_shared<CaptureTap>(m_capture, path.toUtf8()));
    return true;
}

bool Recorder::stopCapture()
{
    if (!m_capture)
        return true;
    // The link is closed: no read is left to reach the tap.
    HidLayer::setReportTap(nullptr);
    const bool ok = m_capture->close();
    if (!ok)
        say(m_capture->errorString());
    m_capture.reset();
    return ok;
}

QString Recorder::choosePath()
{
    const QList<HIDDevInfo> devices = HIDDevice::enumerate(CableVendorId, CableProductId);
    if (!m_options.device.isEmpty()) {
        for (const HIDDevInfo &info : devices) {
            if (info.path == m_options.device)
                m_serial = info.serialNumber;
        }
        return m_options.device;
    }
    if (devices.isEmpty()) {
        say(QStringLiteral("no meter cable (USB 1a86:e429) found"));
        for (const QString &line : HidrawProbe().explainMissing(CableVendorId, CableProductId))
            say(line);
        return QString();
    }
    if (devices.size() > 1) {
        say(QStringLiteral("%1 meter cables found; choose one with --device:").arg(devices.size()));
        for (const HIDDevInfo &info : devices)
            say(QStringLiteral("  ") + info.path);
        return QString();
    }
    m_serial = devices.first().serialNumber;
    return devices.first().path;
}

bool Recorder::start()
{
    QString path;
    if (m_options.demo) {
        m_serial = QStringLiteral("DEMO");
        m_cable = VirtualMeterCable::plugIn(m_serial);
        m_tester = new VirtualTester(m_cable, this);
        path = QString::fromUtf8(m_cable->path());
    } else {
        path = choosePath();
        if (path.isEmpty())
            return false;
    }
    // The capture is ready before the first report can be read.
    if (!startCapture(path))
        return false;
    if (!m_dmm->open(path)) {
        say(QStringLiteral("cannot open the cable %1").arg(path));
        (void)stopCapture();
        return false;
    }
    m_clock.start();
    if (m_options.duration > 0)
        QTimer::singleShot(qRound64(m_options.duration * 1000), this, [this] { finish(0); });
    if (m_tester) {
        m_demoTimer = new QTimer(this);
        connect(m_demoTimer, &QTimer::timeout, this, &Recorder::demoStep);
        m_demoTimer->start(qMax(1, m_options.demoIntervalMs));
    }
    return true;
}

void Recorder::demoStep()
{
    // The virtual tester plays live readings and, once, the readings of its memory.
    m_tester->step();
    if (++m_demoSteps == m_options.demoStoredAfter)
        m_tester->sendStoredDump();
}

void Recorder::onReading(const QSharedPointer<DMMData> &record, bool stored)
{
    if (m_done || !record)
        return;
    const Reading reading = m_fields->read(record, stored);
    if (!m_writer->write(reading)) {
        say(m_writer->errorString());
        finish(1);
        return;
    }
    if (m_tap)
        m_tap(reading);
    ++(stored ? m_stored : m_live);
    if (m_options.count > 0 && m_live + m_stored >= m_options.count)
        finish(0);
}

void Recorder::onLinkLost()
{
    if (m_done)
        return;
    say(QStringLiteral("the connection to the tester was lost"));
    finish(1);
}

void Recorder::finish(int status)
{
    if (m_done)
        return;
    m_done = true;
    if (m_demoTimer)
        m_demoTimer->stop();
    m_dmm->close();
    if (!stopCapture())
        status = 1;
    if (!m_writer->close()) {
        say(m_writer->errorString());
        status = 1;
    }
    say(QStringLiteral("%1 readings (%2 live, %3 stored) in %4 s")
            .arg(m_live + m_stored)
            .arg(m_live)
            .arg(m_stored)
            .arg(m_clock.isValid() ? m_clock.elapsed() / 1000.0 : 0.0, 0, 'f', 1));
    emit finished(status);
}

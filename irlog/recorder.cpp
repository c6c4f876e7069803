/*
 * Runs a recording from the meter's HID cable or, in demo mode, from a virtual tester on a virtual
 * cable. start() picks the path, starts the capture, opens MyDMM, optionally opens the journal and
 * then begins the base Recording. Reports reach feedReport, which hands their serial bytes to
 * MyDMM; its live and stored signals come back to onReading, which journals the record and passes
 * the Reading to Recording::take. A communication timeout ends the run through lose(), and
 * stopLink closes the link and ends the journal session.
 */
#include "recorder.h"

#include "hiddevice.h"
#include "hidlayer.h"
#include "hidrawprobe.h"
#include "journal.h"
#include "modelset.h"
#include "mydmm.h"
#include "readingfields.h"
#include "testercables.h"
#include "virtualhidbus.h"
#include "virtualmetercable.h"
#include "virtualtester.h"

#include <QTimer>

#include <algorithm>

Recorder::Recorder(const Options &options, ReadingWriter *writer, QObject *parent)
    : Recording(options, writer, parent), m_models(new ModelSet(this)),
      m_fields(new ReadingFields(m_models)), m_dmm(new MyDMM(this))
{
    connect(m_dmm, &MyDMM::updateLiveData, this,
            [this](QSharedPointer<DMMData> record) { onReading(record, false); });
    connect(m_dmm, &MyDMM::updateStoreData, this,
            [this](QSharedPointer<DMMData> record) { onReading(record, true); });
    // CableLost is journaled only while the run is still active; the empty detail makes lose print
    // just the general message.
    connect(m_dmm, &MyDMM::communicationTimeout, this, [this] {
        if (m_journal && !isFinished())
            m_journal->record(JournalEvent::CableLost);
        lose(QString());
    });
}

Recorder::~Recorder()
{
    // The tester is stopped and the link closed here, before Recording's destructor removes the
    // capture tap.
    if (m_tester)
        m_tester->stop();
    m_dmm->close();
    if (m_cable)
        VirtualHidBus::instance().detach(m_cable->path());
}

QString Recorder::choosePath()
{
    const QList<HIDDevInfo> devices =
        HIDDevice::enumerate(TesterCables::MeterVendorId, TesterCables::MeterProductId);
    // An explicit device is used as given even if enumeration did not list it; the cable serial is
    // set only on a match.
    if (!options().device.isEmpty()) {
        for (const HIDDevInfo &info : devices) {
            if (info.path == options().device)
                setCableSerial(info.serialNumber);
        }
        return options().device;
    }
    if (devices.isEmpty()) {
        say(QStringLiteral("no meter cable (USB 1a86:e429) found"));
        // HidrawProbe adds lines explaining why no cable could be seen.
        for (const QString &line : HidrawProbe().explainMissing(TesterCables::MeterVendorId,
                                                                TesterCables::MeterProductId))
            say(line);
        return QString();
    }
    // With more than one cable none is picked, and the user must choose with --device.
    if (devices.size() > 1) {
        say(QStringLiteral("%1 meter cables found; choose one with --device:").arg(devices.size()));
        for (const HIDDevInfo &info : devices)
            say(QStringLiteral("  ") + info.path);
        return QString();
    }
    setCableSerial(devices.first().serialNumber);
    return devices.first().path;
}

bool Recorder::start()
{
    QString path;
    if (options().demo) {
        setCableSerial(QStringLiteral("DEMO"));
        m_cable = VirtualMeterCable::plugIn(cableSerial());
        m_tester = new VirtualTester(m_cable, this);
        path = QString::fromUtf8(m_cable->path());
    } else {
        path = choosePath();
        if (path.isEmpty())
            return false;
    }
    // The capture is ready before the first report can be read.
    if (!startCapture(path.toUtf8()))
        return false;
    // The capture has already started at this point, and Recording's destructor stops it when
    // start fails.
    if (!m_dmm->open(path)) {
        const QString why = HidLayer::error(nullptr);
        say(QStringLiteral("cannot open the cable %1").arg(path) +
            (why.isEmpty() ? QString() : QStringLiteral(": ") + why));
        return false;
    }
    // The journal opens only after the link is up; openJournal closes the link again if the
    // journal cannot be used.
    if (options().journal && !openJournal(path))
        return false;
    begin();
    if (m_tester) {
        m_demoTimer = new QTimer(this);
        connect(m_demoTimer, &QTimer::timeout, this, &Recorder::demoStep);
        // qMax keeps a zero or negative interval at 1 ms.
        m_demoTimer->start(qMax(1, options().demoIntervalMs));
    }
    return true;
}

bool Recorder::openJournal(const QString &path)
{
    m_journal = std::make_unique<Journal>();
    QObject::connect(m_journal.get(), &Journal::problem,
                     [](JournalStore::Problem, const QString &detail) {
                         say(QStringLiteral("journal: %1").arg(detail));
                     });
    Journal::Options journalOptions;
    if (!m_journal->open(journalOptions)) {
        say(QStringLiteral("the journal %1 cannot be used").arg(m_journal->path()));
        m_dmm->close();
        return false;
    }
    JournalSession session;
    session.program = QStringLiteral("irlog");
    session.model = QStringLiteral(IRMETER_MODEL_CODE);
    session.version = QStringLiteral(IRLOG_VERSION);
    session.cablePath = path;
    session.cableSerial = cableSerial();
    m_journal->beginSession(session);
    m_journal->record(JournalEvent::Connected);
    return true;
}

void Recorder::demoStep()
{
    // The virtual tester plays live readings and, once, the readings of its memory.
    ++m_demoSteps;
    // Example: with demoUnplugAfter 5, steps 1 to 5 drive the tester, and step 6 stops the timer
    // and detaches the cable.
    if (options().demoUnplugAfter > 0 && m_demoSteps > options().demoUnplugAfter) {
        m_demoTimer->stop();
        VirtualHidBus::instance().detach(m_cable->path());
        return;
    }
    m_tester->step();
    // The equality makes the dump happen once; a demoStoredAfter of 0 never matches, since
    // counting starts at 1.
    if (m_demoSteps == options().demoStoredAfter)
        m_tester->sendStoredDump();
}

void Recorder::feedReport(const QByteArray &report)
{
    if (isFinished() || report.isEmpty())
        return;
    // Only the bytes the report holds, whatever its count byte says.
    const int count = std::min(int(uchar(report.at(0))), int(report.size()) - 1);
    m_dmm->slotSerialDeviceRead(reinterpret_cast<const uint8_t *>(report.constData() + 1),
                                uint(count));
}

LinkCounts Recorder::counts() const
{
    LinkCounts c;
    // Link statistics come from MyDMM's counters; only the reading count comes from the base
    // class.
    c.reports = m_dmm->reportCount();
    c.serialBytes = m_dmm->serialByteCount();
    c.frames = m_dmm->frameCount();
    c.checksumErrors = m_dmm->checksumErrorCount();
    c.resyncs = m_dmm->resyncCount();
    c.readings = readingCount();
    return c;
}

void Recorder::onReading(const QSharedPointer<DMMData> &record, bool stored)
{
    if (isFinished() || !record)
        return;
    // Taken first: the writer's table normalises the record's boxes.
    if (m_journal)
        m_journal->append(ReadingFields::journalReading(*record, stored, true));
    take(m_fields->read(record, stored));
}

void Recorder::stopLink()
{
    // The timer stops first, so no demo step feeds a link that is being closed.
    if (m_demoTimer)
        m_demoTimer->stop();
    m_dmm->close();
    if (m_journal) {
        m_journal->endSession();
        m_journal->flush();
        // Only what is committed is said to be saved.
        say(QStringLiteral("%1 readings saved to the journal %2")
                .arg(m_journal->saved())
                .arg(m_journal->path()));
    }
}

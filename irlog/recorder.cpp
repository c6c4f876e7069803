#include "recorder.h"

#include "hiddevice.h"
#include "hidrawprobe.h"
#include "journal.h"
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
    if (m_cable)
        VirtualHidBus::instance().detach(m_cable->path());
}

QString Recorder::choosePath()
{
    if (!m_options.device.isEmpty())
        return m_options.device;
    const QList<HIDDevInfo> devices = HIDDevice::enumerate(CableVendorId, CableProductId);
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
    return devices.first().path;
}

bool Recorder::start()
{
    QString path;
    if (m_options.demo) {
        m_cable = VirtualMeterCable::plugIn(QStringLiteral("DEMO"));
        m_tester = new VirtualTester(m_cable, this);
        path = QString::fromUtf8(m_cable->path());
    } else {
        path = choosePath();
        if (path.isEmpty())
            return false;
    }
    if (!m_dmm->open(path)) {
        say(QStringLiteral("cannot open the cable %1").arg(path));
        return false;
    }
    if (m_options.journal && !openJournal(path))
        return false;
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

bool Recorder::openJournal(const QString &path)
{
    m_journal = std::make_unique<Journal>();
    QObject::connect(m_journal.get(), &Journal::problem,
                     [](JournalStore::Problem, const QString &detail) {
                         say(QStringLiteral("journal: %1").arg(detail));
                     });
    Journal::Options options;
    if (!m_journal->open(options)) {
        say(QStringLiteral("the journal %1 cannot be used").arg(m_journal->path()));
        m_dmm->close();
        return false;
    }
    JournalSession session;
    session.program = QStringLiteral("irlog");
    session.model = QStringLiteral(IRMETER_MODEL_CODE);
    session.version = QStringLiteral(IRLOG_VERSION);
    session.cablePath = path;
    for (const HIDDevInfo &info :
         HIDDevice::enumerate(VirtualMeterCable::VendorId, VirtualMeterCable::ProductId)) {
        if (info.path == path)
            session.cableSerial = info.serialNumber;
    }
    m_journal->beginSession(session);
    m_journal->record(JournalEvent::Connected);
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
    // Taken first: the writer's table normalises the record's boxes.
    if (m_journal)
        m_journal->append(ReadingFields::journalReading(*record, stored, true));
    if (!m_writer->write(m_fields->read(record, stored))) {
        say(m_writer->errorString());
        finish(1);
        return;
    }
    ++(stored ? m_stored : m_live);
    if (m_options.count > 0 && m_live + m_stored >= m_options.count)
        finish(0);
}

void Recorder::onLinkLost()
{
    if (m_done)
        return;
    say(QStringLiteral("the connection to the tester was lost"));
    if (m_journal)
        m_journal->record(JournalEvent::CableLost);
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
    if (!m_writer->close()) {
        say(m_writer->errorString());
        status = 1;
    }
    say(QStringLiteral("%1 readings (%2 live, %3 stored) in %4 s")
            .arg(m_live + m_stored)
            .arg(m_live)
            .arg(m_stored)
            .arg(m_clock.isValid() ? m_clock.elapsed() / 1000.0 : 0.0, 0, 'f', 1));
    if (m_journal) {
        m_journal->endSession();
        m_journal->flush();
        // Only what is committed is said to be saved.
        say(QStringLiteral("%1 readings saved to the journal %2")
                .arg(m_journal->saved())
                .arg(m_journal->path()));
    }
    emit finished(status);
}

/*
 * Implements an in-process HID device whose whole state sits behind one mutex. The push calls add
 * reports with arrival times to m_scheduled, and handleRead moves the arrived ones into the
 * m_input ring before handing the front report to the reader; a report that finds a
 * capacity-limited ring full is dropped and counted. HidLayer calls handleOpen, handleRead,
 * handleWrite, handleFeatureReport and handleClose for the device's path, and the written and
 * feature reports are kept in order for later inspection. m_cond wakes readers on pushes, injected
 * errors and unplugging, and m_out wakes waitForWrittenReports.
 */
#include "virtualhiddevice.h"

#include <QDeadlineTimer>
#include <QMutexLocker>

#include <algorithm>
#include <cstring>

VirtualHidDevice::VirtualHidDevice(quint16 vendorId, quint16 productId, const QString &product,
                                   const QString &manufacturer, const QString &serial)
{
    m_record.vendorId = vendorId;
    m_record.productId = productId;
    m_record.product = product;
    m_record.manufacturer = manufacturer;
    m_record.serialNumber = serial;
    // Interface 0 replaces the record's default of -1. Usage page, usage and release stay 0 until
    // setInterface, and the path stays empty until setPath.
    m_record.interfaceNumber = 0;
}

VirtualHidDevice::~VirtualHidDevice() = default;

HidDeviceRecord VirtualHidDevice::record() const
{
    QMutexLocker lock(&m_mutex);
    return m_record;
}

QByteArray VirtualHidDevice::path() const
{
    QMutexLocker lock(&m_mutex);
    return m_record.path;
}

void VirtualHidDevice::setInterface(quint16 usagePage, quint16 usage, int interfaceNumber,
                                    quint16 releaseNumber)
{
    QMutexLocker lock(&m_mutex);
    m_record.usagePage = usagePage;
    m_record.usage = usage;
    m_record.interfaceNumber = interfaceNumber;
    m_record.releaseNumber = releaseNumber;
}

void VirtualHidDevice::setPath(const QByteArray &path)
{
    QMutexLocker lock(&m_mutex);
    m_record.path = path;
}

void VirtualHidDevice::pushInputReport(const QByteArray &report)
{
    // Arrival is now, so the report is readable at once, unless an earlier report is scheduled
    // later; pushInputReportAt then makes it wait behind that one.
    pushInputReportAt(report, Clock::now());
}

void VirtualHidDevice::pushInputReports(const QList<QByteArray> &reports)
{
    // One clock reading and one lock hold for the whole batch, so a reader cannot take any of
    // these reports before all are queued. Each report gets max(now, previous arrival): three
    // reports pushed at t=10 behind one due at t=15 all arrive at t=15.
    const Clock::time_point now = Clock::now();
    QMutexLocker lock(&m_mutex);
    for (const QByteArray &report : reports) {
        const Clock::time_point arrival =
            m_scheduled.empty() ? now : std::max(now, m_scheduled.back().arrival);
        m_scheduled.push_back({report, arrival});
    }
    m_cond.wakeAll();
}

void VirtualHidDevice::pushInputReportAt(const QByteArray &report, Clock::time_point arrival)
{
    QMutexLocker lock(&m_mutex);
    // Reports keep the order they were pushed in: none arrives before its predecessor.
    if (!m_scheduled.empty())
        arrival = std::max(arrival, m_scheduled.back().arrival);
    m_scheduled.push_back({report, arrival});
    m_cond.wakeAll();
}

void VirtualHidDevice::injectReadError()
{
    QMutexLocker lock(&m_mutex);
    // A counter, not a flag: two calls make the next two reads fail.
    ++m_pendingErrors;
    m_cond.wakeAll();
}

int VirtualHidDevice::pendingInputReports() const
{
    QMutexLocker lock(&m_mutex);
    // Counts both arrived and still scheduled reports; dropped reports are not included.
    return int(m_input.size() + m_scheduled.size());
}

qint64 VirtualHidDevice::deliveredInputReports() const
{
    QMutexLocker lock(&m_mutex);
    return m_delivered;
}

void VirtualHidDevice::setInputRingCapacity(int reports)
{
    QMutexLocker lock(&m_mutex);
    // A negative capacity clamps to 0, which means unlimited. Lowering it does not trim the ring;
    // only later arrivals are dropped.
    m_ringCapacity = std::max(0, reports);
}

int VirtualHidDevice::inputRingCapacity() const
{
    QMutexLocker lock(&m_mutex);
    return m_ringCapacity;
}

qint64 VirtualHidDevice::droppedInputReports() const
{
    QMutexLocker lock(&m_mutex);
    return m_dropped;
}

int VirtualHidDevice::maxInputRingFill() const
{
    QMutexLocker lock(&m_mutex);
    return m_maxFill;
}

QList<QByteArray> VirtualHidDevice::writtenReports() const
{
    QMutexLocker lock(&m_mutex);
    return m_written;
}

QList<QByteArray> VirtualHidDevice::featureReports() const
{
    QMutexLocker lock(&m_mutex);
    return m_features;
}

bool VirtualHidDevice::waitForWrittenReports(int count, int milliseconds) const
{
    // The deadline starts before the lock is taken, so time spent waiting for the mutex counts. A
    // negative time waits without limit, as QDeadlineTimer treats it.
    QDeadlineTimer deadline(milliseconds);
    QMutexLocker lock(&m_mutex);
    while (m_written.size() < count) {
        // A time-out still rechecks the count, since a write may have landed just as the wait
        // ended. The loop also absorbs spurious wake-ups.
        if (!m_out.wait(&m_mutex, deadline))
            return m_written.size() >= count;
    }
    return true;
}

void VirtualHidDevice::unplug()
{
    QMutexLocker lock(&m_mutex);
    // Waiting and later reads wake up and fail with "device disconnected". Unread reports and the
    // open count stay as they are.
    m_plugged = false;
    m_cond.wakeAll();
}

bool VirtualHidDevice::isPlugged() const
{
    QMutexLocker lock(&m_mutex);
    return m_plugged;
}

void VirtualHidDevice::setRefuseOpen(bool refuse)
{
    QMutexLocker lock(&m_mutex);
    m_refuseOpen = refuse;
}

bool VirtualHidDevice::isOpen() const
{
    QMutexLocker lock(&m_mutex);
    return m_openCount > 0;
}

qint64 VirtualHidDevice::failedReads() const
{
    QMutexLocker lock(&m_mutex);
    return m_failedReads;
}

int VirtualHidDevice::openCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_openCount;
}

bool VirtualHidDevice::handleOpen()
{
    QMutexLocker lock(&m_mutex);
    // The plug state is checked first, so an unplugged device that also refuses opens reports
    // "device is not connected".
    if (!m_plugged) {
        m_lastError = QStringLiteral("device is not connected");
        return false;
    }
    if (m_refuseOpen) {
        m_lastError = QStringLiteral("permission denied");
        return false;
    }
    ++m_openCount;
    // Only a successful open clears the error left by an earlier failure.
    m_lastError.clear();
    return true;
}

void VirtualHidDevice::handleClose()
{
    QMutexLocker lock(&m_mutex);
    // Guarded so that an extra close never drives the count below zero.
    if (m_openCount > 0)
        --m_openCount;
}

void VirtualHidDevice::admitArrivedLocked(Clock::time_point now)
{
    // Arrival times never decrease along m_scheduled, so the loop can stop at the first report
    // still in the future. With capacity 2, a full ring and three reports due, all three are
    // dropped and m_dropped grows by 3.
    while (!m_scheduled.empty() && m_scheduled.front().arrival <= now) {
        if (m_ringCapacity > 0 && int(m_input.size()) >= m_ringCapacity)
            ++m_dropped; // the ring is full: the newest report is lost
        else
            m_input.push_back(std::move(m_scheduled.front().bytes));
        m_scheduled.pop_front();
    }
    // Measured after admission and before the reader takes a report, so the fill includes the
    // report about to be delivered.
    m_maxFill = std::max(m_maxFill, int(m_input.size()));
}

int VirtualHidDevice::handleRead(unsigned char *data, size_t length, int milliseconds)
{
    // Runs once per call and before the mutex is taken, so an override may call the push
    // functions, which lock the same mutex.
    aboutToRead();

    // With 0 the deadline is now: one pass admits due reports and either delivers one or returns
    // 0.
    const bool blockForever = milliseconds < 0;
    const Clock::time_point deadline =
        Clock::now() + std::chrono::milliseconds(std::max(0, milliseconds));

    QMutexLocker lock(&m_mutex);
    for (;;) {
        // Unplugging and injected errors are checked before the ring, so a read fails even while
        // arrived reports are waiting.
        if (!m_plugged) {
            m_lastError = QStringLiteral("device disconnected");
            ++m_failedReads;
            return -1;
        }
        if (m_pendingErrors > 0) {
            --m_pendingErrors;
            m_lastError = QStringLiteral("input/output error");
            ++m_failedReads;
            return -1;
        }
        const Clock::time_point now = Clock::now();
        admitArrivedLocked(now);
        if (!m_input.empty()) {
            const QByteArray report = std::move(m_input.front());
            m_input.pop_front();
            ++m_delivered;
            // A report longer than the buffer is cut to length and its rest discarded. An empty
            // report returns 0, the same value as a time-out.
            const size_t n = std::min(length, size_t(report.size()));
            if (n > 0)
                std::memcpy(data, report.constData(), n);
            return int(n);
        }
        // Checked only after admission, so a poll with 0 milliseconds still gets a report that is
        // due now.
        if (!blockForever && now >= deadline)
            return 0;

        // Sleep until the read's deadline or the next report's arrival, whichever
        // comes first; pushes, errors and unplugging wake us earlier.
        Clock::time_point wakeAt = blockForever ? Clock::time_point::max() : deadline;
        if (!m_scheduled.empty())
            wakeAt = std::min(wakeAt, m_scheduled.front().arrival);
        // The wait has no limit only when blocking forever with nothing scheduled. Otherwise it is
        // a precise timed wait, so paced reports become readable close to their arrival time, and
        // the loop then rechecks every condition.
        if (wakeAt == Clock::time_point::max()) {
            m_cond.wait(&m_mutex);
        } else {
            m_cond.wait(&m_mutex, QDeadlineTimer(wakeAt, Qt::PreciseTimer));
        }
    }
}

int VirtualHidDevice::handleWrite(const unsigned char *data, size_t length)
{
    QMutexLocker lock(&m_mutex);
    if (!m_plugged) {
        m_lastError = QStringLiteral("device disconnected");
        return -1;
    }
    // The plug check comes first, so an unplugged device reports "device disconnected" even for an
    // empty report.
    if (length == 0 || data == nullptr) {
        m_lastError = QStringLiteral("empty output report");
        return -1;
    }
    m_written.append(QByteArray(reinterpret_cast<const char *>(data), int(length)));
    // Wakes waitForWrittenReports; feature reports have no waiter, so that handler wakes nothing.
    m_out.wakeAll();
    return int(length);
}

int VirtualHidDevice::handleFeatureReport(const unsigned char *data, size_t length)
{
    QMutexLocker lock(&m_mutex);
    if (!m_plugged) {
        m_lastError = QStringLiteral("device disconnected");
        return -1;
    }
    if (length == 0 || data == nullptr) {
        m_lastError = QStringLiteral("empty feature report");
        return -1;
    }
    m_features.append(QByteArray(reinterpret_cast<const char *>(data), int(length)));
    return int(length);
}

QString VirtualHidDevice::lastError() const
{
    QMutexLocker lock(&m_mutex);
    return m_lastError;
}

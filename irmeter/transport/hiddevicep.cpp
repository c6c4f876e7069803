#include "hiddevicep.h"

#include "hidlayer.h"
#include "irmeterlogging.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QMutexLocker>
#include <QThread>

#include <algorithm>
#include <cstring>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <pthread.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace {

// Lets the first line through and then at most one per second, so a fault that
// repeats on every read cannot flood the log.
class LogLimiter
{
public:
    // True when a line may be written now; suppressed() tells how many were held back.
    bool allow()
    {
        if (m_timer.isValid() && m_timer.elapsed() < 1000) {
            ++m_suppressed;
            return false;
        }
        m_timer.start();
        m_lastSuppressed = m_suppressed;
        m_suppressed = 0;
        return true;
    }
    int suppressed() const { return m_lastSuppressed; }

private:
    QElapsedTimer m_timer;
    int m_suppressed = 0;
    int m_lastSuppressed = 0;
};

// Asks the scheduler to favour the calling thread. The kernel keeps only a
// small ring of reports per handle, so a reader that other programs' work
// keeps off the processor for a few tens of milliseconds loses reports; the
// reader sleeps in its reads and uses little processor time, so favouring it
// costs the rest of the system almost nothing. Round-robin real-time
// scheduling at the lowest real-time priority is asked for first: it puts
// the reader ahead of every normal thread, whose time slices can otherwise
// keep it waiting for tens of milliseconds even with a raised priority.
// Where that is not allowed (no CAP_SYS_NICE, RLIMIT_RTPRIO 0) a raised
// priority (nice value) is asked for, and where that is not allowed either
// the normal one is kept.
void favourReaderThread()
{
#ifdef Q_OS_LINUX
    sched_param realTime{};
    realTime.sched_priority = HIDDeviceP::ReaderRealTimePriority;
    const int rtError = pthread_setschedparam(pthread_self(), SCHED_RR, &realTime);
    if (rtError == 0) {
        qCDebug(irmHid) << "favourReaderThread"
                        << "reader thread runs with real-time priority" << realTime.sched_priority;
        return;
    }
    qCDebug(irmHid) << "favourReaderThread"
                    << "no real-time priority for the reader thread:" << qt_error_string(rtError);
    const pid_t tid = pid_t(syscall(SYS_gettid));
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, id_t(tid));
    if (errno != 0 || current <= HIDDeviceP::ReaderNice)
        return;
    if (setpriority(PRIO_PROCESS, id_t(tid), HIDDeviceP::ReaderNice) != 0)
        qCDebug(irmHid) << "favourReaderThread"
                        << "reader thread keeps its normal priority:" << qt_error_string(errno);
#endif
}

} // namespace

HIDDeviceP::HIDDeviceP(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<HIDDevInfo>();
    if (HidLayer::init() != 0)
        qCWarning(irmHid) << "HIDDeviceP" << HidLayer::error(nullptr);

#ifdef Q_OS_LINUX
    batchWakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (batchWakeFd < 0)
        qCWarning(irmHid) << "HIDDeviceP"
                          << "no event descriptor, reports are announced by events:"
                          << qt_error_string(errno);
#endif

    controller = new CommandCtrl(nullptr);
    controller->setInterval(10);
    // The controller stays in the creating thread while this worker is busy in
    // its read loop, so a queued call would only run once the loop has ended.
    // A direct connection hands each command over at once; the read loop writes
    // it between two reads.
    connect(controller, &CommandCtrl::nextCommand, this, &HIDDeviceP::nextCommand,
            Qt::DirectConnection);
    connect(controller, &CommandCtrl::communicationTimeout, this, &HIDDeviceP::communicationTimeout,
            Qt::DirectConnection);
}

HIDDeviceP::~HIDDeviceP()
{
    close();
    releaseHandle();
    delete controller;
    HidLayer::exit();
#ifdef Q_OS_LINUX
    if (batchWakeFd >= 0)
        ::close(batchWakeFd);
#endif
}

bool HIDDeviceP::open(const QString &path)
{
    if (opened)
        return false;
    // Enumeration decodes the library's path as UTF-8; encode it the same way
    // so every listed path opens again.
    return finishOpen(HidLayer::openPath(path.toUtf8()));
}

bool HIDDeviceP::open(ushort vendorId, ushort productId)
{
    if (opened)
        return false;
    return finishOpen(HidLayer::open(vendorId, productId));
}

bool HIDDeviceP::finishOpen(HidHandle *handle)
{
    if (!handle)
        return false;
    // A handle left over from a session whose loop never ran.
    releaseHandle();
    HidLayer::setNonblocking(handle, true);
    device = handle;
    {
        QMutexLocker lock(&writeMutex);
        acceptWrites = true;
    }
    if (!controller->start()) {
        {
            QMutexLocker lock(&writeMutex);
            acceptWrites = false;
        }
        HidLayer::close(device);
        device = nullptr;
        return false;
    }
    lost = false;
    // Set here rather than in doRead(): a close() that comes before the loop
    // has started must still find the loop ended when it runs.
    reading = true;
    opened = true;
    return true;
}

void HIDDeviceP::close()
{
    lost = false;
    if (!opened)
        return;
    controller->stop();
    opened = false;
    reading = false;
    // End the loop's pause between reads at once.
    QMutexLocker lock(&writeMutex);
    writeQueued.wakeAll();
}

void HIDDeviceP::releaseHandle()
{
    if (!device)
        return;
    {
        QMutexLocker lock(&writeMutex);
        acceptWrites = false;
        pendingWrite.reset();
    }
    HidLayer::close(device);
    device = nullptr;
}

QList<HIDDevInfo> HIDDeviceP::enumerate(ushort vendorId, ushort productId)
{
    QList<HIDDevInfo> list;
    const QList<HidDeviceRecord> records = HidLayer::enumerate(vendorId, productId);
    for (const HidDeviceRecord &r : records) {
        HIDDevInfo info;
        info.path = QString::fromUtf8(r.path);
        info.vendorId = r.vendorId;
        info.productId = r.productId;
        info.serialNumber = r.serialNumber;
        info.releaseNumber = r.releaseNumber;
        info.manufacturer = r.manufacturer;
        info.product = r.product;
        info.usagePage = r.usagePage;
        info.usage = r.usage;
        info.interfaceNumber = r.interfaceNumber;
        list.append(info);
    }
    return list;
}

void HIDDeviceP::addCommand(QSharedPointer<Command> cmd, Pump::PoolMode mode)
{
    if (cmd)
        controller->add(cmd, mode);
}

void HIDDeviceP::doRead()
{
    // Nothing to do for a start request that arrives after the session ended.
    if (!reading || !device)
        return;

    favourReaderThread();
    LogLimiter errorLog;
    LogLimiter countLog;
    int failedReads = 0;
    QString lastError;

    while (reading) {
        writePending();

        const int n = HidLayer::readTimeout(device, reportBuffer, ReportSize, ReadTimeoutMs);
        if (n > 0) {
            failedReads = 0;
            const int count = deliverReport(n);
            if (count > n - 1 && countLog.allow())
                qCWarning(irmHid) << "doRead"
                                  << "report announces" << count << "serial bytes but holds"
                                  << std::min(n, int(ReportSize)) - 1
                                  << "- only those were delivered";
            // The kernel keeps only a small ring of reports per handle and drops
            // new ones when it is full: read on at once while reports come in.
            continue;
        }
        if (n < 0) {
            lastError = HidLayer::error(device);
            if (++failedReads >= LostAfterErrors) {
                qCWarning(irmHid) << "doRead"
                                  << "device lost after" << failedReads
                                  << "failed reads:" << lastError;
                lost = true;
                reading = false;
                break;
            }
            if (errorLog.allow()) {
                if (errorLog.suppressed() > 0)
                    qCWarning(irmHid) << "doRead" << lastError << "(" << errorLog.suppressed()
                                      << "similar errors not shown)";
                else
                    qCWarning(irmHid) << "doRead" << lastError;
            }
        } else {
            failedReads = 0;
        }
        // Pause between reads, cut short by a queued write or by close().
        QMutexLocker lock(&writeMutex);
        if (pendingWrite.isNull() && reading)
            writeQueued.wait(&writeMutex, IdleSleepMs);
    }

    QSharedPointer<Command> unwritten;
    {
        QMutexLocker lock(&writeMutex);
        acceptWrites = false;
        unwritten.swap(pendingWrite);
    }
    HidLayer::close(device);
    device = nullptr;
    if (unwritten) {
        qCDebug(irmHid) << "nextCommand"
                        << "device closed, command not written";
        (void)answerIfNoResponse(unwritten);
    }
    qCDebug(irmHid) << "doRead" << (reading ? "true" : "false");
    if (lost)
        emit deviceLost();
}

int HIDDeviceP::deliverReport(int readLength)
{
    // Deliver only bytes the report really holds, whatever its count byte says.
    const int count = reportBuffer[0];
    const int held = std::min(readLength, int(ReportSize)) - 1;
    const int length = std::min(count, held);
    // One copy per report for direct receivers; the buffer is read into again.
    unsigned char bytes[ReportSize];
    std::memcpy(bytes, reportBuffer + 1, size_t(length));
    emit readyRead(bytes, uint(length));

    bool first = false;
    {
        QMutexLocker lock(&batchMutex);
        batch.append(char(length));
        batch.append(reinterpret_cast<const char *>(reportBuffer + 1), length);
        first = !batchPosted;
        batchPosted = true;
    }
    if (first) {
        bool woken = false;
#ifdef Q_OS_LINUX
        const quint64 one = 1;
        woken = batchWakeFd >= 0 && ::write(batchWakeFd, &one, sizeof one) == sizeof one;
#endif
        if (!woken)
            emit reportsReady();
    }
    return count;
}

void HIDDeviceP::acknowledgeWake()
{
#ifdef Q_OS_LINUX
    quint64 count = 0;
    if (batchWakeFd >= 0)
        (void)!::read(batchWakeFd, &count, sizeof count);
#endif
}

bool HIDDeviceP::hasReports() const
{
    QMutexLocker lock(&batchMutex);
    return !batch.isEmpty();
}

QByteArray HIDDeviceP::takeReports()
{
    QByteArray taken;
    QMutexLocker lock(&batchMutex);
    taken.swap(batch);
    batchPosted = false;
    return taken;
}

void HIDDeviceP::nextCommand(QSharedPointer<Command> cmd)
{
    if (!cmd)
        return;
    {
        QMutexLocker lock(&writeMutex);
        if (acceptWrites) {
            // The controller issues one attempt at a time: an attempt still
            // unwritten when the next one comes has timed out already.
            if (pendingWrite)
                qCWarning(irmHid) << "nextCommand"
                                  << "earlier attempt not written in time, dropped";
            pendingWrite = cmd;
            writeQueued.wakeAll();
            return;
        }
    }
    qCDebug(irmHid) << "nextCommand"
                    << "device not open, command not written";
    (void)answerIfNoResponse(cmd);
}

void HIDDeviceP::writePending()
{
    QSharedPointer<Command> cmd;
    {
        QMutexLocker lock(&writeMutex);
        cmd.swap(pendingWrite);
    }
    if (cmd)
        writeCommand(cmd);
}

void HIDDeviceP::writeCommand(const QSharedPointer<Command> &cmd)
{
    const QByteArray content = cmd->content();
    const int written =
        HidLayer::write(device, reinterpret_cast<const unsigned char *>(content.constData()),
                        size_t(content.size()));
    if (written == -1)
        qCWarning(irmHid) << "nextCommand" << HidLayer::error(device);
    if (!answerIfNoResponse(cmd))
        qCDebug(irmHid) << "nextCommand"
                        << "written after its attempt ended, not counted as answered";
}

bool HIDDeviceP::answerIfNoResponse(const QSharedPointer<Command> &cmd)
{
    // Completes this command only: if the controller has moved on (the write
    // came after the attempt timed out), the report must not complete the
    // command it issued since.
    return cmd->needResponse() || controller->responseTo(cmd, Pump::Answered);
}

void HIDDeviceP::communicationTimeout()
{
    // A relay that arrives after this session was closed, or after a new one
    // was started, is stale: the current controller has not given up.
    if (!opened || controller->result() != Pump::Stop)
        return;
    qCWarning(irmHid) << "communicationTimeout"
                      << "the transport's command controller gave up; nothing more is written";
    emit writeTimeout();
}

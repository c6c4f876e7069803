#include "hiddevice.h"

#include "hiddevicep.h"

#include <QMetaMethod>
#include <QSocketNotifier>
#include <QThread>

#include <cstring>

HIDDevice::HIDDevice(QObject *parent)
    : QObject(parent), thread(new QThread(nullptr)), worker(new HIDDeviceP(nullptr))
{
    thread->setObjectName(QStringLiteral("HIDReader"));
    connect(this, &HIDDevice::startRead, worker, &HIDDeviceP::doRead);
    // The reports cross threads in batches; see slotReportsReady(). The
    // worker announces them through its event descriptor, or by a signal
    // where it has none.
    connect(worker, &HIDDeviceP::reportsReady, this, &HIDDevice::slotReportsReady);
    if (worker->wakeFd() >= 0) {
        m_wake = new QSocketNotifier(worker->wakeFd(), QSocketNotifier::Read, this);
        connect(m_wake, &QSocketNotifier::activated, this, [this] {
            // A report after a quiet spell: delivered now, and the next ones
            // are taken on the stream timer's ticks.
            deliverWaiting();
            m_wake->setEnabled(false);
            m_streamTimer.start(StreamBatchMs);
        });
        m_streamTimer.setSingleShot(true);
        connect(&m_streamTimer, &QTimer::timeout, this, &HIDDevice::streamTick);
    }
    connect(worker, &HIDDeviceP::deviceLost, this, &HIDDevice::slotDeviceLost);
    connect(worker, &HIDDeviceP::writeTimeout, this, &HIDDevice::slotWriteTimeout);
    worker->moveToThread(thread);
}

HIDDevice::~HIDDevice()
{
    close();
    // Stop watching the worker's descriptor before the worker closes it.
    delete m_wake;
    delete worker;
    delete thread;
}

QList<HIDDevInfo> HIDDevice::enumerate(ushort vendorId, ushort productId)
{
    return HIDDeviceP::enumerate(vendorId, productId);
}

bool HIDDevice::open(const QString &path)
{
    if (!worker->open(path))
        return false;
    return started();
}

bool HIDDevice::open(ushort vendorId, ushort productId)
{
    if (!worker->open(vendorId, productId))
        return false;
    return started();
}

bool HIDDevice::started()
{
    thread->start();
    emit startRead();
    emit opened();
    return true;
}

void HIDDevice::close()
{
    worker->close();
    thread->quit();
    thread->wait();
    // The reader thread has ended: if its loop never ran, the handle is still ours to close.
    worker->releaseHandle();
    // A loss the loop found while this close() was under way is queued to us
    // still; it belongs to the session that is now closed.
    worker->clearLost();
    emit closed();
}

bool HIDDevice::isOpen() const
{
    return worker->isOpened() && !worker->hasLostDevice();
}

void HIDDevice::addCommand(QSharedPointer<Command> cmd, Pump::PoolMode mode)
{
    worker->addCommand(cmd, mode);
}

bool HIDDevice::deliverWaiting()
{
    // The descriptor is read before the batch is taken: a report that comes
    // in between is announced anew, so a batch never waits unannounced.
    worker->acknowledgeWake();
    const bool waiting = worker->hasReports();
    if (waiting)
        slotReportsReady();
    return waiting;
}

void HIDDevice::streamTick()
{
    if (deliverWaiting())
        m_streamTimer.start(StreamBatchMs);
    else if (m_wake)
        m_wake->setEnabled(true); // quiet again: the next report wakes us
}

void HIDDevice::slotReportsReady()
{
    m_undelivered.append(worker->takeReports());
    const bool bytesWanted = isSignalConnected(QMetaMethod::fromSignal(&HIDDevice::readyReadBytes));
    // The position advances before each emission, so a nested call goes on
    // with the next report and each one is emitted once.
    while (m_deliveredTo < m_undelivered.size()) {
        const int length = uchar(m_undelivered.at(m_deliveredTo));
        const int start = m_deliveredTo + 1;
        if (start + length > m_undelivered.size()) {
            m_deliveredTo = m_undelivered.size(); // cannot happen: the reader writes whole records
            break;
        }
        m_deliveredTo = start + length;
        // A private copy stays alive for the whole emission, so direct
        // receivers may read it (even write to it) and a nested delivery may
        // grow the batch meanwhile.
        unsigned char own[HIDDeviceP::ReportSize];
        std::memcpy(own, m_undelivered.constData() + start, size_t(length));
        const QByteArray bytes =
            bytesWanted ? QByteArray(m_undelivered.constData() + start, length) : QByteArray();
        emit readyRead(own, uint(length));
        if (bytesWanted)
            emit readyReadBytes(bytes);
    }
    m_undelivered.clear();
    m_deliveredTo = 0;
}

void HIDDevice::slotDeviceLost()
{
    // A loss reported by a session that has since been closed is stale.
    if (worker->hasLostDevice())
        emit deviceLost();
}

void HIDDevice::slotWriteTimeout()
{
    emit communicationTimeout();
}

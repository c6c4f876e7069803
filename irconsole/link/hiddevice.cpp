/*
 * Wraps one HID device path. The handle is opened on first need, a reader thread starts when a
 * data handler is set, and reports come back through deliverReport to that handler. release()
 * shuts all of this down and deletes the object later, after any running delivery has finished.
 */
#include "hiddevice.h"

#include "consolelogging.h"
#include "hidreaderthread.h"

#include <QDebug>

HidDevice::HidDevice(const HidDeviceRecord &record, QObject *parent)
    : QObject(parent), m_record(record)
{}

HidDevice::~HidDevice()
{
    shutdown();
}

bool HidDevice::hasReadWriteAccess()
{
    // The handle opens once and stays open until shutdown; a failed open is retried on the next
    // call.
    if (m_handle)
        return true;
    m_handle = HidLayer::openPath(m_record.path);
    if (!m_handle) {
        m_lastError = HidLayer::error(nullptr);
        qCWarning(irmConsole) << "HidDevice: cannot open" << m_record.path << m_lastError;
        return false;
    }
    return true;
}

bool HidDevice::setFeature(const QByteArray &report)
{
    if (report.isEmpty() || !hasReadWriteAccess())
        return false;
    const int n = HidLayer::sendFeatureReport(
        m_handle, reinterpret_cast<const unsigned char *>(report.constData()),
        static_cast<size_t>(report.size()));
    if (n < 0) {
        m_lastError = HidLayer::error(m_handle);
        qCWarning(irmConsole) << "HidDevice: set feature failed on" << m_record.path << m_lastError;
        return false;
    }
    return true;
}

void HidDevice::setOnData(DataHandler handler)
{
    if (!handler) {
        stopReader();
        m_onData = nullptr;
        return;
    }
    m_onData = std::move(handler);
    if (m_reader || !hasReadWriteAccess())
        return;
    // At most one reader exists; setting another handler only replaces the callable.
    m_reader = new HidReaderThread(this, m_handle);
    m_reader->start();
}

void HidDevice::stopReader()
{
    if (!m_reader)
        return;
    HidReaderThread *reader = m_reader;
    // The member is cleared before stop() and delete, so a call made meanwhile finds no reader to
    // stop again.
    m_reader = nullptr;
    reader->stop();
    delete reader;
}

void HidDevice::shutdown()
{
    stopReader();
    m_onData = nullptr;
    if (m_handle) {
        HidLayer::close(m_handle);
        m_handle = nullptr;
    }
}

void HidDevice::release()
{
    shutdown();
    if (m_delivering > 0)
        m_releasePending = true;
    else
        deleteLater();
}

void HidDevice::deliverReport(quint8 reportId, const QByteArray &data)
{
    if (!m_onData)
        return;
    // Keep a copy: the handler may detach itself while it runs.
    const DataHandler handler = m_onData;
    // Counts nested deliveries, so release() called from inside a handler only marks the object.
    // deleteLater then runs after the outermost delivery returns.
    ++m_delivering;
    handler(this, reportId, data);
    --m_delivering;
    if (m_delivering == 0 && m_releasePending)
        deleteLater();
}

void HidDevice::reportDataError(int code, const QString &message)
{
    emit dataError(this, code, message);
}

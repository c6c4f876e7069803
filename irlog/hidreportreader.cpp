/*
 * Owns one HID handle and one reader thread. open() and sendFeature() use the handle on the
 * owner's thread, and start() launches a thread that runs run(). close() stops and joins that
 * thread before closing the handle, so the handle is never closed while a read is running.
 */
#include "hidreportreader.h"

#include "hidlayer.h"

#include <QThread>

HidReportReader::HidReportReader(QObject *parent) : QObject(parent) {}

HidReportReader::~HidReportReader()
{
    close();
}

bool HidReportReader::open(const QByteArray &path)
{
    // Any cable already open is closed first, so open() may be called again.
    close();
    m_handle = HidLayer::openPath(path);
    if (!m_handle) {
        m_error = HidLayer::error(nullptr);
        if (m_error.isEmpty())
            m_error = QStringLiteral("the HID layer could not open it");
        return false;
    }
    return true;
}

bool HidReportReader::sendFeature(const QByteArray &report)
{
    if (!m_handle)
        return false;
    const int n = HidLayer::sendFeatureReport(
        m_handle, reinterpret_cast<const unsigned char *>(report.constData()),
        size_t(report.size()));
    if (n < 0)
        m_error = HidLayer::error(m_handle);
    return n >= 0;
}

void HidReportReader::start()
{
    // Does nothing without an open handle or while a thread already exists.
    if (!m_handle || m_thread)
        return;
    m_stop = false;
    m_thread = QThread::create([this] { run(); });
    m_thread->start();
}

void HidReportReader::run()
{
    unsigned char buffer[ReportBufferSize];
    int failed = 0;
    QString why;
    while (!m_stop) {
        // The bounded timeout lets the loop see m_stop at least every 50 ms, which keeps close()
        // from waiting long.
        const int n = HidLayer::readTimeout(m_handle, buffer, sizeof buffer, ReadTimeoutMs);
        if (n > 0) {
            failed = 0;
            emit report(QByteArray(reinterpret_cast<const char *>(buffer), n));
        } else if (n < 0) {
            why = HidLayer::error(m_handle);
            // Only failures in a row count: a report or a timeout (n == 0) resets the tally, so
            // nine failures followed by one report start over at zero.
            if (++failed >= LostAfterErrors) {
                // The thread ends here, but m_thread is still set; close() joins and deletes it.
                emit lost(why);
                return;
            }
            QThread::msleep(10);
        } else {
            failed = 0;
        }
    }
}

void HidReportReader::close()
{
    if (m_thread) {
        m_stop = true;
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
    }
    if (m_handle) {
        HidLayer::close(m_handle);
        m_handle = nullptr;
    }
}

/*
 * Simulates a serial-to-HID cable on the virtual HID bus. Serial bytes become fixed-size input
 * reports whose first byte carries the count, and each batch is queued in a single call to the
 * base device. handleRead wraps the base read: when an idle interval is set, a read that times out
 * returns a report with no serial byte. configuredBitRate decodes the last feature report the host
 * wrote. plugIn both creates the cable and attaches it to the shared bus.
 */
#include "virtualconsolecable.h"

#include "virtualhidbus.h"

#include <algorithm>
#include <cstring>

VirtualConsoleCable::VirtualConsoleCable(const QString &product, const QString &serial)
    : VirtualHidDevice(VendorId, ProductId, product, QStringLiteral("Virtual"), serial)
{}

std::shared_ptr<VirtualConsoleCable> VirtualConsoleCable::plugIn(const QString &product,
                                                                 const QString &serial)
{
    auto cable = std::make_shared<VirtualConsoleCable>(product, serial);
    VirtualHidBus::instance().attach(cable);
    return cable;
}

QByteArray VirtualConsoleCable::makeReport(const QByteArray &serialBytes)
{
    QByteArray report(ReportSize, '\0');
    const int n = std::min<int>(serialBytes.size(), MaxSerialBytes);
    // The count goes in the low nibble with the high nibble set: three bytes give 0xF3 and none
    // gives 0xF0. Everything after the copied bytes stays zero.
    report[0] = static_cast<char>(0xF0 | n);
    if (n > 0)
        std::memcpy(report.data() + 1, serialBytes.constData(), size_t(n));
    return report;
}

void VirtualConsoleCable::sendSerial(const QByteArray &bytes, int maxPerReport, bool endWithEmpty)
{
    // The whole burst at once: an idle report made while the reader waits
    // between two of its reports would close the burst half-way.
    const int chunk = std::clamp(maxPerReport, 1, int(MaxSerialBytes));
    QList<QByteArray> reports;
    for (int i = 0; i < bytes.size(); i += chunk)
        reports << makeReport(bytes.mid(i, chunk));
    if (endWithEmpty)
        reports << emptyReport();
    pushInputReports(reports);
}

void VirtualConsoleCable::sendEmptyReports(int count)
{
    for (int i = 0; i < count; ++i)
        pushInputReport(emptyReport());
}

int VirtualConsoleCable::configuredBitRate() const
{
    const QList<QByteArray> features = featureReports();
    if (features.isEmpty() || features.last().size() < 3)
        return 0;
    const QByteArray &f = features.last();
    // Bytes 1 and 2 hold the rate, low byte first: 0x80 then 0x25 give 0x2580 = 9600. The unsigned
    // casts stop bytes above 0x7F from sign-extending.
    return static_cast<unsigned char>(f.at(1)) | (static_cast<unsigned char>(f.at(2)) << 8);
}

int VirtualConsoleCable::handleRead(unsigned char *data, size_t length, int milliseconds)
{
    const int idle = m_idleMs;
    if (idle <= 0)
        return VirtualHidDevice::handleRead(data, length, milliseconds);
    // A negative timeout becomes one idle interval, and a shorter one is kept. With idle 100: -1 →
    // 100, 50 → 50, 200 → 100.
    const int wait = milliseconds < 0 ? idle : std::min(milliseconds, idle);
    const int n = VirtualHidDevice::handleRead(data, length, wait);
    // A nonzero result passes through unchanged. A caller whose timeout is shorter than the idle
    // interval still gets 0 when nothing is queued; otherwise a timed-out read is answered with an
    // empty report.
    if (n != 0 || (milliseconds >= 0 && milliseconds < idle))
        return n;
    const QByteArray report = emptyReport();
    const size_t copy = std::min(length, size_t(report.size()));
    std::memcpy(data, report.constData(), copy);
    return int(copy);
}

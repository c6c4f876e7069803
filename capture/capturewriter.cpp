/*
 * Turns tester traffic into usbmon memory-mapped records and appends them to a pcap file through a
 * libpcap dumper on a dead handle. open creates the handle and dumper. The write methods build
 * UsbmonRecord values, encode them with encodeUsbmon and pass them to dumpLocked. close flushes
 * and releases both. Every public method takes m_mutex, and each write does nothing while no file
 * is open. The descriptor and feature writers emit a submission and a completion that share one
 * record id, as usbmon pairs them.
 */
#include "capturewriter.h"

#include "usbpacket.h"

#include <QFile>
#include <QMutexLocker>

#include <pcap/pcap.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Largest packet the file declares; a HID report and its header fit easily.
constexpr int SnapLength = 65535;
// Interrupt endpoints of full-speed HID cables are polled every few milliseconds.
constexpr int32_t PollInterval = 1;

void setTime(UsbPacket::UsbmonRecord &r, int64_t timeUs)
{
    // Integer division truncates toward zero, so a negative time needs the correction below. For
    // example, -1 µs gives seconds 0 and microseconds -1, which become seconds -1 and 999999.
    r.seconds = timeUs / 1000000;
    r.microseconds = int32_t(timeUs % 1000000);
    if (r.microseconds < 0) {
        r.microseconds += 1000000;
        r.seconds -= 1;
    }
}

} // namespace

CaptureWriter::CaptureWriter() = default;

CaptureWriter::~CaptureWriter()
{
    (void)close();
}

bool CaptureWriter::open(const QString &path)
{
    QMutexLocker lock(&m_mutex);
    // A second open without close is refused and the first file stays in use; m_path still names
    // that first file in the message.
    if (m_dumper) {
        m_error = QStringLiteral("%1: a capture is already open").arg(m_path);
        return false;
    }
    m_path = path;
    m_error.clear();
    m_packets = 0;
    // A dead handle captures nothing; it only gives the dumper its link type and snap length.
    m_pcap = pcap_open_dead(UsbPacket::LinkUsbLinuxMmapped, SnapLength);
    if (!m_pcap) {
        m_error = QStringLiteral("%1: cannot start a capture").arg(path);
        return false;
    }
    m_dumper = pcap_dump_open(m_pcap, QFile::encodeName(path).constData());
    if (!m_dumper) {
        m_error = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(pcap_geterr(m_pcap)));
        pcap_close(m_pcap);
        m_pcap = nullptr;
        return false;
    }
    return true;
}

bool CaptureWriter::isOpen() const
{
    QMutexLocker lock(&m_mutex);
    return m_dumper != nullptr;
}

void CaptureWriter::dumpLocked(int64_t timeUs, const QByteArray &packet)
{
    // Caller must hold m_mutex. caplen equals len because the whole packet is always stored.
    pcap_pkthdr header{};
    header.ts.tv_sec = time_t(timeUs / 1000000);
    header.ts.tv_usec = suseconds_t(timeUs % 1000000);
    if (header.ts.tv_usec < 0) {
        header.ts.tv_usec += 1000000;
        header.ts.tv_sec -= 1;
    }
    header.caplen = bpf_u_int32(packet.size());
    header.len = bpf_u_int32(packet.size());
    pcap_dump(reinterpret_cast<u_char *>(m_dumper), &header,
              reinterpret_cast<const u_char *>(packet.constData()));
    ++m_packets;
}

void CaptureWriter::writeDeviceDescriptor(int64_t timeUs, const UsbAddress &address,
                                          uint16_t vendorId, uint16_t productId)
{
    QMutexLocker lock(&m_mutex);
    if (!m_dumper)
        return;
    // GET_DESCRIPTOR(device, 18 bytes) on endpoint 0 and its answer.
    UsbPacket::UsbmonRecord r;
    // One id serves both the submission and the completion below, tying the pair together.
    r.id = m_nextId++;
    r.transfer = UsbPacket::Transfer::Control;
    r.endpoint = 0x80;
    r.device = address.device;
    r.bus = address.bus;
    r.urbLength = 18;
    setTime(r, timeUs);
    // Standard GET_DESCRIPTOR setup: device-to-host request 6, wValue 0x0100 (device descriptor,
    // index 0), wIndex 0, wLength 18.
    const unsigned char setup[8] = {0x80, 0x06, 0x00, 0x01, 0x00, 0x00, 18, 0x00};
    r.type = 'S';
    r.hasSetup = true;
    std::memcpy(r.setup, setup, 8);
    r.status = -EINPROGRESS;
    dumpLocked(timeUs, UsbPacket::encodeUsbmon(r, nullptr, 0));

    // USB 1.1, class in the interface, 8-byte endpoint 0, one configuration.
    const unsigned char descriptor[18] = {18,
                                          0x01,
                                          0x10,
                                          0x01,
                                          0x00,
                                          0x00,
                                          0x00,
                                          0x08,
                                          uint8_t(vendorId & 0xFF),
                                          uint8_t(vendorId >> 8),
                                          uint8_t(productId & 0xFF),
                                          uint8_t(productId >> 8),
                                          0x00,
                                          0x01,
                                          0x01,
                                          0x02,
                                          0x00,
                                          0x01};
    // The completion reuses the same record with the setup cleared and status 0; the vendor and
    // product sit little-endian at bytes 8 and 10, where deviceDescriptorIds reads them back.
    r.type = 'C';
    r.hasSetup = false;
    std::memset(r.setup, 0, 8);
    r.status = 0;
    dumpLocked(timeUs, UsbPacket::encodeUsbmon(r, descriptor, sizeof descriptor));
}

void CaptureWriter::writeInputReport(int64_t timeUs, const UsbAddress &address,
                                     const unsigned char *data, size_t length)
{
    QMutexLocker lock(&m_mutex);
    // Null, empty and overlong reports are dropped without setting an error.
    if (!m_dumper || !data || length == 0 || length > size_t(SnapLength) - 64)
        return;
    UsbPacket::UsbmonRecord r;
    r.id = m_nextId++;
    r.type = 'C';
    r.transfer = UsbPacket::Transfer::Interrupt;
    // The direction bit is forced, so an endpoint number given without it still records as IN.
    r.endpoint = address.inEndpoint | 0x80;
    r.device = address.device;
    r.bus = address.bus;
    r.urbLength = uint32_t(length);
    r.interval = PollInterval;
    setTime(r, timeUs);
    dumpLocked(timeUs, UsbPacket::encodeUsbmon(r, data, length));
}

void CaptureWriter::writeFeatureReport(int64_t timeUs, const UsbAddress &address,
                                       const unsigned char *data, size_t length)
{
    QMutexLocker lock(&m_mutex);
    // The 4096 limit keeps the payload length within the two wLength bytes of the setup.
    if (!m_dumper || !data || length == 0 || length > 4096)
        return;
    // HID SET_REPORT(feature): report number 0 is not sent on the wire.
    const uint8_t reportId = data[0];
    const unsigned char *payload = reportId == 0 ? data + 1 : data;
    // For example, data {0, 5, 6} gives report number 0, payload {5, 6} of length 2, and wValue
    // 0x0300. With a nonzero number, the whole array including data[0] is sent.
    const size_t payloadLength = reportId == 0 ? length - 1 : length;
    UsbPacket::UsbmonRecord r;
    r.id = m_nextId++;
    r.transfer = UsbPacket::Transfer::Control;
    r.endpoint = 0x00;
    r.device = address.device;
    r.bus = address.bus;
    r.urbLength = uint32_t(payloadLength);
    setTime(r, timeUs);
    // Class request to an interface, host-to-device (0x21), SET_REPORT (0x09), wValue high byte 3
    // for feature, wIndex the interface number.
    const unsigned char setup[8] = {0x21,
                                    0x09,
                                    reportId,
                                    0x03,
                                    address.interfaceNumber,
                                    0x00,
                                    uint8_t(payloadLength & 0xFF),
                                    uint8_t(payloadLength >> 8)};
    r.type = 'S';
    r.hasSetup = true;
    std::memcpy(r.setup, setup, 8);
    r.status = -EINPROGRESS;
    dumpLocked(timeUs, UsbPacket::encodeUsbmon(r, payload, payloadLength));
    r.type = 'C';
    r.hasSetup = false;
    std::memset(r.setup, 0, 8);
    r.status = 0;
    // The completion carries no data; its endpoint lacks the IN bit, so encodeUsbmon marks it '>'.
    dumpLocked(timeUs, UsbPacket::encodeUsbmon(r, nullptr, 0));
}

bool CaptureWriter::close()
{
    QMutexLocker lock(&m_mutex);
    // Closing an unopened writer succeeds unless an earlier error is still recorded.
    if (!m_dumper)
        return m_error.isEmpty();
    bool ok = pcap_dump_flush(m_dumper) == 0;
    FILE *file = pcap_dump_file(m_dumper);
    ok = ok && !std::ferror(file);
    // errno is saved before pcap_dump_close, since closing can overwrite it.
    const int flushErrno = errno;
    pcap_dump_close(m_dumper); // fclose: a late write error is not reported here
    m_dumper = nullptr;
    pcap_close(m_pcap);
    m_pcap = nullptr;
    if (!ok) {
        m_error = QStringLiteral("%1: the capture could not be written (%2)")
                      .arg(m_path, QString::fromLocal8Bit(std::strerror(flushErrno)));
        return false;
    }
    return true;
}

QString CaptureWriter::errorString() const
{
    QMutexLocker lock(&m_mutex);
    return m_error;
}

int64_t CaptureWriter::packetsWritten() const
{
    QMutexLocker lock(&m_mutex);
    return m_packets;
}

/*
 * Reads a pcap or pcapng USB capture through libpcap in two passes. start() keeps an opener so the
 * source can be opened again from its first packet. The first pass, scan(), tallies descriptor ids
 * and input reports for each bus and device, then picks the tester. The second pass positions the
 * reader so that next() returns only the chosen device's input reports with their times. Faults
 * are stored as "name: what". A damaged tail still leaves the packets before it readable, and
 * rewind() starts a new pass.
 */
#include "capturereader.h"

#include "usbpacket.h"

#include <QFile>
#include <QMap>

#include <pcap/pcap.h>

#include <cerrno>
#include <limits>
#include <cstring>

namespace {

// What the scan learns about one device on the bus.
struct DeviceSeen
{
    uint16_t bus = 0;
    uint16_t device = 0;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    bool identified = false;
    // Input reports counted for this device.
    int64_t reports = 0;
    // Size of the device's first input report.
    int reportSize = 0;
    // Time of the first input report; lastUs holds the time of the latest.
    int64_t firstUs = 0;
    int64_t lastUs = 0;
};

// Microseconds since the epoch. A pcapng timestamp can reach far beyond what
// that holds; such a time is held at the end of the range.
int64_t packetTime(const pcap_pkthdr *header)
{
    // Example: tv_sec = 10 and tv_usec = 5 give 10,000,005 µs. On overflow the result is clamped
    // to the end of the range on the side of tv_sec's sign.
    int64_t us = 0;
    if (__builtin_mul_overflow(int64_t(header->ts.tv_sec), int64_t(1000000), &us) ||
        __builtin_add_overflow(us, int64_t(header->ts.tv_usec), &us))
        return header->ts.tv_sec < 0 ? std::numeric_limits<int64_t>::min()
                                     : std::numeric_limits<int64_t>::max();
    return us;
}

// Gives the number followed by libpcap's name in parentheses, or the number alone when libpcap has
// no name for it.
QString linkTypeText(int linkType)
{
    const char *name = pcap_datalink_val_to_name(linkType);
    return name ? QStringLiteral("%1 (%2)").arg(linkType).arg(QString::fromLatin1(name))
                : QString::number(linkType);
}

} // namespace

CaptureReader::CaptureReader() = default;

// Closes a pass that is still open; next() closes its pcap handle itself when it reaches the end.
CaptureReader::~CaptureReader()
{
    if (m_pcap)
        pcap_close(m_pcap);
}

// The opener holds the encoded path, so each pass opens the file again from disk.
bool CaptureReader::open(const QString &path)
{
    const QByteArray encoded = QFile::encodeName(path);
    return start([encoded] { return std::fopen(encoded.constData(), "rb"); }, path);
}

// fmemopen reads m_bytes in place. The previous pass must be closed before m_bytes is replaced,
// and this reader must outlive every pass.
bool CaptureReader::openData(const QByteArray &bytes, const QString &name)
{
    // The open pass reads the old bytes until it is closed.
    if (m_pcap) {
        pcap_close(m_pcap);
        m_pcap = nullptr;
    }
    m_bytes = bytes;
    return start(
        [this]() -> FILE * {
            // fmemopen refuses a zero size; an empty capture is still "not a capture".
            static char nothing = 0;
            return m_bytes.isEmpty() ? fmemopen(&nothing, 1, "rb")
                                     : fmemopen(m_bytes.data(), size_t(m_bytes.size()), "rb");
        },
        name);
}

// Replaces any earlier fault.
void CaptureReader::setFault(const QString &what)
{
    m_error = QStringLiteral("%1: %2").arg(m_name, what);
}

// Each call starts again at the first packet and resets the packet counter used in fault messages.
bool CaptureReader::openPass()
{
    if (m_pcap) {
        pcap_close(m_pcap);
        m_pcap = nullptr;
    }
    m_packet = 0;
    // A failed open reports the system error text taken from errno.
    FILE *file = m_opener();
    if (!file) {
        setFault(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    char message[PCAP_ERRBUF_SIZE] = {};
    // libpcap owns the file once it has opened it; a file it refuses stays
    // the caller's to close.
    m_pcap = pcap_fopen_offline(file, message);
    if (!m_pcap) {
        std::fclose(file);
        setFault(QStringLiteral("not a pcap or pcapng capture (%1)")
                     .arg(QString::fromLocal8Bit(message)));
        return false;
    }
    m_linkType = pcap_datalink(m_pcap);
    // Only USB link types can be parsed; any other capture is refused with the link type named.
    if (!UsbPacket::isUsbLinkType(m_linkType)) {
        setFault(QStringLiteral("link type %1 is not a USB capture; USB captures have link "
                                "type 189 or 220 (Linux usbmon) or 249 (USBPcap)")
                     .arg(linkTypeText(m_linkType)));
        return false;
    }
    return true;
}

// The steps must run in this order: open, scan to choose the device, then open again so next()
// starts at the first packet. The device and count are reset first, so a refused capture leaves
// neither from an earlier source.
bool CaptureReader::start(const Opener &opener, const QString &name)
{
    m_opener = opener;
    m_name = name;
    m_error.clear();
    m_device = CaptureDevice();
    m_reportCount = 0;
    if (openPass() && scan() && openPass())
        return true;
    // Nothing of a refused capture is read: its file is closed at once.
    if (m_pcap) {
        pcap_close(m_pcap);
        m_pcap = nullptr;
    }
    return false;
}

bool CaptureReader::scan()
{
    // Bus in the high 16 bits, device number in the low bits: bus 3, device 7 gives 0x30007.
    QMap<uint32_t, DeviceSeen> devices; // by bus and device number
    pcap_pkthdr *header = nullptr;
    const u_char *packet = nullptr;
    int result;
    while ((result = pcap_next_ex(m_pcap, &header, &packet)) == 1) {
        ++m_packet;
        const UsbPacket::Event e = UsbPacket::parse(m_linkType, packet, header->caplen);
        if (!e.valid)
            continue;
        const uint32_t key = (uint32_t(e.bus) << 16) | e.device;
        uint16_t vendorId = 0;
        uint16_t productId = 0;
        // A packet that carries device descriptor ids marks its device as identified; only a
        // packet without them can count as an input report.
        if (UsbPacket::deviceDescriptorIds(e, &vendorId, &productId)) {
            DeviceSeen &seen = devices[key];
            seen.bus = e.bus;
            seen.device = e.device;
            seen.vendorId = vendorId;
            seen.productId = productId;
            seen.identified = true;
        } else if (UsbPacket::isInputReport(e)) {
            DeviceSeen &seen = devices[key];
            seen.bus = e.bus;
            seen.device = e.device;
            const int64_t time = packetTime(header);
            // Only the first report sets reportSize and firstUs; every report moves lastUs on.
            if (seen.reports++ == 0) {
                seen.reportSize = int(e.length);
                seen.firstUs = time;
            }
            seen.lastUs = time;
        }
    }
    // An error ends the loop but keeps the tallies so far; the normal end of the file sets no
    // fault.
    if (result == PCAP_ERROR)
        setFault(QStringLiteral("damaged after packet %1 (%2); only what comes before is read")
                     .arg(m_packet)
                     .arg(QString::fromLocal8Bit(pcap_geterr(m_pcap))));

    // A device that names a tester cable wins; without descriptors, the only
    // device that sent reports, if its reports have a tester cable's size.
    const DeviceSeen *chosen = nullptr;
    // Among identified tester cables, the one with the most reports wins. On a tie the strict
    // comparison keeps the first one met in key order.
    for (const DeviceSeen &seen : devices) {
        if (seen.identified && seen.reports > 0 &&
            testerKindOf(seen.vendorId, seen.productId) != TesterKind::Unknown &&
            (!chosen || seen.reports > chosen->reports))
            chosen = &seen;
    }
    QString why;
    // Without a named tester, a device is accepted only if exactly one unidentified device sent
    // reports of a tester's size; two or more are ambiguous.
    if (!chosen) {
        QList<const DeviceSeen *> unnamed;
        for (const DeviceSeen &seen : devices) {
            if (!seen.identified && seen.reports > 0 &&
                testerKindOfReportSize(seen.reportSize) != TesterKind::Unknown)
                unnamed << &seen;
        }
        if (unnamed.size() == 1)
            chosen = unnamed.first();
        else if (unnamed.size() > 1)
            why = QStringLiteral("%1 USB devices sent reports and no device descriptor in the "
                                 "capture tells which is the tester")
                      .arg(unnamed.size());
    }
    // mid() strips the "name: " prefix from the earlier fault before appending it. For name
    // "a.pcap" with fault "a.pcap: damaged…", "damaged…" follows the reason.
    if (!chosen) {
        if (why.isEmpty())
            why = QStringLiteral("holds no input reports of a tester");
        // A fault found above is the likelier reason; keep both.
        setFault(m_error.isEmpty()
                     ? why
                     : QStringLiteral("%1; %2").arg(why, m_error.mid(m_name.size() + 2)));
        return false;
    }
    m_device.bus = chosen->bus;
    m_device.device = chosen->device;
    m_device.vendorId = chosen->vendorId;
    m_device.productId = chosen->productId;
    m_device.identified = chosen->identified;
    m_device.reportSize = chosen->reportSize;
    // The kind comes from the ids when the device was identified, otherwise from the report size.
    m_device.kind = chosen->identified ? testerKindOf(chosen->vendorId, chosen->productId)
                                       : testerKindOfReportSize(chosen->reportSize);
    m_reportCount = chosen->reports;
    m_firstUs = chosen->firstUs;
    m_lastUs = chosen->lastUs;
    return true;
}

// Skips every packet that is not an input report of the chosen bus and device. At the end or on an
// error it closes the pass, so later calls return false until rewind().
bool CaptureReader::next(CapturedReport &report)
{
    if (!m_pcap)
        return false;
    pcap_pkthdr *header = nullptr;
    const u_char *packet = nullptr;
    int result;
    while ((result = pcap_next_ex(m_pcap, &header, &packet)) == 1) {
        ++m_packet;
        const UsbPacket::Event e = UsbPacket::parse(m_linkType, packet, header->caplen);
        if (!UsbPacket::isInputReport(e) || e.bus != m_device.bus || e.device != m_device.device)
            continue;
        report.timeUs = packetTime(header);
        // The data is copied because libpcap may reuse its packet buffer on the next read.
        report.data = QByteArray(reinterpret_cast<const char *>(e.data), int(e.length));
        return true;
    }
    // The scan has already described a fault; the same one ends this pass.
    pcap_close(m_pcap);
    m_pcap = nullptr;
    return false;
}

// Opens the capture again at its first packet and keeps the scan's fault. If reopening fails, the
// new fault is returned instead.
bool CaptureReader::rewind()
{
    const QString fault = m_error;
    if (!openPass())
        return false;
    m_error = fault;
    return true;
}

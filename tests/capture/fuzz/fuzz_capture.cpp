// libFuzzer target: arbitrary bytes as a capture file (pcap or pcapng),
// through libpcap and the USB packet parsers, and every packet of it once
// more straight through the parsers of all three link types.

#include "capturereader.h"
#include "usbpacket.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    CaptureReader reader;
    if (reader.openData(bytes, QStringLiteral("fuzz.pcap"))) {
        CapturedReport report;
        int64_t reports = 0;
        while (reader.next(report))
            ++reports;
        // The scan and the reading pass must agree on what the capture holds.
        if (!reader.hasError() && reports != reader.reportCount())
            __builtin_trap();
    }
    (void)reader.errorString();
    // The parsers alone, on the raw bytes as one packet.
    for (int linkType :
         {UsbPacket::LinkUsbLinux, UsbPacket::LinkUsbLinuxMmapped, UsbPacket::LinkUsbPcap}) {
        const UsbPacket::Event e = UsbPacket::parse(linkType, data, size);
        uint16_t vendorId = 0;
        uint16_t productId = 0;
        if (UsbPacket::deviceDescriptorIds(e, &vendorId, &productId) && e.length < 18)
            __builtin_trap();
        if (e.valid && e.data + e.length > data + size)
            __builtin_trap();
    }
    return 0;
}

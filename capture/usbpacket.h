#ifndef USBPACKET_H
#define USBPACKET_H

// One packet of a USB capture, as Linux usbmon (link types 189 and 220) and
// Windows USBPcap (link type 249) record it, reduced to what a reader of HID
// testers needs: which device and endpoint, which kind of transfer, whether
// it is the device's answer, and the data it carries. Pure functions, no
// state: usable from any thread.

#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace UsbPacket {

// Link types of the pcap / pcapng files this reader understands.
constexpr int LinkUsbLinux = 189;        // usbmon, 48-byte header
constexpr int LinkUsbLinuxMmapped = 220; // usbmon, 64-byte header
constexpr int LinkUsbPcap = 249;         // USBPcap (Windows)
constexpr size_t UsbmonHeaderSize = 48;  // link type 189
constexpr size_t UsbmonMmappedHeaderSize = 64;
constexpr size_t UsbPcapHeaderSize = 27; // 28 for control transfers (stage byte)

enum class Transfer : uint8_t { Isochronous = 0, Interrupt = 1, Control = 2, Bulk = 3 };

struct Event
{
    bool valid = false; // the header was complete and consistent
    uint16_t bus = 0;
    uint16_t device = 0;
    uint8_t endpoint = 0; // with the direction bit 0x80 for IN
    Transfer transfer = Transfer::Control;
    bool completion = false;             // the device's side: usbmon 'C', USBPcap "PDO to FDO"
    const unsigned char *data = nullptr; // the captured data after the header
    size_t length = 0;
};

// Whether the link type is one of the three above.
bool isUsbLinkType(int linkType);

// Parses one packet. usbmon headers are read in host byte order (libpcap
// swaps them when the file was written on a machine of the other order);
// USBPcap headers are always little-endian. Never reads past `capturedLength`.
Event parse(int linkType, const unsigned char *packet, size_t capturedLength);

// An interrupt-IN completion that carries data: one input report.
inline bool isInputReport(const Event &e)
{
    return e.valid && e.completion && e.transfer == Transfer::Interrupt && (e.endpoint & 0x80) &&
           e.length > 0;
}

// The vendor and product identifiers when the event is the answer to
// GET_DESCRIPTOR(device): a control completion whose data is a device descriptor.
bool deviceDescriptorIds(const Event &e, uint16_t *vendorId, uint16_t *productId);

// The usbmon record of the 64-byte kind (link type 220) in host byte order.
struct UsbmonRecord
{
    uint64_t id = 0;
    char type = 'C'; // 'S' submission, 'C' completion
    Transfer transfer = Transfer::Interrupt;
    uint8_t endpoint = 0x81;
    uint8_t device = 1;
    uint16_t bus = 1;
    bool hasSetup = false;
    unsigned char setup[8] = {};
    int64_t seconds = 0;
    int32_t microseconds = 0;
    int32_t status = 0;
    uint32_t urbLength = 0; // bytes the transfer asked for or moved
    int32_t interval = 0;
};

// Header followed by the data (data may be empty).
QByteArray encodeUsbmon(const UsbmonRecord &record, const unsigned char *data, size_t length);

} // namespace UsbPacket

#endif // USBPACKET_H

/*
 * Decodes captured USB packets into Event values and encodes usbmon records for the writer. parse
 * picks the layout by link type: usbmon with either header size, or USBPcap. Each Event's data
 * points into the caller's packet buffer and is valid only as long as that buffer is. A length
 * that the header claims beyond the captured bytes is cut back to what was captured. encodeUsbmon
 * builds the memory-mapped usbmon header with the same field offsets that parseUsbmon reads.
 */
#include "usbpacket.h"

#include <cstring>

namespace {

template <typename T> T hostAt(const unsigned char *p)
{
    // usbmon fields are in the capturing host's byte order, so they are copied raw; memcpy reads
    // from any alignment.
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

// USBPcap fields are little-endian whatever the host, so they are assembled byte by byte.
uint16_t le16(const unsigned char *p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

uint32_t le32(const unsigned char *p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// usbmon header fields (linux/Documentation/usb/usbmon.rst, struct usbmon_packet).
namespace Usbmon {
constexpr size_t Type = 8, XferType = 9, Epnum = 10, Devnum = 11, Busnum = 12, FlagSetup = 14,
                 FlagData = 15, Length = 32, LenCap = 36;
}

// USBPcap header fields (USBPCAP_BUFFER_PACKET_HEADER, packed, little-endian).
namespace UsbPcapField {
constexpr size_t HeaderLen = 0, Info = 16, Bus = 17, Device = 19, Endpoint = 21, Transfer = 22,
                 DataLength = 23;
constexpr uint8_t InfoPdoToFdo = 0x01;
} // namespace UsbPcapField

UsbPacket::Event parseUsbmon(const unsigned char *p, size_t caplen, size_t headerSize)
{
    using namespace Usbmon;
    UsbPacket::Event e;
    if (caplen < headerSize)
        return e;
    const uint8_t type = p[Type];
    const uint8_t xfer = p[XferType];
    // Only transfer types 0..3 and the event types S, C and E are accepted; anything else returns
    // an Event with valid false.
    if (xfer > 3 || (type != 'S' && type != 'C' && type != 'E'))
        return e;
    e.transfer = UsbPacket::Transfer(xfer);
    e.endpoint = p[Epnum];
    e.device = p[Devnum];
    e.bus = hostAt<uint16_t>(p + Busnum);
    e.completion = type == 'C';
    const size_t available = caplen - headerSize;
    // flag_data 0 means the data follows; anything else ('<', '>', ...) means none.
    size_t dataLength = p[FlagData] == 0 ? hostAt<uint32_t>(p + LenCap) : 0;
    // For example, a header claiming 64 data bytes with only 40 captured after the header yields
    // length 40.
    if (dataLength > available)
        dataLength = available; // a snap length shorter than the data
    e.data = p + headerSize;
    e.length = dataLength;
    e.valid = true;
    return e;
}

UsbPacket::Event parseUsbPcap(const unsigned char *p, size_t caplen)
{
    using namespace UsbPcapField;
    UsbPacket::Event e;
    if (caplen < UsbPacket::UsbPcapHeaderSize)
        return e;
    // The packet states its own header length; data starts after it, so a longer header from a
    // newer USBPcap still parses.
    const size_t headerLength = le16(p + HeaderLen);
    if (headerLength < UsbPacket::UsbPcapHeaderSize || headerLength > caplen)
        return e;
    const uint8_t transfer = p[UsbPcapField::Transfer];
    if (transfer > 3)
        return e; // 0xFF: unknown transfer, irrelevant here
    e.transfer = UsbPacket::Transfer(transfer);
    e.bus = le16(p + Bus);
    e.device = le16(p + Device);
    e.endpoint = p[Endpoint];
    // The PDO-to-FDO bit means the packet travels from the device back up to the host, which is
    // taken here as a completion.
    e.completion = (p[Info] & InfoPdoToFdo) != 0;
    size_t dataLength = le32(p + DataLength);
    const size_t available = caplen - headerLength;
    if (dataLength > available)
        dataLength = available;
    e.data = p + headerLength;
    e.length = dataLength;
    e.valid = true;
    return e;
}

} // namespace

namespace UsbPacket {

bool isUsbLinkType(int linkType)
{
    return linkType == LinkUsbLinux || linkType == LinkUsbLinuxMmapped || linkType == LinkUsbPcap;
}

Event parse(int linkType, const unsigned char *packet, size_t capturedLength)
{
    // A null packet or an unknown link type gives an Event with valid false.
    if (!packet)
        return Event();
    switch (linkType) {
    case LinkUsbLinux:
        return parseUsbmon(packet, capturedLength, UsbmonHeaderSize);
    case LinkUsbLinuxMmapped:
        return parseUsbmon(packet, capturedLength, UsbmonMmappedHeaderSize);
    case LinkUsbPcap:
        return parseUsbPcap(packet, capturedLength);
    default:
        return Event();
    }
}

bool deviceDescriptorIds(const Event &e, uint16_t *vendorId, uint16_t *productId)
{
    // bLength 18, bDescriptorType 1 (device); idVendor at 8, idProduct at 10.
    if (!e.valid || !e.completion || e.transfer != Transfer::Control || e.length < 18 ||
        e.data[0] != 18 || e.data[1] != 1)
        return false;
    *vendorId = le16(e.data + 8);
    *productId = le16(e.data + 10);
    return true;
}

QByteArray encodeUsbmon(const UsbmonRecord &r, const unsigned char *data, size_t length)
{
    using namespace Usbmon;
    // Zero-filled, so the fields not set below read as 0.
    unsigned char p[UsbmonMmappedHeaderSize] = {};
    auto put = [&p](size_t at, auto value) { std::memcpy(p + at, &value, sizeof value); };
    put(0, r.id);
    p[Type] = uint8_t(r.type);
    p[XferType] = uint8_t(r.transfer);
    p[Epnum] = r.endpoint;
    p[Devnum] = r.device;
    put(Busnum, r.bus);
    // In usbmon, flag_setup 0 means the setup bytes at offset 40 are present; '-' means they are
    // absent.
    p[FlagSetup] = r.hasSetup ? 0 : '-';
    // '<' marks an IN transfer whose data is not in this record, '>' an OUT one.
    p[FlagData] = length > 0 ? 0 : ((r.endpoint & 0x80) ? '<' : '>');
    put(16, r.seconds);
    put(24, r.microseconds);
    put(28, r.status);
    put(Length, r.urbLength);
    put(LenCap, uint32_t(length));
    if (r.hasSetup)
        std::memcpy(p + 40, r.setup, 8);
    put(48, r.interval);
    // start_frame, xfer_flags and ndesc stay 0.
    QByteArray out;
    out.reserve(int(UsbmonMmappedHeaderSize + length));
    out.append(reinterpret_cast<const char *>(p), int(UsbmonMmappedHeaderSize));
    // With a null data pointer and nonzero length, len_cap still states that length, but no bytes
    // follow the header.
    if (length > 0 && data)
        out.append(reinterpret_cast<const char *>(data), int(length));
    return out;
}

} // namespace UsbPacket

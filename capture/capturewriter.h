#ifndef CAPTUREWRITER_H
#define CAPTUREWRITER_H

// Writes a tester session as a pcap file of link type "USB Linux memory-mapped"
// (220), through libpcap, so that Wireshark and tshark open it like a capture
// of a real USB bus and CaptureReader reads it back. A session starts with the
// device's GET_DESCRIPTOR exchange (so a reader knows which cable it was),
// each input report becomes one interrupt-IN completion and a feature report
// a SET_REPORT control transfer (submission with the data, completion).
// Thread-safe: the HID reader thread writes while the main thread opens and
// closes.

#include <QMutex>
#include <QString>

#include <cstddef>
#include <cstdint>

struct pcap;
struct pcap_dumper;

// Where the device sits on the bus, as usbmon numbers it.
struct UsbAddress
{
    uint16_t bus = 1;
    uint8_t device = 1;
    uint8_t inEndpoint = 0x81; // the interrupt-IN endpoint with its direction bit
    uint8_t interfaceNumber = 0;
};

class CaptureWriter
{
public:
    CaptureWriter();
    ~CaptureWriter();
    CaptureWriter(const CaptureWriter &) = delete;
    CaptureWriter &operator=(const CaptureWriter &) = delete;

    // Creates (or empties) the file; false with errorString() set.
    [[nodiscard]] bool open(const QString &path);
    bool isOpen() const;

    // Times are microseconds since the epoch.
    void writeDeviceDescriptor(int64_t timeUs, const UsbAddress &address, uint16_t vendorId,
                               uint16_t productId);
    void writeInputReport(int64_t timeUs, const UsbAddress &address, const unsigned char *data,
                          size_t length);
    // data[0] is the report number (0 when the device numbers none).
    void writeFeatureReport(int64_t timeUs, const UsbAddress &address, const unsigned char *data,
                            size_t length);

    // Flushes and closes; false when anything could not be written (full disk).
    [[nodiscard]] bool close();
    QString errorString() const;
    int64_t packetsWritten() const;

private:
    void dumpLocked(int64_t timeUs, const QByteArray &packet);

    mutable QMutex m_mutex;
    pcap *m_pcap = nullptr;
    pcap_dumper *m_dumper = nullptr;
    QString m_path;
    QString m_error;
    uint64_t m_nextId = 1;
    int64_t m_packets = 0;
};

#endif // CAPTUREWRITER_H

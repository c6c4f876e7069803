#ifndef CAPTUREREADER_H
#define CAPTUREREADER_H

// Reads the input reports of a tester out of a USB capture: pcap or pcapng,
// link types 189 and 220 (Linux usbmon) or 249 (Windows USBPcap), written by
// CaptureWriter or taken with Wireshark. open() scans the whole capture once
// to find the tester: the device whose GET_DESCRIPTOR answer names a known
// cable, or, in a capture without descriptors, the only device that sent
// input reports. next() then yields that device's interrupt-IN reports in
// capture order. A fault (truncated file, damaged packet header) ends the
// reports where it sits: everything before it is yielded, and errorString()
// names the file and the fault. One thread at a time.

#include "testerkind.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <functional>

struct pcap;

struct CapturedReport
{
    int64_t timeUs = 0; // microseconds since the epoch
    QByteArray data;    // the whole input report
};

// The device whose reports are read.
struct CaptureDevice
{
    uint16_t bus = 0;
    uint16_t device = 0;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    bool identified = false; // the identifiers came from a device descriptor
    TesterKind kind = TesterKind::Unknown;
    int reportSize = 0; // size of its first input report
};

class CaptureReader
{
public:
    CaptureReader();
    ~CaptureReader();
    CaptureReader(const CaptureReader &) = delete;
    CaptureReader &operator=(const CaptureReader &) = delete;

    // false when the capture holds nothing to replay (not a capture, another
    // link type, no tester reports); errorString() says why. A capture that
    // is damaged after some reports opens, and reports its fault at the end.
    [[nodiscard]] bool open(const QString &path);
    // The same from bytes in memory; `name` stands for the file in messages.
    [[nodiscard]] bool openData(const QByteArray &bytes, const QString &name);

    const CaptureDevice &device() const { return m_device; }
    int linkType() const { return m_linkType; }
    // Input reports of the tester in the whole readable capture.
    int64_t reportCount() const { return m_reportCount; }
    int64_t firstTimeUs() const { return m_firstUs; }
    int64_t lastTimeUs() const { return m_lastUs; }

    // The next report of the tester; false at the end or at a fault.
    bool next(CapturedReport &report);
    // Starts the reports again from the first.
    [[nodiscard]] bool rewind();

    // Empty while nothing went wrong.
    QString errorString() const { return m_error; }
    bool hasError() const { return !m_error.isEmpty(); }

private:
    using Opener = std::function<FILE *()>;
    bool start(const Opener &opener, const QString &name);
    bool openPass();
    bool scan();
    void setFault(const QString &what);

    Opener m_opener;
    QByteArray m_bytes; // openData's copy, read through fmemopen
    QString m_name;
    pcap *m_pcap = nullptr;
    int m_linkType = -1;
    CaptureDevice m_device;
    int64_t m_reportCount = 0;
    int64_t m_firstUs = 0;
    int64_t m_lastUs = 0;
    int64_t m_packet = 0; // packets read in this pass
    QString m_error;
};

#endif // CAPTUREREADER_H

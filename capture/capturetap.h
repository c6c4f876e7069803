#ifndef CAPTURETAP_H
#define CAPTURETAP_H

// Connects the HID layer's report tap to a CaptureWriter: every input report
// read and every feature report sent on the chosen device goes into the
// capture with the time it passed the layer. The first report of the device
// is preceded by its device descriptor. The tap runs in the HID reader
// thread; it costs one time reading and one locked buffered write per report.

#include "capturewriter.h"
#include "hidlayer.h"

#include <QByteArray>
#include <QMutex>

#include <memory>

class CaptureTap : public HidReportTap
{
public:
    // Captures only the device at `path`; an empty path captures every device.
    CaptureTap(std::shared_ptr<CaptureWriter> writer, const QByteArray &path);

    void inputReport(const HidDeviceRecord &device, const unsigned char *data,
                     size_t length) override;
    void featureReport(const HidDeviceRecord &device, const unsigned char *data,
                       size_t length) override;

    // The bus address recorded for a device path: bus and device numbers and
    // the interrupt-IN endpoint from sysfs for a hidraw node below
    // `sysfsRoot`, fixed numbers for the virtual devices.
    static UsbAddress addressOf(const QByteArray &path, const QString &sysfsRoot = QString());

    // Microseconds since the epoch, now.
    static int64_t nowUs();

private:
    // The address of the device, writing its descriptor on first sight.
    bool prepare(const HidDeviceRecord &device, int64_t timeUs, UsbAddress *address);

    std::shared_ptr<CaptureWriter> m_writer;
    QByteArray m_path;
    QMutex m_mutex; // guards the fields below
    QByteArray m_knownPath;
    UsbAddress m_known;
    bool m_described = false;
};

#endif // CAPTURETAP_H

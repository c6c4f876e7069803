/*
 * Feeds HID reports seen by the tap into a CaptureWriter, each tagged with the USB address it
 * would have on a usbmon bus. inputReport and featureReport take the time first, then prepare
 * filters by path and returns the cached address. prepare resolves that address under the mutex
 * and writes a device descriptor when a device is first seen or the path changes. addressOf finds
 * the address by walking sysfs from the hidraw node, or by numbering virtual devices.
 */
#include "capturetap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

#include <chrono>

namespace {

QByteArray readSysfs(const QString &file)
{
    // A missing or unreadable sysfs file gives an empty array, which fails the toInt parses below
    // and leaves the default address field in place.
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll().trimmed();
}

} // namespace

CaptureTap::CaptureTap(std::shared_ptr<CaptureWriter> writer, const QByteArray &path)
    : m_writer(std::move(writer)), m_path(path)
{}

int64_t CaptureTap::nowUs()
{
    using namespace std::chrono;
    // Wall-clock time, so it matches the epoch-based timestamps the writer stores; it can step if
    // the system clock is set.
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

UsbAddress CaptureTap::addressOf(const QByteArray &path, const QString &sysfsRoot)
{
    UsbAddress address;
    const QString text = QString::fromUtf8(path);
    if (text.startsWith(QLatin1String(HidLayer::virtualPathPrefix()))) {
        // "virtual-hid:N" sits on a bus of its own, numbered like usbmon's.
        bool ok = false;
        const int n = text.mid(int(qstrlen(HidLayer::virtualPathPrefix()))).toInt(&ok);
        address.device = uint8_t(ok && n > 0 && n < 128 ? n : 1);
        return address;
    }
    // /dev/hidrawN -> <sysfs>/class/hidraw/hidrawN/device is the HID device,
    // its parent the USB interface (endpoints), and that one's parent the USB
    // device (busnum, devnum).
    const QString node = QFileInfo(text).fileName();
    if (!node.startsWith(QLatin1String("hidraw")))
        return address;
    const QString root = sysfsRoot.isEmpty() ? QStringLiteral("/sys") : sysfsRoot;
    const QString hid =
        QFileInfo(root + QStringLiteral("/class/hidraw/") + node + QStringLiteral("/device"))
            .canonicalFilePath();
    if (hid.isEmpty())
        return address;
    const QString interface = QFileInfo(hid).path();
    const QString usbDevice = QFileInfo(interface).path();
    bool ok = false;
    const int bus = readSysfs(usbDevice + QStringLiteral("/busnum")).toInt(&ok);
    if (ok && bus > 0 && bus < 65536)
        address.bus = uint16_t(bus);
    const int device = readSysfs(usbDevice + QStringLiteral("/devnum")).toInt(&ok);
    if (ok && device > 0 && device < 256)
        address.device = uint8_t(device);
    // The sysfs interface number is parsed as hexadecimal, so "0a" gives 10.
    const int number = readSysfs(interface + QStringLiteral("/bInterfaceNumber")).toInt(&ok, 16);
    if (ok && number >= 0 && number < 256)
        address.interfaceNumber = uint8_t(number);
    const QStringList endpoints =
        QDir(interface).entryList({QStringLiteral("ep_*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    // The first ep_* directory in name order whose address has the IN bit (0x80) and whose type is
    // Interrupt wins; with none, inEndpoint stays 0x81.
    for (const QString &endpoint : endpoints) {
        const QString dir = interface + QLatin1Char('/') + endpoint;
        const int value = readSysfs(dir + QStringLiteral("/bEndpointAddress")).toInt(&ok, 16);
        if (ok && (value & 0x80) && readSysfs(dir + QStringLiteral("/type")) == "Interrupt") {
            address.inEndpoint = uint8_t(value);
            break;
        }
    }
    return address;
}

bool CaptureTap::prepare(const HidDeviceRecord &device, int64_t timeUs, UsbAddress *address)
{
    // m_path is fixed at construction, so this filter runs before taking the lock.
    if (!m_path.isEmpty() && device.path != m_path)
        return false;
    QMutexLocker lock(&m_mutex);
    // When every device is captured, switching between two devices writes a fresh descriptor at
    // each switch, so a reader sees which device each run of reports belongs to.
    if (!m_described || device.path != m_knownPath) {
        m_knownPath = device.path;
        m_known = addressOf(device.path);
        m_described = true;
        m_writer->writeDeviceDescriptor(timeUs, m_known, device.vendorId, device.productId);
    }
    *address = m_known;
    return true;
}

void CaptureTap::inputReport(const HidDeviceRecord &device, const unsigned char *data,
                             size_t length)
{
    // The time is read once and shared by the descriptor and the report, so the descriptor never
    // follows its report in time.
    const int64_t time = nowUs();
    UsbAddress address;
    if (prepare(device, time, &address))
        m_writer->writeInputReport(time, address, data, length);
}

void CaptureTap::featureReport(const HidDeviceRecord &device, const unsigned char *data,
                               size_t length)
{
    const int64_t time = nowUs();
    UsbAddress address;
    if (prepare(device, time, &address))
        m_writer->writeFeatureReport(time, address, data, length);
}

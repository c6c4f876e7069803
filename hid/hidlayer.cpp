/*
 * Puts hidapi devices and in-process virtual devices behind one handle type and one set of calls.
 * Paths that start with virtualPathPrefix() go to VirtualHidBus; every other path goes to hidapi,
 * and hidapi calls that use its global state run under one layer mutex. init() and exit() are
 * reference counted, so only the first init() and the last exit() reach hidapi. Errors that have
 * no handle are kept in a single layer-wide string, which error(nullptr) returns. An optional
 * report tap is told about each input report that is read and each feature report that is sent.
 */
#include "hidlayer.h"

#include "virtualhidbus.h"
#include "virtualhiddevice.h"

#include <hidapi.h>

#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <memory>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

// One open device of either backend.
class HidHandle
{
public:
    // The hidapi handle; used only when `virt` is null.
    hid_device *real = nullptr;
    std::shared_ptr<VirtualHidDevice> virt;
    bool nonblocking = false; // only used by read() of virtual devices
    // Filled once at open and never refreshed, so the tap keeps seeing the device as it was when
    // opened.
    HidDeviceRecord record;   // what a report tap is told about the device
};

namespace {

struct LayerState
{
    QMutex mutex; // guards the fields below and every call into hidapi's global state
    // Counts init() calls not yet matched by exit(). It is raised even when hid_init() fails, and
    // exit() still lowers it then.
    int initCount = 0;
    // Whether hid_init() succeeded; exit() calls hid_exit() only when it is set.
    bool realReady = false;
    QString lastError;
};

LayerState &state()
{
    // A function-local static, built on first use, which C++ makes thread-safe, and shared by
    // every caller.
    static LayerState s;
    return s;
}

QString fromWide(const wchar_t *text)
{
    // hidapi gives null for strings a device lacks; these become empty QStrings.
    return text ? QString::fromWCharArray(text) : QString();
}

bool isVirtualPath(const QByteArray &path)
{
    return path.startsWith(HidLayer::virtualPathPrefix());
}

void setLayerError(const QString &text)
{
    LayerState &s = state();
    QMutexLocker lock(&s.mutex);
    s.lastError = text;
}

// The report tap. The flag keeps reads without a tap at one relaxed load.
struct TapState
{
    std::atomic<bool> active{false};
    QMutex mutex;
    std::shared_ptr<HidReportTap> tap;
};

TapState &tapState()
{
    // Function-local static, shared like the layer state.
    static TapState t;
    return t;
}

std::shared_ptr<HidReportTap> currentTap()
{
    TapState &t = tapState();
    // With no tap set, the mutex is never taken; a set tap is copied under the mutex so it stays
    // alive through the call even if setReportTap() swaps it meanwhile.
    if (!t.active.load(std::memory_order_relaxed))
        return nullptr;
    QMutexLocker lock(&t.mutex);
    return t.tap;
}

int tapInput(HidHandle *handle, const unsigned char *data, int result)
{
    // Only a positive count of bytes read reaches the tap: 0 is no data in time and negative is an
    // error, and both come back to the caller unchanged.
    if (result > 0) {
        if (const auto tap = currentTap())
            tap->inputReport(handle->record, data, size_t(result));
    }
    return result;
}

// The caller holds the layer mutex.
QString realGlobalErrorLocked()
{
    const QString text = fromWide(hid_error(nullptr));
    // The fallback keeps lastError from ever being empty after a failure.
    return text.isEmpty() ? QStringLiteral("hidapi error") : text;
}

bool matches(const HidDeviceRecord &r, quint16 vendorId, quint16 productId)
{
    // Zero is a wildcard, as in hid_enumerate(): vendorId 0x046d with productId 0 matches every
    // product of that vendor.
    return (vendorId == 0 || r.vendorId == vendorId) &&
           (productId == 0 || r.productId == productId);
}

} // namespace

namespace HidLayer {

const char *virtualPathPrefix()
{
    return "virtual-hid:";
}

int init()
{
    LayerState &s = state();
    QMutexLocker lock(&s.mutex);
    // Post-increment: only the call that finds the count at 0 calls hid_init(); a second init()
    // just raises the count to 2.
    if (s.initCount++ == 0) {
        s.realReady = hid_init() == 0;
        if (!s.realReady)
            s.lastError = realGlobalErrorLocked();
    }
    // Virtual devices work either way; the result only reports the real backend.
    return s.realReady ? 0 : -1;
}

int exit()
{
    LayerState &s = state();
    QMutexLocker lock(&s.mutex);
    // An exit() with no matching init() does nothing.
    if (s.initCount == 0)
        return 0;
    if (--s.initCount == 0 && s.realReady) {
        s.realReady = false;
        return hid_exit();
    }
    return 0;
}

QList<HidDeviceRecord> enumerate(quint16 vendorId, quint16 productId)
{
    QList<HidDeviceRecord> result;
    {
        LayerState &s = state();
        QMutexLocker lock(&s.mutex);
        // Real devices come first in the list, virtual ones after them. A null list ends the loop
        // at once, and a null path becomes an empty QByteArray.
        hid_device_info *list = hid_enumerate(vendorId, productId);
        for (hid_device_info *info = list; info; info = info->next) {
            HidDeviceRecord r;
            r.path = QByteArray(info->path ? info->path : "");
            r.vendorId = info->vendor_id;
            r.productId = info->product_id;
            r.serialNumber = fromWide(info->serial_number);
            r.releaseNumber = info->release_number;
            r.manufacturer = fromWide(info->manufacturer_string);
            r.product = fromWide(info->product_string);
            r.usagePage = info->usage_page;
            r.usage = info->usage;
            r.interfaceNumber = info->interface_number;
            result.append(r);
        }
        hid_free_enumeration(list);
    }
    // The virtual bus is read after the layer mutex is released and filtered with the same
    // wildcard rule.
    const auto devices = VirtualHidBus::instance().devices();
    for (const auto &device : devices) {
        const HidDeviceRecord r = device->record();
        if (matches(r, vendorId, productId))
            result.append(r);
    }
    return result;
}

HidHandle *open(quint16 vendorId, quint16 productId, const QString &serial)
{
    const QList<HidDeviceRecord> all = enumerate(vendorId, productId);
    for (const HidDeviceRecord &r : all) {
        // Here the ids must be equal, so a 0 is no wildcard: enumerate(0, 0) lists everything, but
        // only records whose id really is 0 pass.
        if (r.vendorId != vendorId || r.productId != productId)
            continue;
        if (!serial.isEmpty() && r.serialNumber != serial)
            continue;
        // The first match wins, real devices before virtual ones; if it fails to open, no later
        // match is tried.
        return openPath(r.path);
    }
    // Ids are printed as four hex digits, so vendorId 0x46d becomes "046d".
    setLayerError(QStringLiteral("no device %1:%2 found")
                      .arg(vendorId, 4, 16, QLatin1Char('0'))
                      .arg(productId, 4, 16, QLatin1Char('0')));
    return nullptr;
}

HidHandle *openPath(const QByteArray &path)
{
    if (isVirtualPath(path)) {
        std::shared_ptr<VirtualHidDevice> device = VirtualHidBus::instance().find(path);
        if (!device) {
            setLayerError(QStringLiteral("no such device: %1").arg(QString::fromLatin1(path)));
            return nullptr;
        }
        // A virtual device may refuse the open; its own error text becomes the layer error.
        if (!device->handleOpen()) {
            setLayerError(device->lastError());
            return nullptr;
        }
        auto *handle = new HidHandle;
        handle->record = device->record();
        handle->virt = std::move(device);
        return handle;
    }

#ifdef Q_OS_UNIX
    // hidapi's hidraw backend takes any path and fails badly on a file that
    // is no device (a mistyped --device, a fake tree): only character devices
    // are handed to it.
    struct stat info = {};
    // A path that stat() cannot read is not rejected here; hid_open_path() then fails and sets the
    // error. An empty path skips the check.
    if (!path.isEmpty() && ::stat(path.constData(), &info) == 0 && !S_ISCHR(info.st_mode)) {
        setLayerError(QStringLiteral("%1 is not a device node").arg(QString::fromLocal8Bit(path)));
        return nullptr;
    }
#endif
    LayerState &s = state();
    QMutexLocker lock(&s.mutex);
    // An empty path never reaches hidapi and gets its own error text.
    hid_device *dev = path.isEmpty() ? nullptr : hid_open_path(path.constData());
    if (!dev) {
        s.lastError =
            path.isEmpty() ? QStringLiteral("empty device path") : realGlobalErrorLocked();
        return nullptr;
    }
    auto *handle = new HidHandle;
    handle->real = dev;
    handle->record.path = path;
    // When hidapi gives no device info, the record holds only the path; usagePage and usage are
    // never filled on this path.
    if (const hid_device_info *info = hid_get_device_info(dev)) {
        handle->record.vendorId = info->vendor_id;
        handle->record.productId = info->product_id;
        handle->record.serialNumber = fromWide(info->serial_number);
        handle->record.releaseNumber = info->release_number;
        handle->record.manufacturer = fromWide(info->manufacturer_string);
        handle->record.product = fromWide(info->product_string);
        handle->record.interfaceNumber = info->interface_number;
    }
    return handle;
}

int setNonblocking(HidHandle *handle, bool nonblock)
{
    if (!handle)
        return -1;
    if (handle->virt) {
        // Virtual devices keep the mode in the handle, and read() turns it into a timeout.
        handle->nonblocking = nonblock;
        return 0;
    }
    return hid_set_nonblocking(handle->real, nonblock ? 1 : 0);
}

int readTimeout(HidHandle *handle, unsigned char *data, size_t length, int milliseconds)
{
    if (!handle || !data)
        return -1;
    if (handle->virt)
        return tapInput(handle, data, handle->virt->handleRead(data, length, milliseconds));
    return tapInput(handle, data, hid_read_timeout(handle->real, data, length, milliseconds));
}

int read(HidHandle *handle, unsigned char *data, size_t length)
{
    if (!handle || !data)
        return -1;
    if (handle->virt)
        return tapInput(handle, data,
                        handle->virt->handleRead(data, length, handle->nonblocking ? 0 : -1));
    return tapInput(handle, data, hid_read(handle->real, data, length));
}

int write(HidHandle *handle, const unsigned char *data, size_t length)
{
    if (!handle)
        return -1;
    // Virtual devices get the data even when it is null or empty; the null and empty check applies
    // only to hidapi.
    if (handle->virt)
        return handle->virt->handleWrite(data, length);
    if (!data || length == 0)
        return -1;
    return hid_write(handle->real, data, length);
}

int sendFeatureReport(HidHandle *handle, const unsigned char *data, size_t length)
{
    if (!handle)
        return -1;
    int result;
    if (handle->virt) {
        result = handle->virt->handleFeatureReport(data, length);
    } else {
        if (!data || length == 0)
            return -1;
        result = hid_send_feature_report(handle->real, data, length);
    }
    // The tap sees only feature reports that succeeded and carried data; a virtual call with null
    // data reports nothing.
    if (result >= 0 && data && length > 0) {
        if (const auto tap = currentTap())
            tap->featureReport(handle->record, data, length);
    }
    return result;
}

void close(HidHandle *handle)
{
    if (!handle)
        return;
    if (handle->virt)
        handle->virt->handleClose();
    else
        hid_close(handle->real);
    // Deleting the handle also drops its reference to the virtual device.
    delete handle;
}

QString error(HidHandle *handle)
{
    // Without a handle, the text from the last failed init(), open() or openPath() is returned.
    if (!handle) {
        LayerState &s = state();
        QMutexLocker lock(&s.mutex);
        return s.lastError;
    }
    if (handle->virt)
        return handle->virt->lastError();
    // Errors of an open real device come from hidapi for that device, not from the layer string.
    return fromWide(hid_error(handle->real));
}

void setReportTap(std::shared_ptr<HidReportTap> tap)
{
    TapState &t = tapState();
    std::shared_ptr<HidReportTap> old;
    QMutexLocker lock(&t.mutex);
    old = std::move(t.tap);
    t.tap = std::move(tap);
    // Stored under the mutex, so a reader that sees the flag set then locks and finds the tap that
    // matches it.
    t.active.store(bool(t.tap), std::memory_order_relaxed);
    // `old` dies after the lock is released, or later with a read still using it.
    lock.unlock();
}

} // namespace HidLayer

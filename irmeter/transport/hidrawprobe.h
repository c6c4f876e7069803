#ifndef HIDRAWPROBE_H
#define HIDRAWPROBE_H

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// Looks for the kernel's hidraw nodes of one USB HID device, so that a
// start without a usable cable can say in the log what was searched and
// whether the cable is there but may not be opened (missing permission).
// Reads <sysfs>/<node>/device/uevent ("HID_ID=0003:00001A86:0000E429")
// and checks <dev>/<node>; both roots can be replaced (tests give a fake
// tree). Plain object, any thread; only Linux has the nodes.
class HidrawProbe
{
public:
    struct Node
    {
        QString name;       // "hidraw3"
        QString devicePath; // "/dev/hidraw3"
        bool present = false;
        bool accessible = false; // may be opened for reading and writing
        ushort vendorId = 0;
        ushort productId = 0;
        QString hidName; // HID_NAME: manufacturer and product strings
        QString serial;  // HID_UNIQ
    };

    explicit HidrawProbe(const QString &sysfsRoot = QStringLiteral("/sys/class/hidraw"),
                         const QString &devRoot = QStringLiteral("/dev"));

    // Replaces the read/write permission check of a device node.
    void setAccessCheck(std::function<bool(const QString &path)> check)
    {
        m_accessCheck = std::move(check);
    }

    // The nodes whose HID_ID names the vendor and product, by name.
    QList<Node> find(ushort vendorId, ushort productId) const;
    // Every node with a readable HID_ID, by name.
    QList<Node> findAll() const;

    QString sysfsRoot() const { return m_sysfsRoot; }
    QString devRoot() const { return m_devRoot; }

    // The lines logged when no cable was found: the identifiers searched
    // and, where the nodes can be read, what was found of them.
    QStringList explainMissing(ushort vendorId, ushort productId) const;

    // Parses a uevent's HID_ID; false when the text holds none.
    [[nodiscard]] static bool parseHidId(const QByteArray &uevent, ushort *vendorId,
                                         ushort *productId);
    // The value of `key` ("HID_NAME") in a uevent, "" when it has none.
    static QString ueventValue(const QByteArray &uevent, const QByteArray &key);

private:
    QList<Node> scan(const std::function<bool(const Node &)> &wanted) const;

    QString m_sysfsRoot;
    QString m_devRoot;
    std::function<bool(const QString &path)> m_accessCheck;
};

#endif // HIDRAWPROBE_H

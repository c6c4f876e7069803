/*
 * Finds the hidraw nodes of a device by reading each node's uevent text under the sysfs root,
 * taking the vendor and product ids from its HID_ID line, and then checking the matching node
 * under the device root for existence and read/write access. scan() does this work for both find()
 * and findAll(); its optional filter runs before the slower checks. explainMissing() turns the
 * result into log lines: first a line naming the ids searched, then one line for each node found.
 */
#include "hidrawprobe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// Upper-case hex with a 0x prefix, padded to four digits: 0x1a gives "0x001A".
QString hex4(ushort id)
{
    return QStringLiteral("0x") +
           QString::number(id, 16).rightJustified(4, QLatin1Char('0')).toUpper();
}

bool canReadAndWrite(const QString &path)
{
#ifdef Q_OS_UNIX
    // access() checks read and write permission for this process's real user and group. Outside
    // Unix every present node counts as accessible.
    return ::access(QFile::encodeName(path).constData(), R_OK | W_OK) == 0;
#else
    Q_UNUSED(path)
    return true;
#endif
}

// A uevent is a few short lines; anything larger is not one.
constexpr qint64 kMaxUeventBytes = 4096;

} // namespace

HidrawProbe::HidrawProbe(const QString &sysfsRoot, const QString &devRoot)
    : m_sysfsRoot(sysfsRoot), m_devRoot(devRoot), m_accessCheck(canReadAndWrite)
{}

bool HidrawProbe::parseHidId(const QByteArray &uevent, ushort *vendorId, ushort *productId)
{
    // Only the first line starting with HID_ID= decides. A malformed one returns false at once;
    // later lines are not searched.
    for (const QByteArray &rawLine : uevent.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (!line.startsWith("HID_ID="))
            continue;
        // Skips the seven characters of "HID_ID=". The text must hold exactly three
        // colon-separated fields, and the second and third are read as hex:
        // "HID_ID=0003:0000ABCD:00001234" gives vendor 0xABCD and product 0x1234.
        const QList<QByteArray> parts = line.mid(7).split(':');
        if (parts.size() != 3)
            return false;
        bool okVendor = false;
        bool okProduct = false;
        const uint vendor = parts.at(1).toUInt(&okVendor, 16);
        const uint product = parts.at(2).toUInt(&okProduct, 16);
        // Values above 0xFFFF are rejected here, so the ushort casts below never truncate.
        if (!okVendor || !okProduct || vendor > 0xFFFF || product > 0xFFFF)
            return false;
        // Either out-pointer may be null when only the check is wanted.
        if (vendorId)
            *vendorId = ushort(vendor);
        if (productId)
            *productId = ushort(product);
        return true;
    }
    return false;
}

QString HidrawProbe::ueventValue(const QByteArray &uevent, const QByteArray &key)
{
    // The '=' belongs to the prefix, so a key never matches a longer key that begins with it. The
    // first matching line wins.
    const QByteArray prefix = key + '=';
    for (const QByteArray &rawLine : uevent.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.startsWith(prefix))
            return QString::fromUtf8(line.mid(prefix.size()));
    }
    // A null QString when the key is absent.
    return QString();
}

QList<HidrawProbe::Node> HidrawProbe::scan(const std::function<bool(const Node &)> &wanted) const
{
    QList<Node> nodes;
    const QDir sysfs(m_sysfsRoot);
    const QStringList names = sysfs.entryList(
        {QStringLiteral("hidraw*")}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    for (const QString &name : names) {
        QFile uevent(sysfs.filePath(name + QStringLiteral("/device/uevent")));
        if (!uevent.open(QIODevice::ReadOnly))
            continue;
        // At most kMaxUeventBytes are read, so an oversized file yields only its start.
        const QByteArray text = uevent.read(kMaxUeventBytes);
        Node node;
        // Entries with an unreadable uevent or no valid HID_ID are left out of every result,
        // findAll()'s included.
        if (!parseHidId(text, &node.vendorId, &node.productId))
            continue;
        node.name = name;
        node.hidName = ueventValue(text, "HID_NAME");
        node.serial = ueventValue(text, "HID_UNIQ");
        if (wanted && !wanted(node))
            continue;
        // Only the wanted nodes are checked: the check may be slow or logged.
        node.devicePath = QDir(m_devRoot).filePath(name);
        node.present = QFileInfo::exists(node.devicePath);
        // When the access check is an empty function, a present node counts as not accessible.
        node.accessible = node.present && m_accessCheck && m_accessCheck(node.devicePath);
        nodes.append(node);
    }
    return nodes;
}

QList<HidrawProbe::Node> HidrawProbe::findAll() const
{
    return scan(nullptr);
}

QList<HidrawProbe::Node> HidrawProbe::find(ushort vendorId, ushort productId) const
{
    return scan([vendorId, productId](const Node &node) {
        return node.vendorId == vendorId && node.productId == productId;
    });
}

QStringList HidrawProbe::explainMissing(ushort vendorId, ushort productId) const
{
    QStringList lines;
    lines << QStringLiteral("No cable found: searched for HID devices with vendor id %1 and "
                            "product id %2")
                 .arg(hex4(vendorId), hex4(productId));
#ifdef Q_OS_LINUX
    // Off Linux, only the first line is returned.
    if (!QFileInfo(m_sysfsRoot).isDir()) {
        lines
            << QStringLiteral("%1 cannot be read; hidraw nodes were not checked").arg(m_sysfsRoot);
        return lines;
    }
    const QList<Node> nodes = find(vendorId, productId);
    if (nodes.isEmpty())
        lines << QStringLiteral("No hidraw node under %1 has these ids: the cable is not "
                                "plugged in or not recognised by the kernel")
                     .arg(m_sysfsRoot);
    // Each node adds exactly one line. A missing device file is reported before a missing
    // permission.
    for (const Node &node : nodes) {
        if (!node.present)
            lines << QStringLiteral("%1 has these ids but %2 does not exist")
                         .arg(node.name, node.devicePath);
        else if (!node.accessible)
            lines << QStringLiteral("%1 has these ids but cannot be opened for reading and "
                                    "writing (permission): install the udev rule "
                                    "70-irmeter-cable.rules or give the user access to it")
                         .arg(node.devicePath);
        else
            lines << QStringLiteral("%1 has these ids and may be opened").arg(node.devicePath);
    }
#endif
    return lines;
}

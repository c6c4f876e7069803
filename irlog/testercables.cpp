/*
 * Recognises tester cables among the HID interfaces: the meter by its vendor and product
 * identifiers, the console by its product string. find() lists the matches sorted by path. For
 * diagnosis, the file also tries to open a path, looks for each kind's udev rule in the rule
 * folders and words the advice for installing it. The kinds() table holds each kind's name, rule
 * file and match text, and info() looks a kind up in it.
 */
#include "testercables.h"

#include "hidlayer.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace TesterCables {

const QList<KindInfo> &kinds()
{
    // A function-local static, built once on the first call.
    static const QList<KindInfo> table = {
        {Kind::Meter, "meter", "70-irmeter-cable.rules",
         "ATTRS{idVendor}==\"1a86\", ATTRS{idProduct}==\"e429\""},
        {Kind::Console, "console", "70-irconsole-cable.rules", "ATTRS{product}==\"USB to Serial\""},
    };
    return table;
}

const KindInfo &info(Kind kind)
{
    for (const KindInfo &k : kinds()) {
        if (k.kind == kind)
            return k;
    }
    // Both enum values have a row, so this fallback is reached only for a kind that has no row in
    // the table.
    return kinds().first();
}

QString consoleProduct()
{
    return QStringLiteral("USB to Serial");
}

bool kindOf(unsigned short vendorId, unsigned short productId, const QString &product, Kind *kind)
{
    Kind found;
    // The identifiers are checked first, so a meter cable is a meter even if its product string
    // matched the console's.
    if (vendorId == MeterVendorId && productId == MeterProductId)
        found = Kind::Meter;
    else if (product == consoleProduct())
        found = Kind::Console;
    else
        return false;
    // kind may be null when only the yes-or-no answer is wanted.
    if (kind)
        *kind = found;
    return true;
}

QList<Cable> find()
{
    QList<Cable> cables;
    const QList<HidDeviceRecord> records = HidLayer::enumerate(0, 0);
    for (const HidDeviceRecord &r : records) {
        Cable cable;
        // Interfaces that are not tester cables are skipped here; the enumeration itself lists
        // them all.
        if (!kindOf(r.vendorId, r.productId, r.product, &cable.kind))
            continue;
        cable.path = r.path;
        cable.vendorId = r.vendorId;
        cable.productId = r.productId;
        cable.product = r.product;
        cable.serialNumber = r.serialNumber;
        cables << cable;
    }
    // Sorting by path keeps the order the same from call to call.
    std::sort(cables.begin(), cables.end(),
              [](const Cable &a, const Cable &b) { return a.path < b.path; });
    return cables;
}

QList<Cable> find(Kind kind)
{
    QList<Cable> cables = find();
    // Erase-remove keeps the path order that find() produced.
    cables.erase(std::remove_if(cables.begin(), cables.end(),
                                [kind](const Cable &c) { return c.kind != kind; }),
                 cables.end());
    return cables;
}

bool canOpen(const QByteArray &path, QString *why)
{
    // A virtual path has no device node, so the HID layer opens and closes it, and its error for a
    // null handle is the reason.
    if (path.startsWith(HidLayer::virtualPathPrefix())) {
        HidHandle *handle = HidLayer::openPath(path);
        if (handle) {
            HidLayer::close(handle);
            return true;
        }
        if (why)
            *why = HidLayer::error(nullptr);
        return false;
    }
    // The same open the HID layer does, without its device checks, so that
    // the reason is the system's own.
    const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    if (why)
        *why = QString::fromLocal8Bit(std::strerror(errno)).toLower();
    return false;
}

QStringList defaultRuleFolders()
{
    QStringList folders{QStringLiteral("/etc/udev/rules.d"), QStringLiteral("/lib/udev/rules.d"),
                        QStringLiteral("/usr/lib/udev/rules.d")};
#ifdef IRLOG_RULES_DIR
    // cleanPath drops a trailing slash, so the build's folder is not added twice under two
    // spellings.
    const QString installed = QDir::cleanPath(QStringLiteral(IRLOG_RULES_DIR));
    if (!folders.contains(installed))
        folders << installed;
#endif
    return folders;
}

QString installedRule(Kind kind, const QStringList &folders)
{
    const KindInfo &k = info(kind);
    // A rules file is a few lines; a larger one is read only this far.
    constexpr qint64 MaxRuleBytes = 256 * 1024;
    // A file with the rule's own name in any folder wins before any file's content is searched.
    for (const QString &folder : folders) {
        const QString own = QDir(folder).filePath(QString::fromLatin1(k.ruleFile));
        if (QFile::exists(own))
            return own;
    }
    for (const QString &folder : folders) {
        const QStringList files =
            QDir(folder).entryList({QStringLiteral("*.rules")}, QDir::Files, QDir::Name);
        // Within each folder, files are searched in name order and the first whose leading bytes
        // hold the match text is returned; a match past MaxRuleBytes is not seen.
        for (const QString &name : files) {
            QFile file(QDir(folder).filePath(name));
            if (file.open(QIODevice::ReadOnly) &&
                file.read(MaxRuleBytes).contains(QByteArray(k.ruleMatch)))
                return file.fileName();
        }
    }
    return QString();
}

QString ruleFix(Kind kind)
{
    // Names the kind's own rule file; the rest of the advice is the same for both kinds.
    return QStringLiteral("install the udev rule %1 (the project's packages put it in "
                          "/usr/lib/udev/rules.d; or copy it to /etc/udev/rules.d), run "
                          "'udevadm control --reload' as root, then unplug and plug in the cable")
        .arg(QString::fromLatin1(info(kind).ruleFile));
}

} // namespace TesterCables

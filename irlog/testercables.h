#ifndef TESTERCABLES_H
#define TESTERCABLES_H

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The two kinds of tester cable and how each is recognised, opened and given
// to the user: the meter's cable by its USB identifiers, the console's
// "USB to Serial" cable by its product string (as irconsole picks it), each
// with the udev rule the project installs for it. Plain functions, any
// thread.
namespace TesterCables {

constexpr unsigned short MeterVendorId = 0x1A86;
constexpr unsigned short MeterProductId = 0xE429;

enum class Kind { Meter, Console };

struct Cable
{
    Kind kind = Kind::Meter;
    QByteArray path;
    unsigned short vendorId = 0;
    unsigned short productId = 0;
    QString product;
    QString serialNumber;
};

// One line per kind: its name, how it is recognised and its udev rule.
struct KindInfo
{
    Kind kind;
    const char *name;      // "meter", "console"
    const char *ruleFile;  // the rule the project installs
    const char *ruleMatch; // text that only that rule (or a copy) holds
};
const QList<KindInfo> &kinds();
const KindInfo &info(Kind kind);

// The console cable's USB product string.
QString consoleProduct();

// Which kind a HID interface is, false when it is no tester cable.
[[nodiscard]] bool kindOf(unsigned short vendorId, unsigned short productId, const QString &product,
                          Kind *kind);

// Every tester cable the HID layer lists (real and virtual), by path.
QList<Cable> find();
// Only the cables of one kind.
QList<Cable> find(Kind kind);

// Whether the current user can open `path` for reading and writing; when
// not, why ("permission denied", "no such file"...).
[[nodiscard]] bool canOpen(const QByteArray &path, QString *why);

// The folders udev reads rules from, and where this build installs them.
QStringList defaultRuleFolders();
// The file in `folders` that holds the kind's rule (its own name, or any
// *.rules file with the same match), or "" when none does.
QString installedRule(Kind kind, const QStringList &folders);

// "install the udev rule 70-irmeter-cable.rules: ..." — how to fix access.
QString ruleFix(Kind kind);

} // namespace TesterCables

#endif // TESTERCABLES_H

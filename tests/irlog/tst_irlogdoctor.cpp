// irlog doctor run as a program on fake sysfs, /dev and udev-rule trees (no
// cable, cables with and without their rule, a missing node, a node the user
// may not open) and on the virtual testers, which it reads for a moment.

#include "irlogrun.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using namespace IrlogRun;

namespace {

const QByteArray MeterUevent = "DRIVER=hid-generic\nHID_ID=0003:00001A86:0000E429\n"
                               "HID_NAME=WCH.CN USB HID Serial Cable\nHID_UNIQ=M-7\n";
const QByteArray ConsoleUevent = "DRIVER=hid-generic\nHID_ID=0003:00001A86:0000E008\n"
                                 "HID_NAME=WCH USB to Serial\n";
const QByteArray MouseUevent = "DRIVER=hid-generic\nHID_ID=0003:0000046D:0000C077\n"
                               "HID_NAME=Logitech USB Optical Mouse\n";

// A fake /sys/class/hidraw, /dev and udev rules folder side by side.
struct FakeTree
{
    // Owns the temporary folder holding all three trees; QTemporaryDir removes it with everything
    // in it when the FakeTree goes out of scope, so each test starts empty.
    QTemporaryDir dir;
    QString sys() const { return dir.filePath(QStringLiteral("sys")); }
    QString dev() const { return dir.filePath(QStringLiteral("dev")); }
    QString rules() const { return dir.filePath(QStringLiteral("rules")); }

    // Creates the three folders up front, so the runs get existing roots even when a row adds no
    // node or no rule.
    FakeTree()
    {
        QDir().mkpath(sys());
        QDir().mkpath(dev());
        QDir().mkpath(rules());
    }
    // Writes the sysfs entry name/device/uevent and, if withDevice, an empty file of the same name
    // under dev. It returns false on any failed write. readable chooses between read and write for
    // owner, user, group and others (0x6666 in Qt's permission flags) and no permission at all.
    bool node(const QString &name, const QByteArray &uevent, bool withDevice, bool readable)
    {
        QDir().mkpath(sys() + "/" + name + "/device");
        QFile f(sys() + "/" + name + "/device/uevent");
        if (!f.open(QIODevice::WriteOnly) || f.write(uevent) != uevent.size())
            return false;
        if (!withDevice)
            return true;
        QFile d(dev() + "/" + name);
        if (!d.open(QIODevice::WriteOnly))
            return false;
        d.close();
        return d.setPermissions(readable ? QFile::Permissions(0x6666) : QFile::Permissions());
    }
    // Returns true only if the whole text was written, so a short write fails the QVERIFY in the
    // caller.
    bool rule(const QString &name, const QByteArray &text)
    {
        QFile f(rules() + "/" + name);
        return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
    }
};

// The rules as the project installs them, one line each.
const QByteArray MeterRule = "SUBSYSTEM==\"hidraw\", ATTRS{idVendor}==\"1a86\", "
                             "ATTRS{idProduct}==\"e429\", TAG+=\"uaccess\"\n";
// Unlike MeterRule, this rule matches on the product string and not on vendor and product ids.
const QByteArray ConsoleRule = "SUBSYSTEM==\"hidraw\", SUBSYSTEMS==\"usb\", "
                               "ATTRS{product}==\"USB to Serial\", TAG+=\"uaccess\"\n";

// Splits on '\n' and keeps matching lines in output order. Callers rely on that order when they
// compare verdicts one by one.
QStringList linesWith(const QByteArray &out, const QString &prefix)
{
    QStringList found;
    for (const QString &line : QString::fromUtf8(out).split(QLatin1Char('\n'))) {
        if (line.startsWith(prefix))
            found << line;
    }
    return found;
}

} // namespace

class TestIrlogDoctor : public QObject
{
    Q_OBJECT
private slots:
    void fakeTrees_data();
    void fakeTrees();
    void cableTheUserMayNotOpen();
    void readsTheVirtualTesters();
};

void TestIrlogDoctor::fakeTrees_data()
{
    // Each node entry has a name, then the uevent kind, then an optional third field "nodev" that
    // leaves out the /dev file.
    QTest::addColumn<QStringList>("nodes"); // "name:kind[:nodev]", kind meter|console|mouse
    QTest::addColumn<QStringList>("rules"); // "file:meter|console"
    QTest::addColumn<bool>("viaEnvironment");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("cables");   // the "<kind> cable <node>" lines, in order
    QTest::addColumn<QStringList>("verdicts"); // a text each verdict line holds, in order

    // The mouse uevent carries another vendor, so no cable is listed and the run must exit 1.
    QTest::newRow("no cable, only a mouse")
        << QStringList{"hidraw0:mouse"} << QStringList{} << false << 1 << QStringList{}
        << QStringList{"no tester cable found: plug in the meter cable"};
    QTest::newRow("two cables, both rules")
        << QStringList{"hidraw0:mouse", "hidraw2:meter", "hidraw5:console"}
        << QStringList{"70-irmeter-cable.rules:meter", "70-irconsole-cable.rules:console"} << false
        << 0 << QStringList{"meter cable @/hidraw2", "console cable @/hidraw5"}
        << QStringList{"no problems found"};
    // Same trees, given through environment variables instead of options; the cable lines are
    // matched after sorting by node, not in the order they are printed.
    QTest::newRow("two cables, roots from the environment")
        << QStringList{"hidraw1:console", "hidraw3:meter"}
        << QStringList{"70-irmeter-cable.rules:meter", "70-irconsole-cable.rules:console"} << true
        << 0 << QStringList{"console cable @/hidraw1", "meter cable @/hidraw3"}
        << QStringList{"no problems found"};
    // The rule text is the meter's but the file name is not the one the project uses, and the row
    // still expects no problem.
    QTest::newRow("rule copied under another name")
        << QStringList{"hidraw4:meter"} << QStringList{"99-local.rules:meter"} << false << 0
        << QStringList{"meter cable @/hidraw4"} << QStringList{"no problems found"};
    // The meter's rule does not open the console's cable.
    QTest::newRow("console rule missing")
        << QStringList{"hidraw2:meter", "hidraw5:console"}
        << QStringList{"70-irmeter-cable.rules:meter"} << false << 1
        << QStringList{"meter cable @/hidraw2", "console cable @/hidraw5"}
        << QStringList{"@/hidraw5: the udev rule is not installed, so other users cannot open "
                       "the cable: install the udev rule 70-irconsole-cable.rules"};
    // Only the sysfs entry exists, with no /dev file, so the cable is still listed and the verdict
    // names the missing node.
    QTest::newRow("node missing")
        << QStringList{"hidraw6:meter:nodev"} << QStringList{"70-irmeter-cable.rules:meter"}
        << false << 1 << QStringList{"meter cable @/hidraw6"}
        << QStringList{"@/hidraw6: the kernel knows the cable but its node does not exist"};
}

void TestIrlogDoctor::fakeTrees()
{
    QFETCH(QStringList, nodes);
    QFETCH(QStringList, rules);
    QFETCH(bool, viaEnvironment);
    QFETCH(int, exitCode);
    QFETCH(QStringList, cables);
    QFETCH(QStringList, verdicts);
    FakeTree t;
    QVERIFY(t.dir.isValid());
    for (const QString &entry : nodes) {
        const QStringList part = entry.split(':');
        // Any kind other than meter or console falls back to the mouse uevent.
        const QByteArray uevent = part.at(1) == "meter"     ? MeterUevent
                                  : part.at(1) == "console" ? ConsoleUevent
                                                            : MouseUevent;
        // part.value(2) gives an empty string when there is no third field, so the node file is
        // made unless the entry ends in ":nodev". Every node here is readable.
        QVERIFY(t.node(part.at(0), uevent, part.value(2) != "nodev", true));
    }
    // The text before the first ':' is the file name; any kind after it other than "meter" gets
    // the console rule.
    for (const QString &entry : rules)
        QVERIFY(t.rule(entry.section(':', 0, 0),
                       entry.section(QLatin1Char(':'), 1) == "meter" ? MeterRule : ConsoleRule));

    // Passes zero seconds. readsTheVirtualTesters instead passes 1.5 and checks the "read" line
    // that results.
    QStringList args{QStringLiteral("doctor"), QStringLiteral("--seconds"), QStringLiteral("0")};
    QStringList environment;
    // The rules variable lists a folder that does not exist before the real one, so a clean
    // verdict needs the search to go past the missing first entry.
    if (viaEnvironment)
        environment << "IRLOG_SYSFS=" + t.sys() << "IRLOG_DEV=" + t.dev()
                    << "IRLOG_UDEV_RULES=/nonexistent-rules:" + t.rules();
    else
        args << "--sysfs" << t.sys() << "--dev" << t.dev() << "--udev-rules" << t.rules();
    const Run run = runIrlog(args, environment);
    QCOMPARE(run.status, QProcess::NormalExit);
    // On failure the message holds both stdout and stderr of the run.
    QVERIFY2(run.exitCode == exitCode, run.out + run.err);

    QStringList cableLines = linesWith(run.out, QStringLiteral("meter cable ")) +
                             linesWith(run.out, QStringLiteral("console cable "));
    // Sorts by the third word, the node path, so the order matches the table whatever order meter
    // and console lines are printed in. This is plain string order, which works for the
    // single-digit node names used here.
    std::sort(cableLines.begin(), cableLines.end(), [](const QString &a, const QString &b) {
        return a.section(' ', 2, 2) < b.section(' ', 2, 2);
    });
    QCOMPARE(cableLines.size(), cables.size());
    for (int i = 0; i < cables.size(); ++i) {
        // '@' in the table stands for the fake dev root. For example, "meter cable @/hidraw2"
        // becomes "meter cable <tmp>/dev/hidraw2", and the line must go on with " (USB 1a86:".
        const QString expected = QString(cables.at(i)).replace('@', t.dev());
        QVERIFY2(cableLines.at(i).startsWith(expected + " (USB 1a86:"),
                 qPrintable(cableLines.at(i)));
    }
    // Only rows with the meter on hidraw2 check that the HID_NAME and HID_UNIQ from the uevent
    // appear in the output.
    if (cables.contains(QStringLiteral("meter cable @/hidraw2")))
        QVERIFY2(run.out.contains("\"WCH.CN USB HID Serial Cable\" serial M-7"), run.out);

    const QStringList verdictLines = linesWith(run.out, QStringLiteral("verdict: "));
    QCOMPARE(verdictLines.size(), verdicts.size());
    for (int i = 0; i < verdicts.size(); ++i) {
        const QString expected = QString(verdicts.at(i)).replace('@', t.dev());
        QVERIFY2(verdictLines.at(i).contains(expected), qPrintable(verdictLines.at(i)));
    }
}

// A node the user may not open names the reason and the rule that fixes it.
// The superuser opens any node, so as root the doctor runs as "nobody".
void TestIrlogDoctor::cableTheUserMayNotOpen()
{
    FakeTree t;
    QVERIFY(t.dir.isValid());
    // In Qt's flags 0x7555 gives the owner full rights and everyone else read and enter only.
    // Without this, a run under another user could not reach the trees inside the temporary
    // folder.
    QVERIFY(QFile::setPermissions(t.dir.path(), QFile::Permissions(0x7555)));
    // The console node gets no permissions, while the meter node stays readable, so exactly one
    // verdict is expected.
    QVERIFY(t.node(QStringLiteral("hidraw3"), ConsoleUevent, true, false));
    QVERIFY(t.node(QStringLiteral("hidraw4"), MeterUevent, true, true));
    QVERIFY(t.rule(QStringLiteral("70-irmeter-cable.rules"), MeterRule));
    QVERIFY(t.rule(QStringLiteral("70-irconsole-cable.rules"), ConsoleRule));
    const QStringList args{
        QStringLiteral("doctor"), "--seconds", "0", "--sysfs", t.sys(), "--dev", t.dev(),
        "--udev-rules",           t.rules()};
    Run run;
    if (::geteuid() == 0) {
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        // Without setpriv, a root run cannot drop its rights, and the run would open the node, so
        // the test is skipped.
        if (setpriv.isEmpty())
            QSKIP("running as root without setpriv (util-linux) to drop the rights");
        // setpriv takes the irlog program path as its command, followed by the same doctor
        // arguments.
        run = runProgram(setpriv, QStringList{"--reuid=65534", "--regid=65534", "--clear-groups",
                                              QStringLiteral(IRLOG_BIN)} +
                                      args);
    } else {
        run = runIrlog(args);
    }
    QCOMPARE(run.status, QProcess::NormalExit);
    QVERIFY2(run.exitCode == 1, run.out + run.err);
    QVERIFY2(run.out.contains("  open: no (permission denied)"), run.out);
    const QStringList verdicts = linesWith(run.out, QStringLiteral("verdict: "));
    QCOMPARE(verdicts.size(), 1);
    QCOMPARE(verdicts.first(),
             QStringLiteral("verdict: %1/hidraw3: cable found but not readable by you (permission "
                            "denied): install the udev rule 70-irconsole-cable.rules (the "
                            "project's packages put it in /usr/lib/udev/rules.d; or copy it to "
                            "/etc/udev/rules.d), run 'udevadm control --reload' as root, then "
                            "unplug and plug in the cable")
                 .arg(t.dev()));
}

// Both virtual testers, read through the recordings' own decoding: reports,
// frames and readings counted, no checksum error, no problem.
void TestIrlogDoctor::readsTheVirtualTesters()
{
    FakeTree t;
    QVERIFY(t.dir.isValid());
    // Sysfs and dev point at the empty fake trees; only the virtual testers are expected as
    // cables.
    const Run run =
        runIrlog({QStringLiteral("doctor"), QStringLiteral("--demo"), QStringLiteral("--seconds"),
                  QStringLiteral("1.5"), QStringLiteral("--sysfs"), t.sys(),
                  QStringLiteral("--dev"), t.dev()});
    QCOMPARE(run.status, QProcess::NormalExit);
    QVERIFY2(run.exitCode == 0, run.out + run.err);
    // Captures 1 to 7 are reports, rate, serial bytes, frames, checksum errors, resyncs and
    // readings.
    const QRegularExpression read(QStringLiteral(
        "^  read 1\\.5 s: (\\d+) reports \\(([0-9.]+)/s\\), (\\d+) serial bytes, (\\d+) frames, "
        "(\\d+) checksum errors, (\\d+) resyncs, (\\d+) readings$"));
    QStringList kinds;
    const QStringList lines = QString::fromUtf8(run.out).split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QRegularExpressionMatch m = read.match(lines.at(i));
        if (!m.hasMatch())
            continue;
        // The cable line this reading belongs to comes three lines before.
        QVERIFY(i >= 3);
        // The first word of the cable line is its kind, "meter" or "console".
        kinds << lines.at(i - 3).section(' ', 0, 0);
        QVERIFY2(lines.at(i - 3).contains("virtual-hid:"), qPrintable(lines.at(i - 3)));
        const qint64 reports = m.captured(1).toLongLong();
        const qint64 bytes = m.captured(3).toLongLong();
        const qint64 frames = m.captured(4).toLongLong();
        // Besides being nonzero, frames must be fewer than the serial bytes read.
        QVERIFY2(reports > 0 && bytes > frames && frames > 0, qPrintable(lines.at(i)));
        QCOMPARE(m.captured(5), QStringLiteral("0"));
        QVERIFY2(m.captured(7).toLongLong() > 0, qPrintable(lines.at(i)));
        // Each reading must come from a frame, so there can be at least one and at most as many as
        // frames.
        QVERIFY2(m.captured(7).toLongLong() <= frames, qPrintable(lines.at(i)));
    }
    kinds.sort();
    // After sorting, exactly one read line of each kind is expected: no tester missing and none
    // read twice.
    QCOMPARE(kinds, (QStringList{"console", "meter"}));
    QCOMPARE(linesWith(run.out, QStringLiteral("verdict: ")),
             QStringList{QStringLiteral("verdict: no problems found")});
}

// Builds main with a non-GUI application, since the tests only start processes and read files.
QTEST_GUILESS_MAIN(TestIrlogDoctor)
#include "tst_irlogdoctor.moc"

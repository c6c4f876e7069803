// The hidraw probe behind the log of a start without cable: which nodes of
// a fake sysfs tree carry the cable's ids, and what the log says of them.

#include "hidrawprobe.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// The ids that find() and explainMissing() are asked for below. kCable's HID_ID and MODALIAS lines
// carry this same pair; kMouse carries another.
constexpr ushort Vendor = 0x1A86;
constexpr ushort Product = 0xE429;

// A fake /sys/class/hidraw and /dev beside each other.
struct FakeTree
{
    // Holds the whole tree. sys() and dev() are paths inside it, so each test's tree is removed
    // when its FakeTree goes out of scope.
    QTemporaryDir dir;
    QString sys() const { return dir.filePath(QStringLiteral("sys")); }
    QString dev() const { return dir.filePath(QStringLiteral("dev")); }

    // Writes sys/<name>/device/uevent with the given text and, unless withDevice is false, an
    // empty file dev/<name> that stands for the device node. The dev directory is made even when
    // no node file goes into it. A failing QVERIFY here records the failure but returns only from
    // node, and the calling test goes on.
    void node(const QString &name, const QByteArray &uevent, bool withDevice = true)
    {
        QDir().mkpath(sys() + "/" + name + "/device");
        QFile f(sys() + "/" + name + "/device/uevent");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(uevent);
        f.close();
        QDir().mkpath(dev());
        if (withDevice) {
            QFile d(dev() + "/" + name);
            QVERIFY(d.open(QIODevice::WriteOnly));
        }
    }
};

const QByteArray kCable = "DRIVER=hid-generic\nHID_ID=0003:00001A86:0000E429\n"
                          "HID_NAME=WCH.CN USB HID\nMODALIAS=hid:b0003g0001v00001A86p0000E429\n";
const QByteArray kMouse = "DRIVER=hid-generic\nHID_ID=0003:0000046D:0000C077\n";

} // namespace

class TestHidrawProbe : public QObject
{
    Q_OBJECT
private slots:
    void parseHidId_data();
    void parseHidId();
    void findsOnlyTheCable();
    void findAllReadsIdentity();
    void explainsPermission();
    void explainsAbsence();
    void realPermissionCheck();
};

// Each row gives a uevent text, whether parsing should succeed, and the ids it should yield.
// Mixed-case hex and a bus other than 0003 are accepted. A missing HID_ID line, a line with only
// two fields, a non-hex digit, an id above 0xFFFF (00011A86) and empty input are all refused.
void TestHidrawProbe::parseHidId_data()
{
    QTest::addColumn<QByteArray>("uevent");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("vendor");
    QTest::addColumn<int>("product");
    QTest::newRow("cable") << kCable << true << 0x1A86 << 0xE429;
    QTest::newRow("lower case") << QByteArray("HID_ID=0003:00001a86:0000e429") << true << 0x1A86
                                << 0xE429;
    QTest::newRow("bluetooth bus")
        << QByteArray("HID_ID=0005:0000046D:0000B01A\n") << true << 0x046D << 0xB01A;
    QTest::newRow("no id") << QByteArray("DRIVER=hid-generic\n") << false << 0 << 0;
    QTest::newRow("two fields") << QByteArray("HID_ID=0003:00001A86\n") << false << 0 << 0;
    QTest::newRow("not hex") << QByteArray("HID_ID=0003:0000ZZZZ:0000E429\n") << false << 0 << 0;
    QTest::newRow("too large") << QByteArray("HID_ID=0003:00011A86:0000E429\n") << false << 0 << 0;
    QTest::newRow("empty") << QByteArray() << false << 0 << 0;
}

void TestHidrawProbe::parseHidId()
{
    QFETCH(QByteArray, uevent);
    QFETCH(bool, ok);
    QFETCH(int, vendor);
    QFETCH(int, product);
    // Both outputs start at zero and are compared only when parsing should succeed, so nothing is
    // asserted about what a failed parse leaves in them.
    ushort v = 0;
    ushort p = 0;
    QCOMPARE(HidrawProbe::parseHidId(uevent, &v, &p), ok);
    if (ok) {
        QCOMPARE(int(v), vendor);
        QCOMPARE(int(p), product);
    }
}

void TestHidrawProbe::findsOnlyTheCable()
{
    // The mouse has other ids and hidraw7's text holds no HID_ID, so only hidraw2 and hidraw5 are
    // expected, in that order.
    FakeTree t;
    t.node("hidraw0", kMouse);
    t.node("hidraw2", kCable);
    t.node("hidraw5", kCable, false); // device node gone
    t.node("hidraw7", "garbage\x01\x02");
    HidrawProbe probe(t.sys(), t.dev());
    // The stub says yes to every path. hidraw5 still comes back not accessible, which shows that a
    // node without a device file is reported inaccessible whatever the check says.
    probe.setAccessCheck([](const QString &) { return true; });
    const QList<HidrawProbe::Node> nodes = probe.find(Vendor, Product);
    QCOMPARE(nodes.size(), 2);
    QCOMPARE(nodes[0].name, QStringLiteral("hidraw2"));
    QCOMPARE(nodes[0].devicePath, t.dev() + "/hidraw2");
    QVERIFY(nodes[0].present && nodes[0].accessible);
    QCOMPARE(nodes[1].name, QStringLiteral("hidraw5"));
    QVERIFY(!nodes[1].present && !nodes[1].accessible);
}

// Every node with ids, each with its own name and serial: a name or serial
// read from the wrong node would send the doctor to the wrong cable.
void TestHidrawProbe::findAllReadsIdentity()
{
    FakeTree t;
    t.node("hidraw0", kMouse);
    t.node("hidraw1", "HID_ID=0003:00001A86:0000E008\nHID_NAME=WCH USB to Serial\n"
                      "HID_UNIQ=C-17\n");
    t.node("hidraw2", kCable + "HID_UNIQ=M-42\n");
    t.node("hidraw3", "HID_NAME=no ids\n");
    HidrawProbe probe(t.sys(), t.dev());
    // Only hidraw1's path passes. hidraw2 is therefore present but not accessible, which ties each
    // node's access to its own device path.
    probe.setAccessCheck([](const QString &path) { return path.endsWith("hidraw1"); });
    const QList<HidrawProbe::Node> nodes = probe.findAll();
    // findAll ignores the ids and drops only hidraw3, which has no HID_ID. The mouse has no
    // HID_NAME line, so its hidName stays empty.
    QCOMPARE(nodes.size(), 3);
    QCOMPARE(nodes[0].vendorId, ushort(0x046D));
    QCOMPARE(nodes[0].hidName, QString());
    QCOMPARE(nodes[1].productId, ushort(0xE008));
    QCOMPARE(nodes[1].hidName, QStringLiteral("WCH USB to Serial"));
    QCOMPARE(nodes[1].serial, QStringLiteral("C-17"));
    QVERIFY(nodes[1].accessible);
    QCOMPARE(nodes[2].productId, Product);
    QCOMPARE(nodes[2].hidName, QStringLiteral("WCH.CN USB HID"));
    QCOMPARE(nodes[2].serial, QStringLiteral("M-42"));
    QVERIFY(nodes[2].present && !nodes[2].accessible);
}

void TestHidrawProbe::explainsPermission()
{
    FakeTree t;
    t.node("hidraw0", kMouse);
    t.node("hidraw3", kCable);
    HidrawProbe probe(t.sys(), t.dev());
    QStringList checked;
    // Every path the probe checks is recorded. Each check is refused, so the cable node can only
    // be explained as lacking permission.
    probe.setAccessCheck([&checked](const QString &path) {
        checked << path;
        return false;
    });
    // On every platform the first line names both ids in hex with a 0x prefix. The path and
    // permission wording of the second line are checked only on Linux.
    const QStringList lines = probe.explainMissing(Vendor, Product);
    QVERIFY(lines.value(0).contains("vendor id 0x1A86"));
    QVERIFY(lines.value(0).contains("product id 0xE429"));
#ifdef Q_OS_LINUX
    QCOMPARE(checked, QStringList{t.dev() + "/hidraw3"}); // the mouse is not looked at
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[1].contains(t.dev() + "/hidraw3") && lines[1].contains("permission"),
             qPrintable(lines[1]));
#endif
}

void TestHidrawProbe::explainsAbsence()
{
    FakeTree t;
    t.node("hidraw0", kMouse);
    // Only the mouse matches nothing, so on Linux the second line reports the cable as not plugged
    // in.
    const QStringList lines = HidrawProbe(t.sys(), t.dev()).explainMissing(Vendor, Product);
#ifdef Q_OS_LINUX
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[1].contains("not plugged in"), qPrintable(lines[1]));
#endif
    // Without a sysfs tree at all the ids are still named.
    const QStringList none =
        HidrawProbe(t.dir.filePath("nothing"), t.dev()).explainMissing(Vendor, Product);
    QVERIFY(none.value(0).contains("0x1A86") && none.value(0).contains("0xE429"));
}

void TestHidrawProbe::realPermissionCheck()
{
#ifdef Q_OS_UNIX
    // Permission bits do not stop root from opening a file, so both nodes would come out
    // accessible.
    if (::geteuid() == 0)
        QSKIP("root may open any node");
    FakeTree t;
    t.node("hidraw1", kCable);
    t.node("hidraw4", kCable);
    // This leaves hidraw1 readable by its owner only. The default check, with no setAccessCheck,
    // must count that as not accessible, while hidraw4 keeps the permissions it was created with.
    QVERIFY(QFile::setPermissions(t.dev() + "/hidraw1", QFileDevice::ReadOwner));
    const QList<HidrawProbe::Node> nodes = HidrawProbe(t.sys(), t.dev()).find(Vendor, Product);
    QCOMPARE(nodes.size(), 2);
    QVERIFY(nodes[0].present && !nodes[0].accessible);
    QVERIFY(nodes[1].present && nodes[1].accessible);
#else
    QSKIP("hidraw nodes are Linux only");
#endif
}

// The probe needs no widgets, so the test runs under a QCoreApplication.
QTEST_GUILESS_MAIN(TestHidrawProbe)
#include "tst_hidrawprobe.moc"

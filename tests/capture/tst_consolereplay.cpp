// irconsole --replay: a capture of the console cable, played through the
// capture player, is found as the "USB to Serial" cable, connected with its
// feature report, and its reports are assembled and decoded as the live
// cable's are.

#include "captureplayer.h"
#include "capturewriter.h"
#include "consoletestform.h"
#include "virtualhidbus.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int WaitMs = 30000;

// Two frames of the console tester, each in reports of 7, 7, 7 and 1 serial
// bytes (the low four bits of byte 0 count them) and one empty report.
const QList<QByteArray> Reports = {
    QByteArray::fromHex("F700000000000000"), QByteArray::fromHex("F700000006BFD7B5"),
    QByteArray::fromHex("F70000000000000D"), QByteArray::fromHex("F10A000000000000"),
    QByteArray::fromHex("F000000000000000"), QByteArray::fromHex("F700000000000000"),
    QByteArray::fromHex("F700000006BFD7B5"), QByteArray::fromHex("F70000000000000D"),
    QByteArray::fromHex("F10A000000000000"), QByteArray::fromHex("F000000000000000")};
const QString Frame1905 = QStringLiteral("0000000000000000000006BFD7B50000000000000D0A");

} // namespace

class TestConsoleReplay : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { VirtualHidBus::instance().detachAll(); }
    void captureDrivesTheForm();
};

void TestConsoleReplay::captureDrivesTheForm()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("console.pcap"));
    {
        CaptureWriter writer;
        QVERIFY(writer.open(path));
        UsbAddress address;
        const qint64 start = 1700000000000000;
        writer.writeDeviceDescriptor(start, address, 0x1A86, 0xE008);
        const unsigned char feature[10] = {0x00, 0x60, 0x09, 0, 0, 0x03, 0, 0, 0, 0};
        writer.writeFeatureReport(start, address, feature, sizeof feature);
        for (int i = 0; i < Reports.size(); ++i)
            writer.writeInputReport(start + (i + 1) * 4000, address,
                                    reinterpret_cast<const unsigned char *>(Reports[i].data()), 8);
        QVERIFY(writer.close());
    }
    QString error;
    auto player = CapturePlayer::plugIn(path, &error);
    QVERIFY2(player, qPrintable(error));
    QCOMPARE(player->kind(), TesterKind::Console);
    QCOMPARE(player->record().product, QStringLiteral("USB to Serial"));

    ConsoleTestForm form;
    form.decimalSeparator = QStringLiteral(".");
    QSignalSpy decoded(&form, &TFrmTest::frameDecoded);
    form.Panel2Click();
    QVERIFY(form.isConnected());
    // The form configures the cable as it would a real one.
    QCOMPARE(player->featureReports().size(), 1);
    QCOMPARE(player->featureReports().first().toHex(), QByteArray("00600900000300000000"));
    QTRY_COMPARE_WITH_TIMEOUT(decoded.count(), 2, WaitMs);
    QCOMPARE(decoded.at(0).at(0).toString(), Frame1905);
    QCOMPARE(decoded.at(1).at(0).toString(), Frame1905);
    QCOMPARE(form.readingValue, QStringLiteral("19.05"));
}

QTEST_MAIN(TestConsoleReplay)
#include "tst_consolereplay.moc"

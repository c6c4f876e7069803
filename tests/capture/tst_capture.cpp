// The capture library: hand-made usbmon, USBPcap, pcapng and big-endian
// captures from literal bytes; damaged and foreign files; the writer's
// packets checked byte by byte and read by tshark; the HID layer's tap; the
// player that feeds a capture to a virtual cable.

#include "captureplayer.h"
#include "capturereader.h"
#include "capturetap.h"
#include "capturewriter.h"
#include "replayclock.h"
#include "hidlayer.h"
#include "usbpacket.h"
#include "virtualhidbus.h"
#include "virtualmetercable.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>

namespace {

// Strips the spaces before decoding, so the hex literals in this file can be grouped by field for
// reading.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// --- pcap framing, little-endian unless said otherwise ---

QByteArray pcapHeader(int linkType)
{
    // magic, version 2.4, zone, sigfigs, snaplen 65535, link type
    QByteArray h = hex("d4c3b2a1 0200 0400 00000000 00000000 ffff0000");
    // Appends the link type as four little-endian bytes after the 20 bytes of fixed fields, giving
    // the 24-byte file header. For example, 189 becomes bd 00 00 00, which is why the writer test
    // reads the link type at offset 20.
    for (int i = 0; i < 4; ++i)
        h += char((linkType >> (8 * i)) & 0xFF);
    return h;
}

// Writes v least significant byte first. For example, 72 becomes 48 00 00 00, as the writer test
// expects for a 72-byte record.
QByteArray le32(quint32 v)
{
    QByteArray b;
    for (int i = 0; i < 4; ++i)
        b += char((v >> (8 * i)) & 0xFF);
    return b;
}

// Builds the 16-byte record header (seconds, microseconds, captured length, original length) and
// then the packet. Both lengths are the packet size, so no record is marked as cut short.
QByteArray pcapRecord(quint32 sec, quint32 usec, const QByteArray &packet)
{
    return le32(sec) + le32(usec) + le32(quint32(packet.size())) + le32(quint32(packet.size())) +
           packet;
}

// --- usbmon packets (48-byte header, link type 189; 220 adds 16 bytes) ---

// GET_DESCRIPTOR(device) answer of 1A86:E429 on bus 3, device 7.
const char *const MonDescriptorMeter =
    "0100000000000000 43 02 80 07 0300 2d 00 1000000000000000 20000000 00000000"
    " 12000000 12000000 0000000000000000"
    " 120100020000004086 1a29e4 0001 0102 0001";
// The same exchange for a mouse (046D:C077) on bus 3, device 5.
const char *const MonDescriptorMouse =
    "0200000000000000 43 02 80 05 0300 2d 00 1000000000000000 20000000 00000000"
    " 12000000 12000000 0000000000000000"
    " 12010002000000086d 0477c0 0001 0102 0001";
// Interrupt-IN completion, bus 3 device 7 endpoint 0x81, 8 data bytes,
// captured at 16 s 32 us (the data follows in the rows).
const char *const MonInterruptIn7 =
    "0300000000000000 43 01 81 07 0300 2d 00 1000000000000000 20000000 00000000"
    " 08000000 08000000 0000000000000000";
// The submission of that transfer: no data.
const char *const MonSubmitIn7 =
    "0300000000000000 53 01 81 07 0300 2d 3c 1000000000000000 20000000 8dffffff"
    " 08000000 00000000 0000000000000000";
// A mouse report: bus 3 device 5, 4 bytes.
const char *const MonInterruptIn5 =
    "0400000000000000 43 01 81 05 0300 2d 00 1100000000000000 00000000 00000000"
    " 04000000 04000000 0000000000000000";
// The 16 bytes link type 220 adds: interval 1, start frame, flags, ndesc.
const char *const MonMmappedTail = "01000000 00000000 00000000 00000000";

// --- USBPcap packets (27-byte header, 28 for control) ---

// Device descriptor answer of 1A86:E429, bus 1 device 4, stage "complete".
const char *const PcapDescriptorMeter =
    "1c00 0100000000000000 00000000 0b00 01 0100 0400 80 02 12000000 03"
    " 120110010000000886 1a29e4 0001 0102 0001";
// Interrupt-IN completion (PDO to FDO), bus 1 device 4, endpoint 0x81, 8 bytes.
const char *const PcapInterruptIn =
    "1b00 0200000000000000 00000000 0900 01 0100 0400 81 01 08000000";
// The same transfer going down (FDO to PDO): the request, not a report.
const char *const PcapInterruptRequest =
    "1b00 0200000000000000 00000000 0900 00 0100 0400 81 01 00000000";

// ReportA and ReportB are the two input reports every hand-made meter capture carries. They are
// expected back in this order at 16 s 32 us and 17 s 40 us.
const QByteArray ReportA = hex("05abcd0010020011");
const QByteArray ReportB = hex("0300a1a2a3000000");

// Six records: mouse descriptor, meter descriptor, the meter's submission (no data), ReportA, a
// mouse report, ReportB. The reader has to pick device 7 and skip the submission and the mouse's
// report, leaving two reports at 16000032 and 17000040 us.
QByteArray usbmon189Capture()
{
    return pcapHeader(189) + pcapRecord(16, 1, hex(MonDescriptorMouse)) +
           pcapRecord(16, 2, hex(MonDescriptorMeter)) + pcapRecord(16, 31, hex(MonSubmitIn7)) +
           pcapRecord(16, 32, hex(MonInterruptIn7) + ReportA) +
           pcapRecord(17, 0, hex(MonInterruptIn5) + hex("01020304")) +
           pcapRecord(17, 40, hex(MonInterruptIn7) + ReportB);
}

// A 64-byte meter report, as a cable sends it.
QByteArray meterReport(quint8 count, quint8 fill)
{
    // Every byte is the fill value except byte 0, which carries the count. For example,
    // meterReport(5, 0x11) is 05 followed by 63 bytes of 11.
    QByteArray r(64, char(fill));
    r[0] = char(count);
    return r;
}

// Each packet is the 48-byte usbmon header, the 16-byte tail of link type 220 and 64 data bytes.
// With no descriptor the device stays unidentified, yet it is still taken as the meter.
QByteArray usbmon220WithoutDescriptor()
{
    // 64-byte reports and no descriptor: the size tells the meter's cable.
    const QByteArray head =
        hex("0300000000000000 43 01 81 07 0300 2d 00 1000000000000000 20000000 00000000"
            " 40000000 40000000 0000000000000000");
    return pcapHeader(220) + pcapRecord(16, 32, head + hex(MonMmappedTail) + meterReport(5, 0x11)) +
           pcapRecord(17, 40, head + hex(MonMmappedTail) + meterReport(6, 0x22));
}

// USBPcap records carry the meter on device 4. The request going down carries no report, so only
// the two completions count.
QByteArray usbPcapCapture()
{
    return pcapHeader(249) + pcapRecord(16, 2, hex(PcapDescriptorMeter)) +
           pcapRecord(16, 31, hex(PcapInterruptRequest)) +
           pcapRecord(16, 32, hex(PcapInterruptIn) + ReportA) +
           pcapRecord(17, 40, hex(PcapInterruptIn) + ReportB);
}

// The default times match the pcap captures. The overflow row instead passes 10^15 us and the
// largest 64-bit tick count.
QByteArray pcapngCapture(quint64 timeA = 16000032, quint64 timeB = 17000040)
{
    // Section header, one interface of link type 189, two enhanced packets
    // (timestamps in microseconds, by default 16 s 32 us and 17 s 40 us).
    auto epb = [](quint64 us, const QByteArray &packet) {
        QByteArray padded = packet;
        // pcapng blocks end on a 4-byte boundary. The data is padded, but both lengths in the
        // block still give the unpadded size.
        while (padded.size() % 4)
            padded += '\0';
        const quint32 length = quint32(32 + padded.size());
        return le32(6) + le32(length) + le32(0) + le32(quint32(us >> 32)) +
               le32(quint32(us & 0xFFFFFFFF)) + le32(quint32(packet.size())) +
               le32(quint32(packet.size())) + padded + le32(length);
    };
    // The section header block and the interface description block come first, each repeating its
    // total length at its end. The three enhanced packet blocks that follow all name interface 0.
    return hex("0a0d0d0a 1c000000 4d3c2b1a 0100 0000 ffffffffffffffff 1c000000") +
           hex("01000000 14000000 bd00 0000 ffff0000 14000000") +
           epb(16000002, hex(MonDescriptorMeter)) + epb(timeA, hex(MonInterruptIn7) + ReportA) +
           epb(timeB, hex(MonInterruptIn7) + ReportB);
}

// The magic stored in big-endian order is what tells the reader to swap. The usbmon header fields
// of each packet are big-endian too, so the packet parser has to swap them as well.
QByteArray bigEndianUsbmonCapture()
{
    // Written on a big-endian machine: file and usbmon headers in that order.
    const QByteArray header = hex("a1b2c3d4 0002 0004 00000000 00000000 0000ffff 000000bd");
    const QByteArray descriptor =
        hex("0000000000000001 43 02 80 07 0003 2d 00 0000000000000010 00000020 00000000"
            " 00000012 00000012 0000000000000000"
            " 120100020000004086 1a29e4 0001 0102 0001");
    const QByteArray in =
        hex("0000000000000003 43 01 81 07 0003 2d 00 0000000000000010 00000020 00000000"
            " 00000008 00000008 0000000000000000");
    // Same layout as pcapRecord, with each 32-bit field written most significant byte first.
    auto record = [](quint32 sec, quint32 usec, const QByteArray &p) {
        auto be = [](quint32 v) {
            const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
            return QByteArray(bytes, 4);
        };
        return be(sec) + be(usec) + be(quint32(p.size())) + be(quint32(p.size())) + p;
    };
    return header + record(16, 2, descriptor) + record(16, 32, in + ReportA) +
           record(17, 40, in + ReportB);
}

// Reads until next() returns false. That happens both at the end and on a fault, so callers check
// hasError() afterwards.
QList<CapturedReport> readAll(CaptureReader &reader)
{
    QList<CapturedReport> reports;
    CapturedReport report;
    while (reader.next(report))
        reports << report;
    return reports;
}

// Returns false if the file cannot be opened or the write is short. The file is closed when f goes
// out of scope.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Open file descriptors of this process.
int openFileCount()
{
    // Counts the entries under /proc/self/fd, so this is Linux only. Callers compare two counts,
    // so any fixed offset cancels out.
    return QDir(QStringLiteral("/proc/self/fd"))
        .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
        .size();
}

} // namespace

// Each slot with a _data twin runs once for every row that twin adds, and the QFETCH calls read
// that row's columns.
class TestCapture : public QObject
{
    Q_OBJECT
private slots:
    void readsHandMadeCaptures_data();
    void readsHandMadeCaptures();
    void faultsAreNamedAndKeepWhatCameBefore_data();
    void faultsAreNamedAndKeepWhatCameBefore();
    void parserNeverReadsPastThePacket_data();
    void parserNeverReadsPastThePacket();
    void writerPacketsHaveTheUsbmonLayout();
    void writerRoundTripsReportsAndTimes();
    void tsharkSeesTheReports();
    void unwritableCaptureIsAnError();
    void tapCapturesTheChosenDevice();
    void busAddressFromSysfs_data();
    void busAddressFromSysfs();
    void playerFeedsAVirtualCable();
    void replayOffsetsStayInRange_data();
    void replayOffsetsStayInRange();
};

// Each row is a whole capture, the reports and times in microseconds expected from it, whether a
// descriptor named the cable, and the device number the reader should settle on.
void TestCapture::readsHandMadeCaptures_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QList<QByteArray>>("reports");
    QTest::addColumn<QList<qint64>>("times");
    QTest::addColumn<bool>("identified");
    QTest::addColumn<int>("device");

    const QList<QByteArray> ab = {ReportA, ReportB};
    const QList<qint64> abTimes = {16000032, 17000040};
    QTest::newRow("usbmon 189, a mouse beside the meter")
        << usbmon189Capture() << ab << abTimes << true << 7;
    // Unidentified, yet still of kind Meter on device 7; only the vendor and product checks are
    // left out for this row.
    QTest::newRow("usbmon 220, no descriptor")
        << usbmon220WithoutDescriptor()
        << QList<QByteArray>{meterReport(5, 0x11), meterReport(6, 0x22)} << abTimes << false << 7;
    // USBPcap numbers the meter as device 4 on bus 1, unlike the usbmon captures' device 7.
    QTest::newRow("USBPcap 249") << usbPcapCapture() << ab << abTimes << true << 4;
    QTest::newRow("pcapng, usbmon 189") << pcapngCapture() << ab << abTimes << true << 7;
    QTest::newRow("pcap written big-endian")
        << bigEndianUsbmonCapture() << ab << abTimes << true << 7;
    // pcapng counts 64-bit ticks: 2^64 - 1 us is about 18 million million
    // seconds, more microseconds than an int64 holds. Such a time is held at
    // the end of the range instead of wrapping.
    const qint64 end = std::numeric_limits<qint64>::max();
    // The first packet's time of 10^15 us fits and passes through unchanged. Only the second one
    // is held at the end of the range.
    QTest::newRow("pcapng, a time past the range")
        << pcapngCapture(1000000000000000, ~quint64(0)) << ab
        << QList<qint64>{1000000000000000, end} << true << 7;
}

// Opens the capture from memory and checks the device chosen during opening. It then checks the
// report count against the reports actually read, and finally rewinds for a second pass.
void TestCapture::readsHandMadeCaptures()
{
    QFETCH(QByteArray, file);
    QFETCH(QList<QByteArray>, reports);
    QFETCH(QList<qint64>, times);
    QFETCH(bool, identified);
    QFETCH(int, device);

    CaptureReader reader;
    QVERIFY2(reader.openData(file, QStringLiteral("hand.pcap")), qPrintable(reader.errorString()));
    QCOMPARE(reader.device().kind, TesterKind::Meter);
    QCOMPARE(reader.device().identified, identified);
    QCOMPARE(int(reader.device().device), device);
    if (identified) {
        QCOMPARE(reader.device().vendorId, quint16(0x1A86));
        QCOMPARE(reader.device().productId, quint16(0xE429));
    }
    // The count is known before any report is read, so opening scans the whole capture. The fuzz
    // target traps when the scan and the reading disagree.
    QCOMPARE(reader.reportCount(), qint64(reports.size()));
    const QList<CapturedReport> got = readAll(reader);
    QCOMPARE(got.size(), reports.size());
    for (int i = 0; i < got.size(); ++i) {
        QCOMPARE(got[i].data.toHex(), reports[i].toHex());
        QCOMPARE(got[i].timeUs, times[i]);
    }
    // Reading to the end of a whole capture does not set an error.
    QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
    // A second pass gives the same reports.
    QVERIFY(reader.rewind());
    // After rewind the same number of reports comes back, so rewinding restarts from the first
    // packet rather than from where the scan stopped.
    QCOMPARE(readAll(reader).size(), reports.size());
}

// reportsBefore is how many reports can still be read before the fault. An empty fault means the
// file must read without an error.
void TestCapture::faultsAreNamedAndKeepWhatCameBefore_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<int>("reportsBefore");
    QTest::addColumn<QString>("fault");

    // Cutting 3 bytes off the sixth record leaves records 1 to 5 whole. ReportA from record 4 is
    // therefore read and the mouse report in record 5 skipped, so the fault names packet 5 as the
    // last good one and the file still opens.
    const QByteArray whole = usbmon189Capture();
    // Cut inside the last packet: its record header promises more bytes.
    QTest::newRow("truncated in the last packet")
        << whole.left(whole.size() - 3) << true << 1 << QStringLiteral("damaged after packet 5");
    // Cut inside the record header of the fourth packet.
    const int fourth = 24 + (16 + 66) + (16 + 66) + (16 + 48) + 6;
    // The offset is the 24-byte file header, two descriptor records of 16 + 66 (48 + 18) bytes and
    // the 16 + 48 submission record, then 6 bytes into the fourth record header. That cut removes
    // every meter report, so opening fails.
    QTest::newRow("truncated in a record header")
        << whole.left(fourth) << false << 0 << QStringLiteral("holds no input reports");
    // Both fail at the magic number, before any link type is read.
    QTest::newRow("empty file") << QByteArray() << false << 0
                                << QStringLiteral("not a pcap or pcapng capture");
    QTest::newRow("text file") << QByteArray("time,mode\r\n1,IR\r\n") << false << 0
                               << QStringLiteral("not a pcap or pcapng capture");
    // Link type 1 is refused by number and name, even though its one record is well formed.
    QTest::newRow("ethernet capture")
        << pcapHeader(1) + pcapRecord(1, 0, QByteArray(60, '\x55')) << false << 0
        << QStringLiteral("link type 1 (EN10MB) is not a USB capture");
    // The mouse is identified but is not a tester, and its report is not counted, so nothing is
    // left.
    QTest::newRow("only a mouse") << pcapHeader(189) + pcapRecord(16, 1, hex(MonDescriptorMouse)) +
                                         pcapRecord(17, 0, hex(MonInterruptIn5) + hex("01020304"))
                                  << false << 0
                                  << QStringLiteral("holds no input reports of a tester");
    // A descriptor that names the meter is not enough; at least one input report is required.
    QTest::newRow("a descriptor and no report")
        << pcapHeader(189) + pcapRecord(16, 2, hex(MonDescriptorMeter)) << false << 0
        << QStringLiteral("holds no input reports of a tester");
    // A file header alone, with a valid USB link type.
    QTest::newRow("no packets") << pcapHeader(220) << false << 0
                                << QStringLiteral("holds no input reports of a tester");
    // A header that claims more data than the packet holds is cut to the packet.
    QTest::newRow("header longer than packet")
        << pcapHeader(189) + pcapRecord(16, 2, hex(MonDescriptorMeter)) +
               pcapRecord(16, 32, hex(MonInterruptIn7) + ReportA.left(3))
        << true << 1 << QString();
}

// Writes the bytes to disk so open(path) is used. This way the path prefix of the error and the
// open file descriptors can be checked.
void TestCapture::faultsAreNamedAndKeepWhatCameBefore()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, opens);
    QFETCH(int, reportsBefore);
    QFETCH(QString, fault);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("session.pcap"));
    QVERIFY(writeFile(path, file));
    // Counted after writeFile has closed its own QFile.
    const int filesOpenBefore = openFileCount();
    {
        CaptureReader reader;
        QCOMPARE(reader.open(path), opens);
        // A refused file is closed at once, not only with the reader.
        if (!opens)
            QCOMPARE(openFileCount(), filesOpenBefore);
        // A refused reader yields no reports.
        QCOMPARE(readAll(reader).size(), reportsBefore);
        if (fault.isEmpty()) {
            QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
        } else {
            // Every fault text begins with the path and ": ", before the fault itself.
            QVERIFY2(reader.errorString().startsWith(path + QStringLiteral(": ")),
                     qPrintable(reader.errorString()));
            QVERIFY2(reader.errorString().contains(fault), qPrintable(reader.errorString()));
        }
    }
    // Once the reader is destroyed, the descriptor count is back to where it started for every
    // row, opened or not.
    QCOMPARE(openFileCount(), filesOpenBefore);
}

// The packets have exact lengths. dataLength is the length the parser must report when the packet
// is valid.
void TestCapture::parserNeverReadsPastThePacket_data()
{
    QTest::addColumn<int>("linkType");
    QTest::addColumn<QByteArray>("packet");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("dataLength");

    const QByteArray in = hex(MonInterruptIn7);
    // 47 bytes is one short of the 48-byte usbmon header, so the packet is invalid.
    QTest::newRow("usbmon header one byte short") << 189 << in.left(47) << false << 0;
    // The header promises 8 data bytes but only 2 follow. The length is cut to 2 and the event
    // stays valid.
    QTest::newRow("usbmon len_cap beyond the packet") << 189 << in + ReportA.left(2) << true << 2;
    // A link-type-189 packet read as 220 holds 48 + 8 = 56 bytes, fewer than the 64 header bytes
    // of 220, so it is invalid.
    QTest::newRow("220 needs 64 header bytes") << 220 << in + ReportA << false << 0;
    // Only the first 16 bytes are rewritten, with the transfer type changed; the rest of the
    // header is copied from in, so only that field makes the packet invalid.
    QTest::newRow("usbmon unknown transfer type")
        << 189 << hex("0100000000000000 43 07 81 07 0300 2d 00") + in.mid(16) << false << 0;
    // The first field, the header length, is under the 27-byte minimum, so the packet is rejected
    // even though the bytes are present.
    QTest::newRow("USBPcap header length below 27")
        << 249 << hex("1a00 0200000000000000 00000000 0900 01 0100 0400 81 01 08000000") << false
        << 0;
    // The header length field reaches past the 27 bytes the packet holds.
    QTest::newRow("USBPcap header length beyond packet")
        << 249 << hex("ff00 0200000000000000 00000000 0900 01 0100 0400 81 01 08000000") << false
        << 0;
    // The header promises 8 data bytes but 5 follow. The length is cut to 5, as in the usbmon
    // case.
    QTest::newRow("USBPcap data length beyond packet")
        << 249 << hex(PcapInterruptIn) + ReportA.left(5) << true << 5;
    // A link type outside the three USB ones is never parsed.
    QTest::newRow("other link type") << 1 << in + ReportA << false << 0;
}

// Checks validity and the data length, and that the returned data pointer stays inside the buffer.
void TestCapture::parserNeverReadsPastThePacket()
{
    QFETCH(int, linkType);
    QFETCH(QByteArray, packet);
    QFETCH(bool, valid);
    QFETCH(int, dataLength);
    // An exact-size heap copy: ASan reports any read beyond it.
    std::vector<unsigned char> exact(packet.begin(), packet.end());
    const UsbPacket::Event e = UsbPacket::parse(linkType, exact.data(), exact.size());
    QCOMPARE(e.valid, valid);
    if (valid) {
        QCOMPARE(int(e.length), dataLength);
        // e.data + e.length must not pass the end of the copy; the fuzz target traps on the same
        // condition.
        QVERIFY(e.data + e.length <= exact.data() + exact.size());
    }
}

// Writes one input report and one feature report, then checks fields of the file at fixed offsets.
void TestCapture::writerPacketsHaveTheUsbmonLayout()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("w.pcap"));
    CaptureWriter writer;
    QVERIFY2(writer.open(path), qPrintable(writer.errorString()));
    UsbAddress address;
    address.bus = 2;
    address.device = 9;
    address.inEndpoint = 0x82;
    // The time is 1700000000123456 us, which the record splits into 1700000000 s and 123456 us.
    writer.writeInputReport(1700000000123456, address,
                            reinterpret_cast<const unsigned char *>(ReportA.constData()),
                            size_t(ReportA.size()));
    // Byte 0 is the report id 0; the 9 bytes after it are what the writer should put in the
    // packet.
    const unsigned char feature[10] = {0x00, 0x60, 0x09, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00};
    writer.writeFeatureReport(1700000000200000, address, feature, sizeof feature);
    // close() flushes the buffered packets, so the file is read only after it.
    QVERIFY(writer.close());
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray file = f.readAll();

    // File header: pcap 2.4, link type 220.
    QCOMPARE(file.left(4).toHex(), QByteArray("d4c3b2a1"));
    // Offset 20 holds the link type, 220.
    QCOMPARE(file.mid(20, 4).toHex(), QByteArray("dc000000"));
    // Record 1: 64 + 8 bytes; an interrupt-IN completion on bus 2, device 9,
    // endpoint 0x82, data present, 8 bytes captured, 1700000000 s 123456 us.
    QCOMPARE(file.mid(24 + 8, 8).toHex(), QByteArray("4800000048000000"));
    // Record 1's packet starts at 40, after the 24-byte file header and the 16-byte record header.
    // It is 72 bytes: the 64-byte header and 8 data bytes, matching both lengths checked above.
    const QByteArray p1 = file.mid(40, 72);
    QCOMPARE(p1.mid(8, 8).toHex(), QByteArray("4301820902002d00"));
    // Bytes 16 to 27 of the header hold the timestamp, seconds then microseconds, of the time
    // written above.
    QCOMPARE(p1.mid(16, 12).toHex(), QByteArray("00f153650000000040e20100"));
    // Offset 32 holds the data length and the captured length, both 8 here.
    QCOMPARE(p1.mid(32, 8).toHex(), QByteArray("0800000008000000"));
    // The data starts right after the 64-byte header.
    QCOMPARE(p1.mid(64), ReportA);
    // Record 2: SET_REPORT(feature, id 0) submission with the 9 bytes after the id.
    const QByteArray p2 = file.mid(40 + 72 + 16, 64 + 9);
    QCOMPARE(p2.mid(8, 8).toHex(), QByteArray("5302000902000000"));
    // The setup packet sits at offset 40 of the header.
    QCOMPARE(p2.mid(40, 8).toHex(), QByteArray("2109000300000900"));
    // The data is feature[1..9], the feature report without its leading id byte.
    QCOMPARE(p2.mid(64).toHex(), QByteArray("600900000300000000"));
}

// Writes a descriptor and 50 reports and reads them back, comparing the bytes and the times.
void TestCapture::writerRoundTripsReportsAndTimes()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.pcap"));
    CaptureWriter writer;
    QVERIFY(writer.open(path));
    UsbAddress address;
    writer.writeDeviceDescriptor(1000, address, 0x1A86, 0xE429);
    QList<QByteArray> sent;
    for (int i = 0; i < 50; ++i) {
        // The count byte runs 0 to 49, and the fill byte is the index.
        sent << meterReport(quint8(i % 64), quint8(i));
        // Times step by 997 us, so each report has its own time; the last is 2000 + 49 × 997 =
        // 50853 us.
        writer.writeInputReport(2000 + i * 997, address,
                                reinterpret_cast<const unsigned char *>(sent.last().constData()),
                                64);
    }
    QVERIFY(writer.close());
    // 52 packets: the descriptor exchange is 2 packets, then 50 reports.
    QCOMPARE(writer.packetsWritten(), qint64(52));

    CaptureReader reader;
    QVERIFY2(reader.open(path), qPrintable(reader.errorString()));
    // The descriptor the writer produced is enough for the reader to identify the meter.
    QCOMPARE(reader.device().kind, TesterKind::Meter);
    QVERIFY(reader.device().identified);
    const QList<CapturedReport> got = readAll(reader);
    QCOMPARE(got.size(), sent.size());
    for (int i = 0; i < got.size(); ++i) {
        QCOMPARE(got[i].data, sent[i]);
        QCOMPARE(got[i].timeUs, qint64(2000 + i * 997));
    }
}

void TestCapture::tsharkSeesTheReports()
{
    const QString tshark = QStandardPaths::findExecutable(QStringLiteral("tshark"));
    // An external tool, so its absence skips the test rather than failing it.
    if (tshark.isEmpty())
        QSKIP("tshark is not installed");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.pcap"));
    CaptureWriter writer;
    QVERIFY(writer.open(path));
    UsbAddress address;
    address.bus = 3;
    address.device = 12;
    writer.writeDeviceDescriptor(1000, address, 0x1A86, 0xE429);
    const QList<QByteArray> sent = {meterReport(7, 0xA5), meterReport(63, 0x3C),
                                    meterReport(0, 0x00)};
    for (const QByteArray &r : sent)
        writer.writeInputReport(2000, address, reinterpret_cast<const unsigned char *>(r.data()),
                                64);
    QVERIFY(writer.close());

    QProcess run;
    // With -T fields tshark prints one tab-separated line per packet, holding the listed fields.
    run.start(tshark, {QStringLiteral("-r"), path, QStringLiteral("-T"), QStringLiteral("fields"),
                       QStringLiteral("-e"), QStringLiteral("usb.transfer_type"),
                       QStringLiteral("-e"), QStringLiteral("usb.bus_id"), QStringLiteral("-e"),
                       QStringLiteral("usb.device_address"), QStringLiteral("-e"),
                       QStringLiteral("usb.idVendor"), QStringLiteral("-e"),
                       QStringLiteral("usb.idProduct"), QStringLiteral("-e"),
                       QStringLiteral("usb.capdata")});
    // Waits up to 120 s for tshark to exit.
    QVERIFY2(run.waitForFinished(120000), "tshark did not finish");
    QCOMPARE(run.exitCode(), 0);
    const QList<QByteArray> lines = run.readAllStandardOutput().trimmed().split('\n');
    QCOMPARE(lines.size(), 2 + sent.size());
    // The descriptor answer names the cable.
    QCOMPARE(lines[1].split('\t').mid(0, 5),
             QList<QByteArray>({"0x02", "3", "12", "0x1a86", "0xe429"}));
    for (int i = 0; i < sent.size(); ++i) {
        const QList<QByteArray> fields = lines[2 + i].split('\t');
        // In tshark's usb.transfer_type, 0x01 is interrupt and 0x02 is control.
        QCOMPARE(fields.value(0), QByteArray("0x01"));
        // tshark prints capdata with colons between bytes, so they are removed before comparing.
        QCOMPARE(fields.value(5).replace(":", ""), sent[i].toHex());
    }
}

// Opening fails in a folder that does not exist. A full disk is caught only when the buffered
// packets are flushed at close.
void TestCapture::unwritableCaptureIsAnError()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("missing/folder/c.pcap"));
    CaptureWriter writer;
    QVERIFY(!writer.open(path));
    // The error starts with the path it was given.
    QVERIFY2(writer.errorString().startsWith(path), qPrintable(writer.errorString()));
    // A failed open leaves the writer closed.
    QVERIFY(!writer.isOpen());
    // Writes to /dev/full fail with no space left; the device is only present on Linux-like
    // systems.
    if (QFileInfo::exists(QStringLiteral("/dev/full"))) {
        // A full disk shows when the buffered packets are flushed.
        CaptureWriter full;
        QVERIFY(full.open(QStringLiteral("/dev/full")));
        const QByteArray r = meterReport(1, 1);
        // Ten 64-byte reports stay in the buffer, so no failure shows yet.
        for (int i = 0; i < 10; ++i)
            full.writeInputReport(i, UsbAddress(),
                                  reinterpret_cast<const unsigned char *>(r.constData()), 64);
        QVERIFY(!full.close());
        QVERIFY2(full.errorString().contains(QStringLiteral("could not be written")),
                 qPrintable(full.errorString()));
    }
}

// Installs the tap for one cable's path. It checks that only that cable's reads and feature
// reports reach the capture, and nothing after the tap is removed.
void TestCapture::tapCapturesTheChosenDevice()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tap.pcap"));
    // A second cable whose reports must not appear in the capture.
    auto cable = VirtualMeterCable::plugIn(QStringLiteral("TAP"));
    auto other = VirtualMeterCable::plugIn(QStringLiteral("OTHER"));
    auto writer = std::make_shared<CaptureWriter>();
    QVERIFY(writer->open(path));
    // The tap is installed before either handle is opened. Seven packets are expected in total, so
    // the descriptor exchange is among them.
    HidLayer::setReportTap(std::make_shared<CaptureTap>(writer, cable->path()));

    HidHandle *handle = HidLayer::openPath(cable->path());
    HidHandle *otherHandle = HidLayer::openPath(other->path());
    QVERIFY(handle && otherHandle);
    // Three serial chunks; three reports are read back in the loop below.
    const QList<QByteArray> serial = {hex("abcd000302"), hex("0000"), hex("05")};
    for (const QByteArray &bytes : serial)
        cable->sendSerial(bytes);
    other->sendSerial(hex("eeeeeeee"));
    unsigned char buffer[64];
    QList<QByteArray> read;
    for (int i = 0; i < serial.size(); ++i) {
        const int n = HidLayer::readTimeout(handle, buffer, sizeof buffer, 5000);
        QVERIFY2(n > 0, "a queued report did not arrive");
        read << QByteArray(reinterpret_cast<const char *>(buffer), n);
    }
    // The other cable's report is read while the tap is set, yet it is not written.
    QVERIFY(HidLayer::readTimeout(otherHandle, buffer, sizeof buffer, 5000) > 0);
    const unsigned char feature[3] = {0x00, 0x60, 0x09};
    // The feature report returns its full length of 3 and is captured as 2 packets.
    QCOMPARE(HidLayer::sendFeatureReport(handle, feature, sizeof feature), 3);
    // Removing the tap now keeps the later read out of the capture.
    HidLayer::setReportTap(nullptr);
    // Reads after the tap is gone are not captured.
    cable->sendSerial(hex("99"));
    QVERIFY(HidLayer::readTimeout(handle, buffer, sizeof buffer, 5000) > 0);
    HidLayer::close(handle);
    HidLayer::close(otherHandle);
    VirtualHidBus::instance().detach(cable->path());
    VirtualHidBus::instance().detach(other->path());
    // Closed before counting, so every packet is flushed.
    QVERIFY(writer->close());
    // Descriptor (2 packets), 3 reports, feature report (2 packets).
    QCOMPARE(writer->packetsWritten(), qint64(7));

    CaptureReader reader;
    QVERIFY2(reader.open(path), qPrintable(reader.errorString()));
    QCOMPARE(reader.device().vendorId, quint16(0x1A86));
    QCOMPARE(reader.device().productId, quint16(0xE429));
    const QList<CapturedReport> got = readAll(reader);
    QCOMPARE(got.size(), read.size());
    for (int i = 0; i < got.size(); ++i)
        QCOMPARE(got[i].data, read[i]);
    // Report times do not go backwards.
    QVERIFY(got.first().timeUs <= got.last().timeUs);
}

// The sysfs tree built by the test holds only hidraw3. Rows with other paths get the default
// address of bus 1, device 1, endpoint 0x81 and interface 0, except the virtual path, whose device
// number comes from the path.
void TestCapture::busAddressFromSysfs_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("withEndpoint");
    QTest::addColumn<int>("bus");
    QTest::addColumn<int>("device");
    QTest::addColumn<int>("endpoint");
    QTest::addColumn<int>("interfaceNumber");
    QTest::newRow("hidraw node") << "/dev/hidraw3" << true << 2 << 17 << 0x83 << 1;
    // Without ep_* directories the endpoint falls back to 0x81, while bus, device and interface
    // still come from sysfs.
    QTest::newRow("no endpoint listed") << "/dev/hidraw3" << false << 2 << 17 << 0x81 << 1;
    QTest::newRow("node not in sysfs") << "/dev/hidraw9" << true << 1 << 1 << 0x81 << 0;
    QTest::newRow("virtual device") << "virtual-hid:5" << true << 1 << 5 << 0x81 << 0;
    QTest::newRow("other path") << "/dev/usb/hiddev0" << true << 1 << 1 << 0x81 << 0;
}

// Builds a small sysfs tree under a temporary root and passes that root to addressOf, so the real
// /sys is never read.
void TestCapture::busAddressFromSysfs()
{
    QFETCH(QString, path);
    QFETCH(bool, withEndpoint);
    QFETCH(int, bus);
    QFETCH(int, device);
    QFETCH(int, endpoint);
    QFETCH(int, interfaceNumber);
    // <root>/devices/.../2-4 (USB device) / 2-4:1.1 (interface) / 0003:1A86:E429.0007 (HID)
    QTemporaryDir root;
    const QString usb = root.filePath(QStringLiteral("devices/pci0000:00/usb2/2-4"));
    const QString interface = usb + QStringLiteral("/2-4:1.1");
    const QString hid = interface + QStringLiteral("/0003:1A86:E429.0007");
    QVERIFY(QDir().mkpath(hid));
    QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("class/hidraw/hidraw3"))));
    // hidraw3's device link points at the HID directory. The bus, device and interface files sit
    // in the directories above it.
    QVERIFY(QFile::link(hid, root.filePath(QStringLiteral("class/hidraw/hidraw3/device"))));
    QVERIFY(writeFile(usb + QStringLiteral("/busnum"), "2\n"));
    QVERIFY(writeFile(usb + QStringLiteral("/devnum"), "17\n"));
    // The interface number is written as "01" and must be read as 1.
    QVERIFY(writeFile(interface + QStringLiteral("/bInterfaceNumber"), "01\n"));
    // An interrupt-OUT endpoint first, then the interrupt-IN one.
    for (const auto &ep : {qMakePair(QStringLiteral("ep_02"), QByteArray("02\n")),
                           qMakePair(QStringLiteral("ep_83"), QByteArray("83\n"))}) {
        // With withEndpoint false no ep_* directories are made, so the fallback path is taken.
        if (!withEndpoint)
            break;
        // The OUT endpoint 0x02 is listed first. The expected 0x83 shows the IN endpoint is chosen
        // over it.
        QVERIFY(QDir().mkpath(interface + QLatin1Char('/') + ep.first));
        QVERIFY(
            writeFile(interface + QLatin1Char('/') + ep.first + "/bEndpointAddress", ep.second));
        QVERIFY(writeFile(interface + QLatin1Char('/') + ep.first + "/type", "Interrupt\n"));
    }
    const UsbAddress a = CaptureTap::addressOf(path.toUtf8(), root.path());
    QCOMPARE(int(a.bus), bus);
    QCOMPARE(int(a.device), device);
    QCOMPARE(int(a.inEndpoint), endpoint);
    QCOMPARE(int(a.interfaceNumber), interfaceNumber);
}

// Plays the usbmon capture through a virtual cable and reads the two reports back through the HID
// layer.
void TestCapture::playerFeedsAVirtualCable()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("play.pcap"));
    QVERIFY(writeFile(path, usbmon189Capture()));
    QString error;
    // Recorded 1 s apart; played a hundred times faster.
    auto player = CapturePlayer::plugIn(path, &error, 100.0);
    QVERIFY2(player, qPrintable(error));
    QVERIFY(error.isEmpty());
    QCOMPARE(player->kind(), TesterKind::Meter);
    // The player reports 2: the mouse's report is not counted.
    QCOMPARE(player->reportCount(), qint64(2));
    QCOMPARE(player->record().vendorId, quint16(0x1A86));
    QCOMPARE(player->record().productId, quint16(0xE429));
    // Listed like a cable, so the programs find it the ordinary way.
    bool listed = false;
    // Enumeration by the meter's ids must list the player's path.
    for (const HidDeviceRecord &r : HidLayer::enumerate(0x1A86, 0xE429))
        listed = listed || r.path == player->path();
    QVERIFY(listed);

    HidHandle *handle = HidLayer::openPath(player->path());
    QVERIFY(handle);
    unsigned char buffer[64];
    QList<QByteArray> got;
    QElapsedTimer watchdog;
    watchdog.start();
    // Reads in 100 ms steps until both reports arrive, or 30 s have passed.
    while (got.size() < 2 && watchdog.elapsed() < 30000) {
        const int n = HidLayer::readTimeout(handle, buffer, sizeof buffer, 100);
        if (n > 0)
            got << QByteArray(reinterpret_cast<const char *>(buffer), n);
    }
    HidLayer::close(handle);
    // Detaches the player's path so it is no longer listed on the virtual bus.
    VirtualHidBus::instance().detach(player->path());
    // Both reports arrive, in recorded order and with their bytes unchanged.
    QCOMPARE(got, QList<QByteArray>({ReportA, ReportB}));
}

// Runs the tests without a GUI application. The moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestCapture)
#include "tst_capture.moc"

void TestCapture::replayOffsetsStayInRange_data()
{
    // The offset is (time − first) / speed, for example (17000040 − 16000032) / 1.0 = 1000008 us,
    // and half that at speed 2. It may be negative.
    QTest::addColumn<qint64>("timeUs");
    QTest::addColumn<qint64>("firstUs");
    QTest::addColumn<double>("speed");
    QTest::addColumn<qint64>("offsetUs");

    const qint64 max = std::numeric_limits<qint64>::max();
    const qint64 min = std::numeric_limits<qint64>::min();
    // Rows whose true offset would exceed the limit expect it clamped to ±MaxOffsetUs.
    const qint64 cap = ReplayClock::MaxOffsetUs;
    QTest::newRow("recorded pace") << qint64(17000040) << qint64(16000032) << 1.0
                                   << qint64(1000008);
    QTest::newRow("twice as fast") << qint64(17000040) << qint64(16000032) << 2.0
                                   << qint64(500004);
    // 123 us at a hundredth of the speed becomes 12300 us.
    QTest::newRow("a hundredth") << qint64(1700000000000123) << qint64(1700000000000000) << 0.01
                                 << qint64(12300);
    QTest::newRow("clock stepped back") << qint64(16000000) << qint64(17000000) << 1.0
                                        << qint64(-1000000);
    // Two years is 63072000000000 us, which divided by 0.01 gives 6.3 × 10^15 us. That is above
    // the limit, so the offset is clamped to cap.
    QTest::newRow("slowest, two years on")
        << qint64(1763072000000000) << qint64(1700000000000000) << 0.01 << cap;
    // max − min does not fit in an int64, yet the result is still the clamped maximum.
    QTest::newRow("from the start of the range to its end") << max << min << 1.0 << cap;
    // The opposite direction clamps to −cap, even though the high speed shrinks the offset.
    QTest::newRow("from the end of the range to its start") << min << max << 1000.0 << -cap;
}

void TestCapture::replayOffsetsStayInRange()
{
    QFETCH(qint64, timeUs);
    QFETCH(qint64, firstUs);
    QFETCH(double, speed);
    QFETCH(qint64, offsetUs);
    // Compared exactly, as an integer result in microseconds.
    QCOMPARE(ReplayClock::offsetUs(timeUs, firstUs, speed), offsetUs);
}

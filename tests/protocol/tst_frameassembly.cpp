/*
 * Tests how MyDMM turns a raw serial byte stream into checked frames and routes each frame by
 * type. Bytes go in through feed. Each test then watches four things: the updateLiveData and
 * updateStoreData signals, the last accepted frame, the number of buffered bytes, and the link's
 * counters. Each data-driven slot pairs a _data table with a test that QFETCHes its columns. Every
 * test or row builds its own MyDMM, so no buffered bytes carry over from one case to the next. A
 * stored frame writes a "Stored Data:" debug line when it is decoded, so any test that feeds one
 * registers that line with ignoreMessage before the feed that completes the frame.
 */
#include "framebytes.h"
#include "mydmm.h"
#include "utils.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

// Registers QList<QByteArray> as a metatype so that counters_data can give each row a whole list
// of deliveries.
Q_DECLARE_METATYPE(QList<QByteArray>)

// Cutting the byte stream into checked frames and routing them by type.
class TestFrameAssembly : public QObject
{
    Q_OBJECT
private slots:
    void checksum_data();
    void checksum();
    void minimalFrame_data();
    void minimalFrame();
    void splitAtEveryPosition_data();
    void splitAtEveryPosition();
    void byteByByte();
    void framesInOneDeliveryKeepOrder();
    void recovery_data();
    void recovery();
    void falseSpanHidingRealFrame();
    void junkWithoutHeaderIsBounded();
    void storedFrameIsLogged();
    void unknownModeGivesNothing_data();
    void unknownModeGivesNothing();
    void manyFramesInOneDelivery();
    void counters_data();
    void counters();
};

// The rows trace getCheckSum as an unsigned sum of the first count bytes. FF FF gives 255 + 255 =
// 510. Three bytes of 80 give 3 * 128 = 384, where a signed char would go negative. A count of 2
// over 01 02 03 gives only 1 + 2 = 3. Zero and negative counts both give 0.
void TestFrameAssembly::checksum_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("sum");
    QTest::newRow("FF FF") << hex("FF FF") << 2 << 510;
    QTest::newRow("high bytes are unsigned") << hex("80 80 80") << 3 << 384;
    QTest::newRow("count limits the span") << hex("01 02 03") << 2 << 3;
    QTest::newRow("zero count") << hex("01") << 0 << 0;
    QTest::newRow("negative count") << hex("01") << -1 << 0;
}

void TestFrameAssembly::checksum()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, count);
    QFETCH(int, sum);
    // bytes.data() hands over plain char, so the high-byte row really checks that the sum treats
    // bytes as unsigned.
    QCOMPARE(Utils::getCheckSum(bytes.data(), count), sum);
}

void TestFrameAssembly::minimalFrame_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("accepted");
    // The smallest frame has an empty payload: header, a length of 3, type 05 and a two-byte
    // checksum. The sum of the bytes between the length field and the checksum is just 05, so 00
    // 05 passes and 00 06 is off by one.
    QTest::newRow("checksum 0005") << hex("AB CD 00 03 05 00 05") << true;
    QTest::newRow("checksum 0006") << hex("AB CD 00 03 05 00 06") << false;
}

void TestFrameAssembly::minimalFrame()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, accepted);
    MyDMM link;
    QSignalSpy live(&link, &MyDMM::updateLiveData);
    QSignalSpy stored(&link, &MyDMM::updateStoreData);
    feed(link, bytes);
    // Type 5 is not routed anywhere; a failed frame never becomes the frame.
    QCOMPARE(link.frame(), accepted ? bytes : QByteArray());
    // In both rows nothing stays buffered. The accepted frame is consumed whole, and the rejected
    // bytes after its header hold no further header byte.
    QCOMPARE(link.pendingBytes(), 0);
    QCOMPARE(live.count(), 0);
    QCOMPARE(stored.count(), 0);
}

void TestFrameAssembly::splitAtEveryPosition_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<bool>("isLive");
    QTest::newRow("live IR") << Frames::liveIR() << true;
    QTest::newRow("stored RES") << Frames::storedRES() << false;
}

void TestFrameAssembly::splitAtEveryPosition()
{
    QFETCH(QByteArray, frame);
    QFETCH(bool, isLive);
    // cut runs from 1 to size - 1, so both parts are non-empty. Every split point is tried on a
    // fresh link, including splits inside the header, the length field and the checksum.
    for (int cut = 1; cut < frame.size(); ++cut) {
        MyDMM link;
        QSignalSpy spy(&link, isLive ? &MyDMM::updateLiveData : &MyDMM::updateStoreData);
        feed(link, frame.left(cut));
        // The first part alone never completes the frame, so no record may appear yet.
        QVERIFY2(spy.isEmpty(), qPrintable(QString("cut %1").arg(cut)));
        // The stored frame logs only when the second part completes it, so the expected message is
        // registered just before that feed.
        if (!isLive)
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Stored Data: "));
        feed(link, frame.mid(cut));
        QVERIFY2(spy.count() == 1, qPrintable(QString("cut %1").arg(cut)));
        QCOMPARE(link.frame(), frame);
        QCOMPARE(link.pendingBytes(), 0);
    }
}

void TestFrameAssembly::byteByByte()
{
    MyDMM link;
    QSignalSpy spy(&link, &MyDMM::updateLiveData);
    // Each of the 1 + 1 frames arrives one byte per delivery, so every partial byte must be kept
    // until its frame completes.
    const QByteArray stream = Frames::liveIR() + Frames::liveVOLT();
    for (char c : stream)
        feed(link, QByteArray(1, c));
    QCOMPARE(spy.count(), 2);
}

void TestFrameAssembly::framesInOneDeliveryKeepOrder()
{
    MyDMM link;
    QList<QPair<char, int>> seen;
    // Both lambdas capture seen by reference and append a letter for the signal plus the mode
    // number, in the order the signals are emitted.
    connect(&link, &MyDMM::updateLiveData, this, [&](QSharedPointer<DMMData> d) {
        seen.append({'L', int(d->mode)});
    });
    connect(&link, &MyDMM::updateStoreData, this, [&](QSharedPointer<DMMData> d) {
        seen.append({'S', int(d->mode)});
    });
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Stored Data: "));
    feed(link, Frames::liveVOLT() + Frames::storedRES() + Frames::liveIR());
    // The numbers are the int values of DMMData's mode for VOLT, RES and IR, in the same order the
    // frames sit in the single delivery.
    const QList<QPair<char, int>> expected = {{'L', 6}, {'S', 7}, {'L', 0}};
    QCOMPARE(seen, expected);
}

// Each input holds damage in front of the live IR frame; the frame must be
// decoded in the same delivery.
void TestFrameAssembly::recovery_data()
{
    // Each prefix is a different way of failing to start a frame. The rows cover junk without a
    // full header, a header byte with nothing valid behind it, a bad checksum, lengths of 0 and 2
    // that are below the 3 of the minimal frame, and lengths too large for any frame.
    QTest::addColumn<QByteArray>("prefix");
    QTest::newRow("junk") << hex("00 11 AB 22 CD 33");
    QTest::newRow("lone header byte") << hex("AB");
    QTest::newRow("doubled header byte") << hex("AB AB");
    QTest::newRow("checksum off by one") << hex("AB CD 00 03 05 00 06");
    QTest::newRow("length 0") << hex("AB CD 00 00");
    QTest::newRow("length 2") << hex("AB CD 00 02 77");
    QTest::newRow("length FFFF") << hex("AB CD FF FF 01 02");
    QTest::newRow("length 1021, beyond any frame") << hex("AB CD 03 FD");
    // The same bytes appear as badVolt in counters_data: a complete frame whose checksum fails.
    QTest::newRow("bad frame, then good one")
        << hex("AB CD 00 0B 02 06 00 E6 01 01 00 00 00 00 F1");
}

void TestFrameAssembly::recovery()
{
    QFETCH(QByteArray, prefix);
    MyDMM link;
    QSignalSpy spy(&link, &MyDMM::updateLiveData);
    feed(link, prefix + Frames::liveIR());
    QCOMPARE(spy.count(), 1);
    QCOMPARE(link.frame(), Frames::liveIR());
    // Checking the mode proves the one record came from the IR frame and not from anything in the
    // prefix.
    QCOMPARE(spy.at(0).at(0).value<QSharedPointer<DMMData>>()->mode, DMMData::dmIR);
}

// A false header whose length field is plausible holds assembly back until
// its span has arrived; when its checksum fails, the real frames inside the
// span are still found.
void TestFrameAssembly::falseSpanHidingRealFrame()
{
    MyDMM link;
    QSignalSpy spy(&link, &MyDMM::updateLiveData);
    const QByteArray falseHeader = hex("AB CD 00 40");
    // The length field 00 40 is 64, and 64 plus the 4 header and length bytes gives the 68-byte
    // span.
    feed(link, falseHeader + Frames::liveIR() + Frames::liveVOLT());
    // 4 + 37 + 15 bytes: the false span of 68 bytes is not complete yet.
    QCOMPARE(spy.count(), 0);
    // 56 bytes plus 20 zeros makes 76, which is at least 68, so the false span is complete. Its
    // checksum fails, and scanning resumes inside it, where the IR and VOLT frames are found in
    // order.
    feed(link, QByteArray(20, '\x00'));
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(0).at(0).value<QSharedPointer<DMMData>>()->mode, DMMData::dmIR);
    QCOMPARE(spy.at(1).at(0).value<QSharedPointer<DMMData>>()->mode, DMMData::dmVOLT);
}

void TestFrameAssembly::junkWithoutHeaderIsBounded()
{
    MyDMM link;
    QSignalSpy spy(&link, &MyDMM::updateLiveData);
    // 100000 bytes of 5A contain no header byte at all, so every one is dropped rather than
    // buffered.
    QByteArray junk(100000, '\x5A');
    feed(link, junk);
    QCOMPARE(link.pendingBytes(), 0);

    // A trailing header byte is kept: it may be the start of a frame.
    junk.append(char(0xAB));
    // The whole 100001 bytes are fed again, and only the final AB survives.
    feed(link, junk);
    QCOMPARE(link.pendingBytes(), 1);
    // The rest of the IR frame from its second byte on completes the frame that the kept AB
    // started.
    feed(link, Frames::liveIR().mid(1));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(link.pendingBytes(), 0);
}

void TestFrameAssembly::storedFrameIsLogged()
{
    MyDMM link;
    QSignalSpy spy(&link, &MyDMM::updateStoreData);
    // The pattern fixes the log format: the frame as lowercase, space-separated hex, then exactly
    // 32 dashes at the end of the line.
    QTest::ignoreMessage(QtDebugMsg,
                         QRegularExpression("^Stored Data: ab cd 00 0b 03 07 .*01 08-{32}$"));
    feed(link, Frames::storedRES());
    QCOMPARE(spy.count(), 1);
}

void TestFrameAssembly::unknownModeGivesNothing_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::newRow("live mode 8") << hex("AB CD 00 0B 02 08 00 E6 01 01 00 00 00 00 F2");
    QTest::newRow("live mode 255") << hex("AB CD 00 0B 02 FF 00 E6 01 01 00 00 00 01 E9");
    QTest::newRow("stored mode 8") << hex("AB CD 00 09 03 08 00 64 01 01 00 00 71");
    QTest::newRow("stored mode 255") << hex("AB CD 00 09 03 FF 00 64 01 01 00 01 68");
}

void TestFrameAssembly::unknownModeGivesNothing()
{
    QFETCH(QByteArray, frame);
    MyDMM link;
    QSignalSpy live(&link, &MyDMM::updateLiveData);
    QSignalSpy stored(&link, &MyDMM::updateStoreData);
    // Byte 4 is the frame type. Type 3 takes the stored path, which logs the frame even when its
    // mode is unknown.
    if (frame.at(4) == 3)
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Stored Data: "));
    feed(link, frame);
    QCOMPARE(link.frame(), frame); // the frame itself was accepted
    // An accepted frame with mode 8 or 255 yields no record on either signal.
    QCOMPARE(live.count(), 0);
    QCOMPARE(stored.count(), 0);
}

void TestFrameAssembly::manyFramesInOneDelivery()
{
    MyDMM link;
    QSignalSpy spy(&link, &MyDMM::updateLiveData);
    QByteArray stream;
    // 2000 whole frames alternate VOLT and IR, followed by the first 10 bytes of another IR frame.
    // All of them arrive in one delivery.
    for (int i = 0; i < 2000; ++i)
        stream += (i % 2) ? Frames::liveIR() : Frames::liveVOLT();
    stream += Frames::liveIR().left(10);
    feed(link, stream);
    QCOMPARE(spy.count(), 2000);
    // All 2000 frames are decoded in that one call, and only the 10 bytes of the unfinished frame
    // remain buffered.
    QCOMPARE(link.pendingBytes(), 10);
}

// The counters the logger shows: a run of skipped bytes is one
// resynchronisation however many deliveries it spans; a failed checksum is
// counted once and the skip after it is the same resynchronisation; bytes
// waiting for the rest of a frame are no loss at all.
void TestFrameAssembly::counters_data()
{
    // Each row lists the deliveries to feed in turn, plus the expected number of accepted frames,
    // checksum failures and resynchronisations.
    QTest::addColumn<QList<QByteArray>>("deliveries");
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("checksumErrors");
    QTest::addColumn<int>("resyncs");
    const QByteArray ir = Frames::liveIR();
    const QByteArray volt = Frames::liveVOLT();
    const QByteArray badVolt = hex("AB CD 00 0B 02 06 00 E6 01 01 00 00 00 00 F1");
    QTest::newRow("two clean frames") << QList<QByteArray>{ir + volt} << 2 << 0 << 0;
    QTest::newRow("frame in three deliveries")
        << QList<QByteArray>{ir.left(3), ir.mid(3, 10), ir.mid(13)} << 1 << 0 << 0;
    QTest::newRow("junk before a frame")
        << QList<QByteArray>{hex("00 11 22") + volt} << 1 << 0 << 1;
    QTest::newRow("junk over two deliveries, one run")
        << QList<QByteArray>{hex("00 01"), hex("02 03"), volt} << 1 << 0 << 1;
    // The skipped 00 is one resync. The trailing AB is kept and then completed by the second
    // delivery.
    QTest::newRow("junk, then a header split after its first byte")
        << QList<QByteArray>{hex("00") + volt.left(1), volt.mid(1)} << 1 << 0 << 1;
    QTest::newRow("junk between frames, twice")
        << QList<QByteArray>{volt + hex("00") + volt + hex("11 22") + volt} << 3 << 0 << 2;
    QTest::newRow("failed checksum, then a good frame")
        << QList<QByteArray>{badVolt + ir} << 1 << 1 << 1;
    // Two failed checksums make 2 errors. The skips that follow both join one run, which ends when
    // the good VOLT frame is found: 1 resync.
    QTest::newRow("two failed checksums in a row")
        << QList<QByteArray>{badVolt + badVolt + volt} << 1 << 2 << 1;
    // The FF FF length is too large for any frame, so the header is skipped without any checksum
    // being checked. That gives 0 errors and 1 resync.
    QTest::newRow("length beyond any frame")
        << QList<QByteArray>{hex("AB CD FF FF") + volt} << 1 << 0 << 1;
    // Empty deliveries still count as reports, but they add no bytes, frames or resyncs.
    QTest::newRow("empty deliveries")
        << QList<QByteArray>{QByteArray(), QByteArray()} << 0 << 0 << 0;
}

void TestFrameAssembly::counters()
{
    QFETCH(QList<QByteArray>, deliveries);
    QFETCH(int, frames);
    QFETCH(int, checksumErrors);
    QFETCH(int, resyncs);
    MyDMM link;
    qint64 bytes = 0;
    for (const QByteArray &delivery : deliveries) {
        feed(link, delivery);
        bytes += delivery.size();
    }
    // There is one report per feed, empty deliveries included, and the byte count is the sum of
    // all delivery sizes.
    QCOMPARE(link.reportCount(), qint64(deliveries.size()));
    QCOMPARE(link.serialByteCount(), bytes);
    QCOMPARE(link.frameCount(), qint64(frames));
    QCOMPARE(link.checksumErrorCount(), qint64(checksumErrors));
    QCOMPARE(link.resyncCount(), qint64(resyncs));
}

QTEST_GUILESS_MAIN(TestFrameAssembly)
#include "tst_frameassembly.moc"

#include "framelayouts.h"
#include "framereader.h"
#include "meterframeencoder.h"

#include <QTest>

// The layout tables on their own: the size each one reads and the record
// class it builds, without the link.
class TestFrameLayouts : public QObject
{
    Q_OBJECT
private slots:
    void sizeAndRecord_data();
    void sizeAndRecord();
    void noLayoutForUnknownMode_data();
    void noLayoutForUnknownMode();
};

void TestFrameLayouts::sizeAndRecord_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<int>("lastOffset");
    // The last byte each layout reads, counted from the first header byte.
    const int live[] = {34, 27, 39, 39, 29, 15, 12, 15};
    const int stored[] = {31, 22, 33, 33, 26, 14, 10, 12};
    for (int mode = 0; mode < 8; ++mode) {
        QTest::addRow("live mode %d", mode) << mode << false << live[mode];
        QTest::addRow("stored mode %d", mode) << mode << true << stored[mode];
    }
}

void TestFrameLayouts::sizeAndRecord()
{
    QFETCH(int, mode);
    QFETCH(bool, stored);
    QFETCH(int, lastOffset);
    const FrameLayout *layout = stored ? FrameLayouts::stored(mode) : FrameLayouts::live(mode);
    QVERIFY(layout);
    QCOMPARE(layout->minSize, lastOffset + 1);

    // The encoder's frame holds exactly the layout and the checksum.
    MeterFrameEncoder::Fields f;
    f.mode = quint8(mode);
    const QByteArray frame =
        stored ? MeterFrameEncoder::storedFrame(f) : MeterFrameEncoder::liveFrame(f);
    QCOMPARE(frame.size() - 2, layout->minSize);

    const QDateTime stamp(QDate(2026, 1, 2), QTime(3, 4, 5));
    const QSharedPointer<DMMData> record = layout->decode(FrameReader(frame), stamp);
    QVERIFY(record);
    QCOMPARE(int(record->mode), mode);
    QCOMPARE(record->dateTime, stamp);
}

void TestFrameLayouts::noLayoutForUnknownMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("8") << 8;
    QTest::newRow("255") << 255;
    QTest::newRow("-1") << -1;
}

void TestFrameLayouts::noLayoutForUnknownMode()
{
    QFETCH(int, mode);
    QVERIFY(!FrameLayouts::live(mode));
    QVERIFY(!FrameLayouts::stored(mode));
}

QTEST_GUILESS_MAIN(TestFrameLayouts)
#include "tst_framelayouts.moc"

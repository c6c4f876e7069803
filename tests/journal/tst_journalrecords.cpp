#include "journalstore.h"
#include "modelset.h"
#include "readingfields.h"
#include "recordfactory.h"

#include <QtTest>

#include <cmath>

Q_DECLARE_METATYPE(QSharedPointer<DMMData>)

namespace {

QString describe(const QList<ReadingField> &fields)
{
    QStringList out;
    for (const ReadingField &f : fields)
        out << QStringLiteral("%1=%2[%3|%4|%5]")
                   .arg(f.name, f.value.isValid() ? f.value.toString() : QStringLiteral("none"),
                        f.value.typeName() ? QString::fromLatin1(f.value.typeName()) : QString(),
                        f.unit, f.text);
    return out.join(QLatin1Char(' '));
}

} // namespace

// A record written to the journal comes back as the same record: every
// field, its type, and the cells the window's table shows for it.
class TestJournalRecords : public QObject
{
    Q_OBJECT
private slots:
    void recordComesBackWhole_data();
    void recordComesBackWhole();
    void damagedFieldsKeepDefaults();
};

void TestJournalRecords::recordComesBackWhole_data()
{
    QTest::addColumn<QSharedPointer<DMMData>>("record");
    QTest::addColumn<bool>("stored");
    QTest::newRow("IR live") << QSharedPointer<DMMData>(rf::ir(12.3)) << false;
    QSharedPointer<DMMDataIR> noNumber = rf::ir(1.0, rf::gohm(), rf::at(5));
    noNumber->res = rf::box(QStringLiteral("OL"), std::nan(""), rf::gohm());
    noNumber->overRange = true;
    noNumber->indicator2 = true;
    QTest::newRow("IR over range") << QSharedPointer<DMMData>(noNumber) << false;
    QTest::newRow("timed stored") << QSharedPointer<DMMData>(rf::timed()) << true;
    QTest::newRow("PI") << QSharedPointer<DMMData>(rf::pi(2.5, rf::at(7))) << false;
    QTest::newRow("DAR stored") << QSharedPointer<DMMData>(rf::dar(1.3)) << true;
    QTest::newRow("COMP fail") << QSharedPointer<DMMData>(rf::comp(1)) << false;
    QTest::newRow("CAP") << QSharedPointer<DMMData>(rf::cap(true)) << false;
    QTest::newRow("VOLT AC") << QSharedPointer<DMMData>(rf::volt(QStringLiteral("AC"))) << true;
    QTest::newRow("RES") << QSharedPointer<DMMData>(rf::res(0.75, rf::at(9))) << false;
}

void TestJournalRecords::recordComesBackWhole()
{
    QFETCH(QSharedPointer<DMMData>, record);
    QFETCH(bool, stored);
    record->testing = true;
    record->auxWord = 0x1234;
    const QList<ReadingField> before = ReadingFields::fields(*record);

    JournalReading written = ReadingFields::journalReading(*record, stored, true);
    QCOMPARE(written.mode, int(record->mode));
    QCOMPARE(written.stored, stored);
    // Through the stored form, as a restore reads it.
    JournalReading read = written;
    read.fields = JournalStore::decodeFields(JournalStore::encodeFields(written.fields));
    const QSharedPointer<DMMData> back = ReadingFields::record(read);
    QVERIFY(back);
    QCOMPARE(back->mode, record->mode);
    QCOMPARE(back->dateTime.toMSecsSinceEpoch(), record->dateTime.toMSecsSinceEpoch());
    QCOMPARE(back->dateTime.offsetFromUtc(), record->dateTime.offsetFromUtc());
    QCOMPARE(describe(ReadingFields::fields(*back)), describe(before));

    ModelSet models;
    ReadingFields cells(&models);
    QCOMPARE(cells.read(back, stored).cells, cells.read(record, stored).cells);
}

void TestJournalRecords::damagedFieldsKeepDefaults()
{
    // A reading of a known mode whose fields are wrong or missing gives the
    // record's defaults for those, never a crash or a wild time.
    JournalReading reading;
    reading.mode = DMMData::dmPI;
    reading.msecs = 1765555200000;
    reading.fields = JournalStore::decodeFields(
        R"({"test_time":"99:999","set_time":"bad","elapsed_time":"01:02","pi_ratio":"x",)"
        R"("comp_result":300,"res":[null,"GΩ","OL"]})");
    const QSharedPointer<DMMData> back = ReadingFields::record(reading);
    QVERIFY(back);
    const auto &pi = static_cast<const DMMDataPI &>(*back);
    QCOMPARE(pi.testTime, quint16(0));
    QCOMPARE(pi.setTime, quint16(0));
    QCOMPARE(pi.elapsedTime, quint16(0x0102));
    QVERIFY(!std::isfinite(pi.res.value));
    QCOMPARE(pi.res.text, QStringLiteral("OL"));
    QVERIFY(pi.piRatio.text.isEmpty());
    // Of no known mode there is no record, and garbage is no field at all.
    reading.mode = 8;
    QVERIFY(!ReadingFields::record(reading));
    QVERIFY(JournalStore::decodeFields("{not json").isEmpty());
}

QTEST_MAIN(TestJournalRecords)
#include "tst_journalrecords.moc"

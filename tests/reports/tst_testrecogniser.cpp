// The test recogniser over reading sequences that go through the real frame
// decoder: synthetic tests (a full 10-minute PI, an aborted one, tests back
// to back, restarts, mode changes) and the virtual tester's scenario.
#include "meterframeencoder.h"
#include "mydmm.h"
#include "testrecogniser.h"
#include "virtualtester.h"

#include <QtTest>

using Enc = MeterFrameEncoder;
using Fields = MeterFrameEncoder::Fields;
using End = InsulationTest::End;

namespace {

// What a row expects of one test found.
struct Expected
{
    DMMData::DataMode mode;
    End end;
    int samples;
    double duration;
    int vset;
    double finalMegohms;
    double testerPi; // 0: none
    double testerDar;
};

// A run of readings of one mode, one per second from `from` to `to`.
struct Run
{
    quint8 mode;
    int from;
    int to;
    bool testing;
    qint16 vset;
    int setSeconds;
};

quint16 packed(int seconds)
{
    // packTime takes minutes and seconds apart, so 75 s is passed as 1 min 15 s.
    return Enc::packTime(seconds / 60, seconds % 60);
}

// Resistance that rises with time (MΩ below 1000, then GΩ), different for
// every set voltage so that tests cannot be mixed up.
void setResistance(Fields &f, int seconds)
{
    // Worked example: at 2500 V set and 600 s this gives 100 + 250 + 1200 = 1550 MΩ, the final
    // resistance the full PI row expects. The current is the set voltage divided by that
    // resistance.
    const double mohm = 100.0 + double(f.vset) / 10.0 + 2.0 * seconds;
    f.res = float(mohm);
    f.resUnit = 0;
    f.current = float(double(f.vset) / mohm);
    f.currentUnit = 1;
}

QList<Fields> readings(const Run &run)
{
    QList<Fields> out;
    // Both ends are included, so a run from 0 to 599 yields 600 readings. Each reading carries the
    // same second in both testTime and elapsedTime.
    for (int s = run.from; s <= run.to; ++s) {
        Fields f;
        f.mode = run.mode;
        f.vset = run.vset;
        f.vout = run.vset;
        f.testing = run.testing ? 1 : 0;
        f.testTime = packed(s);
        f.elapsedTime = packed(s);
        f.setTime = packed(run.setSeconds);
        // setTime2 is 60 s for PI runs and 30 s for every other mode.
        f.setTime2 = packed(run.mode == Enc::PI ? 60 : 30);
        setResistance(f, s);
        // RES2 is always half of RES for these synthetic readings.
        f.res2 = f.res / 2.0f;
        out << f;
    }
    return out;
}

// The reading a tester sends when it ends a PI or DAR test by itself: the
// flag off and the ratio given.
Fields finalRatioReading(quint8 mode, int seconds, qint16 vset, float ratio)
{
    // The reading is built as a one-reading run with the flag off. Its resistance follows the same
    // curve, so the PI at 2500 V and 600 s still ends at 1550 MΩ.
    Fields f = readings({mode, seconds, seconds, false, vset, seconds}).first();
    f.ratio = ratio;
    return f;
}

// A tester at rest after a test: flag off, display cleared.
Fields restReading(quint8 mode, int heldSeconds)
{
    // Only the mode and the held time are set; every other field keeps Fields' defaults.
    Fields f;
    f.mode = mode;
    f.testTime = packed(heldSeconds);
    f.elapsedTime = packed(heldSeconds);
    return f;
}

Fields voltReading()
{
    // A reading in another mode, used to move the tester away from an insulation mode in the
    // middle of a test.
    Fields f;
    f.mode = Enc::VOLT;
    f.volt = 230;
    return f;
}

// Decodes frames through the meter link's decoder, as the window gets them.
class Decoder
{
public:
    // Every decoded live or stored record goes straight into the recogniser. m_dmm is the context
    // object, so both connections end with it.
    Decoder()
    {
        QObject::connect(&m_dmm, &MyDMM::updateLiveData, &m_dmm,
                         [this](QSharedPointer<DMMData> r) { m_recogniser.addLive(*r); });
        QObject::connect(&m_dmm, &MyDMM::updateStoreData, &m_dmm,
                         [this](QSharedPointer<DMMData> r) { m_recogniser.addStored(*r); });
    }
    void live(const QList<Fields> &list)
    {
        // Each Fields is encoded into a real frame and decoded in list order, so the recogniser
        // sees them exactly as the link would deliver them.
        for (const Fields &f : list)
            m_dmm.decodeLiveData(Enc::liveFrame(f));
    }
    void stored(const QList<Fields> &list)
    {
        for (const Fields &f : list)
            m_dmm.decodeStoreData(Enc::storedFrame(f));
    }
    TestRecogniser &recogniser() { return m_recogniser; }

private:
    MyDMM m_dmm;
    TestRecogniser m_recogniser;
};

} // namespace

// QTest::addColumn and QFETCH need these list types registered as metatypes.
Q_DECLARE_METATYPE(QList<Fields>)
Q_DECLARE_METATYPE(QList<Expected>)

class TestTestRecogniser : public QObject
{
    Q_OBJECT
private slots:
    void sequences_data();
    void sequences();
    void restartedTestStartsWhereTheTimeRestarted();
    void compTestTakesItsTimeFromTheClock();
    void virtualTesterScenario();
    void unusableReadingsAreNoSamples_data();
    void unusableReadingsAreNoSamples();
};

// Each row holds the live readings, whether finish() is called after them, and the tests expected
// in the order they are recognised.
void TestTestRecogniser::sequences_data()
{
    QTest::addColumn<QList<Fields>>("live");
    QTest::addColumn<bool>("finish");
    QTest::addColumn<QList<Expected>>("expected");

    // 600 s at one reading per second; the tester's last reading ends the
    // test with its ratio.
    QList<Fields> pi = readings({Enc::PI, 0, 599, true, 2500, 600});
    // The closing reading at 600 s has the flag off and ratio 3.25. It adds the 601st sample and
    // ends the test as Completed, with the tester's PI.
    pi << finalRatioReading(Enc::PI, 600, 2500, 3.25f);
    QTest::newRow("PI runs 10 minutes")
        << pi << false
        << QList<Expected>{{DMMData::dmPI, End::Completed, 601, 600, 2500, 1550.0, 3.25, 0}};

    // Readings 0 to 180 at 1000 V, then a rest reading. Final resistance is 100 + 100 + 360 = 560
    // MΩ, and the test counts as Stopped.
    QList<Fields> aborted = readings({Enc::PI, 0, 180, true, 1000, 600});
    aborted << restReading(Enc::PI, 180);
    QTest::newRow("PI aborted at 3 minutes")
        << aborted << false
        << QList<Expected>{{DMMData::dmPI, End::Stopped, 181, 180, 1000, 560.0, 0, 0}};

    QList<Fields> backToBack = readings({Enc::IR, 0, 59, true, 500, 0});
    // The two rest readings add no samples, so the first test keeps 60 samples (final 100 + 50 +
    // 118 = 268 MΩ). The second, at 1000 V, keeps 30 samples (100 + 100 + 58 = 258 MΩ).
    backToBack << restReading(Enc::IR, 59) << restReading(Enc::IR, 59);
    backToBack << readings({Enc::IR, 0, 29, true, 1000, 0}) << restReading(Enc::IR, 29);
    QTest::newRow("two IR tests back to back")
        << backToBack << false
        << QList<Expected>{{DMMData::dmIR, End::Completed, 60, 59, 500, 268.0, 0, 0},
                           {DMMData::dmIR, End::Completed, 30, 29, 1000, 258.0, 0, 0}};

    // The time falls from 40 s back to 0 while the flag stays on. The first test ends as Restarted
    // at 100 + 50 + 80 = 230 MΩ. The second, at 250 V, is closed by finish() as Unfinished at 100
    // + 25 + 40 = 165 MΩ.
    QList<Fields> restarted = readings({Enc::IR, 0, 40, true, 500, 0});
    restarted << readings({Enc::IR, 0, 20, true, 250, 0});
    QTest::newRow("time restarts without the flag going off")
        << restarted << true
        << QList<Expected>{{DMMData::dmIR, End::Restarted, 41, 40, 500, 230.0, 0, 0},
                           {DMMData::dmIR, End::Unfinished, 21, 20, 250, 165.0, 0, 0}};

    // The VOLT reading ends the Time test at 260 MΩ (100 + 100 + 60). The Time readings after it
    // have the flag off, so they start no new test.
    QList<Fields> modeChange = readings({Enc::Time, 0, 30, true, 1000, 60});
    modeChange << voltReading() << readings({Enc::Time, 0, 5, false, 1000, 60});
    QTest::newRow("Time test interrupted by a mode change")
        << modeChange << false
        << QList<Expected>{{DMMData::dmTime, End::ModeChanged, 31, 30, 1000, 260.0, 0, 0}};

    // The IR readings that follow end the DAR test as ModeChanged at 100 + 50 + 40 = 190 MΩ. The
    // IR test, at 250 V, reaches 100 + 25 + 20 = 145 MΩ.
    QList<Fields> toOtherTimed = readings({Enc::DAR, 0, 20, true, 500, 60});
    toOtherTimed << readings({Enc::IR, 0, 10, true, 250, 0});
    QTest::newRow("DAR test followed by an IR test without a pause")
        << toOtherTimed << true
        << QList<Expected>{{DMMData::dmDAR, End::ModeChanged, 21, 20, 500, 190.0, 0, 0},
                           {DMMData::dmIR, End::Unfinished, 11, 10, 250, 145.0, 0, 0}};

    QList<Fields> stoppedTime = readings({Enc::Time, 0, 20, true, 500, 60});
    stoppedTime << restReading(Enc::Time, 20);
    QTest::newRow("Time test stopped before its set time")
        << stoppedTime << false
        << QList<Expected>{{DMMData::dmTime, End::Stopped, 21, 20, 500, 190.0, 0, 0}};

    // The final reading at 60 s carries ratio 1.5. In DAR mode the recogniser files it as the
    // tester's DAR and leaves PI empty; final resistance is 100 + 50 + 120 = 270 MΩ.
    QList<Fields> dar = readings({Enc::DAR, 0, 59, true, 500, 60});
    dar << finalRatioReading(Enc::DAR, 60, 500, 1.5f);
    QTest::newRow("DAR completes with its ratio")
        << dar << false
        << QList<Expected>{{DMMData::dmDAR, End::Completed, 61, 60, 500, 270.0, 0, 1.5}};

    // With the flag off throughout, no test is started, even when finish() is called.
    QTest::newRow("readings at rest are no test")
        << readings({Enc::IR, 0, 30, false, 500, 0}) << true << QList<Expected>{};

    // Readings 0 to 90 at 5000 V give 100 + 500 + 180 = 780 MΩ. finish() closes the test as
    // Unfinished.
    QTest::newRow("unfinished test closed at the end")
        << readings({Enc::PI, 0, 90, true, 5000, 600}) << true
        << QList<Expected>{{DMMData::dmPI, End::Unfinished, 91, 90, 5000, 780.0, 0, 0}};
}

void TestTestRecogniser::sequences()
{
    QFETCH(QList<Fields>, live);
    QFETCH(bool, finish);
    QFETCH(QList<Expected>, expected);

    Decoder decoder;
    decoder.live(live);
    // finish() is called only in rows whose last test is still running. Either way no test may
    // remain open afterwards.
    if (finish)
        decoder.recogniser().finish();
    QVERIFY(!decoder.recogniser().running());

    const QList<InsulationTest> &tests = decoder.recogniser().tests();
    QCOMPARE(tests.size(), expected.size());
    for (int i = 0; i < tests.size(); ++i) {
        const InsulationTest &t = tests[i];
        const Expected &e = expected[i];
        QCOMPARE(t.source, InsulationTest::Source::Live);
        QCOMPARE(t.mode, e.mode);
        QCOMPARE(t.end, e.end);
        QCOMPARE(t.samples.size(), e.samples);
        QCOMPARE(t.durationSeconds, e.duration);
        QCOMPARE(t.setVoltage, e.vset);
        // The optional must be set before it is dereferenced on the next line.
        QVERIFY(t.finalResistance);
        QCOMPARE(t.finalResistance->megohms, e.finalMegohms);
        // An expected ratio of 0 means the optional must be empty.
        QCOMPARE(bool(t.testerPi), e.testerPi > 0);
        if (e.testerPi > 0)
            QCOMPARE(*t.testerPi, e.testerPi);
        QCOMPARE(bool(t.testerDar), e.testerDar > 0);
        if (e.testerDar > 0)
            QCOMPARE(*t.testerDar, e.testerDar);
        // The curve is in time order and starts at the test's start.
        QCOMPARE(t.samples.first().seconds, 0.0);
        for (int s = 1; s < t.samples.size(); ++s)
            QVERIFY(t.samples[s].seconds >= t.samples[s - 1].seconds);
        // setResistance gives every reading a current, so the leakage text must not be blank.
        QVERIFY(!t.leakageCurrent.trimmed().isEmpty());
    }
}

void TestTestRecogniser::restartedTestStartsWhereTheTimeRestarted()
{
    // The first reading seen of a test may be late (recording started in
    // the middle): the start is its arrival less the tester's elapsed time.
    TestRecogniser recogniser;
    // The record is built directly, without the frame decoder.
    DMMDataTime late;
    late.mode = DMMData::dmTime;
    late.testing = true;
    // 75 s have already elapsed on the tester, so the start is set 75 s before the arrival time.
    late.elapsedTime = packed(75);
    late.dateTime = QDateTime(QDate(2026, 3, 4), QTime(10, 0, 0));
    late.res.value = 300;
    late.res.unit = QStringLiteral("MΩ");
    recogniser.addLive(late);
    QVERIFY(recogniser.running());
    QCOMPARE(recogniser.running()->start, QDateTime(QDate(2026, 3, 4), QTime(9, 58, 45)));
    // The curve starts at the tester's 75 s, not at 0.
    QCOMPARE(recogniser.running()->samples.first().seconds, 75.0);
}

void TestTestRecogniser::compTestTakesItsTimeFromTheClock()
{
    TestRecogniser recogniser;
    const QDateTime t0(QDate(2026, 3, 4), QTime(10, 0, 0));
    // No tester time is set on these records. Sample times come from the record clock: 0, 10, 20
    // and 30 s after the first record.
    for (int s = 0; s <= 30; s += 10) {
        DMMDataCOMP r;
        r.testing = true;
        r.dateTime = t0.addSecs(s);
        // At s = 20 this is 120 GΩ, which the sample holds as 120000 MΩ.
        r.res.value = 100 + s;
        r.res.unit = QStringLiteral("GΩ");
        recogniser.addLive(r);
    }
    // A record of another mode ends the COMP test as ModeChanged. Its duration, 30 s, is the span
    // from the first clock to the last.
    DMMDataCAP cap;
    recogniser.addLive(cap);
    QCOMPARE(recogniser.tests().size(), 1);
    const InsulationTest &t = recogniser.tests().first();
    QCOMPARE(t.end, End::ModeChanged);
    QCOMPARE(t.durationSeconds, 30.0);
    QCOMPARE(t.samples.size(), 4);
    QCOMPARE(t.samples[2].seconds, 20.0);
    QCOMPARE(t.samples[2].megohms, 120000.0);
}

void TestTestRecogniser::virtualTesterScenario()
{
    Decoder decoder;
    QList<Fields> scenario;
    // The scenario's live frames are decoded first, then its memory dump. finish() then closes
    // whatever is still open.
    for (int n = 0; n < VirtualTester::scenarioLength(); ++n)
        scenario << VirtualTester::liveFields(n);
    decoder.live(scenario);
    decoder.stored(VirtualTester::storedFields());
    decoder.recogniser().finish();

    const QList<InsulationTest> &tests = decoder.recogniser().tests();
    QCOMPARE(tests.size(), 7);

    // IR: 24 readings, over range at its end, the tester's DAR and PI; the
    // idle readings after it are not part of it.
    const InsulationTest &ir = tests[0];
    QCOMPARE(ir.mode, DMMData::dmIR);
    QCOMPARE(ir.end, End::Completed);
    QCOMPARE(ir.samples.size(), 24);
    QCOMPARE(ir.durationSeconds, 23.0);
    QCOMPARE(ir.setVoltage, 500);
    QVERIFY(ir.finalResistance->overRange);
    QCOMPARE(ir.finalResistance->megohms, 100000.0);
    // The floats nearest 1.35 and 2.1 lie below them and the decoder cuts.
    QCOMPARE(*ir.testerDar, 1.35);
    QCOMPARE(*ir.testerPi, 2.09);

    // Time: runs to its set minute and is ended by the PI test.
    const InsulationTest &time = tests[1];
    QCOMPARE(time.mode, DMMData::dmTime);
    QCOMPARE(time.end, End::ModeChanged);
    QCOMPARE(time.samples.size(), 16);
    QCOMPARE(time.durationSeconds, 60.0);
    QCOMPARE(time.setSeconds, 60.0);
    QCOMPARE(time.setVoltage, 1000);

    const InsulationTest &pi = tests[2];
    QCOMPARE(pi.mode, DMMData::dmPI);
    QCOMPARE(pi.end, End::Completed);
    QCOMPARE(pi.samples.size(), 20);
    QCOMPARE(pi.durationSeconds, 600.0);
    QCOMPARE(pi.setVoltage, 2500);
    QCOMPARE(*pi.testerPi, 2.45);

    const InsulationTest &dar = tests[3];
    QCOMPARE(dar.mode, DMMData::dmDAR);
    QCOMPARE(dar.end, End::Completed);
    QCOMPARE(dar.samples.size(), 16);
    QCOMPARE(dar.durationSeconds, 60.0);
    // The float nearest 1.42 lies below it and the decoder cuts.
    QCOMPARE(*dar.testerDar, 1.41);

    const InsulationTest &comp = tests[4];
    QCOMPARE(comp.mode, DMMData::dmCOMP);
    QCOMPARE(comp.end, End::ModeChanged);
    QCOMPARE(comp.samples.size(), 12);

    // The memory dump: its PI and DAR records, RES1 and RES2 as sent.
    const InsulationTest &storedPi = tests[5];
    QCOMPARE(storedPi.source, InsulationTest::Source::Stored);
    QCOMPARE(storedPi.mode, DMMData::dmPI);
    // RES1 and RES2 are taken as sent in the stored record, not from a curve.
    QCOMPARE(storedPi.res1->megohms, 14900.0);
    QCOMPARE(storedPi.res2->megohms, 10400.0);
    QCOMPARE(*storedPi.testerPi, 2.45);
    QVERIFY(!storedPi.testerDar);
    QCOMPARE(storedPi.durationSeconds, 600.0);
    const InsulationTest &storedDar = tests[6];
    QCOMPARE(storedDar.mode, DMMData::dmDAR);
    QCOMPARE(storedDar.res1->megohms, 4500.0);
    QCOMPARE(storedDar.res2->megohms, 3150.0);
    QCOMPARE(*storedDar.testerDar, 1.41);
    QVERIFY(!storedDar.testerPi);
}

void TestTestRecogniser::unusableReadingsAreNoSamples_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<double>("value");
    QTest::addRow("empty unit") << QString() << 5.0;
    QTest::addRow("not a number") << QStringLiteral("MΩ") << qQNaN();
    QTest::addRow("infinite") << QStringLiteral("GΩ") << qInf();
    QTest::addRow("ohm, not a megohm unit") << QStringLiteral("Ω") << 5.0;
}

void TestTestRecogniser::unusableReadingsAreNoSamples()
{
    QFETCH(QString, unit);
    QFETCH(double, value);
    TestRecogniser recogniser;
    // Three readings. The middle one (s = 1) carries this row's unusable unit or value; the other
    // two read 50 and 52 MΩ.
    for (int s = 0; s < 3; ++s) {
        DMMDataIR r;
        r.testing = true;
        r.testTime = packed(s);
        r.res.unit = s == 1 ? unit : QStringLiteral("MΩ");
        r.res.value = s == 1 ? value : 50.0 + s;
        recogniser.addLive(r);
    }
    recogniser.finish();
    // The unusable reading neither splits the test nor becomes a sample. That leaves 2 samples,
    // the last at 52 MΩ, with a duration of 2 s from the last testTime.
    QCOMPARE(recogniser.tests().size(), 1);
    const InsulationTest &t = recogniser.tests().first();
    QCOMPARE(t.samples.size(), 2);
    QCOMPARE(t.samples[1].megohms, 52.0);
    QCOMPARE(t.durationSeconds, 2.0);
}

QTEST_GUILESS_MAIN(TestTestRecogniser)
#include "tst_testrecogniser.moc"

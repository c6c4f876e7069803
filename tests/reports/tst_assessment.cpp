// The assessment of insulation tests: hand-worked cases of the minimum
// resistance and PI rules, the temperature correction, the readings at the
// usual marks and the recomputed ratios beside the tester's.
#include "assessment.h"
#include "assessmentrules.h"

#include <QtTest>

using Outcome = Assessment::Outcome;
using Type = AssetInfo::Type;
using Class = AssetInfo::ThermalClass;

namespace {

// A live test with readings every 5 s up to `seconds`; the resistance steps
// from r30 (up to 30 s) to r1 (from 60 s) to r10 (at 600 s).
InsulationTest curve(double r30, double r1, double r10, int seconds)
{
    InsulationTest t;
    t.mode = DMMData::dmPI;
    // Readings come every 5 s from 0 up to and including `seconds`, so a 600 s curve has 121 of
    // them. The reading at 30 s is still r30, those from 35 to 55 s are the mean of r30 and r1,
    // and a 45 s test ends on that mean.
    for (int s = 0; s <= seconds; s += 5) {
        double r = r30;
        if (s >= 600)
            r = r10;
        else if (s >= 60)
            r = r1;
        else if (s > 30)
            r = (r30 + r1) / 2;
        t.samples.append({double(s), r, false});
    }
    t.durationSeconds = seconds;
    // The final resistance is the last sample, never marked over range here.
    t.finalResistance = Resistance{t.samples.last().megohms, false};
    return t;
}

// -1 in an outcome column: no such check.
int outcomeOf(const Assessment &a, Assessment::Rule rule)
{
    // The first check with the rule wins; a rule that was never checked gives -1.
    for (const Assessment::Check &c : a.checks) {
        if (c.rule == rule)
            return int(c.outcome);
    }
    return -1;
}

// Outcomes are held as ints so they fit the int columns of QTest tables and can sit beside None.
constexpr int Pass = int(Outcome::Pass);
constexpr int Fail = int(Outcome::Fail);
constexpr int NotJudged = int(Outcome::NotJudged);
constexpr int None = -1;

} // namespace

class TestAssessment : public QObject
{
    Q_OBJECT
private slots:
    void handWorkedCases_data();
    void handWorkedCases();
    void temperatureFactor_data();
    void temperatureFactor();
    void readingsAtMarks_data();
    void readingsAtMarks();
    void newestReadingAtTheSameSecondCounts();
    void ratiosBesideTheTesters_data();
    void ratiosBesideTheTesters();
    void storedRecordGivesItsTwoReadings();
    void overRangeReadingGivesNoRatio();
    void ruleTextsNameTheirLimits();
};

void TestAssessment::handWorkedCases_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("thermalClass");
    QTest::addColumn<double>("kv");      // 0: not given
    QTest::addColumn<double>("winding"); // NaN: not given
    QTest::addColumn<double>("userMin"); // 0: not given
    QTest::addColumn<double>("r1");
    QTest::addColumn<double>("r10");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<double>("r1at40"); // 0: none
    QTest::addColumn<int>("resistanceOutcome");
    QTest::addColumn<int>("piOutcome");
    QTest::addColumn<int>("verdict");

    // Without a winding temperature the rows expect r1at40 to equal the 1-minute reading. The 40
    // °C value is the reading times the temperature factor, e.g. 400 MΩ × 0.25 = 100 MΩ at 20 °C.
    // The rows also imply a 100 MΩ minimum for windings after 1970, 5 MΩ for random-wound coils,
    // and rated kilovolts plus 1 MΩ for older windings: 4.16 kV needs 5.16 MΩ, which 5.2 meets.
    const double noTemp = qQNaN();
    const int after = int(Type::WindingAfter1970);
    // PI 280 / 200 = 1.4 under class A's 1.5.
    QTest::newRow("PI 1.4 class A fails") << after << int(Class::A) << 0.0 << noTemp << 0.0 << 200.0
                                          << 280.0 << 600 << 200.0 << Pass << Fail << Fail;
    // 800 / 500 = 1.6 fails class B but passes class A.
    QTest::newRow("PI 1.6 class B fails") << after << int(Class::B) << 0.0 << noTemp << 0.0 << 500.0
                                          << 800.0 << 600 << 500.0 << Pass << Fail << Fail;
    QTest::newRow("PI 1.6 class A passes")
        << after << int(Class::A) << 0.0 << noTemp << 0.0 << 500.0 << 800.0 << 600 << 500.0 << Pass
        << Pass << Pass;
    QTest::newRow("PI 2.0 class H passes at its limit")
        << after << int(Class::H) << 0.0 << noTemp << 0.0 << 500.0 << 1000.0 << 600 << 500.0 << Pass
        << Pass << Pass;
    // Above 5,000 MΩ at 40 °C the PI (1.1 here) is not judged.
    QTest::newRow("R1min 6,000 MΩ skips PI")
        << after << int(Class::F) << 0.0 << noTemp << 0.0 << 6000.0 << 6600.0 << 600 << 6000.0
        << Pass << NotJudged << Pass;
    // 6,000 MΩ read at 20 °C is 1,500 MΩ at 40 °C: the PI is judged.
    QTest::newRow("R1min 6,000 MΩ at 20 °C judges PI")
        << after << int(Class::B) << 0.0 << 20.0 << 0.0 << 6000.0 << 9000.0 << 600 << 1500.0 << Pass
        << Fail << Fail;
    // Without a thermal class no PI check exists at all (None); with a class but no 10-minute
    // reading it is present as NotJudged.
    QTest::newRow("400 MΩ at 20 °C corrects to 100 MΩ at 40 °C")
        << after << int(Class::None) << 0.0 << 20.0 << 0.0 << 400.0 << 0.0 << 60 << 100.0 << Pass
        << None << Pass;
    QTest::newRow("396 MΩ at 20 °C is under 100 MΩ at 40 °C")
        << after << int(Class::None) << 0.0 << 20.0 << 0.0 << 396.0 << 0.0 << 60 << 99.0 << Fail
        << None << Fail;
    QTest::newRow("3 MΩ at 50 °C is 6 MΩ for a random-wound coil")
        << int(Type::RandomWound) << int(Class::None) << 0.0 << 50.0 << 0.0 << 3.0 << 0.0 << 60
        << 6.0 << Pass << None << Pass;
    QTest::newRow("old winding of 6.6 kV needs 7.6 MΩ")
        << int(Type::WindingBefore1970) << int(Class::None) << 6.6 << noTemp << 0.0 << 7.0 << 0.0
        << 60 << 7.0 << Fail << None << Fail;
    QTest::newRow("old winding of 4.16 kV with 5.2 MΩ")
        << int(Type::WindingBefore1970) << int(Class::None) << 4.16 << noTemp << 0.0 << 5.2 << 0.0
        << 60 << 5.2 << Pass << None << Pass;
    QTest::newRow("old winding without its rated voltage")
        << int(Type::WindingBefore1970) << int(Class::None) << 0.0 << noTemp << 0.0 << 7.0 << 0.0
        << 60 << 7.0 << NotJudged << None << NotJudged;
    // A 45 s test has no 1-minute reading, so neither rule can be judged and no 40 °C value
    // exists.
    QTest::newRow("test shorter than a minute")
        << after << int(Class::B) << 0.0 << noTemp << 0.0 << 500.0 << 0.0 << 45 << 0.0 << NotJudged
        << NotJudged << NotJudged;
    QTest::newRow("1-minute test has no PI")
        << after << int(Class::B) << 0.0 << noTemp << 0.0 << 500.0 << 0.0 << 60 << 500.0 << Pass
        << NotJudged << Pass;
    // Without a rule or a user minimum a cable gets no resistance check, and the verdict is
    // NotJudged rather than Pass.
    QTest::newRow("cable without a minimum gets no verdict")
        << int(Type::Cable) << int(Class::None) << 0.0 << noTemp << 0.0 << 800.0 << 0.0 << 60
        << 800.0 << None << None << NotJudged;
    // A user minimum is checked under its own rule, against the reading at 40 °C.
    QTest::newRow("cable under the user's minimum")
        << int(Type::Cable) << int(Class::None) << 0.0 << noTemp << 1000.0 << 800.0 << 0.0 << 60
        << 800.0 << Fail << None << Fail;
    QTest::newRow("transformer over the user's minimum")
        << int(Type::Transformer) << int(Class::None) << 0.0 << noTemp << 1000.0 << 2000.0 << 0.0
        << 60 << 2000.0 << Pass << None << Pass;
}

void TestAssessment::handWorkedCases()
{
    QFETCH(int, type);
    QFETCH(int, thermalClass);
    QFETCH(double, kv);
    QFETCH(double, winding);
    QFETCH(double, userMin);
    QFETCH(double, r1);
    QFETCH(double, r10);
    QFETCH(int, seconds);
    QFETCH(double, r1at40);
    QFETCH(int, resistanceOutcome);
    QFETCH(int, piOutcome);
    QFETCH(int, verdict);

    AssetInfo asset;
    asset.type = Type(type);
    asset.thermalClass = Class(thermalClass);
    if (kv > 0)
        asset.ratedKilovolts = kv;
    if (!qIsNaN(winding))
        asset.windingTemperature = winding;
    if (userMin > 0)
        asset.minimumMegohms = userMin;

    // curve starts at 0.8 × r1, so each row's 30 s value follows from r1.
    const Assessment a = Assessment::of(curve(r1 * 0.8, r1, r10, seconds), asset);
    QCOMPARE(bool(a.r1min40), r1at40 > 0);
    if (r1at40 > 0)
        QVERIFY2(qAbs(a.r1min40->megohms - r1at40) < 1e-9,
                 qPrintable(QString::number(a.r1min40->megohms)));
    const int resistance = outcomeOf(a, Assessment::Rule::MinimumResistance);
    const int user = outcomeOf(a, Assessment::Rule::UserMinimum);
    // The resistance column holds whichever of the built-in minimum and the user minimum was
    // checked.
    QCOMPARE(resistance != None ? resistance : user, resistanceOutcome);
    QCOMPARE(outcomeOf(a, Assessment::Rule::MinimumPi), piOutcome);
    QCOMPARE(int(a.verdict), verdict);
}

void TestAssessment::temperatureFactor_data()
{
    // The factor doubles every 10 °C above 40 and halves every 10 °C below: 35 °C gives 2^-0.5 ≈
    // 0.7071, and -10 °C gives 2^-5 = 1/32.
    QTest::addColumn<double>("celsius");
    QTest::addColumn<double>("kt");
    QTest::newRow("40 °C") << 40.0 << 1.0;
    QTest::newRow("20 °C") << 20.0 << 0.25;
    QTest::newRow("30 °C") << 30.0 << 0.5;
    QTest::newRow("50 °C") << 50.0 << 2.0;
    QTest::newRow("35 °C") << 35.0 << 0.70710678118654757;
    QTest::newRow("-10 °C") << -10.0 << 1.0 / 32.0;
}

void TestAssessment::temperatureFactor()
{
    QFETCH(double, celsius);
    QFETCH(double, kt);
    QVERIFY(qAbs(AssessmentRules::temperatureFactor(celsius) - kt) < 1e-12);
}

void TestAssessment::readingsAtMarks_data()
{
    // Reading times in seconds (resistance 100 + t MΩ), the mark asked for
    // and the reading expected there (0: none).
    QTest::addColumn<QList<double>>("times");
    QTest::addColumn<double>("mark");
    QTest::addColumn<double>("expected");
    // Each resistance is 100 + t MΩ, so the value found names the reading that was picked.
    const QList<double> everySecond{0, 1, 2, 13, 14, 15, 16, 29, 30, 31, 59, 60, 61};
    QTest::newRow("exact 15 s") << everySecond << 15.0 << 115.0;
    QTest::newRow("exact 1 min") << everySecond << 60.0 << 160.0;
    QTest::newRow("no 10 min") << everySecond << 600.0 << 0.0;
    // Only readings at or before the mark count. At 15 s one second early is accepted and two are
    // not; at 60 s up to 3 s early (60/20), and at 600 s up to 30 s early, as at 570 s giving 670
    // MΩ.
    QTest::newRow("a second early") << QList<double>{0, 14, 16} << 15.0 << 114.0;
    QTest::newRow("two seconds early is too far at 15 s")
        << QList<double>{0, 13, 16} << 15.0 << 0.0;
    QTest::newRow("3 s early is within a minute's twentieth")
        << QList<double>{0, 57, 62} << 60.0 << 157.0;
    QTest::newRow("4 s early is not") << QList<double>{0, 56, 62} << 60.0 << 0.0;
    QTest::newRow("30 s early is within 10 minutes' twentieth")
        << QList<double>{0, 570, 610} << 600.0 << 670.0;
    // 61 s is nearer the 60 s mark than nothing, yet it lies after the mark and is not used.
    QTest::newRow("a later reading is never used") << QList<double>{0, 61} << 60.0 << 0.0;
    QTest::newRow("a test that ended before the mark") << QList<double>{0, 1, 2} << 15.0 << 0.0;
}

void TestAssessment::readingsAtMarks()
{
    QFETCH(QList<double>, times);
    QFETCH(double, mark);
    QFETCH(double, expected);
    InsulationTest t;
    for (double s : times)
        t.samples.append({s, 100.0 + s, false});
    const std::optional<Resistance> r = Assessment::readingAt(t, mark);
    QCOMPARE(bool(r), expected > 0);
    if (r)
        QCOMPARE(r->megohms, expected);
}

void TestAssessment::newestReadingAtTheSameSecondCounts()
{
    // The tester's closing reading may repeat the last second with the
    // final value or the over-range state.
    InsulationTest t;
    // The last of the readings at the same second wins, over-range flag included.
    t.samples = {{59.0, 300.0, false}, {60.0, 310.0, false}, {60.0, 320.0, true}};
    const std::optional<Resistance> r = Assessment::readingAt(t, 60);
    QVERIFY(r);
    QCOMPARE(r->megohms, 320.0);
    QVERIFY(r->overRange);
}

// The recomputed DAR is r1 / r30 and the PI is r10 / r1, using the readings at 30 s, 60 s and 600
// s of a 600 s curve.
void TestAssessment::ratiosBesideTheTesters_data()
{
    QTest::addColumn<double>("r30");
    QTest::addColumn<double>("r1");
    QTest::addColumn<double>("r10");
    QTest::addColumn<double>("testerDar");
    QTest::addColumn<double>("testerPi");
    QTest::addColumn<double>("dar");
    QTest::addColumn<double>("pi");
    QTest::addColumn<bool>("darDisagrees");
    QTest::addColumn<bool>("piDisagrees");
    QTest::newRow("agree") << 100.0 << 130.0 << 260.0 << 1.3 << 2.0 << 1.3 << 2.0 << false << false;
    // The recomputed PI keeps full precision (2.4626…), and the tester's 2.46, which is that ratio
    // cut to two places, is not flagged.
    QTest::newRow("cut ratios still agree")
        << 100.0 << 134.0 << 330.0 << 1.34 << 2.46 << 1.34 << 330.0 / 134.0 << false << false;
    // Tester values that differ from the recomputed ratios by 0.45 and 0.2 are flagged.
    QTest::newRow("PI differs") << 100.0 << 130.0 << 260.0 << 1.3 << 2.45 << 1.3 << 2.0 << false
                                << true;
    QTest::newRow("DAR differs") << 100.0 << 130.0 << 260.0 << 1.1 << 2.0 << 1.3 << 2.0 << true
                                 << false;
}

void TestAssessment::ratiosBesideTheTesters()
{
    QFETCH(double, r30);
    QFETCH(double, r1);
    QFETCH(double, r10);
    QFETCH(double, testerDar);
    QFETCH(double, testerPi);
    QFETCH(double, dar);
    QFETCH(double, pi);
    QFETCH(bool, darDisagrees);
    QFETCH(bool, piDisagrees);
    InsulationTest t = curve(r30, r1, r10, 600);
    t.testerDar = testerDar;
    t.testerPi = testerPi;
    // A default AssetInfo still yields both ratios; no asset data is needed for them.
    const Assessment a = Assessment::of(t, AssetInfo());
    QVERIFY(qAbs(*a.dar - dar) < 1e-9);
    QVERIFY(qAbs(*a.pi - pi) < 1e-9);
    QCOMPARE(*a.testerDar, testerDar);
    QCOMPARE(*a.testerPi, testerPi);
    QCOMPARE(a.darDisagrees, darDisagrees);
    QCOMPARE(a.piDisagrees, piDisagrees);
}

void TestAssessment::storedRecordGivesItsTwoReadings()
{
    // A stored record has no samples, only its two readings: in PI mode res1 is the 10-minute and
    // res2 the 1-minute value, so 900 / 400 = 2.25, which matches the tester.
    InsulationTest pi;
    pi.source = InsulationTest::Source::Stored;
    pi.mode = DMMData::dmPI;
    pi.res1 = Resistance{900.0, false};
    pi.res2 = Resistance{400.0, false};
    pi.testerPi = 2.25;
    AssetInfo motor;
    motor.type = Type::WindingAfter1970;
    motor.thermalClass = Class::F;
    // Class F accepts PI 2.25, and 400 MΩ clears the 100 MΩ winding minimum, so the verdict is
    // Pass.
    const Assessment a = Assessment::of(pi, motor);
    QCOMPARE(a.r1min->megohms, 400.0);
    QCOMPARE(a.r10min->megohms, 900.0);
    QVERIFY(!a.r30s);
    QCOMPARE(*a.pi, 2.25);
    QVERIFY(!a.piDisagrees);
    QCOMPARE(a.verdict, Outcome::Pass);

    // In DAR mode the same pair maps to 30 s (res2) and 1 minute (res1), so DAR = 900 / 400 =
    // 2.25, which differs from the tester's 1.6 and is flagged.
    InsulationTest dar = pi;
    dar.mode = DMMData::dmDAR;
    dar.testerPi.reset();
    dar.testerDar = 1.6;
    const Assessment d = Assessment::of(dar, AssetInfo());
    QCOMPARE(d.r30s->megohms, 400.0);
    QCOMPARE(d.r1min->megohms, 900.0);
    QVERIFY(!d.r10min);
    QCOMPARE(*d.dar, 2.25);
    QVERIFY(d.darDisagrees);
}

void TestAssessment::overRangeReadingGivesNoRatio()
{
    // Only the 600 s reading is marked over range, so the PI cannot be recomputed while the DAR,
    // from the 30 s and 60 s readings, still can.
    InsulationTest t = curve(100, 200, 400, 600);
    t.samples.last().overRange = true;
    t.testerPi = 2.5;
    AssetInfo motor;
    motor.type = Type::WindingAfter1970;
    motor.thermalClass = Class::B;
    const Assessment a = Assessment::of(t, motor);
    QVERIFY(!a.pi);
    QVERIFY(a.dar);
    // The tester's own PI is judged instead.
    QCOMPARE(outcomeOf(a, Assessment::Rule::MinimumPi), Pass);
}

void TestAssessment::ruleTextsNameTheirLimits()
{
    AssetInfo motor;
    motor.type = Type::RandomWound;
    motor.thermalClass = Class::A;
    // A random-wound class A coil: 4.5 MΩ is under 5 MΩ, and PI 6 / 4.5 = 1.333… is under 1.5, so
    // both checks fail, listed resistance first and PI second.
    const Assessment a = Assessment::of(curve(4, 4.5, 6, 600), motor);
    QCOMPARE(a.checks.size(), 2);
    QVERIFY(Assessment::ruleText(a.checks[0]).contains(QStringLiteral("5 MΩ")));
    // Resistances are printed with one decimal and MΩ, ratios with two decimals and no unit, so
    // 1.333… shows as 1.33.
    QCOMPARE(Assessment::checkText(a.checks[0]),
             QStringLiteral("FAIL: measured 4.5 MΩ, minimum 5.0 MΩ"));
    QCOMPARE(Assessment::ruleText(a.checks[1]),
             QStringLiteral("Thermal class A: PI of at least 1.5"));
    QCOMPARE(Assessment::checkText(a.checks[1]),
             QStringLiteral("FAIL: measured 1.33, minimum 1.50"));
}

QTEST_GUILESS_MAIN(TestAssessment)
#include "tst_assessment.moc"

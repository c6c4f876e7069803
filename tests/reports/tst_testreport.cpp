// The PDF test report, read back the way another reader sees it: pdfinfo
// for the pages, pdftotext for the asset fields, values and verdicts.
#include "testreportwriter.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A PI test at one reading per second: 200 MΩ at 30 s, 300 MΩ at 1 min,
// 570 MΩ at 10 min (PI 1.9), over range for its last reading.
InsulationTest piTest()
{
    InsulationTest t;
    t.mode = DMMData::dmPI;
    t.start = QDateTime(QDate(2026, 5, 14), QTime(9, 41, 7));
    t.end = InsulationTest::End::Completed;
    t.setVoltage = 2500;
    t.outputVoltage = 2497;
    t.setSeconds = 600;
    t.durationSeconds = 600;
    for (int s = 0; s <= 600; ++s) {
        // Worked values: 15 s gives 150 MΩ, 30 s gives 200 MΩ and 60 s gives 300 MΩ. After that
        // the curve rises 0.5 MΩ per second to 570 MΩ at 600 s.
        double r = 100.0 + s * 10.0 / 3.0; // 200 at 30 s, 300 at 60 s
        if (s > 60)
            r = 300.0 + (s - 60) * 0.5; // 570 at 600 s
        t.samples.append({double(s), r, false});
    }
    // 570 / 300 gives the PI of 1.90 set below.
    t.finalResistance = Resistance{570.0, false};
    t.leakageCurrent = QStringLiteral("4.38 uA");
    t.testerPi = 1.9;
    // The readings give 300 / 200 = 1.50, so page 1 shows the two DARs as disagreeing.
    t.testerDar = 1.2;
    return t;
}

InsulationTest shortIrTest()
{
    InsulationTest t;
    t.mode = DMMData::dmIR;
    t.start = QDateTime(QDate(2026, 5, 14), QTime(10, 2, 33));
    t.end = InsulationTest::End::Stopped;
    t.setVoltage = 1000;
    t.outputVoltage = 1003;
    t.durationSeconds = 20;
    // Resistance is 40000 + 1000 MΩ per second, with only the 20 s reading flagged over range. The
    // 15 s reading, 55000 MΩ, is printed as 55.0 GΩ.
    for (int s = 0; s <= 20; ++s)
        t.samples.append({double(s), 40000.0 + 1000.0 * s, s == 20});
    t.finalResistance = Resistance{60000.0, true};
    t.leakageCurrent = QStringLiteral("16.6 nA");
    return t;
}

InsulationTest storedDar()
{
    InsulationTest t;
    t.source = InsulationTest::Source::Stored;
    t.mode = DMMData::dmDAR;
    t.start = QDateTime(QDate(2026, 5, 14), QTime(11, 0, 0));
    t.end = InsulationTest::End::Completed;
    t.setVoltage = 500;
    t.durationSeconds = 60;
    // With no samples, the page's 30 s line shows RES2 (820 MΩ) and its 1 min line shows RES1
    // (1.23 GΩ). 1230 / 820 = 1.50.
    t.res1 = Resistance{1230.0, false};
    t.res2 = Resistance{820.0, false};
    t.finalResistance = t.res1;
    t.testerDar = 1.2; // the readings give 1.50
    return t;
}

AssetInfo motor()
{
    AssetInfo a;
    a.id = QStringLiteral("PUMP-M7");
    a.description = QStringLiteral("Cooling water pump motor");
    a.location = QStringLiteral("Hall 3, bay 12");
    a.operatorName = QStringLiteral("J. Okafor");
    a.ambientTemperature = 23.5;
    a.humidity = 61;
    a.windingTemperature = 30.0; // KT 0.5
    a.type = AssetInfo::Type::WindingAfter1970;
    a.thermalClass = AssetInfo::ThermalClass::F;
    a.ratedKilovolts = 6.6;
    return a;
}

InstrumentInfo instrument()
{
    // All three strings must appear on every page of the report.
    return {QStringLiteral("NORWEN2"), QStringLiteral("1.0.0"), QStringLiteral("CBL-0042")};
}

// The output of a poppler tool, or a failure message.
QString run(const QString &program, const QStringList &args, bool *ok)
{
    QProcess p;
    // ok holds only if the tool finishes within 60 s, exits normally and returns code 0. The
    // output is returned in any case, so callers can print it on failure.
    p.start(program, args);
    *ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of one page, blanks and line breaks squeezed to one blank.
QString pageText(const QString &pdf, int page)
{
    bool ok = false;
    // -f and -l limit the text to one page, -layout keeps the columns in reading order, and "-"
    // sends the text to standard output.
    const QString text =
        run(QStringLiteral("pdftotext"),
            {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
             QString::number(page), QStringLiteral("-layout"), pdf, QStringLiteral("-")},
            &ok);
    // An empty string stands for failure; pageContents rejects it.
    return ok ? text.simplified() : QString();
}

} // namespace

class TestTestReport : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void onePagePerTest();
    void pageContents_data();
    void pageContents();
    void plotIsVectorNotImage();
    void failedWriteKeepsTheEarlierFile();
    void noTestIsRefused();

private:
    QTemporaryDir m_dir;
    QString m_pdf;
};

void TestTestReport::initTestCase()
{
    // Without the tools no page could be read back, so the whole case fails here.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        QFAIL("poppler-utils (pdftotext, pdfinfo) are needed: run scripts/setup.sh");
    QVERIFY(m_dir.isValid());
    m_pdf = m_dir.filePath(QStringLiteral("report.pdf"));
    TestReportWriter writer;
    // A fixed print time keeps the report independent of the clock.
    writer.setPrintedAt(QDateTime(QDate(2026, 5, 15), QTime(8, 0, 0)));
    // One report with three tests is written once and read by every test function. Its pages
    // follow the list order.
    QVERIFY2(writer.write(m_pdf, {piTest(), shortIrTest(), storedDar()}, motor(), instrument()),
             qPrintable(writer.errorString()));
}

void TestTestReport::onePagePerTest()
{
    bool ok = false;
    const QString info = run(QStringLiteral("pdfinfo"), {m_pdf}, &ok);
    QVERIFY2(ok, qPrintable(info));
    // Three tests give three pages.
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))), qPrintable(info));
    // The asset ID shows up in pdfinfo's output as part of the title.
    QVERIFY(info.contains(QStringLiteral("PUMP-M7"))); // the title
}

void TestTestReport::pageContents_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");

    // These strings must appear on every page, whichever test it shows.
    const QStringList assetFields{"Asset ID PUMP-M7",
                                  "Cooling water pump motor",
                                  "Hall 3, bay 12",
                                  "J. Okafor",
                                  "Ambient temperature 23.5 °C",
                                  "Humidity 61 %",
                                  "Winding temperature 30.0 °C",
                                  "Thermal class F",
                                  "Rated voltage 6.60 kV",
                                  "NORWEN2",
                                  "1.0.0",
                                  "CBL-0042"};
    // R1min 300 MΩ at 30 °C is 150 MΩ at 40 °C (over 100 MΩ); the PI of
    // 1.90 is under class F's 2.0.
    QTest::newRow("PI test")
        << 1
        << (assetFields +
            QStringList{"2026-05-14 09:41:07", "Mode PI", "2500 V set, 2497 V output",
                        "Duration 10:00 (set 10:00)",
                        "At 40 °C 15 s 150 MΩ 75.0 MΩ 30 s 200 MΩ 100 MΩ 1 min 300 MΩ 150 MΩ 10 "
                        "min 570 MΩ 285 MΩ Results",
                        "Final resistance 570 MΩ Leakage current 4.38 uA",
                        "DAR (60 s / 30 s) 1.20 1.50 The values disagree",
                        "PI (10 min / 1 min) 1.90 1.90 Assessment",
                        "KT (to 40 °C) 0.500 R1min at 40 °C 150 MΩ", "Verdict: FAIL",
                        "PASS: measured 150.0 MΩ, minimum 100.0 MΩ",
                        "Thermal class F: PI of at least 2.0 — FAIL: measured 1.90, minimum 2.00",
                        "IEEE Std 43-2013", "test 1 of 3"})
        << QStringList{"Not assessed"};
    // The 15 s line is the only one at 40 °C, since the test lasted 20 s. Without a 1-minute
    // reading there is no verdict, PASS or FAIL.
    QTest::newRow("IR test of 20 s")
        << 2
        << (assetFields +
            QStringList{"2026-05-14 10:02:33", "Mode IR", "1000 V set, 1003 V output",
                        "At 40 °C 15 s 55.0 GΩ 27.5 GΩ Results", "Final resistance >60.0 GΩ",
                        "Stopped before its set time", "Verdict: Not assessed",
                        "not judged: the test has no 1-minute reading", "test 2 of 3"})
        << QStringList{"Verdict: PASS", "Verdict: FAIL"};
    // The stored record has no PI, so the PI line shows dashes.
    QTest::newRow("stored DAR record")
        << 3
        << (assetFields + QStringList{"Tester's memory", "Mode DAR",
                                      "At 40 °C 30 s 820 MΩ 410 MΩ 1 min 1.23 GΩ 615 MΩ Results",
                                      "DAR (60 s / 30 s) 1.20 1.50 The values disagree",
                                      "PI (10 min / 1 min) — —", "Verdict: PASS",
                                      "not judged: the test has no PI", "test 3 of 3"})
        << QStringList{"Verdict: FAIL"};
}

void TestTestReport::pageContents()
{
    QFETCH(int, page);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    const QString text = pageText(m_pdf, page);
    QVERIFY(!text.isEmpty());
    // Matching runs on text squeezed by simplified(), so every expected string uses single blanks.
    for (const QString &s : present)
        QVERIFY2(text.contains(s),
                 qPrintable(QStringLiteral("missing \"%1\" in: %2").arg(s, text)));
    for (const QString &s : absent)
        QVERIFY2(!text.contains(s), qPrintable(QStringLiteral("unexpected \"%1\"").arg(s)));
}

void TestTestReport::plotIsVectorNotImage()
{
    bool ok = false;
    const QString images = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), m_pdf}, &ok);
    QVERIFY(ok);
    // Only the header lines: no raster image in the file.
    QCOMPARE(images.trimmed().split(QLatin1Char('\n')).size(), 2);
    // The log axis' decades are text of the page.
    const QString text = pageText(m_pdf, 1);
    QVERIFY2(text.contains(QStringLiteral("Resistance (MΩ)")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Time (min)")));
    QVERIFY(text.contains(QStringLiteral("1000")));
    // The trailing blank keeps "1000" alone from satisfying this check.
    QVERIFY(text.contains(QStringLiteral("100 ")));
    // The 20 s IR test's plot labels its time axis in seconds.
    QVERIFY(pageText(m_pdf, 2).contains(QStringLiteral("Time (s)")));
}

void TestTestReport::failedWriteKeepsTheEarlierFile()
{
    const QString path = m_dir.filePath(QStringLiteral("kept.pdf"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // This placeholder must survive both failed writes below.
    old.write("earlier report");
    old.close();
    TestReportWriter writer;
    // An empty test list is refused, and the error text is set.
    QVERIFY(!writer.write(path, {}, motor(), instrument()));
    QVERIFY(!writer.errorString().isEmpty());
    // A path into a missing folder fails, and the error names the path.
    QVERIFY(!writer.write(m_dir.filePath(QStringLiteral("no/such/folder/r.pdf")), {piTest()},
                          motor(), instrument()));
    QVERIFY(writer.errorString().contains(QStringLiteral("no/such/folder")));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("earlier report"));
}

void TestTestReport::noTestIsRefused()
{
    TestReportWriter writer;
    const QString path = m_dir.filePath(QStringLiteral("empty.pdf"));
    // Default asset and instrument data change nothing: the empty list is refused with this exact
    // message, and no file is created.
    QVERIFY(!writer.write(path, {}, AssetInfo(), InstrumentInfo()));
    QCOMPARE(writer.errorString(), QStringLiteral("No test to report."));
    QVERIFY(!QFile::exists(path));
}

QTEST_MAIN(TestTestReport)
#include "tst_testreport.moc"

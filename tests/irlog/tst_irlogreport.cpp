// `irlog report` run as the real program on a capture and a journal session
// of the virtual tester's scenario; the PDF read back with pdfinfo and
// pdftotext, readers that are not our own.

#include "irlogrun.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using IrlogRun::Run;
using IrlogRun::runIrlog;

namespace {

// The demo's scenario, 200 frames, holds live IR, Time, PI, DAR and COMP
// tests and the stored PI and DAR records.
const QString DemoFrames = QStringLiteral("200");

const QStringList AssetOptions = {
    QStringLiteral("--asset-id"),    QStringLiteral("M-17"),
    QStringLiteral("--description"), QStringLiteral("Pump motor"),
    QStringLiteral("--location"),    QStringLiteral("Hall 3"),
    QStringLiteral("--operator"),    QStringLiteral("J. Doe"),
    QStringLiteral("--ambient"),     QStringLiteral("21"),
    QStringLiteral("--humidity"),    QStringLiteral("45"),
    QStringLiteral("--winding"),     QStringLiteral("30"),
    QStringLiteral("--asset-type"),  QStringLiteral("winding-after-1970"),
    QStringLiteral("--class"),       QStringLiteral("B"),
};

QString failure(const Run &run)
{
    return QStringLiteral("exit %1, stderr: %2").arg(run.exitCode).arg(QString::fromUtf8(run.err));
}

// Output of a poppler tool, empty when it failed.
QString poppler(const QString &tool, const QStringList &args)
{
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(IrlogRun::ProcessTimeoutMs) || p.exitCode() != 0) {
        p.kill();
        p.waitForFinished();
        qWarning("%s failed on %s", qPrintable(tool), qPrintable(args.join(' ')));
        return QString();
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

int pdfPages(const QString &pdf)
{
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                          .match(poppler(QStringLiteral("pdfinfo"), {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString pdfText(const QString &pdf, int page)
{
    return poppler(QStringLiteral("pdftotext"),
                   {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                    QString::number(page), pdf, QStringLiteral("-")});
}

// The rows of --list, without its header, split at the tabs.
QList<QStringList> listRows(const QByteArray &out)
{
    QList<QStringList> rows;
    const QStringList lines = QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (int i = 1; i < lines.size(); ++i)
        rows << lines.at(i).split(QLatin1Char('\t'));
    return rows;
}

enum Column { Index, Start, Mode, Voltage, Duration, Final, Dar, Pi, Verdict, ColumnCount };

} // namespace

class TestIrlogReport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void captureReport();
    void chosenTests();
    void journalSessionMatchesCapture();
    void badInput_data();
    void badInput();
    void damagedCapture();

private:
    QTemporaryDir m_dir;
    QString m_capture;
    QString m_journal;
    QList<QStringList> m_rows; // --list of the capture with AssetOptions
};

void TestIrlogReport::initTestCase()
{
    QVERIFY(m_dir.isValid());
    for (const char *tool : {"pdfinfo", "pdftotext"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            QSKIP("poppler-utils are not installed (scripts/setup.sh installs them)");
    }
    // One run recorded both ways: as a capture and as a journal session.
    m_capture = m_dir.filePath(QStringLiteral("demo.pcap"));
    m_journal = m_dir.filePath(QStringLiteral("journal.sqlite"));
    const Run record =
        runIrlog({QStringLiteral("record"), QStringLiteral("--demo"),
                  QStringLiteral("--demo-interval"), QStringLiteral("1"), QStringLiteral("--count"),
                  DemoFrames, QStringLiteral("--capture"), m_capture, QStringLiteral("--journal"),
                  QStringLiteral("-o"), m_dir.filePath(QStringLiteral("readings.csv"))},
                 {QStringLiteral("IRM_JOURNAL=") + m_journal});
    QVERIFY2(record.exitCode == 0, qPrintable(failure(record)));

    const Run list = runIrlog(
        QStringList{QStringLiteral("report"), m_capture, QStringLiteral("--list")} + AssetOptions);
    QVERIFY2(list.exitCode == 0, qPrintable(failure(list)));
    m_rows = listRows(list.out);
    QVERIFY(!m_rows.isEmpty());
    QVERIFY(QString::fromUtf8(list.out).startsWith(QLatin1String("test\tstart\tmode")));
    for (int i = 0; i < m_rows.size(); ++i) {
        QCOMPARE(m_rows.at(i).size(), int(ColumnCount));
        QCOMPARE(m_rows.at(i).at(Index), QString::number(i + 1));
    }
}

void TestIrlogReport::captureReport()
{
    // The scenario's tests, each one found: the modes in the list.
    QStringList modes;
    for (const QStringList &row : qAsConst(m_rows))
        modes << row.at(Mode);
    for (const char *mode : {"IR", "Time", "PI", "DAR", "COMP", "PI (memory)", "DAR (memory)"})
        QVERIFY2(modes.contains(QString::fromUtf8(mode)), mode);
    // A winding with class B gets verdicts; a stored DAR record has its ratio.
    QStringList verdicts;
    for (const QStringList &row : qAsConst(m_rows))
        verdicts << row.at(Verdict);
    QVERIFY(verdicts.contains(QStringLiteral("PASS")));
    const int storedDar = modes.indexOf(QStringLiteral("DAR (memory)"));
    QCOMPARE(m_rows.at(storedDar).at(Dar), QStringLiteral("1.41"));
    // The live PI test: the tester's ratio, and the readings' one that
    // disagrees with it in brackets (the scenario's curve rises far faster).
    const int livePi = modes.indexOf(QStringLiteral("PI"));
    QCOMPARE(m_rows.at(livePi).at(Pi), QStringLiteral("2.45 (220.74)"));

    // No display and no platform given: irlog draws off screen by itself.
    const QString pdf = m_dir.filePath(QStringLiteral("all.pdf"));
    const Run run = runIrlog(
        QStringList{QStringLiteral("report"), m_capture, QStringLiteral("-o"), pdf} + AssetOptions,
        {QStringLiteral("QT_QPA_PLATFORM="), QStringLiteral("DISPLAY="),
         QStringLiteral("WAYLAND_DISPLAY=")});
    QVERIFY2(run.exitCode == 0, qPrintable(failure(run)));
    QVERIFY(run.err.contains("done"));
    QCOMPARE(pdfPages(pdf), m_rows.size());

    // Every page: its test's asset fields, final resistance and verdict.
    for (int page = 1; page <= m_rows.size(); ++page) {
        const QStringList &row = m_rows.at(page - 1);
        const QString text = pdfText(pdf, page);
        for (const char *field :
             {"M-17", "Pump motor", "Hall 3", "J. Doe", "21.0 °C", "45 %", "30.0 °C", "NORWEN2"})
            QVERIFY2(text.contains(QString::fromUtf8(field)),
                     qPrintable(QStringLiteral("page %1 lacks %2").arg(page).arg(field)));
        QVERIFY2(text.contains(QStringLiteral("test %1 of %2").arg(page).arg(m_rows.size())),
                 qPrintable(text.left(200)));
        QVERIFY2(text.contains(row.at(Start)), qPrintable(row.at(Start)));
        if (row.at(Final) != QStringLiteral("\u2014"))
            QVERIFY2(text.contains(row.at(Final)), qPrintable(row.at(Final)));
        if (row.at(Verdict) == QLatin1String("PASS") || row.at(Verdict) == QLatin1String("FAIL"))
            QVERIFY2(text.contains(row.at(Verdict)), qPrintable(row.at(Verdict)));
    }
}

void TestIrlogReport::chosenTests()
{
    // The tests asked for, in the order asked for; a repeat counts once.
    const int last = m_rows.size();
    const QString pdf = m_dir.filePath(QStringLiteral("chosen.pdf"));
    const Run run =
        runIrlog({QStringLiteral("report"), m_capture, QStringLiteral("-o"), pdf,
                  QStringLiteral("--test"), QString::number(last), QStringLiteral("--test"),
                  QStringLiteral("1"), QStringLiteral("--test"), QString::number(last)});
    QVERIFY2(run.exitCode == 0, qPrintable(failure(run)));
    QCOMPARE(pdfPages(pdf), 2);
    const QString first = pdfText(pdf, 1);
    const QString second = pdfText(pdf, 2);
    QVERIFY(first.contains(m_rows.last().at(Final)));
    QVERIFY(second.contains(m_rows.first().at(Final)));
    QVERIFY(first.contains(QStringLiteral("test 1 of 2")));
    // Without asset options nothing is judged, and no asset ID is invented.
    QVERIFY(!first.contains(QStringLiteral("M-17")));
}

void TestIrlogReport::journalSessionMatchesCapture()
{
    // The first session of a new journal is the recording's.
    const Run list = runIrlog(QStringList{QStringLiteral("report"), QStringLiteral("--session"),
                                          QStringLiteral("1"), QStringLiteral("--journal-file"),
                                          m_journal, QStringLiteral("--list")} +
                              AssetOptions);
    QVERIFY2(list.exitCode == 0, qPrintable(failure(list)));
    const QList<QStringList> rows = listRows(list.out);
    // The recorder stops at its count while the cable may already have
    // delivered, and the capture kept, a few more reports: the capture can
    // hold more tests, and a longer last one, than the journal.
    QVERIFY2(!rows.isEmpty() && rows.size() <= m_rows.size(),
             qPrintable(QStringLiteral("%1 of %2").arg(rows.size()).arg(m_rows.size())));
    // The same tests, results and verdicts; the start times may differ by
    // the moment between capturing a report and decoding its record.
    for (int i = 0; i < rows.size(); ++i) {
        const int last = i + 1 == rows.size() ? Mode + 1 : int(ColumnCount);
        for (int c = Mode; c < last; ++c)
            QCOMPARE(rows.at(i).at(c), m_rows.at(i).at(c));
    }

    // The journal given by IRM_JOURNAL, as irlog record wrote it, and the
    // instrument from the session.
    const QString pdf = m_dir.filePath(QStringLiteral("session.pdf"));
    const Run run = runIrlog(QStringList{QStringLiteral("report"), QStringLiteral("--session"),
                                         QStringLiteral("1"), QStringLiteral("-o"), pdf} +
                                 AssetOptions,
                             {QStringLiteral("IRM_JOURNAL=") + m_journal});
    QVERIFY2(run.exitCode == 0, qPrintable(failure(run)));
    QCOMPARE(pdfPages(pdf), rows.size());
    const QString text = pdfText(pdf, 1);
    QVERIFY(text.contains(QStringLiteral("M-17")));
    QVERIFY(text.contains(rows.first().at(Final)));
}

void TestIrlogReport::badInput_data()
{
    QTest::addColumn<QStringList>("args"); // after "report"; DIR/ is the test's folder
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    const QString capture = QStringLiteral("DIR/demo.pcap");
    const QString out = QStringLiteral("DIR/bad.pdf");
    const QString o = QStringLiteral("-o");
    QTest::newRow("no input") << QStringList{o, out} << 2 << "one capture file or --session";
    QTest::newRow("capture and session")
        << QStringList{capture, QStringLiteral("--session"), QStringLiteral("1"), o, out} << 2
        << "not both";
    QTest::newRow("no output") << QStringList{capture} << 2 << "needs -o";
    QTest::newRow("unknown asset type")
        << QStringList{capture, o, out, QStringLiteral("--asset-type"), QStringLiteral("motor")}
        << 2 << "winding-before-1970, winding-after-1970, random-wound, cable, transformer";
    QTest::newRow("unknown class")
        << QStringList{capture, o, out, QStringLiteral("--class"), QStringLiteral("C")} << 2
        << "the classes are: A, B, F, H";
    QTest::newRow("humidity over 100")
        << QStringList{capture, o, out, QStringLiteral("--humidity"), QStringLiteral("150")} << 2
        << "--humidity needs a number";
    QTest::newRow("winding not a number")
        << QStringList{capture, o, out, QStringLiteral("--winding"), QStringLiteral("nan")} << 2
        << "--winding needs a number";
    QTest::newRow("test and all") << QStringList{capture,
                                                 o,
                                                 out,
                                                 QStringLiteral("--all"),
                                                 QStringLiteral("--test"),
                                                 QStringLiteral("1")}
                                  << 2 << "exclude each other";
    QTest::newRow("test beyond the last")
        << QStringList{capture, o, out, QStringLiteral("--test"), QStringLiteral("999")} << 2
        << "there is no test 999";
    QTest::newRow("session not a number")
        << QStringList{QStringLiteral("--session"), QStringLiteral("x"), o, out} << 2
        << "--session needs a session number";
    QTest::newRow("missing capture")
        << QStringList{QStringLiteral("DIR/none.pcap"), o, out} << 1 << "none.pcap";
    QTest::newRow("not a capture")
        << QStringList{QStringLiteral("DIR/text.pcap"), o, out} << 1 << "text.pcap";
    QTest::newRow("capture without a test")
        << QStringList{QStringLiteral("DIR/empty.pcap"), o, out} << 1 << "no insulation test found";
    QTest::newRow("console capture")
        << QStringList{QStringLiteral("DIR/console.pcap"), o, out} << 1 << "holds a console tester";
    QTest::newRow("unwritable output")
        << QStringList{capture, o, QStringLiteral("DIR/no/such/folder/r.pdf")} << 1 << "r.pdf";
    QTest::newRow("missing journal") << QStringList{QStringLiteral("--session"),
                                                    QStringLiteral("1"),
                                                    QStringLiteral("--journal-file"),
                                                    QStringLiteral("DIR/none.sqlite"),
                                                    o,
                                                    out}
                                     << 1 << "none.sqlite: no journal there";
    QTest::newRow("unknown session") << QStringList{QStringLiteral("--session"),
                                                    QStringLiteral("99"),
                                                    QStringLiteral("--journal-file"),
                                                    QStringLiteral("DIR/journal.sqlite"),
                                                    o,
                                                    out}
                                     << 1 << "no session 99";
}

void TestIrlogReport::badInput()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, message);

    // Inputs that hold no test or are no capture, made once.
    const QString empty = m_dir.filePath(QStringLiteral("empty.pcap"));
    if (!QFile::exists(empty)) {
        // One report whose count byte says it carries no serial bytes.
        const QString one = m_dir.filePath(QStringLiteral("one.pcap"));
        const Run record =
            runIrlog({QStringLiteral("record"), QStringLiteral("--demo"), QStringLiteral("--count"),
                      QStringLiteral("1"), QStringLiteral("--capture"), one, QStringLiteral("-o"),
                      QStringLiteral("/dev/null")});
        QVERIFY2(record.exitCode == 0, qPrintable(failure(record)));
        QFile in(one);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QByteArray bytes = in.readAll();
        QVERIFY(bytes.size() > 64);
        bytes[bytes.size() - 64] = 0; // the last packet's data is the 64-byte report
        QFile out(empty);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();

        const Run console = runIrlog(
            {QStringLiteral("record"), QStringLiteral("--tester"), QStringLiteral("console"),
             QStringLiteral("--demo"), QStringLiteral("--count"), QStringLiteral("3"),
             QStringLiteral("--capture"), m_dir.filePath(QStringLiteral("console.pcap")),
             QStringLiteral("-o"), QStringLiteral("/dev/null")});
        QVERIFY2(console.exitCode == 0, qPrintable(failure(console)));

        QFile text(m_dir.filePath(QStringLiteral("text.pcap")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("time,resistance\n0,100\n");
    }

    for (QString &arg : args)
        arg.replace(QLatin1String("DIR/"), m_dir.path() + QLatin1Char('/'));
    const Run run = runIrlog(QStringList{QStringLiteral("report")} + args);
    QCOMPARE(run.status, QProcess::NormalExit);
    QVERIFY2(run.exitCode == exitCode, qPrintable(failure(run)));
    QVERIFY2(run.err.contains(message.toUtf8()), run.err.constData());
    QVERIFY2(!run.err.contains("done") && !run.out.contains("done"), run.err.constData());
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("bad.pdf"))));
}

void TestIrlogReport::damagedCapture()
{
    // A recording killed mid-write: the tests before the cut are reported,
    // and the status says the capture was not whole.
    QFile in(m_capture);
    QVERIFY(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    const QString cut = m_dir.filePath(QStringLiteral("cut.pcap"));
    QFile out(cut);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(bytes.left(bytes.size() - 10));
    out.close();

    const QString pdf = m_dir.filePath(QStringLiteral("cut.pdf"));
    const Run run = runIrlog({QStringLiteral("report"), cut, QStringLiteral("-o"), pdf});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("only the tests before it are reported"), run.err.constData());
    QVERIFY(!run.err.contains("done"));
    const int pages = pdfPages(pdf);
    QVERIFY2(pages >= m_rows.size() - 1 && pages <= m_rows.size(),
             qPrintable(QString::number(pages)));
}

QTEST_GUILESS_MAIN(TestIrlogReport)
#include "tst_irlogreport.moc"

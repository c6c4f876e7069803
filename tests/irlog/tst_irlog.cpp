// irlog run as a program: its CSV read back by Python's csv module, its JSON
// Lines by Python's json module, both compared with the cells the window's
// tables show for the same frames; clean ends on SIGTERM and SIGINT; errors
// for command lines and outputs that cannot work.

#include "datamodel.h"
#include "meterframeencoder.h"
#include "modelset.h"
#include "mydmm.h"
#include "readingwriter.h"
#include "virtualtester.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

constexpr int ProcessTimeoutMs = 60000;

// Reads a CSV file with Python's csv module: a JSON list of rows (lists).
const char *const CsvReader = "import csv, json, sys\n"
                              "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                              "    print(json.dumps(list(csv.reader(f, strict=True))))\n";
// Reads JSON Lines with Python's json module, refusing NaN and Infinity.
const char *const JsonlReader =
    "import json, sys\n"
    "def bad(c): raise ValueError('not JSON: ' + c)\n"
    "rows = [json.loads(l, parse_constant=bad) for l in open(sys.argv[1], encoding='utf-8')]\n"
    "print(json.dumps(rows))\n";

struct Run
{
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    QByteArray out;
    QByteArray err;
};

Run runIrlog(const QStringList &args,
             const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(IRLOG_BIN), args);
    Run run;
    if (!process.waitForFinished(ProcessTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        run.err = "irlog did not finish in time";
        return run;
    }
    run.exitCode = process.exitCode();
    run.status = process.exitStatus();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// What Python read from `file`, as JSON; null with a failure message when it could not.
QJsonDocument readWithPython(const char *script, const QString &file)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) {
        qWarning("python3 not found (scripts/setup.sh installs it)");
        return {};
    }
    QProcess process;
    process.start(python, {QStringLiteral("-c"), QString::fromLatin1(script), file});
    if (!process.waitForFinished(ProcessTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        qWarning("python3 did not finish");
        return {};
    }
    if (process.exitCode() != 0) {
        qWarning("python3 refused %s: %s", qPrintable(file),
                 process.readAllStandardError().constData());
        return {};
    }
    return QJsonDocument::fromJson(process.readAllStandardOutput());
}

// The table cells the window shows for a frame, keyed by column, without the
// row number and the date (which depends on when the frame arrived).
QMap<QString, QString> tableCells(const QByteArray &frame, bool stored)
{
    MyDMM dmm;
    ModelSet models;
    QSharedPointer<DMMData> record;
    auto take = [&record](QSharedPointer<DMMData> r) { record = r; };
    QObject::connect(&dmm, &MyDMM::updateLiveData, take);
    QObject::connect(&dmm, &MyDMM::updateStoreData, take);
    if (stored)
        dmm.decodeStoreData(frame);
    else
        dmm.decodeLiveData(frame);
    QMap<QString, QString> cells;
    if (!record)
        return cells;
    DataModel *model = stored ? models.storedModel(record->mode) : models.liveModel(record->mode);
    model->addData(record);
    for (int column = 2; column < model->columnCount(); ++column)
        cells.insert(model->headerData(column, Qt::Horizontal, DataModel::KeyRole).toString(),
                     model->data(model->index(0, column)).toString());
    return cells;
}

// Expected cells of the n-th live or stored reading of the demo.
QMap<QString, QString> demoCells(int n, bool stored)
{
    if (stored)
        return tableCells(MeterFrameEncoder::storedFrame(VirtualTester::storedFields().at(n)),
                          true);
    return tableCells(MeterFrameEncoder::liveFrame(VirtualTester::liveFields(n)), false);
}

const QRegularExpression TimeWithOffset(
    QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}[+-]\\d\\d:\\d\\d$"));

} // namespace

class TestIrlog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void csvMatchesTheTables();
    void jsonlIsTypedAndMatchesTheTables();
    void journalHoldsWhatWasWritten();
    void durationEndsCleanly();
    void terminationEndsCleanly_data();
    void terminationEndsCleanly();
    void badCommandLines_data();
    void badCommandLines();
    void helpVersionAndList();
    void quotingSurvivesAnIndependentReader_data();
    void quotingSurvivesAnIndependentReader();

private:
    QTemporaryDir m_dir;
};

void TestIrlog::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty(),
             "python3 is needed to read the output independently (scripts/setup.sh)");
}

void TestIrlog::csvMatchesTheTables()
{
    // 10 live readings, the 9 of the memory dump, then 6 more live ones.
    const int count = 25;
    const QString file = m_dir.filePath(QStringLiteral("demo.csv"));
    const Run run =
        runIrlog({QStringLiteral("record"), QStringLiteral("--demo"),
                  QStringLiteral("--demo-interval"), QStringLiteral("2"), QStringLiteral("--count"),
                  QString::number(count), QStringLiteral("-o"), file});
    QVERIFY2(run.status == QProcess::NormalExit && run.exitCode == 0, run.err.constData());
    QVERIFY2(run.err.contains("25 readings (16 live, 9 stored)"), run.err.constData());

    const QJsonArray rows = readWithPython(CsvReader, file).array();
    QCOMPARE(rows.size(), count + 1);
    const QJsonArray header = rows.at(0).toArray();
    QCOMPARE(header.at(0).toString(), QStringLiteral("time"));
    QCOMPARE(header.at(1).toString(), QStringLiteral("source"));
    QCOMPARE(header.at(2).toString(), QStringLiteral("mode"));
    // A header holding a comma of its own would shift every column after it.
    QVERIFY(header.contains(QStringLiteral("table:Date/Time")));

    int live = 0;
    int stored = 0;
    for (int i = 1; i < rows.size(); ++i) {
        const QJsonArray row = rows.at(i).toArray();
        QCOMPARE(row.size(), header.size());
        QMap<QString, QString> got;
        for (int c = 0; c < header.size(); ++c)
            got.insert(header.at(c).toString(), row.at(c).toString());
        QVERIFY2(TimeWithOffset.match(got.value(QStringLiteral("time"))).hasMatch(),
                 qPrintable(got.value(QStringLiteral("time"))));
        const bool isStored = got.value(QStringLiteral("source")) == QLatin1String("stored");
        QVERIFY(isStored || got.value(QStringLiteral("source")) == QLatin1String("live"));
        const QMap<QString, QString> expected = demoCells(isStored ? stored++ : live++, isStored);
        QVERIFY(!expected.isEmpty());
        QCOMPARE(got.value(QStringLiteral("mode")), expected.value(QStringLiteral("Mode")));
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(got.value(QStringLiteral("table:") + it.key()), it.value());
    }
    QCOMPARE(stored, 9);
}

void TestIrlog::jsonlIsTypedAndMatchesTheTables()
{
    const int count = 20;
    const QString file = m_dir.filePath(QStringLiteral("demo.jsonl"));
    const Run run = runIrlog(
        {QStringLiteral("record"), QStringLiteral("--demo"), QStringLiteral("--demo-interval"),
         QStringLiteral("2"), QStringLiteral("--count"), QString::number(count),
         QStringLiteral("--format"), QStringLiteral("jsonl"), QStringLiteral("-o"), file});
    QVERIFY2(run.status == QProcess::NormalExit && run.exitCode == 0, run.err.constData());

    const QJsonArray rows = readWithPython(JsonlReader, file).array();
    QCOMPARE(rows.size(), count);
    int live = 0;
    int stored = 0;
    QSet<QString> modes;
    for (const QJsonValue &value : rows) {
        const QJsonObject row = value.toObject();
        QVERIFY(TimeWithOffset.match(row.value(QStringLiteral("time")).toString()).hasMatch());
        QVERIFY(row.value(QStringLiteral("testing")).isBool());
        const bool isStored = row.value(QStringLiteral("source")).toString() == "stored";
        const QMap<QString, QString> expected = demoCells(isStored ? stored++ : live++, isStored);
        const QJsonObject table = row.value(QStringLiteral("table")).toObject();
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(table.value(it.key()).toString(), it.value());
        const QString mode = row.value(QStringLiteral("mode")).toString();
        modes << mode;
        // The main quantity: a number with its unit, and the text the table joins from them.
        const char *main = mode == "CAP" ? "cap" : mode == "VOLT" ? "volt" : "res";
        const QJsonObject quantity = row.value(QLatin1String(main)).toObject();
        QVERIFY2(quantity.value(QStringLiteral("value")).isDouble(), main);
        QVERIFY(!quantity.value(QStringLiteral("unit")).toString().isEmpty());
        const QString shown = quantity.value(QStringLiteral("text")).toString() + QLatin1Char(' ') +
                              quantity.value(QStringLiteral("unit")).toString();
        const QString key = mode == "CAP"                   ? "CAP"
                            : mode == "VOLT"                ? "VOLT"
                            : mode == "PI" || mode == "DAR" ? "RES1"
                            : mode == "COMP"                ? "RES"
                                                            : "RES";
        QVERIFY2(table.value(key).toString().endsWith(shown),
                 qPrintable(table.value(key).toString() + " / " + shown));
    }
    QCOMPARE(stored, 9);
    QVERIFY(modes.size() >= 8);
}

void TestIrlog::journalHoldsWhatWasWritten()
{
    const int count = 20;
    const QString file = m_dir.filePath(QStringLiteral("journal.jsonl"));
    const QString journal = m_dir.filePath(QStringLiteral("journal.sqlite"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("IRM_JOURNAL"), journal);
    const Run run =
        runIrlog({QStringLiteral("record"), QStringLiteral("--demo"),
                  QStringLiteral("--demo-interval"), QStringLiteral("2"), QStringLiteral("--count"),
                  QString::number(count), QStringLiteral("--format"), QStringLiteral("jsonl"),
                  QStringLiteral("-o"), file, QStringLiteral("--journal")},
                 env);
    QVERIFY2(run.status == QProcess::NormalExit && run.exitCode == 0, run.err.constData());
    QVERIFY2(run.err.contains(QByteArray::number(count) + " readings saved to the journal"),
             run.err.constData());

    // The main quantity's shown text and the source of each reading, in order.
    QStringList written;
    const QJsonArray rows = readWithPython(JsonlReader, file).array();
    for (const QJsonValue &value : rows) {
        const QJsonObject row = value.toObject();
        const QString mode = row.value(QStringLiteral("mode")).toString();
        const char *main = mode == "CAP" ? "cap" : mode == "VOLT" ? "volt" : "res";
        written << QStringLiteral("%1|%2")
                       .arg(row.value(QStringLiteral("source")).toString() == "stored" ? 1 : 0)
                       .arg(row.value(QLatin1String(main)).toObject().value("text").toString());
    }
    QProcess sqlite;
    sqlite.start(
        QStringLiteral("sqlite3"),
        {journal, QStringLiteral("SELECT stored, COALESCE(json_extract(fields, '$.res[2]'),"
                                 " json_extract(fields, '$.cap[2]'),"
                                 " json_extract(fields, '$.volt[2]')) FROM readings ORDER BY id;"
                                 "SELECT program, cable_serial, ended IS NOT NULL FROM sessions;"
                                 "SELECT kind FROM events;")});
    QVERIFY(sqlite.waitForFinished(ProcessTimeoutMs));
    QCOMPARE(QString::fromUtf8(sqlite.readAllStandardOutput()).trimmed(),
             written.join(QLatin1Char('\n')) + QStringLiteral("\nirlog|DEMO|1\nconnected"));
}

void TestIrlog::durationEndsCleanly()
{
    // Standard output, JSON Lines, ended by time alone.
    const Run run = runIrlog({QStringLiteral("record"), QStringLiteral("--demo"),
                              QStringLiteral("--demo-interval"), QStringLiteral("5"),
                              QStringLiteral("--duration"), QStringLiteral("0.5"),
                              QStringLiteral("--format"), QStringLiteral("jsonl")});
    QVERIFY2(run.status == QProcess::NormalExit && run.exitCode == 0, run.err.constData());
    QVERIFY(run.out.endsWith('\n'));
    const QList<QByteArray> lines = run.out.trimmed().split('\n');
    QVERIFY(!lines.isEmpty());
    for (const QByteArray &line : lines) {
        QJsonParseError error{};
        QVERIFY2(QJsonDocument::fromJson(line, &error).isObject(), line.constData());
    }
    QVERIFY2(run.err.contains(QByteArray::number(lines.size()) + " readings ("),
             run.err.constData());
}

void TestIrlog::terminationEndsCleanly_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

void TestIrlog::terminationEndsCleanly()
{
    QFETCH(int, signalNumber);
    const QString file = m_dir.filePath(QStringLiteral("term%1.csv").arg(signalNumber));
    QProcess process;
    process.start(QStringLiteral(IRLOG_BIN), {QStringLiteral("record"), QStringLiteral("--demo"),
                                              QStringLiteral("--demo-interval"),
                                              QStringLiteral("5"), QStringLiteral("-o"), file});
    QVERIFY(process.waitForStarted(ProcessTimeoutMs));
    auto lines = [&file] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll().count('\n') : 0;
    };
    QTRY_VERIFY_WITH_TIMEOUT(lines() >= 6, ProcessTimeoutMs);
    QCOMPARE(::kill(pid_t(process.processId()), signalNumber), 0);
    if (!process.waitForFinished(ProcessTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        QFAIL("irlog did not end on the signal");
    }
    const QByteArray err = process.readAllStandardError();
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QVERIFY2(process.exitCode() == 0, err.constData());
    QVERIFY2(err.contains(" readings ("), err.constData());

    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QVERIFY(bytes.endsWith("\r\n"));
    const QJsonArray rows = readWithPython(CsvReader, file).array();
    QVERIFY(rows.size() >= 6);
    for (const QJsonValue &row : rows)
        QCOMPARE(row.toArray().size(), rows.at(0).toArray().size());
}

void TestIrlog::badCommandLines_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    const QString record = QStringLiteral("record");
    const QString demo = QStringLiteral("--demo");
    QTest::newRow("missing folder")
        << QStringList{record, demo, "--count", "3", "-o", "/nonexistent-irlog/x.csv"} << 1
        << "cannot write /nonexistent-irlog/x.csv";
    QTest::newRow("output is a folder")
        << QStringList{record, demo, "--count", "3", "-o", "/"} << 1 << "cannot write /";
    QTest::newRow("unknown format")
        << QStringList{record, demo, "--format", "xml"} << 2 << "unknown format 'xml'";
    QTest::newRow("zero count") << QStringList{record, demo, "--count", "0"} << 2 << "--count";
    QTest::newRow("count not a number")
        << QStringList{record, demo, "--count", "ten"} << 2 << "--count";
    QTest::newRow("negative duration")
        << QStringList{record, demo, "--duration", "-1"} << 2 << "--duration";
    QTest::newRow("demo and device")
        << QStringList{record, demo, "--device", "/dev/hidraw0"} << 2 << "exclude";
    QTest::newRow("console tester")
        << QStringList{record, demo, "--tester", "console"} << 2 << "console";
    QTest::newRow("stray argument") << QStringList{record, demo, "extra"} << 2 << "no arguments";
    QTest::newRow("unknown command") << QStringList{"play"} << 2 << "unknown command 'play'";
    QTest::newRow("no command") << QStringList{} << 2 << "a command is needed";
    QTest::newRow("no cable") << QStringList{record, "--device", "/nonexistent/hidraw9"} << 1
                              << "cannot open the cable /nonexistent/hidraw9";
}

void TestIrlog::badCommandLines()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const Run run = runIrlog(args);
    QCOMPARE(run.status, QProcess::NormalExit);
    QVERIFY2(run.exitCode == exitCode, run.err.constData());
    QVERIFY2(run.err.contains(message.toUtf8()), run.err.constData());
    // No readings and no "done" when nothing could be recorded.
    QVERIFY2(run.out.isEmpty(), run.out.constData());
    QVERIFY(!run.err.contains(" readings ("));
}

void TestIrlog::helpVersionAndList()
{
    Run run = runIrlog({QStringLiteral("--version")});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.startsWith("irlog "), run.out.constData());

    run = runIrlog({QStringLiteral("--help")});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.out.contains("record"));
    run = runIrlog({QStringLiteral("record"), QStringLiteral("--help")});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.out.contains("--count"));

    run = runIrlog({QStringLiteral("list"), QStringLiteral("--demo")});
    QCOMPARE(run.exitCode, 0);
    const QList<QByteArray> lines = run.out.split('\n');
    bool found = false;
    for (const QByteArray &line : lines) {
        const QList<QByteArray> columns = line.split('\t');
        if (columns.size() >= 3 && columns.at(0).startsWith("virtual-hid:") &&
            columns.at(2) == "DEMO")
            found = line.contains("readable: yes");
    }
    QVERIFY2(found, run.out.constData());
}

void TestIrlog::quotingSurvivesAnIndependentReader_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("comma") << QStringLiteral("1,5 M\u03A9");
    QTest::newRow("quote") << QStringLiteral("say \"OL\"");
    QTest::newRow("line feed") << QStringLiteral("two\nlines");
    QTest::newRow("carriage return") << QStringLiteral("a\r\nb");
    QTest::newRow("only quotes") << QStringLiteral("\"\"");
    QTest::newRow("leading space") << QStringLiteral("  0");
}

void TestIrlog::quotingSurvivesAnIndependentReader()
{
    QFETCH(QString, text);
    const QString file = m_dir.filePath(QStringLiteral("quoting.csv"));
    ReadingWriter writer(ReadingWriter::Format::Csv);
    QVERIFY(writer.open(file));
    Reading reading;
    reading.time = QStringLiteral("t");
    reading.mode = QStringLiteral("VOLT");
    reading.fields << ReadingField{QStringLiteral("coupling"), text, false, {}, {}};
    reading.fields << ReadingField{QStringLiteral("volt"), 1.5, true, text, text};
    reading.cells << qMakePair(QStringLiteral("VOLT"), text);
    QVERIFY(writer.write(reading));
    QVERIFY(writer.write(reading));
    QVERIFY(writer.close());

    const QJsonArray rows = readWithPython(CsvReader, file).array();
    QCOMPARE(rows.size(), 3);
    const QJsonArray header = rows.at(0).toArray();
    for (int r = 1; r < rows.size(); ++r) {
        const QJsonArray row = rows.at(r).toArray();
        QCOMPARE(row.size(), header.size());
        QMap<QString, QString> got;
        for (int c = 0; c < header.size(); ++c)
            got.insert(header.at(c).toString(), row.at(c).toString());
        QCOMPARE(got.value(QStringLiteral("coupling")), text);
        QCOMPARE(got.value(QStringLiteral("volt")), QStringLiteral("1.5"));
        QCOMPARE(got.value(QStringLiteral("volt_unit")), text);
        QCOMPARE(got.value(QStringLiteral("volt_text")), text);
        QCOMPARE(got.value(QStringLiteral("table:VOLT")), text);
        QCOMPARE(got.value(QStringLiteral("mode")), QStringLiteral("VOLT"));
    }
}

QTEST_GUILESS_MAIN(TestIrlog)
#include "tst_irlog.moc"

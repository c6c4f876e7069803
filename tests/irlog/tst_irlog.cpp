// irlog run as a program: its CSV read back by Python's csv module, its JSON
// Lines by Python's json module, both compared with the cells the window's
// tables show for the same frames (the console's with its own decoder); clean
// ends on SIGTERM and SIGINT, a failing end on a pulled cable; the status line
// only on a terminal; errors for command lines and outputs that cannot work.

#include "consoledisplayencoder.h"
#include "consoleframedecoder.h"
#include "datamodel.h"
#include "irlogrun.h"
#include "meterframeencoder.h"
#include "modelset.h"
#include "mydmm.h"
#include "readingwriter.h"
#include "virtualconsoletester.h"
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

using namespace IrlogRun;

// The script text is fetched once, at static initialisation; with strict=True a malformed quote
// makes Python raise, exit non-zero and leave python() returning a null document, whose array() is
// empty, so every row-count comparison on it fails instead of passing on a wrong split.
const char *const CsvReader = csvReader();
// Each line is parsed on its own, so a blank line also makes Python fail; a NaN or Infinity
// anywhere raises through bad(), which the shared helper turns into a null document.
const char *const JsonlReader = jsonlReader();

// The table cells the window shows for a frame, keyed by column, without the
// row number and the date (which depends on when the frame arrived).
QMap<QString, QString> tableCells(const QByteArray &frame, bool stored)
{
    // The record is taken from MyDMM's signals: the lambda stores whichever record was emitted
    // during the decode call, so if the decoder emits nothing for the frame, record stays null and
    // the map comes back empty.
    MyDMM dmm;
    ModelSet models;
    QSharedPointer<DMMData> record;
    // Live and stored signals feed the same slot; if several records were emitted, the last one is
    // the one put in the table.
    auto take = [&record](QSharedPointer<DMMData> r) { record = r; };
    QObject::connect(&dmm, &MyDMM::updateLiveData, take);
    QObject::connect(&dmm, &MyDMM::updateStoreData, take);
    // The same flag picks both the decoding entry point here and, further down, the live or stored
    // model, so a stored frame is never shown through a live table.
    if (stored)
        dmm.decodeStoreData(frame);
    else
        dmm.decodeLiveData(frame);
    QMap<QString, QString> cells;
    // An empty map means the frame gave no record; csvMatchesTheTables verifies its expectation is
    // non-empty for that reason.
    if (!record)
        return cells;
    // The model belongs to the ModelSet on this stack frame and is fresh, so the one record added
    // lands in row 0, which is the only row read below.
    DataModel *model = stored ? models.storedModel(record->mode) : models.liveModel(record->mode);
    model->addData(record);
    // Starting at column 2 skips the first two columns; each key comes from the header's KeyRole
    // and each value from the cell's display text.
    for (int column = 2; column < model->columnCount(); ++column)
        cells.insert(model->headerData(column, Qt::Horizontal, DataModel::KeyRole).toString(),
                     model->data(model->index(0, column)).toString());
    return cells;
}

// Expected cells of the n-th live or stored reading of the demo.
QMap<QString, QString> demoCells(int n, bool stored)
{
    // n counts stored readings and live readings separately: the n-th stored reading is the n-th
    // entry of the memory dump, so n must stay below its size (9 in these tests).
    if (stored)
        return tableCells(MeterFrameEncoder::storedFrame(VirtualTester::storedFields().at(n)),
                          true);
    return tableCells(MeterFrameEncoder::liveFrame(VirtualTester::liveFields(n)), false);
}

// What the console program's decoder shows for the virtual console tester's
// frames, in order, counting only frames that show a reading (as its table
// records them): value text, unit, function, remark.
QList<QStringList> consoleReadings(int count)
{
    const ConsoleFrameDecoder decoder(QStringLiteral("."));
    // State and function carry from one frame to the next, as in the console program: each decode
    // gets what the previous one returned.
    LcdState state;
    QString function = ConsoleFrameDecoder::initialFunction();
    QList<QStringList> readings;
    // The step bound stops the loop when too few frames show a reading; for count 48 that is 480
    // steps, after which the list is short and the caller's size comparison fails.
    for (int step = 0; readings.size() < count && step < 10 * count; ++step) {
        // The decoder takes text, so each encoded frame is handed over as upper-case hex.
        const QByteArray frame =
            ConsoleDisplayEncoder::encodeFrame(VirtualConsoleTester::stateAt(step));
        const ConsoleDecodedFrame decoded =
            decoder.decode(QString::fromLatin1(frame.toHex().toUpper()), state, function);
        state = decoded.state;
        function = decoded.reading.function;
        // Only frames that show a reading add a row, so step numbers and reading numbers can
        // differ.
        if (decoded.showsReading)
            readings << QStringList{decoded.reading.value, decoded.reading.unit,
                                    decoded.reading.function, decoded.reading.remark};
    }
    return readings;
}

// Runs irlog with its standard error on a pseudo-terminal; standard output
// goes to a null device ("file") or to the same terminal ("same"). Prints
// {"rc", "err"} where err is everything the terminal showed.
const char *const OnTerminal =
    "import json, os, pty, subprocess, sys\n"
    "master, slave = pty.openpty()\n"
    "out = slave if sys.argv[1] == 'same' else subprocess.DEVNULL\n"
    "p = subprocess.Popen(sys.argv[2:], stdin=subprocess.DEVNULL, stdout=out, stderr=slave)\n"
    "os.close(slave)\n"
    "data = b''\n"
    "while True:\n"
    "    try:\n"
    "        chunk = os.read(master, 4096)\n"
    "    except OSError:\n"
    "        break\n"
    "    if not chunk:\n"
    "        break\n"
    "    data += chunk\n"
    "rc = p.wait(timeout=60)\n"
    "print(json.dumps({'rc': rc, 'err': data.decode('utf-8', 'replace')}))\n";

// Requires milliseconds and a numeric offset: a time ending in "Z", lacking the three fraction
// digits or with a single-digit hour fails.
const QRegularExpression TimeWithOffset(
    QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}[+-]\\d\\d:\\d\\d$"));

} // namespace

// Each private slot is one test; a slot ending in _data supplies rows for the slot of the same
// name, which QtTest runs once per row.
class TestIrlog : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before every test; a failure here skips them all.
    void initTestCase();
    void csvMatchesTheTables();
    void jsonlIsTypedAndMatchesTheTables();
    void journalHoldsWhatWasWritten();
    void durationEndsCleanly();
    void terminationEndsCleanly_data();
    void terminationEndsCleanly();
    void consoleRecordMatchesTheDecoder_data();
    void consoleRecordMatchesTheDecoder();
    void pulledCableEndsWithFailure_data();
    void pulledCableEndsWithFailure();
    void statusLineOnlyOnATerminal_data();
    void statusLineOnlyOnATerminal();
    void badCommandLines_data();
    void badCommandLines();
    void helpVersionAndList();
    void quotingSurvivesAnIndependentReader_data();
    void quotingSurvivesAnIndependentReader();
    void fieldsLandInTheirColumns();
    void captureThenReplayGivesTheSameReadings_data();
    void captureThenReplayGivesTheSameReadings();
    void replayOfADamagedCaptureKeepsWhatCameBefore();
    void replayEndsCleanlyOnTermination();
    void replayTimesFollowTheUsersZone();

private:
    // One temporary folder for the whole run, removed with the object; tests name their files
    // apart so outputs do not mix, while data-driven rows share a name only where each row
    // rewrites the file whole.
    QTemporaryDir m_dir;
};

void TestIrlog::initTestCase()
{
    // Every comparison below reads files through Python and writes into this folder, so both must
    // exist before anything runs.
    QVERIFY(m_dir.isValid());
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty(),
             "python3 is needed to read the output independently (scripts/setup.sh)");
}

void TestIrlog::csvMatchesTheTables()
{
    // 10 live readings, the 9 of the memory dump, then 6 more live ones.
    const int count = 25;
    // The file name is unique to this test, so nothing left by another test is read back.
    const QString file = m_dir.filePath(QStringLiteral("demo.csv"));
    const Run run =
        runIrlog({QStringLiteral("record"), QStringLiteral("--demo"),
                  QStringLiteral("--demo-interval"), QStringLiteral("2"), QStringLiteral("--count"),
                  QString::number(count), QStringLiteral("-o"), file});
    // Both parts are needed: a crash gives CrashExit with a meaningless exit code, and standard
    // error is printed when either check fails.
    QVERIFY2(run.status == QProcess::NormalExit && run.exitCode == 0, run.err.constData());
    // 25 = 16 live + 9 stored: the summary must count the memory dump as stored readings.
    QVERIFY2(run.err.contains("25 readings (16 live, 9 stored)"), run.err.constData());

    // One header row plus one row per reading, hence count + 1.
    const QJsonArray rows = readWithPython(CsvReader, file).array();
    QCOMPARE(rows.size(), count + 1);
    const QJsonArray header = rows.at(0).toArray();
    QCOMPARE(header.at(0).toString(), QStringLiteral("time"));
    QCOMPARE(header.at(1).toString(), QStringLiteral("source"));
    QCOMPARE(header.at(2).toString(), QStringLiteral("mode"));
    // A header holding a comma of its own would shift every column after it.
    QVERIFY(header.contains(QStringLiteral("table:Date/Time")));

    // Separate counters index the live and stored demo sequences; the post-increment hands the
    // current index to demoCells and then advances, so the third stored row is compared with
    // stored reading 2.
    int live = 0;
    int stored = 0;
    for (int i = 1; i < rows.size(); ++i) {
        const QJsonArray row = rows.at(i).toArray();
        QCOMPARE(row.size(), header.size());
        QMap<QString, QString> got;
        for (int c = 0; c < header.size(); ++c)
            got.insert(header.at(c).toString(), row.at(c).toString());
        // Each time must carry milliseconds and its own offset, not just a clock time.
        QVERIFY2(TimeWithOffset.match(got.value(QStringLiteral("time"))).hasMatch(),
                 qPrintable(got.value(QStringLiteral("time"))));
        const bool isStored = got.value(QStringLiteral("source")) == QLatin1String("stored");
        // Any source other than exactly "live" or "stored" fails here.
        QVERIFY(isStored || got.value(QStringLiteral("source")) == QLatin1String("live"));
        const QMap<QString, QString> expected = demoCells(isStored ? stored++ : live++, isStored);
        QVERIFY(!expected.isEmpty());
        // The file's mode column must hold the same text as the table's "Mode" cell.
        QCOMPARE(got.value(QStringLiteral("mode")), expected.value(QStringLiteral("Mode")));
        // Only columns the table has are checked; every one must appear under its "table:" name
        // with the same text.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(got.value(QStringLiteral("table:") + it.key()), it.value());
    }
    // Every reading of the memory dump was written, no more and no fewer.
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

    // JSON Lines has no header, so the row count equals the reading count.
    const QJsonArray rows = python(JsonlReader, {file}).array();
    QCOMPARE(rows.size(), count);
    int live = 0;
    int stored = 0;
    QSet<QString> modes;
    for (const QJsonValue &value : rows) {
        const QJsonObject row = value.toObject();
        QVERIFY(TimeWithOffset.match(row.value(QStringLiteral("time")).toString()).hasMatch());
        // testing must be a JSON boolean; a string such as "true" fails.
        QVERIFY(row.value(QStringLiteral("testing")).isBool());
        // Here any source other than "stored" is counted as live.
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
        // PI and DAR are looked up in RES1; every other mode but CAP and VOLT is looked up in RES.
        const QString key = mode == "CAP"                   ? "CAP"
                            : mode == "VOLT"                ? "VOLT"
                            : mode == "PI" || mode == "DAR" ? "RES1"
                            : mode == "COMP"                ? "RES"
                                                            : "RES";
        // A suffix match lets the table add text in front: with text "12.3" and unit "V" the cell
        // must end in "12.3 V".
        QVERIFY2(table.value(key).toString().endsWith(shown),
                 qPrintable(table.value(key).toString() + " / " + shown));
    }
    QCOMPARE(stored, 9);
    // At least 8 different modes among 20 readings, so the checks above cover many mappings, not
    // one.
    QVERIFY(modes.size() >= 8);
}

void TestIrlog::journalHoldsWhatWasWritten()
{
    const int count = 20;
    const QString file = m_dir.filePath(QStringLiteral("journal.jsonl"));
    const QString journal = m_dir.filePath(QStringLiteral("journal.sqlite"));
    // runProgram splits each entry at its first '=', so a path holding '=' still reaches
    // IRM_JOURNAL whole.
    const QStringList env{QStringLiteral("IRM_JOURNAL=") + journal};
    const Run run =
        runIrlog({QStringLiteral("record"), QStringLiteral("--demo"),
                  QStringLiteral("--demo-interval"), QStringLiteral("2"), QStringLiteral("--count"),
                  QString::number(count), QStringLiteral("--format"), QStringLiteral("jsonl"),
                  QStringLiteral("-o"), file, QStringLiteral("--journal")},
                 env);
    QVERIFY2(run.status == QProcess::NormalExit && run.exitCode == 0, run.err.constData());
    // The journal count must equal the readings requested.
    QVERIFY2(run.err.contains(QByteArray::number(count) + " readings saved to the journal"),
             run.err.constData());

    // The main quantity's shown text and the source of each reading, in order.
    QStringList written;
    // The expected journal content is built from the JSON Lines file, not from demoCells, so the
    // journal is compared with what was written.
    const QJsonArray rows = python(JsonlReader, {file}).array();
    for (const QJsonValue &value : rows) {
        const QJsonObject row = value.toObject();
        const QString mode = row.value(QStringLiteral("mode")).toString();
        const char *main = mode == "CAP" ? "cap" : mode == "VOLT" ? "volt" : "res";
        // Each line is "0|text" or "1|text", matching the sqlite3 tool's default list output,
        // which joins columns with '|' and prints a boolean as 0 or 1.
        written << QStringLiteral("%1|%2")
                       .arg(row.value(QStringLiteral("source")).toString() == "stored" ? 1 : 0)
                       .arg(row.value(QLatin1String(main)).toObject().value("text").toString());
    }
    // sqlite3 must be on the path; if it cannot start, waitForFinished returns false and the test
    // fails.
    QProcess sqlite;
    // The first query takes element 2 of whichever of res, cap or volt the reading has, in id
    // order; the next two list the sessions and the events.
    sqlite.start(
        QStringLiteral("sqlite3"),
        {journal, QStringLiteral("SELECT stored, COALESCE(json_extract(fields, '$.res[2]'),"
                                 " json_extract(fields, '$.cap[2]'),"
                                 " json_extract(fields, '$.volt[2]')) FROM readings ORDER BY id;"
                                 "SELECT program, cable_serial, ended IS NOT NULL FROM sessions;"
                                 "SELECT kind FROM events;")});
    QVERIFY(sqlite.waitForFinished(ProcessTimeoutMs));
    // Expected output: one line per reading, then one session of irlog on the demo cable that has
    // ended, then exactly one event, "connected"; trimmed() drops the last newline.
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
    // A final newline shows the last reading was written whole before the end.
    QVERIFY(run.out.endsWith('\n'));
    // Splitting the trimmed output gives one entry per reading, and each must parse on its own as
    // a JSON object.
    const QList<QByteArray> lines = run.out.trimmed().split('\n');
    QVERIFY(!lines.isEmpty());
    for (const QByteArray &line : lines) {
        QJsonParseError error{};
        QVERIFY2(QJsonDocument::fromJson(line, &error).isObject(), line.constData());
    }
    // The summary's count must equal the lines written, so no reading was counted without being
    // written.
    QVERIFY2(run.err.contains(QByteArray::number(lines.size()) + " readings ("),
             run.err.constData());
}

void TestIrlog::terminationEndsCleanly_data()
{
    // The signal number is passed to ::kill as it is.
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

void TestIrlog::terminationEndsCleanly()
{
    QFETCH(int, signalNumber);
    // The signal number in the name keeps the two rows' files apart.
    const QString file = m_dir.filePath(QStringLiteral("term%1.csv").arg(signalNumber));
    QProcess process;
    // Started directly rather than through runIrlog because it must be signalled while running;
    // with no count or duration only the signal ends it.
    process.start(QStringLiteral(IRLOG_BIN), {QStringLiteral("record"), QStringLiteral("--demo"),
                                              QStringLiteral("--demo-interval"),
                                              QStringLiteral("5"), QStringLiteral("-o"), file});
    QVERIFY(process.waitForStarted(ProcessTimeoutMs));
    // Counts line ends written so far; a file not yet created counts 0.
    auto lines = [&file] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll().count('\n') : 0;
    };
    // Waits for 6 line ends, so the signal arrives mid-recording, after the header and some
    // readings.
    QTRY_VERIFY_WITH_TIMEOUT(lines() >= 6, ProcessTimeoutMs);
    // POSIX kill returns 0 when the signal was sent.
    QCOMPARE(::kill(pid_t(process.processId()), signalNumber), 0);
    // A program that ignores the signal is killed so the test ends, and the test fails.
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
    // CSV rows end in CRLF, so a file ending in "\r\n" ended after a whole row.
    QVERIFY(bytes.endsWith("\r\n"));
    const QJsonArray rows = readWithPython(CsvReader, file).array();
    QVERIFY(rows.size() >= 6);
    // Every row as wide as the header: no row was cut off by the signal.
    for (const QJsonValue &row : rows)
        QCOMPARE(row.toArray().size(), rows.at(0).toArray().size());
}

void TestIrlog::consoleRecordMatchesTheDecoder_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("csv") << QStringLiteral("csv");
    QTest::newRow("jsonl") << QStringLiteral("jsonl");
}

void TestIrlog::consoleRecordMatchesTheDecoder()
{
    QFETCH(QString, format);
    // Enough frames to pass from the first insulation range into the next one.
    const int count = 48;
    // The format doubles as the file extension, giving console.csv and console.jsonl.
    const QString file = m_dir.filePath(QStringLiteral("console.") + format);
    const Run run =
        runIrlog({QStringLiteral("record"), QStringLiteral("--demo"), QStringLiteral("--tester"),
                  QStringLiteral("console"), QStringLiteral("--demo-interval"), QStringLiteral("3"),
                  QStringLiteral("--count"), QString::number(count), QStringLiteral("--format"),
                  format, QStringLiteral("-o"), file});
    QVERIFY2(run.status == QProcess::NormalExit && run.exitCode == 0, run.err.constData());
    // All 48 readings are live; the console tester sends no memory dump here.
    QVERIFY2(run.err.contains("48 readings (48 live, 0 stored)"), run.err.constData());

    // Each row as {value text, unit, function, remark}, its number and time.
    QList<QStringList> got;
    QList<QJsonValue> numbers;
    QStringList times;
    // Both branches fill the same three lists, so the checks after them are shared by both
    // formats.
    if (format == QLatin1String("csv")) {
        const QJsonArray rows = readWithPython(CsvReader, file).array();
        QCOMPARE(rows.size(), count + 1);
        const QJsonArray header = rows.at(0).toArray();
        // The console's CSV has exactly 8 columns, unlike the meter's.
        QCOMPARE(header.size(), 8);
        for (int i = 1; i < rows.size(); ++i) {
            const QJsonArray row = rows.at(i).toArray();
            QCOMPARE(row.size(), header.size());
            QMap<QString, QString> cell;
            for (int c = 0; c < header.size(); ++c)
                cell.insert(header.at(c).toString(), row.at(c).toString());
            QCOMPARE(cell.value(QStringLiteral("source")), QStringLiteral("live"));
            // For the console, the mode column repeats the function column.
            QCOMPARE(cell.value(QStringLiteral("mode")), cell.value(QStringLiteral("function")));
            got << QStringList{
                cell.value(QStringLiteral("value_text")), cell.value(QStringLiteral("value_unit")),
                cell.value(QStringLiteral("function")), cell.value(QStringLiteral("remark"))};
            bool ok = false;
            const double number = cell.value(QStringLiteral("value")).toDouble(&ok);
            numbers << (ok ? QJsonValue(number) : QJsonValue());
            times << cell.value(QStringLiteral("time"));
        }
    } else {
        // In JSON Lines the value object holds the shown text, the unit and the number together.
        const QJsonArray rows = python(JsonlReader, {file}).array();
        QCOMPARE(rows.size(), count);
        for (const QJsonValue &value : rows) {
            const QJsonObject row = value.toObject();
            const QJsonObject quantity = row.value(QStringLiteral("value")).toObject();
            got << QStringList{quantity.value(QStringLiteral("text")).toString(),
                               quantity.value(QStringLiteral("unit")).toString(),
                               row.value(QStringLiteral("function")).toString(),
                               row.value(QStringLiteral("remark")).toString()};
            numbers << quantity.value(QStringLiteral("value"));
            times << row.value(QStringLiteral("time")).toString();
        }
    }
    // The expectation comes from the console program's own decoder run over the same frames, not
    // from irlog.
    const QList<QStringList> expected = consoleReadings(count);
    QCOMPARE(expected.size(), count);
    QSet<QString> functions;
    for (int i = 0; i < count; ++i) {
        // On a mismatch the message shows the reading number, both rows and irlog's standard
        // error.
        QVERIFY2(got.at(i) == expected.at(i),
                 qPrintable(QStringLiteral("reading %1: %2, expected %3; %4")
                                .arg(i)
                                .arg(got.at(i).join('|'), expected.at(i).join('|'),
                                     QString::fromUtf8(run.err))));
        QVERIFY2(TimeWithOffset.match(times.at(i)).hasMatch(), qPrintable(times.at(i)));
        // The number is the shown text read as a number; a text that is none gives none.
        bool ok = false;
        const double shown = expected.at(i).at(0).toDouble(&ok);
        if (ok) {
            QVERIFY2(numbers.at(i).isDouble(), qPrintable(expected.at(i).at(0)));
            QCOMPARE(numbers.at(i).toDouble(), shown);
        } else {
            QVERIFY2(numbers.at(i).isNull(), qPrintable(expected.at(i).at(0)));
        }
        functions << expected.at(i).at(2);
    }
    // At least two functions among the 48 readings, so the recording crossed from one function to
    // another.
    QVERIFY2(functions.size() >= 2, qPrintable(QStringList(functions.values()).join('|')));
}

void TestIrlog::pulledCableEndsWithFailure_data()
{
    QTest::addColumn<QString>("tester");
    QTest::newRow("meter") << QStringLiteral("meter");
    QTest::newRow("console") << QStringLiteral("console");
}

void TestIrlog::pulledCableEndsWithFailure()
{
    QFETCH(QString, tester);
    const QString file = m_dir.filePath(QStringLiteral("pulled-") + tester + ".csv");
    // With --demo-unplug-after 30 the demo cable goes away at step 30, so the run ends without a
    // count or a signal.
    const Run run = runIrlog({QStringLiteral("record"), QStringLiteral("--demo"),
                              QStringLiteral("--tester"), tester, QStringLiteral("--demo-interval"),
                              QStringLiteral("5"), QStringLiteral("--demo-unplug-after"),
                              QStringLiteral("30"), QStringLiteral("-o"), file});
    // A normal exit with code 1: the loss is reported as failure, not as a crash.
    QCOMPARE(run.status, QProcess::NormalExit);
    QVERIFY2(run.exitCode == 1, run.err.constData());
    QVERIFY2(run.err.contains("irlog: the connection to the tester was lost"), run.err.constData());
    // Everything decoded before the cable went is in the file, whole.
    const QRegularExpressionMatch summary =
        QRegularExpression(QStringLiteral("irlog: (\\d+) readings \\("))
            .match(QString::fromUtf8(run.err));
    // The summary is still printed after the loss, and its count is read from it.
    QVERIFY2(summary.hasMatch(), run.err.constData());
    const int readings = summary.captured(1).toInt();
    // At most one reading a step, and the meter's memory of 9 readings once.
    QVERIFY2(readings >= 1 && readings <= 30 + 9, run.err.constData());
    // The file must hold a header and exactly the counted readings, each row as wide as the
    // header.
    const QJsonArray rows = readWithPython(CsvReader, file).array();
    QCOMPARE(rows.size(), readings + 1);
    for (const QJsonValue &row : rows)
        QCOMPARE(row.toArray().size(), rows.at(0).toArray().size());
}

void TestIrlog::statusLineOnlyOnATerminal_data()
{
    // where chooses how standard error and the readings are connected; shown is whether the status
    // line must appear.
    QTest::addColumn<QString>("where");
    QTest::addColumn<bool>("shown");
    // Standard error piped, as in a script or a test: no status line.
    QTest::newRow("piped") << QStringLiteral("piped") << false;
    // Standard error on a terminal, readings to a file: the status line.
    QTest::newRow("terminal") << QStringLiteral("file") << true;
    // Readings on the same terminal: the line would break into them.
    QTest::newRow("readings on the terminal") << QStringLiteral("same") << false;
}

// A terminal run goes through the OnTerminal script, since only a pseudo-terminal makes standard
// error a terminal.
void TestIrlog::statusLineOnlyOnATerminal()
{
    QFETCH(QString, where);
    QFETCH(bool, shown);
    // Long enough for a few refreshes.
    const QStringList args{QStringLiteral("record"),          QStringLiteral("--demo"),
                           QStringLiteral("--demo-interval"), QStringLiteral("5"),
                           QStringLiteral("--duration"),      QStringLiteral("1.2")};
    QString err;
    int exitCode = -1;
    // runIrlog reads standard error through a pipe, so it is no terminal.
    if (where == QLatin1String("piped")) {
        const Run run = runIrlog(args + QStringList{QStringLiteral("-o"), m_dir.filePath("s.csv")});
        err = QString::fromUtf8(run.err);
        exitCode = run.exitCode;
        // No carriage return at all, so no status line was drawn and erased.
        QVERIFY(!err.contains(QLatin1Char('\r')));
    } else {
        // The script reads its first argument as where and runs the rest as the command.
        QStringList command{where, QStringLiteral(IRLOG_BIN)};
        command += args;
        // With "file" the readings go to t.csv while standard output is the null device; with
        // "same" there is no -o and the readings go to the terminal too.
        if (where == QLatin1String("file"))
            command << QStringLiteral("-o") << m_dir.filePath("t.csv");
        // A failed script leaves a null document, whose object is empty.
        const QJsonObject result = python(OnTerminal, command).object();
        QVERIFY2(!result.isEmpty(), "the terminal run failed");
        err = result.value(QStringLiteral("err")).toString();
        // A missing rc gives -1, which fails the exit check below.
        exitCode = result.value(QStringLiteral("rc")).toInt(-1);
    }
    QVERIFY2(exitCode == 0, qPrintable(err));
    QVERIFY2(err.contains(QStringLiteral(" readings (")), qPrintable(err));
    // The status line's own words: a rate, and the line erased behind it.
    QCOMPARE(err.contains(QStringLiteral("readings/s")), shown);
    // "\033[K" erases to the end of the line, so it appears only where the status line was drawn.
    QCOMPARE(err.contains(QStringLiteral("\033[K")), shown);
    if (shown) {
        // Each refresh begins with a carriage return, returning to the line's start, then gives
        // the counts, the rate and the elapsed seconds.
        QVERIFY2(QRegularExpression(QStringLiteral("\rirlog: \\d+ readings, \\d+ frames, 0 "
                                                   "checksum errors, 0 resyncs, [0-9.]+ "
                                                   "readings/s, [0-9.]+ s"))
                     .match(err)
                     .hasMatch(),
                 qPrintable(err));
    }
}

void TestIrlog::badCommandLines_data()
{
    // Rows use exit code 2 where the command line itself is refused and 1 where a file, folder or
    // cable cannot be used.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    const QString record = QStringLiteral("record");
    const QString demo = QStringLiteral("--demo");
    // The message only has to occur somewhere in standard error.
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
    QTest::newRow("unknown tester")
        << QStringList{record, demo, "--tester", "clamp"} << 2 << "unknown tester 'clamp'";
    QTest::newRow("stray argument") << QStringList{record, demo, "extra"} << 2 << "no arguments";
    QTest::newRow("unknown command") << QStringList{"play"} << 2 << "unknown command 'play'";
    QTest::newRow("no command") << QStringList{} << 2 << "a command is needed";
    QTest::newRow("console without cable")
        << QStringList{record, "--tester", "console", "--device", "/nonexistent/hidraw8"} << 1
        << "cannot open the cable /nonexistent/hidraw8";
    QTest::newRow("negative unplug step")
        << QStringList{record, demo, "--demo-unplug-after", "-1"} << 2 << "--demo-unplug-after";
    QTest::newRow("doctor, negative seconds")
        << QStringList{"doctor", "--seconds", "-1"} << 2 << "--seconds";
    QTest::newRow("doctor, stray argument")
        << QStringList{"doctor", "now"} << 2 << "doctor takes no arguments";
    QTest::newRow("unknown option") << QStringList{"--frobnicate"} << 2 << "frobnicate";
    // A file that is no device node (here the program itself) is refused, not opened.
    QTest::newRow("meter device that is a file")
        << QStringList{record, "--device", IRLOG_BIN} << 1
        << QStringLiteral("cannot open the cable %1: %1 is not a device node").arg(IRLOG_BIN);
    // The console tester checks its device path the same way the meter does.
    QTest::newRow("console device that is a file")
        << QStringList{record, "--tester", "console", "--device", IRLOG_BIN} << 1
        << QStringLiteral("cannot open the cable %1: %1 is not a device node").arg(IRLOG_BIN);
    QTest::newRow("no cable") << QStringList{record, "--device", "/nonexistent/hidraw9"} << 1
                              << "cannot open the cable /nonexistent/hidraw9";
    QTest::newRow("capture into a missing folder")
        << QStringList{record, demo, "--count", "3", "--capture", "/nonexistent-irlog/c.pcap"} << 1
        << "/nonexistent-irlog/c.pcap";
    const QString replay = QStringLiteral("replay");
    QTest::newRow("replay without a file") << QStringList{replay} << 2 << "one capture file";
    QTest::newRow("replay of two files")
        << QStringList{replay, "a", "b"} << 2 << "one capture file";
    // x.pcap does not exist, yet the expected exit is 2: the speed is refused before the file is
    // opened.
    QTest::newRow("replay speed zero")
        << QStringList{replay, "x.pcap", "--speed", "0"} << 2 << "--speed";
    QTest::newRow("replay of a missing file") << QStringList{replay, "/nonexistent-irlog/c.pcap"}
                                              << 1 << "/nonexistent-irlog/c.pcap: No such file";
    // The program file stands in as a file that exists but holds no capture.
    QTest::newRow("replay of a file that is no capture")
        << QStringList{replay, QStringLiteral(IRLOG_BIN)} << 1 << "not a pcap or pcapng capture";
}

void TestIrlog::badCommandLines()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    // Each row runs with no added environment.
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
    // --version prints to standard output, starting with the program name.
    Run run = runIrlog({QStringLiteral("--version")});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.startsWith("irlog "), run.out.constData());

    run = runIrlog({QStringLiteral("--help")});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.out.contains("record"));
    run = runIrlog({QStringLiteral("record"), QStringLiteral("--help")});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.out.contains("--count"));

    // list prints one tab-separated line per device.
    run = runIrlog({QStringLiteral("list"), QStringLiteral("--demo")});
    QCOMPARE(run.exitCode, 0);
    const QList<QByteArray> lines = run.out.split('\n');
    bool found = false;
    bool foundConsole = false;
    for (const QByteArray &line : lines) {
        const QList<QByteArray> columns = line.split('\t');
        // The meter cable is the virtual device whose third column is DEMO; found takes the value
        // of the last such line.
        if (columns.size() >= 3 && columns.at(0).startsWith("virtual-hid:") &&
            columns.at(2) == "DEMO")
            found = line.contains("readable: yes");
        // The console cable, found by its product string as irconsole finds it.
        if (columns.size() == 5 && columns.at(0).startsWith("virtual-hid:") &&
            columns.at(1) == "USB to Serial")
            foundConsole = columns.at(3) == "console" && columns.at(4) == "readable: yes";
    }
    QVERIFY2(found, run.out.constData());
    QVERIFY2(foundConsole, run.out.constData());
}

void TestIrlog::quotingSurvivesAnIndependentReader_data()
{
    QTest::addColumn<QString>("text");
    // Every text here needs quoting in CSV or would change meaning without it; the comma is part
    // of the number itself.
    QTest::newRow("comma") << QStringLiteral("1,5 M\u03A9");
    QTest::newRow("quote") << QStringLiteral("say \"OL\"");
    QTest::newRow("line feed") << QStringLiteral("two\nlines");
    QTest::newRow("carriage return") << QStringLiteral("a\r\nb");
    QTest::newRow("only quotes") << QStringLiteral("\"\"");
    // Python's reader keeps leading spaces by default, so "  0" must come back with both spaces.
    QTest::newRow("leading space") << QStringLiteral("  0");
}

void TestIrlog::quotingSurvivesAnIndependentReader()
{
    QFETCH(QString, text);
    const QString file = m_dir.filePath(QStringLiteral("quoting.csv"));
    // The writer is used in this process, without the program, so only its quoting is tested.
    ReadingWriter writer(ReadingWriter::Format::Csv);
    QVERIFY(writer.open(file));
    Reading reading;
    reading.time = QStringLiteral("t");
    reading.mode = QStringLiteral("VOLT");
    // The third member decides whether the field gets _unit and _text columns beside its value:
    // coupling gets one column, volt three.
    reading.fields << ReadingField{QStringLiteral("coupling"), text, false, {}, {}};
    reading.fields << ReadingField{QStringLiteral("volt"), 1.5, true, text, text};
    reading.cells << qMakePair(QStringLiteral("VOLT"), text);
    QVERIFY(writer.write(reading));
    // Written twice: the second row checks that the writer keeps the header once and quotes every
    // row the same way.
    QVERIFY(writer.write(reading));
    // close() must succeed, so everything written reaches the file before Python reads it.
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
        // The value 1.5 is written as the plain number, unquoted text unaffected by the special
        // texts around it.
        QCOMPARE(got.value(QStringLiteral("volt")), QStringLiteral("1.5"));
        QCOMPARE(got.value(QStringLiteral("volt_unit")), text);
        QCOMPARE(got.value(QStringLiteral("volt_text")), text);
        QCOMPARE(got.value(QStringLiteral("table:VOLT")), text);
        QCOMPARE(got.value(QStringLiteral("mode")), QStringLiteral("VOLT"));
    }
}

// A reading's fields come in its record's order, which is not the file's:
// each must land in its own column, a column the reading lacks stays empty,
// a field the file has no column for is left out, the first of a repeated
// field wins, and a column named twice shows the same value twice.
void TestIrlog::fieldsLandInTheirColumns()
{
    const QString file = m_dir.filePath(QStringLiteral("columns.csv"));
    // The column list decides the file's order, with alpha named twice.
    const QList<ReadingField> columns{
        ReadingField{QStringLiteral("alpha"), {}, false, {}, {}},
        ReadingField{QStringLiteral("beta"), {}, true, {}, {}},
        ReadingField{QStringLiteral("gamma"), {}, false, {}, {}},
        ReadingField{QStringLiteral("alpha"), {}, false, {}, {}},
    };
    // The table columns X, Y and X become table:X, table:Y and table:X at the end of the header.
    ReadingWriter writer(ReadingWriter::Format::Csv, columns,
                         {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("X")});
    QVERIFY(writer.open(file));
    Reading reading;
    reading.time = QStringLiteral("t1");
    reading.stored = true;
    reading.mode = QStringLiteral("IR");
    // Fields come in an order unlike the columns: stray has no column and is dropped, and alpha
    // comes twice with 1 before 7.
    reading.fields << ReadingField{QStringLiteral("gamma"), 3, false, {}, {}}
                   << ReadingField{QStringLiteral("stray"), 9, false, {}, {}}
                   << ReadingField{QStringLiteral("beta"), 2.25, true, QStringLiteral("MOhm"),
                                   QStringLiteral("2.25")}
                   << ReadingField{QStringLiteral("alpha"), 1, false, {}, {}}
                   << ReadingField{QStringLiteral("alpha"), 7, false, {}, {}};
    // X has two cells: "ex" comes first and fills both table:X columns, while "late" is never
    // written.
    reading.cells << qMakePair(QStringLiteral("Y"), QStringLiteral("why"))
                  << qMakePair(QStringLiteral("X"), QStringLiteral("ex"))
                  << qMakePair(QStringLiteral("X"), QStringLiteral("late"));
    QVERIFY(writer.write(reading));
    Reading sparse;
    sparse.time = QStringLiteral("t2");
    sparse.mode = QStringLiteral("VOLT");
    // beta as a boolean is written as "true"; its unit is empty and its text is "on".
    sparse.fields << ReadingField{QStringLiteral("beta"), true, true, {}, QStringLiteral("on")};
    QVERIFY(writer.write(sparse));
    QVERIFY(writer.close());

    const QJsonArray rows = readWithPython(CsvReader, file).array();
    auto texts = [](const QJsonValue &row) {
        QStringList out;
        for (const QJsonValue &cell : row.toArray())
            out << cell.toString();
        return out;
    };
    QCOMPARE(rows.size(), 3);
    QCOMPARE(texts(rows.at(0)),
             QStringList({"time", "source", "mode", "alpha", "beta", "beta_unit", "beta_text",
                          "gamma", "alpha", "table:X", "table:Y", "table:X"}));
    // Traced: alpha takes its first value 1 in both alpha columns, beta gives 2.25 with unit and
    // text, gamma 3, and the table cells follow X, Y, X.
    QCOMPARE(texts(rows.at(1)), QStringList({"t1", "stored", "IR", "1", "2.25", "MOhm", "2.25", "3",
                                             "1", "ex", "why", "ex"}));
    // The sparse reading leaves every column it lacks empty, table cells included, and a reading
    // not stored is "live".
    QCOMPARE(texts(rows.at(2)),
             QStringList({"t2", "live", "VOLT", "", "true", "", "on", "", "", "", "", ""}));
}

// Rows of a CSV or JSON Lines file as maps of column to text.
QList<QMap<QString, QString>> readRows(const QString &file, bool jsonl)
{
    // Both formats come back as maps of column to text, so CSV and JSON Lines files compare alike.
    QList<QMap<QString, QString>> rows;
    // Every value but the table is written as compact JSON inside a one-element array, so a string
    // "t" becomes ["t"] and 1.5 becomes [1.5]; values of any type then compare as text.
    if (jsonl) {
        const QJsonArray objects = python(JsonlReader, {file}).array();
        for (const QJsonValue &value : objects) {
            QMap<QString, QString> row;
            const QJsonObject object = value.toObject();
            for (auto it = object.begin(); it != object.end(); ++it) {
                // Table cells get the "table:" prefix the CSV header uses.
                if (it.key() == QLatin1String("table")) {
                    // The table's cells, keyed as the CSV columns are.
                    const QJsonObject cells = it.value().toObject();
                    for (auto c = cells.begin(); c != cells.end(); ++c)
                        row.insert(QStringLiteral("table:") + c.key(), c.value().toString());
                    continue;
                }
                row.insert(
                    it.key(),
                    QString::fromUtf8(
                        QJsonDocument(QJsonArray{it.value()}).toJson(QJsonDocument::Compact)));
            }
            rows << row;
        }
        return rows;
    }
    // The first row is the header; an empty file gives an empty header and no rows.
    const QJsonArray lines = readWithPython(CsvReader, file).array();
    const QJsonArray header = lines.at(0).toArray();
    for (int i = 1; i < lines.size(); ++i) {
        QMap<QString, QString> row;
        for (int c = 0; c < header.size(); ++c)
            row.insert(header.at(c).toString(), lines.at(i).toArray().at(c).toString());
        rows << row;
    }
    return rows;
}

void TestIrlog::captureThenReplayGivesTheSameReadings_data()
{
    QTest::addColumn<QString>("tester");
    QTest::addColumn<QString>("format");
    // pace is appended to the replay command; an empty list replays as fast as possible.
    QTest::addColumn<QStringList>("pace");
    QTest::newRow("csv, as fast as possible") << "meter"
                                              << "csv" << QStringList();
    QTest::newRow("jsonl, as fast as possible") << "meter"
                                                << "jsonl" << QStringList();
    QTest::newRow("csv, recorded speed") << "meter"
                                         << "csv" << QStringList{"--realtime"};
    QTest::newRow("jsonl, twice the speed") << "meter"
                                            << "jsonl" << QStringList{"--speed", "2"};
    // The console cable's capture also holds its serial line set-up as a
    // control transfer, which the replay must pass over.
    QTest::newRow("console, csv") << "console"
                                  << "csv" << QStringList();
    QTest::newRow("console, jsonl, recorded speed") << "console"
                                                    << "jsonl" << QStringList{"--realtime"};
}

void TestIrlog::captureThenReplayGivesTheSameReadings()
{
    QFETCH(QString, tester);
    QFETCH(QString, format);
    QFETCH(QStringList, pace);
    const bool jsonl = format == QLatin1String("jsonl");
    const bool meter = tester == QLatin1String("meter");
    // The data tag becomes a file name: "csv, as fast as possible" gives
    // "csv__as_fast_as_possible".
    const QString tag =
        QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_').replace(',', '_');
    const QString capture = m_dir.filePath(tag + QStringLiteral(".pcap"));
    const QString recorded = m_dir.filePath(tag + QStringLiteral("-record.") + format);
    const QString replayed = m_dir.filePath(tag + QStringLiteral("-replay.") + format);
    // The meter: live readings, the memory dump and live ones again.
    Run run =
        runIrlog({QStringLiteral("record"), QStringLiteral("--demo"), QStringLiteral("--tester"),
                  tester, QStringLiteral("--demo-interval"), QStringLiteral("5"),
                  QStringLiteral("--count"), QStringLiteral("24"), QStringLiteral("--format"),
                  format, QStringLiteral("--capture"), capture, QStringLiteral("-o"), recorded});
    QVERIFY2(run.status == QProcess::NormalExit && run.exitCode == 0, run.err.constData());
    // The replay reads the capture only; the recorded file is used just for comparing.
    run = runIrlog(QStringList{QStringLiteral("replay"), capture, QStringLiteral("--format"),
                               format, QStringLiteral("-o"), replayed} +
                   pace);
    // Standard error is kept for the failure message and checked below.
    QVERIFY2(run.status == QProcess::NormalExit && run.exitCode == 0, run.err.constData());
    // Standard error is no terminal here: no progress line.
    QVERIFY2(!run.err.contains('\r'), run.err.constData());

    // Both files are read the same way, so differences come only from the readings.
    const QList<QMap<QString, QString>> expected = readRows(recorded, jsonl);
    QList<QMap<QString, QString>> got = readRows(replayed, jsonl);
    QCOMPARE(expected.size(), 24);
    // The recorder stops at its count while the cable may have delivered
    // more: the replay has every recorded reading first, perhaps more after.
    QVERIFY2(got.size() >= expected.size(), qPrintable(QString::number(got.size())));
    // Only the first 24 replayed readings are compared.
    got = got.mid(0, expected.size());
    const QString time = QStringLiteral("time");
    for (int i = 0; i < expected.size(); ++i) {
        // The replay stamps a reading with the capture time of its last
        // report, which the recorder's decoding follows closely.
        auto parse = [jsonl](const QString &text) {
            QString t = text;
            if (jsonl)
                t = t.mid(2, t.size() - 4); // ["..."]
            return QDateTime::fromString(t, Qt::ISODateWithMs);
        };
        const QDateTime recordedAt = parse(expected[i].value(time));
        const QDateTime replayedAt = parse(got[i].value(time));
        QVERIFY2(recordedAt.isValid() && replayedAt.isValid(), qPrintable(got[i].value(time)));
        // lag is recorded minus replayed time: the recorder's time must not precede the replay's,
        // and may follow it by under a minute.
        const qint64 lag = replayedAt.msecsTo(recordedAt);
        QVERIFY2(lag >= 0 && lag < 60000, qPrintable(QString::number(lag)));
        // The meter table's date cell shows that time too, to the second.
        const QString dateCell = QStringLiteral("table:Date/Time");
        // Meter rows must carry the date cell; console rows must not have the column at all.
        if (meter)
            QVERIFY2(!got[i].value(dateCell).isEmpty(),
                     qPrintable(got[i].keys().join(QLatin1Char(' '))));
        else
            QVERIFY(!got[i].contains(dateCell));
        // Time and date are removed from copies, so everything else must match exactly.
        QMap<QString, QString> a = expected[i];
        QMap<QString, QString> b = got[i];
        for (const QString &key : {time, dateCell}) {
            a.remove(key);
            b.remove(key);
        }
        for (auto it = a.cbegin(); it != a.cend(); ++it)
            QCOMPARE(b.value(it.key()), it.value());
        // Equal key lists: the replay has no extra and no missing column.
        QCOMPARE(b.keys(), a.keys());
    }
}

void TestIrlog::replayOfADamagedCaptureKeepsWhatCameBefore()
{
    const QString capture = m_dir.filePath(QStringLiteral("damaged.pcap"));
    const QString whole = m_dir.filePath(QStringLiteral("whole.csv"));
    const QString part = m_dir.filePath(QStringLiteral("part.csv"));
    // Only the capture is kept from this run; its readings are not compared.
    Run run =
        runIrlog({QStringLiteral("record"), QStringLiteral("--demo"),
                  QStringLiteral("--demo-interval"), QStringLiteral("2"), QStringLiteral("--count"),
                  QStringLiteral("12"), QStringLiteral("--capture"), capture});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    // The whole capture replayed first serves as the reference for the cut one.
    run = runIrlog({QStringLiteral("replay"), capture, QStringLiteral("-o"), whole});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    // A recording killed while writing: the last packet is cut short.
    QFile file(capture);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Cutting 20 bytes leaves the last packet incomplete.
    QVERIFY(file.resize(file.size() - 20));
    file.close();
    run = runIrlog({QStringLiteral("replay"), capture, QStringLiteral("-o"), part});
    QCOMPARE(run.status, QProcess::NormalExit);
    // A damaged capture ends with code 1 after the readings before the damage.
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(capture.toUtf8() + ": damaged after packet"), run.err.constData());
    const QList<QMap<QString, QString>> all = readRows(whole, false);
    const QList<QMap<QString, QString>> before = readRows(part, false);
    // The readings completed before the cut are there, in order.
    QVERIFY2(!before.isEmpty() && before.size() <= all.size(),
             qPrintable(QStringLiteral("%1 of %2").arg(before.size()).arg(all.size())));
    // The cut replay must equal the start of the whole one, row for row.
    QCOMPARE(before, all.mid(0, before.size()));
}

// irlog pins the system zone for speed only when TZ is unset: a zone the user
// names still decides the offsets, and both files name the same instants.
void TestIrlog::replayTimesFollowTheUsersZone()
{
    // One capture is replayed in every zone, so all three files come from the same packets.
    const QString capture = m_dir.filePath(QStringLiteral("zones.pcap"));
    Run run =
        runIrlog({QStringLiteral("record"), QStringLiteral("--demo"),
                  QStringLiteral("--demo-interval"), QStringLiteral("2"), QStringLiteral("--count"),
                  QStringLiteral("6"), QStringLiteral("--capture"), capture});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    // Each zone name is paired with the offset suffix its times must show; two of the offsets
    // include minutes, so a dropped minute part shows.
    const struct
    {
        const char *zone;
        const char *suffix;
    } zones[] = {{"UTC", "+00:00"}, {"Asia/Kathmandu", "+05:45"}, {"America/St_Johns", "-03:30"}};
    QList<QList<QDateTime>> instants;
    for (const auto &zone : zones) {
        // The file index is the count of zones done so far: zone-0, zone-1, zone-2.
        const QString out = m_dir.filePath(QStringLiteral("zone-%1.csv").arg(instants.size()));
        // TZ is added to the program's environment, overriding the system zone for that run only.
        run = runIrlog({QStringLiteral("replay"), capture, QStringLiteral("-o"), out},
                       {QStringLiteral("TZ=") + QLatin1String(zone.zone)});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QList<QDateTime> times;
        for (const QMap<QString, QString> &row : readRows(out, false)) {
            const QString time = row.value(QStringLiteral("time"));
            QVERIFY2(time.endsWith(QLatin1String(zone.suffix)), qPrintable(time));
            // Each time is turned to UTC so the instants can be compared across zones.
            times << QDateTime::fromString(time, Qt::ISODateWithMs).toUTC();
        }
        QVERIFY(!times.isEmpty());
        instants << times;
    }
    // Both other zones must give the same instants as UTC: only the offsets differ.
    QCOMPARE(instants.at(1), instants.at(0));
    QCOMPARE(instants.at(2), instants.at(0));
}

void TestIrlog::replayEndsCleanlyOnTermination()
{
    // A session of several seconds, replayed at its recorded pace and
    // stopped in the middle.
    const QString capture = m_dir.filePath(QStringLiteral("long.pcap"));
    const QString file = m_dir.filePath(QStringLiteral("stopped.csv"));
    // The long interval makes the capture span several seconds, which a realtime replay must wait
    // out.
    Run run =
        runIrlog({QStringLiteral("record"), QStringLiteral("--demo"),
                  QStringLiteral("--demo-interval"), QStringLiteral("100"),
                  QStringLiteral("--count"), QStringLiteral("40"), QStringLiteral("--capture"),
                  capture, QStringLiteral("-o"), m_dir.filePath(QStringLiteral("long.csv"))});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QProcess process;
    // --realtime makes the replay follow the capture's timing, leaving time to signal it midway.
    process.start(QStringLiteral(IRLOG_BIN),
                  {QStringLiteral("replay"), capture, QStringLiteral("--realtime"),
                   QStringLiteral("-o"), file});
    QVERIFY(process.waitForStarted(ProcessTimeoutMs));
    auto lines = [&file] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll().count('\n') : 0;
    };
    // Waits for 4 line ends before stopping it.
    QTRY_VERIFY_WITH_TIMEOUT(lines() >= 4, ProcessTimeoutMs);
    // SIGTERM must end the replay with code 0 and its summary, as it does for recording.
    QCOMPARE(::kill(pid_t(process.processId()), SIGTERM), 0);
    if (!process.waitForFinished(ProcessTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        QFAIL("irlog replay did not end on the signal");
    }
    const QByteArray err = process.readAllStandardError();
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QVERIFY2(process.exitCode() == 0, err.constData());
    QVERIFY2(err.contains(" readings ("), err.constData());
    // Every line written is whole and the header is there.
    const QJsonArray rows = readWithPython(CsvReader, file).array();
    QVERIFY(rows.size() >= 4);
    for (const QJsonValue &row : rows)
        QCOMPARE(row.toArray().size(), rows.at(0).toArray().size());
}

// Runs the tests on a QCoreApplication, without a GUI; the included moc file is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestIrlog)
#include "tst_irlog.moc"

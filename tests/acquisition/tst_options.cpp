// The settings file and the options dialog.
#include "appoptions.h"
#include "dlgoption.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>

namespace {
// The dialog's widgets, looked up by their object names.
struct Form
{
    // Each lookup uses `findChild`, which searches the dialog's whole widget tree and yields
    // nullptr when no widget has that name. Nothing here checks the pointers, so every test that
    // builds a `Form` relies on these names matching the dialog's own.
    explicit Form(const QWidget &dlg)
        : cbbLanguage(dlg.findChild<QComboBox *>("cbbLanguage")),
          spinSamplePoints(dlg.findChild<QSpinBox *>("spinSamplePoints")),
          cbInfinite(dlg.findChild<QCheckBox *>("cbInfinite")),
          spinSampleInterval(dlg.findChild<QSpinBox *>("spinSampleInterval")),
          cbRecordAtTesttimg(dlg.findChild<QCheckBox *>("cbRecordAtTesttimg")),
          btnOK(dlg.findChild<QPushButton *>("btnOK"))
    {}
    // Returning `this` lets a `Form` be used with `->` like a pointer, so `f->btnOK` and the
    // temporary `Form(dlg)->btnOK` both read the field directly.
    const Form *operator->() const { return this; }
    // The pointers do not own their widgets: the dialog's object tree does, so they stay valid
    // only as long as the dialog they were found in.
    QComboBox *cbbLanguage;
    QSpinBox *spinSamplePoints;
    QCheckBox *cbInfinite;
    QSpinBox *spinSampleInterval;
    QCheckBox *cbRecordAtTesttimg;
    QPushButton *btnOK;
};

// The relative name resolves against the current directory, which `init` points at a fresh
// temporary directory. On failure the `QVERIFY` and `QCOMPARE` here return from this helper only.
// The failure is still recorded, and the calling test goes on.
void writeFile(const QByteArray &bytes)
{
    QFile f(QStringLiteral("options.ini"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Comparing the byte count makes a short write fail the test, so no later check runs against a
    // truncated file.
    QCOMPARE(f.write(bytes), qint64(bytes.size()));
}

// Bytes of every value, some of them line breaks, '=' and '[': no text
// file, but not without lines that look like settings either.
QByteArray binaryBytes()
{
    // The multiplier 197 is odd, so each run of 256 consecutive `i` gives every byte value exactly
    // once: `i`=0 gives 13 and `i`=1 gives 210. The 4096 bytes are sixteen such runs.
    QByteArray b;
    for (int i = 0; i < 4096; ++i)
        b.append(char((i * 197 + 13) & 0xFF));
    return b;
}

// Peak resident memory of this process in KiB.
long peakRssKiB()
{
    // Value-initialised, so every field is zero before `getrusage` fills it. `ru_maxrss` is a
    // high-water mark that only grows, so the difference of two readings bounds how much the peak
    // rose between them.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The settings file as the framework would write these good values; the
// damaged files below add a bad line to it.
const QByteArray GoodSettings = "[General]\nLanguage=en_US\nSamplePoints=25\nSampleInterval=750\n"
                                "RecordAtTesttime=true\n";
} // namespace

// `QtTest` calls each private slot as a test. It calls `init` before each test function, and
// before each data row of a data-driven one, and it calls `cleanup` after each. So every relative
// "options.ini" names a file in a fresh, empty directory.
class TestOptions : public QObject
{
    Q_OBJECT
private slots:
    // These two must stay paired: `init` changes the process-wide working directory, and `cleanup`
    // must restore it before the directory is removed.
    void init();
    void cleanup();

    // The slots up to `frameworkWrittenValuesReadBack` test loading and saving the settings file.
    // The ones after them test the dialog's widgets.
    void missingFileGivesDefaults();
    void roundTrip();
    // For each pair, `QtTest` first runs the `_data` slot to build a table of named rows, then
    // runs the test slot once per row, reading the columns with `QFETCH`.
    void damagedValuesFallBack_data();
    void damagedValuesFallBack();
    void unwritableFileReportsFailure();
    void splitterSizes_data();
    void splitterSizes();
    void recordAtTesttimeSpellings_data();
    void recordAtTesttimeSpellings();
    void mqttKeys_data();
    void mqttKeys();
    void reconnectKey_data();
    void reconnectKey();
    void journalLimitKeys_data();
    void journalLimitKeys();
    void damagedFile_data();
    void damagedFile();
    void oversizedFileRefused_data();
    void oversizedFileRefused();
    void frameworkWrittenValuesReadBack_data();
    void frameworkWrittenValuesReadBack();

    void dialogForm();
    void dialogTabOrder();
    void infiniteTogglesPointsSpinBox();
    void okAcceptsEscapeRejects();

private:
    // Created in `init` and deleted in `cleanup`. The destructor removes the directory with
    // everything the test wrote into it.
    QTemporaryDir *m_dir = nullptr;
    // This is the directory that was current before `init`, kept so `cleanup` can return to it.
    QString m_oldCwd;
};

void TestOptions::init()
{
    m_oldCwd = QDir::currentPath();
    // A new `QTemporaryDir` for every test and row means no file left by one row can change what
    // the next row loads.
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    // From here on, both `AppOptions` and the test's own file access see only this directory.
    QVERIFY(QDir::setCurrent(m_dir->path()));
}

void TestOptions::cleanup()
{
    // Leaving the directory before deleting it keeps the process from being left inside a removed
    // path.
    QDir::setCurrent(m_oldCwd);
    delete m_dir;
    m_dir = nullptr;
}

void TestOptions::missingFileGivesDefaults()
{
    QVERIFY(!QFile::exists("options.ini"));
    // These are the values `load` gives when the file is absent: language "0", sample points -1,
    // interval 0 and the switch off. The damaged-value tests below expect the same fallbacks.
    const AppOptions o = AppOptions::load();
    QVERIFY(o.geometry.isEmpty());
    QCOMPARE(o.language, QString("0"));
    QCOMPARE(o.samplePoints, -1);
    QCOMPARE(o.sampleInterval, 0);
    QCOMPARE(o.recordAtTesttime, false);
    // Loading never creates the file.
    QVERIFY(!QFile::exists("options.ini"));

    // Saving the defaults creates it in the working directory.
    QVERIFY(o.save());
    // Checking the absolute path in the temporary directory makes a save that went anywhere else
    // fail the test.
    QVERIFY(QFile::exists(QDir(m_dir->path()).filePath("options.ini")));
    // `QSettings` reads the file by itself, so this checks the on-disk form, not just what
    // `AppOptions::load` makes of it.
    QSettings s("options.ini", QSettings::IniFormat);
    QCOMPARE(s.value("Language").toString(), QString("0"));
    QCOMPARE(s.value("SamplePoints").toInt(), -1);
    QCOMPARE(s.value("SampleInterval").toInt(), 0);
    QCOMPARE(s.value("RecordAtTesttime").toBool(), false);
}

void TestOptions::roundTrip()
{
    AppOptions o;
    // The explicit length keeps all six bytes, including the embedded zero, which the pointer-only
    // constructor would stop at.
    o.geometry = QByteArray("\x01\xd9\xd0\xcb\x00\x03", 6);
    o.language = "zh_CN";
    o.samplePoints = 50;
    o.sampleInterval = 1000;
    o.recordAtTesttime = true;
    o.splitterSizes = {412, 508};
    QVERIFY(o.save());

    // Every field set above must come back unchanged through `save` and then `load`. That includes
    // the non-text geometry and the splitter list.
    const AppOptions r = AppOptions::load();
    QCOMPARE(r.geometry, o.geometry);
    QCOMPARE(r.splitterSizes, (QList<int>{412, 508}));
    QCOMPARE(r.language, QString("zh_CN"));
    QCOMPARE(r.samplePoints, 50);
    QCOMPARE(r.sampleInterval, 1000);
    QCOMPARE(r.recordAtTesttime, true);

    // The start-up language lookup reads the same key of the same file.
    QCOMPARE(QSettings("options.ini", QSettings::IniFormat).value("Language").toString(),
             QString("zh_CN"));
}

// Each row gives the text written after the '=' and the numbers `load` must produce. Invalid
// values fall back to the defaults (-1 and 0). Numbers above 999999999 are lowered to it. Worked:
// "4294967296" is 2^32, above `int` yet lowered to 999999999, not wrapped. "99999999999999999999"
// is 20 nines, above even the unsigned 64-bit range, and is refused outright.
void TestOptions::damagedValuesFallBack_data()
{
    QTest::addColumn<QString>("points");
    QTest::addColumn<QString>("interval");
    QTest::addColumn<int>("expectPoints");
    QTest::addColumn<int>("expectInterval");

    QTest::newRow("valid") << "10"
                           << "500" << 10 << 500;
    QTest::newRow("no limit") << "-1"
                              << "0" << -1 << 0;
    // A limit of 0 or a word would silently stop all recording.
    QTest::newRow("points word") << "many"
                                 << "0" << -1 << 0;
    QTest::newRow("points zero") << "0"
                                 << "0" << -1 << 0;
    QTest::newRow("points negative") << "-7"
                                     << "0" << -1 << 0;
    // Numbers above the dialog's maximum are lowered to it at load, so the
    // dialog shows the limit in force; numbers no integer holds are refused.
    QTest::newRow("points at maximum") << "999999999"
                                       << "0" << 999999999 << 0;
    QTest::newRow("points above maximum") << "1000000000"
                                          << "0" << 999999999 << 0;
    QTest::newRow("points beyond int") << "99999999999"
                                       << "0" << 999999999 << 0;
    QTest::newRow("points beyond any integer") << "99999999999999999999"
                                               << "0" << -1 << 0;
    QTest::newRow("interval word") << "5"
                                   << "soon" << 5 << 0;
    QTest::newRow("interval negative") << "5"
                                       << "-100" << 5 << 0;
    QTest::newRow("interval at maximum") << "5"
                                         << "999999999" << 5 << 999999999;
    QTest::newRow("interval above maximum") << "5"
                                            << "2147483647" << 5 << 999999999;
    QTest::newRow("interval beyond int") << "5"
                                         << "4294967296" << 5 << 999999999;
    QTest::newRow("interval beyond any integer") << "5"
                                                 << "99999999999999999999" << 5 << 0;
}

void TestOptions::damagedValuesFallBack()
{
    QFETCH(QString, points);
    QFETCH(QString, interval);
    QFETCH(int, expectPoints);
    QFETCH(int, expectInterval);

    QFile f("options.ini");
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The two-argument `arg` fills %1 and %2 in a single pass, so no value is substituted a second
    // time.
    f.write(QString("[General]\nLanguage=en_US\nSamplePoints=%1\nSampleInterval=%2\n"
                    "RecordAtTesttime=true\n")
                .arg(points, interval)
                .toUtf8());
    f.close();

    // Every value not taken as written is logged.
    if (QString::number(expectPoints) != points)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^loadSetting: .*SamplePoints"));
    if (QString::number(expectInterval) != interval)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^loadSetting: .*SampleInterval"));
    // Both numeric keys share one file, so each row also shows that a bad value in one key does
    // not disturb its neighbour.
    const AppOptions o = AppOptions::load();
    QCOMPARE(o.samplePoints, expectPoints);
    QCOMPARE(o.sampleInterval, expectInterval);
    // The sound keys of the file are kept.
    QCOMPARE(o.language, QString("en_US"));
    QCOMPARE(o.recordAtTesttime, true);
}

// Only exactly two non-negative integers, separated by blanks and not both zero, are taken. One
// size, three sizes, commas, words, a negative size, a size above `int` and a serialized value are
// all refused, with the empty list as the result.
void TestOptions::splitterSizes_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QList<int>>("expected"); // empty: the initial proportion
    QTest::newRow("two sizes") << "300 600" << QList<int>{300, 600};
    QTest::newRow("extra blanks") << "  300   600 " << QList<int>{300, 600};
    QTest::newRow("one pane collapsed") << "0 900" << QList<int>{0, 900};
    QTest::newRow("both collapsed") << "0 0" << QList<int>();
    QTest::newRow("one size") << "300" << QList<int>();
    QTest::newRow("three sizes") << "1 2 3" << QList<int>();
    QTest::newRow("negative") << "-5 600" << QList<int>();
    QTest::newRow("huge") << "300 99999999999" << QList<int>();
    QTest::newRow("word") << "wide narrow" << QList<int>();
    QTest::newRow("comma list") << "300,600" << QList<int>();
    QTest::newRow("serialized") << "@Variant(\\0\\0\\0G)" << QList<int>();
}

void TestOptions::splitterSizes()
{
    QFETCH(QString, value);
    QFETCH(QList<int>, expected);
    // `SamplePoints` follows the splitter line, so a value that threw the line parsing off would
    // also show as a wrong point count.
    writeFile("[General]\nSplitterSizes=" + value.toUtf8() + "\nSamplePoints=7\n");
    // A refused value is logged, naming the key.
    if (expected.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("SplitterSizes"));
    const AppOptions o = AppOptions::load();
    QCOMPARE(o.splitterSizes, expected);
    QCOMPARE(o.samplePoints, 7); // the other keys are kept
}

void TestOptions::unwritableFileReportsFailure()
{
    // A directory in the file's place cannot be written, even by root.
    QVERIFY(QDir().mkdir("options.ini"));
    // Only one field is set: the save must fail whatever the values are.
    AppOptions o;
    o.samplePoints = 5;
    // `save` reports failure through its return value instead of passing silently.
    QVERIFY(!o.save());
    // Reading it gives the defaults.
    QCOMPARE(AppOptions::load().samplePoints, -1);
}

// Each row holds the written value, the switch it must give, and whether a warning is expected.
// Case does not matter for the accepted words. "1" and "0" are the only digits taken: "2" and "-1"
// are refused.
void TestOptions::recordAtTesttimeSpellings_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<bool>("logged");
    struct Row
    {
        const char *value;
        bool expected;
        bool logged;
    };
    const Row rows[] = {
        {"true", true, false},
        {"TRUE", true, false},
        {"1", true, false},
        {"yes", true, false},
        {"Yes", true, false},
        {"on", true, false},
        {"ON", true, false},
        {"false", false, false},
        {"False", false, false},
        {"0", false, false},
        {"no", false, false},
        {"NO", false, false},
        {"off", false, false},
        {"Off", false, false},
        // Anything else is logged and gives the default, never "on".
        {"maybe", false, true},
        {"2", false, true},
        {"tru", false, true},
        {"yes please", false, true},
        {"\"\"", false, true},
        {"-1", false, true},
    };
    // The value text itself is used as the row name.
    for (const Row &r : rows)
        QTest::newRow(r.value) << QString::fromLatin1(r.value) << r.expected << r.logged;
}

void TestOptions::recordAtTesttimeSpellings()
{
    QFETCH(QString, value);
    QFETCH(bool, expected);
    QFETCH(bool, logged);
    // `SamplePoints` comes before the switch, and its 7 is checked after loading, so a refused
    // switch value must not cost the other key.
    writeFile("[General]\nSamplePoints=7\nRecordAtTesttime=" + value.toLatin1() + "\n");
    if (logged)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^loadSetting: .*RecordAtTesttime"));
    const AppOptions o = AppOptions::load();
    QCOMPARE(o.recordAtTesttime, expected);
    QCOMPARE(o.samplePoints, 7);
}

// An empty `line` writes no `Reconnect` line at all. That case gives off without a warning, while
// an empty value after the '=' gives off with one.
void TestOptions::reconnectKey_data()
{
    QTest::addColumn<QByteArray>("line"); // the "Reconnect" line, or none
    QTest::addColumn<bool>("expected");
    QTest::addColumn<bool>("logged");
    QTest::newRow("missing: off") << QByteArray() << false << false;
    QTest::newRow("true") << QByteArray("Reconnect=true\n") << true << false;
    QTest::newRow("ON") << QByteArray("Reconnect=ON\n") << true << false;
    QTest::newRow("0") << QByteArray("Reconnect=0\n") << false << false;
    // A damaged value must not switch the specified stop on a lost cable off.
    QTest::newRow("damaged") << QByteArray("Reconnect=sometimes\n") << false << true;
    QTest::newRow("empty") << QByteArray("Reconnect=\n") << false << true;
}

void TestOptions::reconnectKey()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, expected);
    QFETCH(bool, logged);
    // The neighbouring switch holds the other value, so a mix-up of the two shows.
    const QByteArray neighbour = expected ? "false" : "true";
    // `line` is appended last, so an empty one adds nothing to the file.
    writeFile("[General]\nSamplePoints=9\nRecordAtTesttime=" + neighbour + "\n" + line);
    if (logged)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^loadSetting: .*Reconnect"));
    AppOptions o = AppOptions::load();
    QCOMPARE(o.reconnect, expected);
    // Worked: for the "true" row, `RecordAtTesttime` is written as false. If the loader read one
    // key into the other field, both comparisons would fail.
    QCOMPARE(o.recordAtTesttime, !expected);
    QCOMPARE(o.samplePoints, 9);

    // Saved under its own key, which the framework's reader sees as a switch.
    QVERIFY(o.save());
    QSettings s("options.ini", QSettings::IniFormat);
    QCOMPARE(s.value("Reconnect").toBool(), expected);
    QCOMPARE(s.value("RecordAtTesttime").toBool(), !expected);
    // Loading the file `save` just wrote must give the same switch, closing the round trip.
    QCOMPARE(AppOptions::load().reconnect, expected);
}

// The defaults are 365 days and 2048 MiB, and 0 means no limit. The maxima are 36500 days and
// 1048576 MiB. Worked: "36501" is lowered to 36500 and "99999999999" to 1048576, both logged.
// "99999999999999999999" is beyond any integer and falls back to 365. A negative, empty or word
// value also falls back to its key's default.
void TestOptions::journalLimitKeys_data()
{
    QTest::addColumn<QByteArray>("lines"); // the journal's lines, or none
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("mib");
    QTest::addColumn<QString>("logged"); // keys that are logged, "|"-separated
    QTest::newRow("missing: a year, 2 GiB") << QByteArray() << 365 << 2048 << "";
    QTest::newRow("set") << QByteArray("JournalMaxDays=30\nJournalMaxMiB=512\n") << 30 << 512 << "";
    QTest::newRow("no limits") << QByteArray("JournalMaxDays=0\nJournalMaxMiB=0\n") << 0 << 0 << "";
    QTest::newRow("only the size") << QByteArray("JournalMaxMiB=64\n") << 365 << 64 << "";
    // A damaged value must not empty the journal nor let it grow unbounded.
    QTest::newRow("negative") << QByteArray("JournalMaxDays=-1\nJournalMaxMiB=-5\n") << 365 << 2048
                              << "JournalMaxDays|JournalMaxMiB";
    QTest::newRow("words") << QByteArray("JournalMaxDays=forever\nJournalMaxMiB=7\n") << 365 << 7
                           << "JournalMaxDays";
    QTest::newRow("empty") << QByteArray("JournalMaxDays=12\nJournalMaxMiB=\n") << 12 << 2048
                           << "JournalMaxMiB";
    QTest::newRow("at the maximum")
        << QByteArray("JournalMaxDays=36500\nJournalMaxMiB=1048576\n") << 36500 << 1048576 << "";
    QTest::newRow("above the maximum")
        << QByteArray("JournalMaxDays=36501\nJournalMaxMiB=99999999999\n") << 36500 << 1048576
        << "JournalMaxDays|JournalMaxMiB";
    QTest::newRow("beyond any integer")
        << QByteArray("JournalMaxDays=99999999999999999999\nJournalMaxMiB=3\n") << 365 << 3
        << "JournalMaxDays";
}

void TestOptions::journalLimitKeys()
{
    QFETCH(QByteArray, lines);
    QFETCH(int, days);
    QFETCH(int, mib);
    QFETCH(QString, logged);
    writeFile("[General]\nSamplePoints=9\nSampleInterval=40\n" + lines);
    // `SkipEmptyParts` turns the empty column into no expected warning at all, while "A|B" expects
    // one warning per key.
    for (const QString &key : logged.split(QLatin1Char('|'), Qt::SkipEmptyParts))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^loadSetting: .*" + key));
    const AppOptions o = AppOptions::load();
    QCOMPARE(o.journalMaxDays, days);
    QCOMPARE(o.journalMaxMiB, mib);
    // The neighbouring numbers are the file's own.
    QCOMPARE(o.samplePoints, 9);
    QCOMPARE(o.sampleInterval, 40);

    // Saved under their own keys, as numbers the framework reads back.
    QVERIFY(o.save());
    QSettings s("options.ini", QSettings::IniFormat);
    // Comparing as text checks that each limit is saved as a plain decimal number and not in some
    // other encoded form.
    QCOMPARE(s.value("JournalMaxDays").toString(), QString::number(days));
    QCOMPARE(s.value("JournalMaxMiB").toString(), QString::number(mib));
    QCOMPARE(s.value("SampleInterval").toInt(), 40);
    // A second load of the saved file must give the same limits, so a clamped or defaulted value
    // stays as it was once saved.
    const AppOptions r = AppOptions::load();
    QCOMPARE(r.journalMaxDays, days);
    QCOMPARE(r.journalMaxMiB, mib);
}

// `refusedKey` names the key whose value must be refused with a warning. `goodKept` says whether
// the `GoodSettings` values must survive, as opposed to every field taking its default.
void TestOptions::damagedFile_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("refusedKey"); // empty: nothing refused
    QTest::addColumn<bool>("goodKept");      // GoodSettings' values in force

    // The framework's variant loader reads this as a polygon of 2^28 points.
    const QByteArray poison = "@Variant(\\0\\0\\0G\\x10\\0\\0\\0)";
    const QByteArray file39 = "[General]\nx=" + poison;
    // The row name states the file's size. This check keeps the name true if `poison` is ever
    // edited, and a failed check here stops the data table.
    QCOMPARE(file39.size(), 39);

    QTest::newRow("39-byte variant") << file39 << "x" << false;
    QTest::newRow("empty") << QByteArray("") << QString() << false;
    QTest::newRow("binary") << binaryBytes() << QString() << false;
    // A refused key among good ones must cost only itself: the rows with `goodKept` true expect
    // 25, 750, "en_US" and the switch on.
    QTest::newRow("variant beside good keys") << GoodSettings + "x=" + poison + "\n"
                                              << "x" << true;
    QTest::newRow("variant before good keys")
        << "[General]\nx=" + poison + "\n" + GoodSettings.mid(10) << "x" << true;
    // The row expects no refusal warning for a key outside [General], and the good values still
    // load.
    QTest::newRow("variant in another section") << GoodSettings + "[Other]\nx=" + poison + "\n"
                                                << QString() << true;
    // Here the bad value is the file's only key, so nothing of `GoodSettings` is present and every
    // field takes its default.
    QTest::newRow("variant as the language")
        << "[General]\nLanguage=" + poison << "Language" << false;
    // Spellings the framework decodes to the same serialized value.
    QTest::newRow("quoted") << GoodSettings + "x=\"" + poison + "\"\n"
                            << "x" << true;
    // `poison.mid(1)` drops the leading '@', which this row and the next spell as an escape, so
    // the value only becomes the serialized form once the escapes are decoded.
    QTest::newRow("escaped @") << GoodSettings + "x=\\x40" + poison.mid(1) + "\n"
                               << "x" << true;
    QTest::newRow("octal @") << GoodSettings + "x=\\100" + poison.mid(1) + "\n"
                             << "x" << true;
    QTest::newRow("in a list") << GoodSettings + "x=a, " + poison + "\n"
                               << "x" << true;
    QTest::newRow("date-time form") << GoodSettings + "x=@DateTime(\\0\\0)\n"
                                    << "x" << true;
    QTest::newRow("rect form") << GoodSettings + "x=@Rect(1 2 3 4)\n"
                               << "x" << true;
    // Even the geometry takes nothing but bytes.
    QTest::newRow("variant as the geometry") << GoodSettings + "geometry=" + poison + "\n"
                                             << "geometry" << true;
    QTest::newRow("size as the geometry") << GoodSettings + "geometry=@Size(800 600)\n"
                                          << "geometry" << true;
}

void TestOptions::damagedFile()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, refusedKey);
    QFETCH(bool, goodKept);
    writeFile(contents);

    // The warning must name the refused key in quotes and the file name, matched from the start of
    // the message.
    if (!refusedKey.isEmpty()) {
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QString("^readSettings: refused the value of \"%1\" "
                                                     "in options.ini")
                                                 .arg(refusedKey)));
    }
    // A binary file's stray lines are logged too.
    if (QTest::currentDataTag() == QLatin1String("binary"))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^readSettings: \\d+ lines of"));
    AppOptions loaded = AppOptions::load();
    // No row supplies geometry that `load` takes, so it is always empty here.
    QVERIFY(loaded.geometry.isEmpty());
    QCOMPARE(loaded.language, goodKept ? QString("en_US") : QString("0"));
    QCOMPARE(loaded.samplePoints, goodKept ? 25 : -1);
    QCOMPARE(loaded.sampleInterval, goodKept ? 750 : 0);
    QCOMPARE(loaded.recordAtTesttime, goodKept);

    // Saving replaces the damaged file: the framework itself now reads it
    // without harm, and the good values are still there.
    loaded.geometry = QByteArray("\x01\xd9\xd0\xcb", 4);
    // `save` writes the whole file anew, so the damaged contents cannot survive it.
    QVERIFY(loaded.save());
    QSettings s("options.ini", QSettings::IniFormat);
    // The six switches and numbers above, the two journal limits and the five
    // MQTT keys.
    QCOMPARE(s.allKeys().size(), 13);
    QCOMPARE(s.value("MqttEnabled").toBool(), false);
    QCOMPARE(s.value("geometry").toByteArray(), loaded.geometry);
    QCOMPARE(s.value("Language").toString(), loaded.language);
    QCOMPARE(s.value("SamplePoints").toInt(), loaded.samplePoints);
    QCOMPARE(s.value("SampleInterval").toInt(), loaded.sampleInterval);
    QCOMPARE(s.value("RecordAtTesttime").toBool(), goodKept);
    QCOMPARE(s.value("Reconnect").toBool(), false);
    QCOMPARE(s.value("JournalMaxDays").toInt(), 365);
    QCOMPARE(s.value("JournalMaxMiB").toInt(), 2048);
    // The rewritten file must load back to the same geometry, language and point count, closing
    // the round trip.
    const AppOptions reloaded = AppOptions::load();
    QCOMPARE(reloaded.geometry, loaded.geometry);
    QCOMPARE(reloaded.language, loaded.language);
    QCOMPARE(reloaded.samplePoints, loaded.samplePoints);
}

// The refusal message names 1048576 bytes. The first two rows sit exactly at the limit and must
// load, while one byte more, or 100 MiB (104857600 bytes), must be refused.
void TestOptions::oversizedFileRefused_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("hostile"); // filled with lines that are costly to screen
    QTest::addColumn<bool>("refused");
    QTest::newRow("at the limit") << SettingsScreen::MaxFileSize << false << false;
    // Unclosed section headers and refused values, each key many times:
    // screening stays linear in the file's size (a quadratic one would take
    // minutes here).
    QTest::newRow("at the limit, hostile lines") << SettingsScreen::MaxFileSize << true << false;
    QTest::newRow("one byte over") << SettingsScreen::MaxFileSize + 1 << false << true;
    QTest::newRow("100 MB") << qint64(100) * 1024 * 1024 << false << true;
}

void TestOptions::oversizedFileRefused()
{
    QFETCH(qint64, size);
    QFETCH(bool, hostile);
    QFETCH(bool, refused);
    {
        // Good settings at the top, then blanks; the 100 MB file is sparse,
        // so writing it costs neither time nor memory.
        QFile f("options.ini");
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.write(GoodSettings) > 0);
        // Only the 100 MiB row is larger than four times the limit. `resize` extends the file
        // without writing its bytes.
        if (size > 4 * SettingsScreen::MaxFileSize) {
            QVERIFY(f.resize(size));
        } else if (hostile) {
            QByteArray filler;
            // Each chunk is an unclosed header plus a key from k0 to k1999 with a value starting
            // '@', at most 18 bytes. The loop stops once the filler reaches 32 bytes short of the
            // target, so the space padding appended next is at least 15 bytes and the file hits
            // `size` exactly.
            for (int i = 0; filler.size() < size - GoodSettings.size() - 32; ++i)
                filler += "[General\nk" + QByteArray::number(i % 2000) + "=@x\n";
            filler.append(int(size - GoodSettings.size() - filler.size()), ' ');
            QVERIFY(f.write(filler) > 0);
        } else {
            QVERIFY(f.write(QByteArray(int(size - GoodSettings.size()), ' ')) > 0);
        }
        // The checks below only mean something if the file is exactly the size the row names.
        QCOMPARE(f.size(), size);
    }
    if (refused) {
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^readSettings: options.ini holds \\d+ bytes, more "
                                                "than the 1048576"));
    }
    // `ru_maxrss` is a peak, so a rise of under 64 MiB during `load` means the 100 MiB file was
    // never held whole.
    const long rssBefore = peakRssKiB();
    const AppOptions o = AppOptions::load();
    // Nothing like the whole 100 MB file was read into memory (the bound
    // leaves room for the sanitizers' own bookkeeping).
    QVERIFY2(peakRssKiB() - rssBefore < 64 * 1024,
             qPrintable(QString("peak memory grew by %1 KiB").arg(peakRssKiB() - rssBefore)));
    // Within the limit, the good lines at the top must win even with the hostile filler after
    // them. A refused file gives the defaults.
    QCOMPARE(o.samplePoints, refused ? -1 : 25);
    QCOMPARE(o.language, refused ? QString("0") : QString("en_US"));
}

void TestOptions::frameworkWrittenValuesReadBack_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QByteArray>("geometry");
    QByteArray everyByte;
    for (int i = 0; i < 256; ++i)
        everyByte.append(char(i));
    // A NUL before a digit, a digit after a \x escape: escapes that end early.
    const QByteArray tricky("\x00"
                            "1\x7f"
                            "a\x1f"
                            "F\\\"; ,=[]",
                            14);
    QTest::newRow("plain") << "zh_CN" << QByteArray("\x01\xd9\xd0\xcb\x00\x03", 6);
    // All 256 byte values in order, so the writer's and the reader's escaping must agree on every
    // one.
    QTest::newRow("every byte") << "en_US" << everyByte;
    QTest::newRow("tricky bytes") << "x" << tricky;
    QTest::newRow("quoted text") << "a;b, c = d" << QByteArray();
    QTest::newRow("padded text") << "  padded  " << QByteArray();
    QTest::newRow("at sign first") << "@lead" << QByteArray();
    QTest::newRow("at sign twice") << "@@x" << QByteArray();
    QTest::newRow("escapes") << "tab\tcr\rlf\nquote\"back\\slash" << QByteArray();
    // Characters outside Latin-1 check that the text's Unicode form survives the framework's
    // writer and the screened reader alike.
    QTest::newRow("beyond latin-1")
        << QString::fromUtf8("\xe4\xb8\xad\xe6\x96\x87 \xce\xa9") << QByteArray();
    QTest::newRow("empty") << "" << QByteArray();
}

void TestOptions::frameworkWrittenValuesReadBack()
{
    // Whatever the framework's writer makes of a value, the screened reader
    // gives back: it follows the same quoting and escapes.
    QFETCH(QString, language);
    QFETCH(QByteArray, geometry);
    {
        QSettings s("options.ini", QSettings::IniFormat);
        s.setValue("geometry", geometry);
        s.setValue("Language", language);
        s.setValue("SamplePoints", 12);
    }
    const AppOptions o = AppOptions::load();
    QCOMPARE(o.language, language);
    QCOMPARE(o.geometry, geometry);
    QCOMPARE(o.samplePoints, 12);

    // And what our save writes, the framework reads the same.
    QVERIFY(o.save());
    QSettings s("options.ini", QSettings::IniFormat);
    QCOMPARE(s.value("Language").toString(), language);
    QCOMPARE(s.value("geometry").toByteArray(), geometry);
}

// The MQTT text keys are kept even when the switch is off or damaged. Blanks inside quotes are
// trimmed, so "  t1 " loads as "t1". An invalid switch value logs a warning and stays off.
void TestOptions::mqttKeys_data()
{
    QTest::addColumn<QByteArray>("lines"); // the MQTT lines of the file
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("credentials");
    QTest::addColumn<QString>("caFile");
    QTest::addColumn<bool>("logged");
    QTest::newRow("none: off") << QByteArray() << false << ""
                               << ""
                               << ""
                               << "" << false;
    QTest::newRow("all set")
        << QByteArray(
               "MqttEnabled=true\nMqttUrl=mqtts://b.example:8883/plant/hall3\n"
               "MqttName=bench7\nMqttCredentials=/etc/irm/cred\nMqttCaFile=/etc/irm/ca.pem\n")
        << true << "mqtts://b.example:8883/plant/hall3"
        << "bench7"
        << "/etc/irm/cred"
        << "/etc/irm/ca.pem" << false;
    QTest::newRow("off, where kept")
        << QByteArray("MqttEnabled=no\nMqttUrl=mqtt://b/p\n") << false << "mqtt://b/p"
        << ""
        << ""
        << "" << false;
    // A damaged switch never starts publishing.
    QTest::newRow("damaged switch")
        << QByteArray("MqttEnabled=often\nMqttUrl=mqtt://b/p\n") << false << "mqtt://b/p"
        << ""
        << ""
        << "" << true;
    QTest::newRow("blanks around values")
        << QByteArray("MqttEnabled=1\nMqttUrl=\"  mqtt://b/p  \"\nMqttName=\" t1 \"\n") << true
        << "mqtt://b/p"
        << "t1"
        << ""
        << "" << false;
}

void TestOptions::mqttKeys()
{
    QFETCH(QByteArray, lines);
    QFETCH(bool, enabled);
    QFETCH(QString, url);
    QFETCH(QString, name);
    QFETCH(QString, credentials);
    QFETCH(QString, caFile);
    QFETCH(bool, logged);
    // The neighbouring switch holds the other value, so a mix-up shows.
    writeFile(QByteArray("[General]\nReconnect=") + (enabled ? "false" : "true") + "\n" + lines);
    if (logged)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^loadSetting: .*MqttEnabled"));
    const AppOptions o = AppOptions::load();
    // When no MQTT line is present, each text field loads as an empty string, not a null value,
    // matching the empty expectations.
    QCOMPARE(o.mqttEnabled, enabled);
    QCOMPARE(o.reconnect, !enabled);
    QCOMPARE(o.mqttUrl, url);
    QCOMPARE(o.mqttName, name);
    QCOMPARE(o.mqttCredentials, credentials);
    QCOMPARE(o.mqttCaFile, caFile);

    // Saved under their own keys, read back by the framework's reader.
    QVERIFY(o.save());
    QSettings s("options.ini", QSettings::IniFormat);
    QCOMPARE(s.value("MqttEnabled").toBool(), enabled);
    QCOMPARE(s.value("MqttUrl").toString(), url);
    QCOMPARE(s.value("MqttName").toString(), name);
    QCOMPARE(s.value("MqttCredentials").toString(), credentials);
    QCOMPARE(s.value("MqttCaFile").toString(), caFile);
    QCOMPARE(s.value("Reconnect").toBool(), !enabled);
    // The reload after `save` shows the trimmed and kept values are stored as loaded.
    const AppOptions again = AppOptions::load();
    QCOMPARE(again.mqttEnabled, enabled);
    QCOMPARE(again.mqttUrl, url);
}

void TestOptions::dialogForm()
{
    DlgOption dlg;
    QCOMPARE(dlg.objectName(), QString("DlgOption"));
    // These checks pin the form's fixed size, window title and object name.
    QCOMPARE(dlg.size(), QSize(300, 150));
    QCOMPARE(dlg.windowTitle(), QString("Dialog"));

    auto *grid = dlg.findChild<QGridLayout *>("gridLayout");
    QVERIFY(grid);
    // The named grid must be the dialog's top-level layout, so the positions checked below are the
    // dialog's own.
    QCOMPARE(dlg.layout(), grid);

    // A null `text` skips the text check, for widgets such as the combo box whose text is not part
    // of their set-up.
    struct Cell
    {
        const char *name;
        const char *className;
        int row, column, rowSpan, columnSpan;
        const char *text;
    };
    const Cell cells[] = {
        {"label_3", "QLabel", 0, 0, 1, 1, "Language"},
        {"cbbLanguage", "QComboBox", 0, 1, 1, 1, nullptr},
        {"label", "QLabel", 1, 0, 1, 1, "Sample Points"},
        {"spinSamplePoints", "QSpinBox", 1, 1, 1, 1, nullptr},
        {"cbInfinite", "QCheckBox", 1, 2, 1, 1, "Infinite"},
        {"label_2", "QLabel", 2, 0, 1, 1, "Sample Interval"},
        {"spinSampleInterval", "QSpinBox", 2, 1, 1, 1, nullptr},
        {"cbRecordAtTesttimg", "QCheckBox", 3, 0, 1, 2, "Record data only at test time"},
        {"cbReconnect", "QCheckBox", 4, 0, 1, 2, "Reconnect when the cable returns"},
        {"btnOK", "QPushButton", 4, 2, 1, 1, "OK"},
        {"gbJournal", "QGroupBox", 5, 0, 1, 3, nullptr},
        {"grpMqtt", "QGroupBox", 6, 0, 1, 3, nullptr},
    };
    // Each widget must exist, be exactly the named class (a subclass fails the name comparison)
    // and sit in the grid at the given row, column and spans.
    for (const Cell &c : cells) {
        QWidget *w = dlg.findChild<QWidget *>(c.name);
        QVERIFY2(w, c.name);
        QCOMPARE(QString(w->metaObject()->className()), QString(c.className));
        const int index = grid->indexOf(w);
        QVERIFY2(index >= 0, c.name);
        int row, column, rowSpan, columnSpan;
        grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        QCOMPARE(row, c.row);
        QCOMPARE(column, c.column);
        QCOMPARE(rowSpan, c.rowSpan);
        QCOMPARE(columnSpan, c.columnSpan);
        if (c.text)
            QCOMPARE(w->property("text").toString(), QString(c.text));
    }

    // The MQTT group's own grid.
    auto *mqttGrid = dlg.findChild<QGridLayout *>("gridMqtt");
    QVERIFY(mqttGrid);
    const Cell mqttCells[] = {
        {"cbMqttEnabled", "QCheckBox", 0, 0, 1, 2, "Publish readings to an MQTT broker"},
        {"lblMqttUrl", "QLabel", 1, 0, 1, 1, "Broker URL"},
        {"leMqttUrl", "QLineEdit", 1, 1, 1, 1, ""},
        {"lblMqttName", "QLabel", 2, 0, 1, 1, "Tester name"},
        {"leMqttName", "QLineEdit", 2, 1, 1, 1, ""},
        {"lblMqttCredentials", "QLabel", 3, 0, 1, 1, "Credentials file"},
        {"leMqttCredentials", "QLineEdit", 3, 1, 1, 1, ""},
        {"lblMqttCaFile", "QLabel", 4, 0, 1, 1, "CA file"},
        {"leMqttCaFile", "QLineEdit", 4, 1, 1, 1, ""},
    };
    for (const Cell &c : mqttCells) {
        QWidget *w = dlg.findChild<QWidget *>(c.name);
        QVERIFY2(w, c.name);
        QCOMPARE(QString(w->metaObject()->className()), QString(c.className));
        const int index = mqttGrid->indexOf(w);
        QVERIFY2(index >= 0, c.name);
        int row, column, rowSpan, columnSpan;
        mqttGrid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        QCOMPARE(row, c.row);
        QCOMPARE(column, c.column);
        QCOMPARE(rowSpan, c.rowSpan);
        QCOMPARE(columnSpan, c.columnSpan);
        // Every MQTT cell's text is compared, and "" requires the line edits to start empty. A
        // widget without a `text` property also gives "" here.
        QCOMPARE(w->property("text").toString(), QString(c.text));
    }
    // Off until the user switches it on.
    QVERIFY(!dlg.findChild<QCheckBox *>("cbMqttEnabled")->isChecked());

    const Form f(dlg);
    // The minimum of 1 means the spin box cannot show the 0 that `load` refuses. Its maximum of
    // 999999999 is the value `load` lowers larger numbers to.
    QCOMPARE(f->spinSamplePoints->minimum(), 1);
    QCOMPARE(f->spinSamplePoints->maximum(), 999999999);
    QCOMPARE(f->spinSampleInterval->minimum(), 0);
    QCOMPARE(f->spinSampleInterval->maximum(), 999999999);
    QCOMPARE(f->spinSampleInterval->suffix(), QString("mS"));
    QCOMPARE(f->spinSampleInterval->prefix(), QString());
    // The dialog's constructor alone lists no languages.
    QCOMPARE(f->cbbLanguage->count(), 0);
    QCOMPARE(dlg.findChild<QGroupBox *>("gbJournal")->title(), QString("Journal"));

    // The journal's limits, inside their group, with 0 shown as no limit.
    struct Limit
    {
        const char *name;
        const char *label;
        const char *labelText;
        int maximum, value;
        const char *suffix;
    };
    // The maxima and starting values match the limits and defaults that `journalLimitKeys` expects
    // from `load`.
    const Limit limits[] = {
        {"spinJournalMaxDays", "labelJournalMaxDays", "Keep sessions for", 36500, 365, " days"},
        {"spinJournalMaxMiB", "labelJournalMaxMiB", "Keep at most", 1048576, 2048, " MiB"},
    };
    for (const Limit &l : limits) {
        auto *spin = dlg.findChild<QSpinBox *>(l.name);
        auto *label = dlg.findChild<QLabel *>(l.label);
        QVERIFY2(spin && label, l.name);
        // The parent check shows each limit lives inside the Journal group box and not directly in
        // the dialog's grid.
        QCOMPARE(spin->parentWidget()->objectName(), QString("gbJournal"));
        QCOMPARE(label->buddy(), spin);
        QCOMPARE(label->text(), QString(l.labelText));
        QCOMPARE(spin->minimum(), 0);
        QCOMPARE(spin->maximum(), l.maximum);
        QCOMPARE(spin->value(), l.value);
        QCOMPARE(spin->suffix(), QString(l.suffix));
        // A spin box shows its special value text instead of the number when it is at its minimum,
        // so 0 reads as "No limit".
        QCOMPARE(spin->specialValueText(), QString("No limit"));
    }
    // A new dialog starts with the point limit in force: `Infinite` is unchecked and the points
    // spin box is enabled.
    QVERIFY(!f->cbInfinite->isChecked());
    QVERIFY(f->spinSamplePoints->isEnabled());
}

void TestOptions::dialogTabOrder()
{
    DlgOption dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    const Form f(dlg);
    auto *reconnect = dlg.findChild<QCheckBox *>("cbReconnect");
    auto *days = dlg.findChild<QSpinBox *>("spinJournalMaxDays");
    auto *mib = dlg.findChild<QSpinBox *>("spinJournalMaxMiB");
    QVERIFY(reconnect && days && mib);
    // The expected tab order runs row by row through the main fields, then the two journal limits.
    // The MQTT group follows, and OK comes last.
    QList<QWidget *> order = {
        f->cbbLanguage,        f->spinSamplePoints, f->cbInfinite, f->spinSampleInterval,
        f->cbRecordAtTesttimg, reconnect,           days,          mib};
    // The MQTT group follows the journal's, and OK ends the order.
    for (const char *name :
         {"cbMqttEnabled", "leMqttUrl", "leMqttName", "leMqttCredentials", "leMqttCaFile"}) {
        QWidget *w = dlg.findChild<QWidget *>(name);
        QVERIFY2(w, name);
        order << w;
    }
    order << f->btnOK;
    // Walking the focus chain from each widget, the next of these that comes
    // up is the one after it in the tab order.
    for (int i = 0; i + 1 < order.size(); ++i) {
        QWidget *next = order[i]->nextInFocusChain();
        while (next && next != order[i] && !order.contains(next))
            next = next->nextInFocusChain();
        QCOMPARE(next, order[i + 1]);
    }
}

void TestOptions::infiniteTogglesPointsSpinBox()
{
    DlgOption dlg;
    const Form f(dlg);
    // The value set before disabling must still be there after re-enabling, so toggling `Infinite`
    // hides the limit without resetting it.
    f->spinSamplePoints->setValue(42);
    f->cbInfinite->setChecked(true);
    QVERIFY(!f->spinSamplePoints->isEnabled());
    f->cbInfinite->setChecked(false);
    QVERIFY(f->spinSamplePoints->isEnabled());
    QCOMPARE(f->spinSamplePoints->value(), 42);

    // Clicking it as a user does works the same way.
    QTest::mouseClick(f->cbInfinite, Qt::LeftButton, {}, QPoint(5, f->cbInfinite->height() / 2));
    QVERIFY(f->cbInfinite->isChecked());
    QVERIFY(!f->spinSamplePoints->isEnabled());
}

// Each half uses its own dialog in its own scope, so the accepted and rejected results cannot mix.
void TestOptions::okAcceptsEscapeRejects()
{
    {
        DlgOption dlg;
        QSignalSpy accepted(&dlg, &QDialog::accepted);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // The temporary `Form` lives only for this statement, which is enough to reach the button.
        QTest::mouseClick(Form(dlg)->btnOK, Qt::LeftButton);
        QCOMPARE(accepted.count(), 1);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
    }
    {
        DlgOption dlg;
        QSignalSpy rejected(&dlg, &QDialog::rejected);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // A `QDialog` treats Escape as a request to reject, which emits `rejected` once and sets
        // the result.
        QTest::keyClick(&dlg, Qt::Key_Escape);
        QCOMPARE(rejected.count(), 1);
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
    }
}

// `QTEST_MAIN` creates the application object and runs every private slot of `TestOptions` in
// order.
QTEST_MAIN(TestOptions)
#include "tst_options.moc"

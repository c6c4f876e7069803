// Which readings the recorder takes into the table: record limit, sampling
// interval, repeat suppression, and clearing with the user's consent.

#include "consoledialogs.h"
#include "consolemenus.h"
#include "consoleplotinclude.h"
#include "readingchart.h"
#include "readinggrid.h"
#include "readingrecorder.h"
#include "readingtable.h"
#include "recordactions.h"
#include "recordarea.h"
#include "recordbar.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Builds a reading whose unit, range and mode strings are always the same, so only the value
// differs between calls and repeat suppression, limits and numbering can be traced by value alone.
ConsoleReading reading(const QString &value)
{
    // The fields go in the order value, unit, vRange, iRange, the order in which
    // recordsTheReadingWithAllItsFields reads them back from the stored record.
    return {value, QStringLiteral("MΩ"), QStringLiteral("IR:500V 20GΩ"),
            QStringLiteral("Continuous")};
}

// Dialog answers given by the test; every question is counted.
struct AnsweredDialogs : ConsoleDialogs
{
    // Returned by every confirm call; a test sets it to false to answer Cancel and to true to
    // answer OK before the action that asks.
    bool answer = true;
    // Counts confirm calls only; message calls do not add to it.
    int questions = 0;
    // Gathers the text of every confirm and every message in arrival order, so texts.last() is
    // whatever was asked or shown most recently.
    QStringList texts;

    // Replaces all four callbacks so no real dialog opens; fileName always answers an empty name,
    // which the record actions take as a cancelled file dialog, and preview discards the report.
    AnsweredDialogs()
    {
        // The lambdas capture this, so the object must outlive whatever holds these callbacks;
        // each test declares it before the RecordActions and ReadingChart that use it, so those
        // are destroyed first.
        confirm = [this](const QString &, const QString &text) {
            ++questions;
            texts << text;
            return answer;
        };
        message = [this](const QString &, const QString &text, Icon) { texts << text; };
        fileName = [](const FileRequest &) { return QString(); };
        preview = [](DataReport &) {};
    }
};

} // namespace

// Qt Test runs each private slot as one test case, and a slot ending in _data supplies the rows
// that the slot of the same name reads with QFETCH.
class TestRecording : public QObject
{
    Q_OBJECT
private slots:
    void recordsTheReadingWithAllItsFields();
    void limitStopsAndAHigherLimitContinues();
    void limitMenuItems();
    void repeatUncheckedSuppressesASteadyValue();
    void intervalWaitsForTheCountdown();
    void intervalWithoutSeconds_data();
    void intervalWithoutSeconds();
    void intervalSeconds_data();
    void intervalSeconds();
    void countdownOnlyRunsWhileIntervalChecked();
    void clearAsksAndCancelKeepsRecords();
    void newEmptiesChartAndTable();
    void recordBarAtStart();
    void recordAreaLinksItsParts();
};

void TestRecording::recordsTheReadingWithAllItsFields()
{
    ReadingTable table;
    ReadingRecorder rec(&table);
    // A constant clock makes the stored time exact to the millisecond, including the 250 ms a real
    // clock would not repeat.
    rec.setClock([] { return QTime(13, 5, 9, 250); });
    QSignalSpy spy(&rec, &ReadingRecorder::recorded);

    QVERIFY(rec.record({QStringLiteral("19.05"), QStringLiteral("GΩ"),
                        QStringLiteral("IR:1000V 40GΩ"), QStringLiteral("Timed")}));
    QCOMPARE(table.size(), 1);
    const ReadingRecord &r = table.record(0);
    QVERIFY(r.hasNo);
    QCOMPARE(r.no, 1);
    QCOMPARE(r.time, QTime(13, 5, 9, 250));
    QCOMPARE(r.value, QStringLiteral("19.05"));
    QCOMPARE(r.unit, QStringLiteral("GΩ"));
    QCOMPARE(r.vRange, QStringLiteral("IR:1000V 40GΩ"));
    QCOMPARE(r.iRange, QStringLiteral("Timed"));
    // The counter holds the number the next record will get: it starts at 1, the first record
    // takes 1, and it is 2 afterwards.
    QCOMPARE(rec.recordCounter(), 2);
    QCOMPARE(rec.lastRecordedValue(), QStringLiteral("19.05"));
    QCOMPARE(spy.count(), 1);
    // The recorded signal carries the record number first and the value text second.
    QCOMPARE(spy.at(0).at(0).toInt(), 1);
    QCOMPARE(spy.at(0).at(1).toString(), QStringLiteral("19.05"));
}

void TestRecording::limitStopsAndAHigherLimitContinues()
{
    QMenuBar bar;
    ConsoleMenus *menus = ConsoleMenus::fill(&bar);
    ReadingTable table;
    ReadingRecorder rec(&table);
    // The menu's limit choice reaches the recorder only through this connection, the same link
    // RecordArea makes in recordAreaLinksItsParts.
    connect(menus, &ConsoleMenus::limitChosen, &rec, &ReadingRecorder::setRecordLimit);

    menus->limitActions.at(0)->trigger(); // "1000"
    QCOMPARE(rec.recordLimit(), 1000);
    for (int i = 1; i <= 1000; ++i)
        QVERIFY(rec.record(reading(QString::number(i))));
    // At the limit record returns false and adds nothing: 1000 records are taken, the 1001st is
    // refused and the last stored number stays 1000.
    QVERIFY(!rec.record(reading(QStringLiteral("1001"))));
    QCOMPARE(table.size(), 1000);
    QCOMPARE(table.record(999).no, 1000);

    // Raising the limit lets recording resume without resetting the counter, so the next record is
    // number 1001.
    menus->limitActions.at(1)->trigger(); // "5000"
    QVERIFY(rec.record(reading(QStringLiteral("x"))));
    QCOMPARE(table.size(), 1001);
    QCOMPARE(table.record(1000).no, 1001);
}

void TestRecording::limitMenuItems()
{
    QMenuBar bar;
    ConsoleMenus *menus = ConsoleMenus::fill(&bar);

    QStringList file;
    for (QAction *a : menus->fileMenu->actions())
        file << (a->isSeparator() ? QStringLiteral("|") : a->text());
    QCOMPARE(file, (QStringList{QStringLiteral("  New"), QStringLiteral("  Open"),
                                QStringLiteral("  Save As..."), QStringLiteral("|"),
                                QStringLiteral("   Exit")}));
    QCOMPARE(menus->recordSetMenu->title(), QStringLiteral(" RecordSet"));
    QCOMPARE(menus->clearAllAction->text(), QStringLiteral(" Clear All"));

    QStringList texts;
    QList<int> limits;
    for (QAction *a : menus->limitActions) {
        texts << a->text();
        // limitOf gives the number behind each action; "Limitless" stands for 10000000, the figure
        // ReadingTable names as its most records in tooManyRecordsAreRefused.
        limits << ConsoleMenus::limitOf(a);
    }
    QCOMPARE(texts, (QStringList{"1000", "5000", "10000", "50000", "100000", "Limitless"}));
    QCOMPARE(limits, (QList<int>{1000, 5000, 10000, 50000, 100000, 10000000}));
    // 10000 is the limit checked when the menus are first filled.
    QCOMPARE(menus->checkedLimit(), 10000);

    QSignalSpy spy(menus, &ConsoleMenus::limitChosen);
    // Triggering the last action emits limitChosen once with its number, and the actions act as an
    // exclusive group: afterwards exactly one is checked, the one triggered.
    menus->limitActions.last()->trigger();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 10000000);
    int checked = 0;
    for (QAction *a : menus->limitActions)
        checked += a->isChecked() ? 1 : 0;
    QCOMPARE(checked, 1);
    QVERIFY(menus->limitActions.last()->isChecked());
}

void TestRecording::repeatUncheckedSuppressesASteadyValue()
{
    ReadingTable table;
    ReadingRecorder rec(&table);
    rec.setRepeat(false);
    // With repeat off a value equal to the last recorded one is skipped: 5.00 is taken, the next
    // two are skipped, 5.01 is taken, the following 5.00 differs from 5.01 and is taken, the last
    // 5.00 is skipped, giving 3 records.
    const QStringList values = {"5.00", "5.00", "5.00", "5.01", "5.00", "5.00"};
    for (const QString &v : values)
        rec.record(reading(v));
    QCOMPARE(table.size(), 3);
    QCOMPARE(table.record(0).value, QStringLiteral("5.00"));
    QCOMPARE(table.record(1).value, QStringLiteral("5.01"));
    QCOMPARE(table.record(2).value, QStringLiteral("5.00"));

    // Checked again, a steady value is recorded every time.
    rec.setRepeat(true);
    // Back on, the same 5.00 that was just suppressed is recorded, making 4.
    rec.record(reading(QStringLiteral("5.00")));
    QCOMPARE(table.size(), 4);
}

void TestRecording::intervalWaitsForTheCountdown()
{
    ReadingTable table;
    ReadingRecorder rec(&table);
    rec.setIntervalEnabled(true);
    rec.setIntervalText(QStringLiteral("10")); // countdown starts at 10 at once
    QCOMPARE(rec.intervalCountdown(), 10);
    // While the countdown is above zero every reading is refused, the first one too.
    QVERIFY(!rec.record(reading("1")));

    // Each pass tries a reading before the tick, and each tick lowers the countdown by one; after
    // ten passes it reaches 0 with nothing recorded.
    for (int i = 0; i < 10; ++i) {
        QVERIFY(!rec.record(reading("1")));
        rec.tick();
    }
    QCOMPARE(rec.intervalCountdown(), 0);
    // Recording at 0 succeeds and restarts the countdown at the interval text's value, 10, so the
    // next reading waits again.
    QVERIFY(rec.record(reading("2")));
    QCOMPARE(rec.intervalCountdown(), 10);
    // The next ten ticks record nothing.
    for (int i = 0; i < 10; ++i) {
        QVERIFY(!rec.record(reading("3")));
        rec.tick();
    }
    QVERIFY(rec.record(reading("4")));
    // Only "2" and "4" reached the table; every "1" and "3" fell inside a countdown.
    QCOMPARE(table.size(), 2);
}

void TestRecording::intervalWithoutSeconds_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << QStringLiteral("0");
    QTest::newRow("empty") << QString();
}

void TestRecording::intervalWithoutSeconds()
{
    QFETCH(QString, text);
    ReadingTable table;
    ReadingRecorder rec(&table);
    rec.setIntervalEnabled(true);
    rec.setIntervalText(text);
    // Both texts give 0 seconds, and with a zero interval each reading is recorded at once
    // although the interval is checked.
    for (int i = 0; i < 5; ++i)
        QVERIFY(rec.record(reading(QString::number(i))));
    QCOMPARE(table.size(), 5);
}

void TestRecording::intervalSeconds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("seconds");
    // The parse is strict: a sign alone, a minus sign or any non-digit gives 0, leading zeros are
    // dropped so "007" is 7, and a number too long for an int clamps to 2147483647 instead of
    // wrapping.
    QTest::newRow("number") << "10" << 10;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("minus") << "-" << 0;
    QTest::newRow("plus") << "+" << 0;
    QTest::newRow("negative") << "-5" << 0;
    QTest::newRow("leading zeros") << "007" << 7;
    QTest::newRow("too many digits") << "99999999999999999999999" << 2147483647;
    QTest::newRow("not a number") << "1a" << 0;
}

void TestRecording::intervalSeconds()
{
    QFETCH(QString, text);
    QFETCH(int, seconds);
    QCOMPARE(ReadingRecorder::intervalSeconds(text), seconds);
}

void TestRecording::countdownOnlyRunsWhileIntervalChecked()
{
    ReadingTable table;
    ReadingRecorder rec(&table);
    // Setting the text while the interval is unchecked already loads the countdown with 3.
    rec.setIntervalText(QStringLiteral("3"));
    // Unchecked, readings are recorded and the countdown stands still.
    QVERIFY(rec.record(reading("1")));
    QVERIFY(rec.record(reading("2")));
    // Unchecked, ticks leave the countdown where it is.
    rec.tick();
    rec.tick();
    QCOMPARE(rec.intervalCountdown(), 3);
    rec.setIntervalEnabled(true);
    // Checking the box keeps the loaded 3, so the next reading waits.
    QVERIFY(!rec.record(reading("3")));
    // Four ticks against a countdown of 3: three bring it to 0 and the fourth leaves it there.
    rec.tick();
    rec.tick();
    rec.tick();
    rec.tick(); // never below zero
    QCOMPARE(rec.intervalCountdown(), 0);
    QVERIFY(rec.record(reading("4")));
}

void TestRecording::clearAsksAndCancelKeepsRecords()
{
    ReadingTable table;
    ReadingRecorder rec(&table);
    AnsweredDialogs dialogs;
    RecordActions actions(&table, &rec, &dialogs);
    for (int i = 0; i < 3; ++i)
        rec.record(reading(QString::number(i)));

    dialogs.answer = false;
    // Answering Cancel makes clearAll return false after exactly one question and keeps both the
    // three records and the counter at 4, the number the next record would get.
    QVERIFY(!actions.clearAll());
    QCOMPARE(dialogs.questions, 1);
    QCOMPARE(dialogs.texts.last(), QStringLiteral(" Warning:all Records will be deleted! "));
    QCOMPARE(table.size(), 3);
    QCOMPARE(rec.recordCounter(), 4);

    dialogs.answer = true;
    // Answering OK empties the table and restarts numbering, so the next record is number 1 again.
    QVERIFY(actions.clearAll());
    QCOMPARE(table.size(), 0);
    QCOMPARE(rec.recordCounter(), 1);
    rec.record(reading("9"));
    QCOMPARE(table.record(0).no, 1);

    // An empty table is cleared without harm.
    table.clear();
    QVERIFY(actions.clearAll());
    QCOMPARE(table.size(), 0);
}

void TestRecording::newEmptiesChartAndTable()
{
    ReadingTable table;
    ReadingRecorder rec(&table);
    AnsweredDialogs dialogs;
    ReadingChart chart(&dialogs);
    RecordActions actions(&table, &rec, &dialogs);
    actions.setChart(&chart);
    // The recorder and chart are linked here by hand, each recorded value becoming one chart
    // point.
    connect(&rec, &ReadingRecorder::recorded, &chart,
            [&chart](int, const QString &value) { chart.addReading(value); });
    rec.record(reading("1.00"));
    rec.record(reading("2.00"));
    QCOMPARE(chart.points().size(), 2);

    dialogs.answer = false;
    // newSession asks like clearAll; Cancel leaves the chart's two points and the table's two
    // records.
    QVERIFY(!actions.newSession());
    QCOMPARE(chart.points().size(), 2);
    QCOMPARE(table.size(), 2);

    dialogs.answer = true;
    // OK empties chart and table together and restarts numbering at 1.
    QVERIFY(actions.newSession());
    QCOMPARE(chart.points().size(), 0);
    QCOMPARE(table.size(), 0);
    QCOMPARE(rec.recordCounter(), 1);
}

void TestRecording::recordBarAtStart()
{
    RecordBar bar;
    QVERIFY(bar.repeatSet()->isChecked());
    QCOMPARE(bar.repeatSet()->text(), QStringLiteral("Repeat"));
    QVERIFY(!bar.recordSI()->isChecked());
    // The blanks and the trailing 'S are part of the label and must match exactly.
    QCOMPARE(bar.recordSI()->text(), QStringLiteral("Sampling Interval              'S"));
    QCOMPARE(bar.recordSITime()->text(), QStringLiteral("10"));
    QCOMPARE(bar.saveButton()->toolTip(), QStringLiteral("Save Data"));
    QCOMPARE(bar.deleteButton()->toolTip(), QStringLiteral("Delete Data"));
    QCOMPARE(bar.openButton()->toolTip(), QStringLiteral("Open Data"));
    QCOMPARE(bar.printButton()->toolTip(), QStringLiteral("Print Data"));

    // Only digits and backspace reach the interval edit.
    QLineEdit *edit = bar.recordSITime();
    // The cursor goes to the end of "10" so typed digits append.
    edit->setFocus();
    edit->end(false);
    // Of the six keys only 5 and 7 are accepted: "10" plus "5" plus "7" gives "1057"; the letter,
    // signs and blank are dropped.
    QTest::keyClicks(edit, QStringLiteral("5a-+ 7"));
    QCOMPARE(edit->text(), QStringLiteral("1057"));
    // Backspace is let through and removes the last digit, leaving "105".
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(edit->text(), QStringLiteral("105"));
}

void TestRecording::recordAreaLinksItsParts()
{
    QWidget form;
    form.resize(619, 526);
    QWidget surface(&form);
    surface.setGeometry(0, 0, 619, 743);
    // Each placeholder is a child of the surface, which owns and deletes it; RecordArea receives
    // these rectangles to build into.
    auto place = [&surface](const QRect &r) {
        auto *w = new QWidget(&surface);
        w->setGeometry(r);
        return w;
    };
    QMenuBar menuBar(&form);
    RecordArea::Places places;
    places.form = &form;
    places.surface = &surface;
    places.recordBar = place({1, 321, 617, 27});
    places.grid = place({1, 349, 617, 177});
    places.chart = place({2, 530, 361, 209});
    places.chartBar = place({366, 530, 251, 209});
    places.fileMenu = menuBar.addMenu(QStringLiteral("File"));
    places.recordMenu = menuBar.addMenu(QStringLiteral("Record"));
    RecordArea area(places);

    // The grid goes inside its placeholder under the object name DBGrid1, the name the form test
    // searches for.
    QCOMPARE(area.grid()->parentWidget(), places.grid);
    QCOMPARE(area.grid()->objectName(), QStringLiteral("DBGrid1"));
    // The chart's plot is put straight on the surface instead, taking the chart placeholder's
    // rectangle.
    QCOMPARE(area.chart()->plot()->parentWidget(), &surface);
    QCOMPARE(area.chart()->plot()->geometry(), QRect(2, 530, 361, 209));
    QCOMPARE(area.sampInterTime()->interval(), 1000);
    // The file menu receives New, Open, Save As, a separator and Exit, five actions in all.
    QCOMPARE(places.fileMenu->actions().size(), 5);

    // From here the area's own links are tested: the limit menu, the Repeat box and the interval
    // box each reach the recorder.
    area.menus()->limitActions.at(0)->trigger();
    QCOMPARE(area.recorder()->recordLimit(), 1000);
    area.recordBar()->repeatSet()->setChecked(false);
    QVERIFY(!area.recorder()->repeat());
    area.recordBar()->recordSI()->setChecked(true);
    QVERIFY(area.recorder()->intervalEnabled());
    // Checking the interval box also hands the recorder the edit's text, still "10".
    QCOMPARE(area.recorder()->intervalText(), QStringLiteral("10"));

    // Unchecked again so the next reading is recorded at once.
    area.recordBar()->recordSI()->setChecked(false);
    QVERIFY(area.recorder()->record(reading(QStringLiteral("12.34"))));
    QCOMPARE(area.table()->size(), 1);
    // The chart plots the value scaled by its unit: 12.34 with unit MΩ becomes 12.34 × 10^6 =
    // 12340000.
    QCOMPARE(area.chart()->points(), QVector<double>{12.34e6});
    // The grid moves its current row to the new record, row 0.
    QCOMPARE(area.grid()->currentIndex().row(), 0);
}

QTEST_MAIN(TestRecording)
#include "tst_recording.moc"

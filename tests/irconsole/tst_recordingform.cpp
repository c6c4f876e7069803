// The record side inside the main form: decoded frames reach the table and
// the chart, and the form's handlers save, open, print, clear and exit.

#include "consoledialogs.h"
#include "consolemenus.h"
#include "consoleplotinclude.h"
#include "consoletestform.h"
#include "datareport.h"
#include "journal.h"
#include "readingchart.h"
#include "readinggrid.h"
#include "readingrecorder.h"
#include "readingtable.h"
#include "recordarea.h"
#include "recordbar.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {

// The Greek capital omega, U+03A9, which the readings use as the ohm sign.
const QString kOhm(QChar(0x03A9));

// Main digits 1 9. 0 5 (B10..B13) and the MΩ unit (N29 b2, in B14).
const char *const k1905MOhm = "00000000000000000000"
                              "06BFD7B5"
                              "400000000000";

// Answers every dialog of the record side and counts what was asked.
struct Answers
{
    // The name every file dialog answers with; left empty it answers Cancel.
    QString file;
    // What every confirm question answers: true for OK, false for Cancel.
    bool confirm = true;
    int previews = 0;
    // The total-pages text of the last report handed to preview.
    QString previewTotal;
    // Error boxes only, each kept as "title|text".
    QStringList errors;

    // Overwrites the callbacks of the record side's dialogs; the lambdas capture this, so they
    // refer to this Answers object.
    void install(ConsoleDialogs *d)
    {
        d->fileName = [this](const ConsoleDialogs::FileRequest &) { return file; };
        d->confirm = [this](const QString &, const QString &) { return confirm; };
        d->preview = [this](DataReport &report) {
            ++previews;
            previewTotal = report.totalPagesText();
        };
        // The handler in place before is kept so boxes that are not errors still reach it; the
        // save message thus lands in form.messages.
        const auto information = d->message;
        d->message = [this, information](const QString &title, const QString &text,
                                         ConsoleDialogs::Icon icon) {
            // Error boxes are held back and listed instead of shown.
            if (icon == ConsoleDialogs::Icon::Error)
                errors << title + QLatin1Char('|') + text;
            else
                information(title, text, icon);
        };
    }
};

} // namespace

class TestRecordingForm : public QObject
{
    Q_OBJECT
private slots:
    void formHoldsTheRecordSide();
    void decodedFramesAreRecordedAndPlotted();
    void decodedFramesAreJournaledRecordedOrNot();
    void sessionIsSavedReopenedAndPrinted();
    void clearAndNewAskFirst();
    void intervalHandlers();
    void exitEndsTheProgram();
};

void TestRecordingForm::formHoldsTheRecordSide()
{
    ConsoleTestForm form;
    QVERIFY(form.Record);
    // RecordArea names its grid DBGrid1, so it can be found by name under the form.
    auto *grid = form.findChild<ReadingGrid *>(QStringLiteral("DBGrid1"));
    QVERIFY(grid);
    QCOMPARE(grid->parentWidget(), form.GridArea);
    QCOMPARE(grid->size(), QSize(617, 177));
    QVERIFY(form.findChild<RecordBar *>());
    // The plot sits on ClientContent with ChartArea's rectangle, as recordAreaLinksItsParts checks
    // for a bare RecordArea.
    QCOMPARE(form.Record->chart()->plot()->parentWidget(), form.ClientContent);
    QCOMPARE(form.Record->chart()->plot()->geometry(), form.ChartArea->geometry());
    QCOMPARE(form.FileMenu->actions().size(), 5);
    QCOMPARE(form.FileMenu->actions().at(0)->text(), QStringLiteral("  New"));
    QCOMPARE(form.Record->menus()->checkedLimit(), 10000);
    // The sampling timer runs from the start, though the interval box is unchecked.
    QVERIFY(form.Record->sampInterTime()->isActive());
    QCOMPARE(form.Record->table()->size(), 0);
}

void TestRecordingForm::decodedFramesAreRecordedAndPlotted()
{
    ConsoleTestForm form;
    // Sets the decimal separator so the recorded value text comes out as "19.05".
    form.decimalSeparator = QStringLiteral(".");
    form.ShowDataTrv(frameText(k1905MOhm));
    // The frame is recorded after ShowDataTrv returns, so the table is polled for up to 10000 ms
    // with events running.
    QTRY_COMPARE_WITH_TIMEOUT(form.Record->table()->size(), 1, 10000);
    const ReadingRecord &r = form.Record->table()->record(0);
    QCOMPARE(r.no, 1);
    QCOMPARE(r.value, QStringLiteral("19.05"));
    QCOMPARE(r.unit, "M" + kOhm);
    QCOMPARE(r.vRange, "IR:500V 20G" + kOhm);
    QCOMPARE(r.iRange, QStringLiteral("Continuous"));
    // The point is the value scaled by its unit: 19.05 MΩ is 19.05 × 10^6.
    QCOMPARE(form.Record->chart()->points(), QVector<double>{19.05e6});

    // With Repeat unchecked the same display is not recorded again.
    form.Record->recordBar()->repeatSet()->setChecked(false);
    form.ShowDataTrv(frameText(k1905MOhm));
    // Waits until the form has finished with the frame before checking that nothing was added.
    QTRY_VERIFY_WITH_TIMEOUT(!form.isHoldingFrame(), 10000);
    QCOMPARE(form.Record->table()->size(), 1);
}

void TestRecordingForm::decodedFramesAreJournaledRecordedOrNot()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("journal.sqlite"));
    {
        Journal journal;
        Journal::Options options;
        options.path = path;
        QVERIFY(journal.open(options));
        ConsoleTestForm form;
        form.setJournal(&journal);
        journal.beginSession(JournalSession{});
        form.decimalSeparator = QStringLiteral(".");
        form.Record->recordBar()->repeatSet()->setChecked(false);
        // The second, same display is left out of the table, not of the journal.
        for (int i = 0; i < 2; ++i) {
            form.ShowDataTrv(frameText(k1905MOhm));
            QTRY_VERIFY_WITH_TIMEOUT(!form.isHoldingFrame(), 10000);
        }
        QCOMPARE(form.Record->table()->size(), 1);
        journal.flush();
        // Both frames are saved, 2, although only the first went into the table.
        QCOMPARE(journal.saved(), 2);
    }
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"),
                 {path, QStringLiteral("SELECT mode, recorded, json_extract(fields, '$.value[0]'),"
                                       " json_extract(fields, '$.value[1]'),"
                                       " json_extract(fields, '$.value[2]'),"
                                       " json_extract(fields, '$.function'),"
                                       " json_extract(fields, '$.remark') FROM readings"
                                       " ORDER BY id")});
    QVERIFY(sqlite.waitForFinished(30000));
    // %1 becomes the console mode first; each later arg fills the lowest number left, so
    // row.arg(1) sets the recorded flag to 1 and .arg(kOhm) fills both %3; the first stored row is
    // the recorded one, the second has 0.
    const QString row = QStringLiteral("%1|%2|19.05|M%3|19.05|IR:500V 20G%3|Continuous")
                            .arg(JournalReading::ConsoleMode);
    QCOMPARE(QString::fromUtf8(sqlite.readAllStandardOutput()).trimmed(),
             row.arg(1).arg(kOhm) + QLatin1Char('\n') + row.arg(0).arg(kOhm));
}

void TestRecordingForm::sessionIsSavedReopenedAndPrinted()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ConsoleTestForm form;
    Answers answers;
    answers.install(form.Record->dialogs());
    for (int i = 0; i < 3; ++i)
        form.Record->recorder()->record({QString::number(i), "V", "DCV  600V", "Continuous"});

    answers.file = dir.filePath(QStringLiteral("a.txt"));
    QTest::mouseClick(form.Record->recordBar()->saveButton(), Qt::LeftButton);
    QCOMPARE(form.messages.size(), 1);
    QVERIFY(form.messages.at(0).endsWith(QLatin1String(" Scuss!")));
    QFile saved(answers.file);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // Four CR LF pairs: the title line and the three records.
    QCOMPARE(saved.readAll().count("\r\n"), 4);

    // Opening a text file appends, so the three saved records join the three present, giving 6.
    form.Record->menus()->openAction->trigger();
    QCOMPARE(form.Record->table()->size(), 6);

    answers.file = dir.filePath(QStringLiteral("a.xml"));
    // Saved as XML with six records; the seventh added afterwards is gone once the XML file is
    // opened, since XML loading replaces the table.
    form.Save_asClick();
    form.Record->recorder()->record({"9", "V", "DCV  600V", "Continuous"});
    form.OpenClick();
    QCOMPARE(form.Record->table()->size(), 6);
    QVERIFY(answers.errors.isEmpty());

    QTest::mouseClick(form.Record->recordBar()->printButton(), Qt::LeftButton);
    QCOMPARE(answers.previews, 1);
    // Six records fill one page of the report.
    QCOMPARE(answers.previewTotal, QStringLiteral("1"));
}

void TestRecordingForm::clearAndNewAskFirst()
{
    ConsoleTestForm form;
    Answers answers;
    answers.install(form.Record->dialogs());
    form.Record->recorder()->record({"1.00", "V", "", ""});
    QCOMPARE(form.Record->chart()->points().size(), 1);

    answers.confirm = false;
    // With Cancel answered, the menu item, the delete button and New all leave table and chart as
    // they were.
    form.Record->menus()->clearAllAction->trigger();
    QTest::mouseClick(form.Record->recordBar()->deleteButton(), Qt::LeftButton);
    form.NewClick();
    QCOMPARE(form.Record->table()->size(), 1);
    QCOMPARE(form.Record->chart()->points().size(), 1);

    answers.confirm = true;
    // Answered OK, ClearRClick empties the table only.
    form.ClearRClick();
    QCOMPARE(form.Record->table()->size(), 0);
    QCOMPARE(form.Record->chart()->points().size(), 1); // Clear keeps the chart
    form.Record->recorder()->record({"2.00", "V", "", ""});
    // Numbering restarts after the clear.
    QCOMPARE(form.Record->table()->record(0).no, 1);
    // New, answered OK, empties the chart as well.
    form.Record->menus()->newAction->trigger();
    QCOMPARE(form.Record->table()->size(), 0);
    QCOMPARE(form.Record->chart()->points().size(), 0);
}

void TestRecordingForm::intervalHandlers()
{
    ConsoleTestForm form;
    RecordBar *bar = form.Record->recordBar();
    bar->recordSI()->setChecked(true);
    // Typed while the box is checked, the text loads the countdown with 3.
    bar->recordSITime()->setText(QStringLiteral("3"));
    QCOMPARE(form.Record->recorder()->intervalCountdown(), 3);
    // Each timer call lowers the countdown by one, 3 to 2, and INDataToTable then records nothing.
    form.SampInterTimeTimer();
    QCOMPARE(form.Record->recorder()->intervalCountdown(), 2);
    form.INDataToTable(1);
    QCOMPARE(form.Record->table()->size(), 0);
    form.SampInterTimeTimer();
    form.SampInterTimeTimer();
    // Two more calls bring it to 0, and the reading is taken.
    form.INDataToTable(1);
    QCOMPARE(form.Record->table()->size(), 1);
}

void TestRecordingForm::exitEndsTheProgram()
{
    ConsoleTestForm form;
    form.Record->menus()->exitAction->trigger();
    // The exit action counts as one quit request on the test form.
    QCOMPARE(form.quitRequests, 1);
}

QTEST_MAIN(TestRecordingForm)
#include "tst_recordingform.moc"

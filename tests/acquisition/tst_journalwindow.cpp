// The main window with its session journal: every decoded reading journaled
// with whether a table took it, sessions and events, a full disk, and
// restore after running programs are killed. Read back with the sqlite3
// program, a reader other than ours.
#include "datamodel.h"
#include "dialoghooks.h"
#include "meterfields.h"
#include "meterframeencoder.h"
#include "modelset.h"
#include "mydmm.h"
#include "sessionsdialog.h"
#include "sqliteshell.h"
#include "templatewindow.h"
#include "virtualmetercable.h"
#include "windowfixture.h"

#include <qcustomplot.h>

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

namespace {
// Timeout for each QTRY wait and for the poll for the modal Options dialog; a wait that runs past
// it fails the case instead of hanging.
constexpr int WaitMs = 10000;

using Fields = MeterFrameEncoder::Fields;

} // namespace

// Each case builds the window through the fixture, records over a virtual cable, then reads the
// journal file back with the separate sqlite reader, so the checks see only what reached the disk.
class TestJournalWindow : public WindowFixture
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void everyReadingIsJournaled_data();
    void everyReadingIsJournaled();
    void sessionKeepsCableAndEvents();
    void fullDiskIsSaidOnceAndTablesGoOn();
    void restoreAfterKilledInstances();
    void sessionsAreListedOpenedAndDeleted();
    void startAfterAPastSessionAsksFirst_data();
    void startAfterAPastSessionAsksFirst();
    void pastSessionIsNotOpenedWhileRecording();
    void limitsChangedInTheOptionsApplyAtOnce();

private:
    // Passes the options by address to the fixture's openWindow, so each case picks the journal
    // file and its limits before the window exists.
    void makeWindow(const Journal::Options &options) { openWindow(&options); }
    void start();
    void stop();
    void feedLive(const Fields &f);
    void feedStored(const Fields &f);
    // The journal sits in the per-case directory, so every case starts from its own file unless it
    // seeds one first.
    QString journalPath() const { return m_dir->filePath(QStringLiteral("journal.sqlite")); }
    Journal::Options journalOptions() const
    {
        // Only the path is set; the other options keep their defaults unless a case changes them,
        // as the full-disk case does with maxPageCount.
        Journal::Options o;
        o.path = journalPath();
        return o;
    }

    // The name the save-dialog hook hands back; it is empty until a case sets it, as
    // sessionKeepsCableAndEvents does just before Export.
    QString m_saveName;
};

void TestJournalWindow::init()
{
    setUpCase();
    // With Yes as the standing answer, the restore question and the past-session question both go
    // ahead unless a case sets another answer.
    m_messages->setAnswer(QMessageBox::Yes); // to every question
    m_saveName.clear();
    // Replaces the save dialog, so Export writes to m_saveName with no user present.
    DialogHooks::setSaveFileNameHook([this](QWidget *, const QString &, const QString &,
                                            const QString &) { return m_saveName; });
    // Opening a URL reports success without launching anything.
    DialogHooks::setOpenUrlHook([](const QUrl &) { return true; });
}

void TestJournalWindow::cleanup()
{
    tearDownCase();
}

void TestJournalWindow::start()
{
    // The cable is plugged in once per case, so a second start() reuses it and both sessions carry
    // serial CABLE-7, which sessionKeepsCableAndEvents checks.
    if (!m_cable)
        m_cable = VirtualMeterCable::plugIn(QStringLiteral("CABLE-7"));
    // actionStart toggles: the same trigger starts and stops, and its checked state is what shows
    // a recording is running.
    child<QAction>("actionStart")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(child<QAction>("actionStart")->isChecked(), WaitMs);
}

void TestJournalWindow::stop()
{
    child<QAction>("actionStart")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!child<QAction>("actionStart")->isChecked(), WaitMs);
    // Flushing after the stop makes every queued row visible to the sqlite reader, which runs as
    // another process.
    m_window->journal()->flush();
}

void TestJournalWindow::feedLive(const Fields &f)
{
    // The count is taken before sending, so the wait ends on exactly one more decoded frame and
    // not on one already counted.
    const int before = m_liveSpy->count();
    m_cable->sendSerial(MeterFrameEncoder::liveFrame(f));
    QTRY_COMPARE_WITH_TIMEOUT(m_liveSpy->count(), before + 1, WaitMs);
}

void TestJournalWindow::feedStored(const Fields &f)
{
    const int before = m_storedSpy->count();
    m_cable->sendSerial(MeterFrameEncoder::storedFrame(f));
    QTRY_COMPARE_WITH_TIMEOUT(m_storedSpy->count(), before + 1, WaitMs);
}

void TestJournalWindow::everyReadingIsJournaled_data()
{
    // What stands in the way of the table when the reading of 42.5 GΩ
    // arrives, and whether the table takes it.
    QTest::addColumn<QString>("obstacle");
    // Whether the live IR table gains a row for the 42.5 reading; the journal gets that reading in
    // every row.
    QTest::addColumn<bool>("recorded");
    QTest::newRow("nothing") << "" << true;
    QTest::newRow("paused") << "pause" << false;
    QTest::newRow("Stored page in front") << "stored page" << false;
    QTest::newRow("sample-point limit reached") << "limit" << false;
    QTest::newRow("not testing, record at test time") << "testtime" << false;
}

void TestJournalWindow::everyReadingIsJournaled()
{
    QFETCH(QString, obstacle);
    QFETCH(bool, recorded);
    // Options are written before makeWindow so the window reads them when it is built; with
    // SamplePoints 1 the first reading, 7.0, fills the table and 42.5 is refused.
    if (obstacle == QLatin1String("limit"))
        QSettings("options.ini", QSettings::IniFormat).setValue("SamplePoints", 1);
    if (obstacle == QLatin1String("testtime"))
        QSettings("options.ini", QSettings::IniFormat).setValue("RecordAtTesttime", true);
    makeWindow(journalOptions());
    start();
    // The first reading meets no obstacle in any row, so the journal always ends with two
    // readings, which the COUNT of 2 below relies on.
    feedLive(MeterFields::ir(7.0f));
    if (obstacle == QLatin1String("pause"))
        child<QAction>("actionPause")->trigger();
    if (obstacle == QLatin1String("stored page"))
        child<QTabWidget>("tabWgTV")->setCurrentIndex(1);
    // Counted after the obstacle is set, so the compare isolates the effect of the 42.5 reading
    // alone.
    const int rows = m_window->models()->liveModel(DMMData::dmIR)->rowCount();
    feedLive(MeterFields::ir(42.5f, obstacle != QLatin1String("testtime")));
    QCOMPARE(m_window->models()->liveModel(DMMData::dmIR)->rowCount(), rows + (recorded ? 1 : 0));
    stop();

    // The newest row by id is the 42.5 reading; its recorded column follows the table, so the
    // paused row expects 0|0|0|42.5|GΩ while the nothing row expects 0|0|1|42.5|GΩ.
    QCOMPARE(SqliteShell::query(
                 journalPath(),
                 QStringLiteral("SELECT mode, stored, recorded, json_extract(fields, '$.res[0]'),"
                                " json_extract(fields, '$.res[1]') FROM readings"
                                " ORDER BY id DESC LIMIT 1")),
             QStringLiteral("0|0|%1|42.5|GΩ").arg(recorded ? 1 : 0));
    QCOMPARE(SqliteShell::query(journalPath(), QStringLiteral("SELECT COUNT(*) FROM readings")),
             QStringLiteral("2"));
    // No obstacle, including a full table, raises a message.
    QVERIFY(m_messages->isEmpty());
}

void TestJournalWindow::sessionKeepsCableAndEvents()
{
    makeWindow(journalOptions());
    start();
    feedLive(MeterFields::ir(3.0f));
    // A stored reading in the same session, so session 1 ends with one row of each kind.
    feedStored(MeterFields::ir(4.0f));
    // Set just before Export so the hook answers with it; the exported event's detail must then
    // hold this same path.
    m_saveName = m_dir->filePath(QStringLiteral("stored.csv"));
    child<QAction>("actionExport")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_saveName), WaitMs);
    child<QAction>("actionClear")->trigger();
    stop();
    // A second Start is a second session.
    start();
    feedLive(MeterFields::ir(5.0f));
    stop();

    // The cable path is read from the virtual cable because it is not fixed in advance.
    const QString cable = QString::fromUtf8(m_cable->path());
    // Per session, ended >= started gives 1 and crashed 0; the last column counts readings, 2 for
    // session 1 (3.0 and stored 4.0) and 1 for session 2 (5.0), so Clear removed nothing from the
    // journal.
    QCOMPARE(SqliteShell::query(
                 journalPath(),
                 QStringLiteral("SELECT program, cable_path, cable_serial, ended >= started,"
                                " crashed, (SELECT COUNT(*) FROM readings r"
                                " WHERE r.session = s.id) FROM sessions s ORDER BY id")),
             QStringLiteral("irmeter|%1|CABLE-7|1|0|2\nirmeter|%1|CABLE-7|1|0|1").arg(cable));
    // Events in id order: the second Start logs its own connected event under session 2, and only
    // the export carries a detail.
    QCOMPARE(
        SqliteShell::query(journalPath(), QStringLiteral("SELECT session, kind, detail FROM events"
                                                         " ORDER BY id")),
        QStringLiteral("1|connected|\n1|exported|%1\n1|cleared|\n2|connected|").arg(m_saveName));
    // Both session-1 readings were taken by a table: the live one gives 0|1, the stored one 1|1.
    QCOMPARE(
        SqliteShell::query(journalPath(), QStringLiteral("SELECT stored, recorded FROM readings"
                                                         " WHERE session = 1 ORDER BY id")),
        QStringLiteral("0|1\n1|1"));
}

void TestJournalWindow::fullDiskIsSaidOnceAndTablesGoOn()
{
    Journal::Options options = journalOptions();
    // Twelve pages cannot hold 150 readings, so writing runs out of room part way through.
    options.maxPageCount = 12; // the schema and a few pages of readings
    makeWindow(options);
    start();
    const int count = 150;
    // All frames are sent without a wait in between; one wait below covers all 150.
    for (int i = 0; i < count; ++i)
        m_cable->sendSerial(MeterFrameEncoder::liveFrame(MeterFields::ir(float(i + 1))));
    QTRY_COMPARE_WITH_TIMEOUT(m_liveSpy->count(), count, WaitMs);
    m_window->journal()->flush();
    // Exactly one warning must appear once the journal fills.
    QTRY_COMPARE_WITH_TIMEOUT(m_messages->size(), 1, WaitMs);
    QCOMPARE(m_messages->first().icon, QMessageBox::Warning);
    QVERIFY2(m_messages->first().text.contains(QLatin1String("disk is full")),
             qPrintable(m_messages->first().text));
    // More readings and another write attempt: still one message.
    for (int i = 0; i < 20; ++i)
        feedLive(MeterFields::ir(500.0f + i));
    m_window->journal()->flush();
    // A short pause lets any second message arrive before the count is checked.
    QTest::qWait(50);
    QCOMPARE(m_messages->size(), 1);
    // The table kept all 170 readings, 150 plus 20, even though the journal stopped taking them.
    QCOMPARE(m_window->models()->liveModel(DMMData::dmIR)->rowCount(), count + 20);
    // saved() must be below 150 and match the rows actually in the file.
    const qint64 saved = m_window->journal()->saved();
    QVERIFY2(saved < count, QByteArray::number(saved));
    QCOMPARE(SqliteShell::query(journalPath(), QStringLiteral("SELECT COUNT(*) FROM readings")),
             QString::number(saved));
}

void TestJournalWindow::restoreAfterKilledInstances()
{
    // Two programs record into one journal at once and are killed mid-stream.
    QProcess first;
    QProcess second;
    // Both processes get the offscreen platform, this journal through IRM_JOURNAL and the case
    // directory as working directory, then run with --demo.
    for (QProcess *p : {&first, &second}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("IRM_JOURNAL"), journalPath());
        p->setProcessEnvironment(env);
        p->setWorkingDirectory(m_dir->path());
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QStringLiteral(IRMETER_PROGRAM), {QStringLiteral("--demo")});
        QVERIFY(p->waitForStarted(30000));
        // The second waits until the file exists, so it opens a journal the first one made.
        if (p == &first) // the second one starts on a journal that exists
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(journalPath()), 30000);
    }
    // Both sessions have stored and unrecorded live readings before the kill.
    const QString progress =
        QStringLiteral("SELECT COUNT(*) FROM (SELECT session FROM readings GROUP BY session"
                       " HAVING SUM(stored) > 0 AND SUM(1 - recorded) > 0)");
    QTRY_COMPARE_WITH_TIMEOUT(SqliteShell::query(journalPath(), progress), QStringLiteral("2"),
                              60000);
    // A kill gives neither program a chance to end its session.
    first.kill();
    second.kill();
    QVERIFY(first.waitForFinished(30000));
    QVERIFY(second.waitForFinished(30000));

    // integrity_check prints ok when the file is undamaged after both kills.
    QCOMPARE(SqliteShell::query(journalPath(), QStringLiteral("PRAGMA integrity_check")),
             QStringLiteral("ok"));
    // Neither killed session has an end time.
    QCOMPARE(SqliteShell::query(journalPath(), QStringLiteral("SELECT COUNT(*) FROM sessions"
                                                              " WHERE ended IS NULL")),
             QStringLiteral("2"));
    const QString newest =
        SqliteShell::query(journalPath(), QStringLiteral("SELECT MAX(id) FROM sessions"));
    // What the newest session's tables held, by mode and page.
    const QString expected = SqliteShell::query(
        journalPath(), QStringLiteral("SELECT stored, mode, COUNT(*) FROM readings"
                                      " WHERE session = %1 AND recorded = 1"
                                      " GROUP BY stored, mode ORDER BY stored, mode")
                           .arg(newest));

    // Reopening asks one question about restoring; the standing Yes from init accepts it.
    makeWindow(journalOptions());
    QCOMPARE(m_messages->size(), 1);
    QCOMPARE(m_messages->first().icon, QMessageBox::Question);
    QVERIFY2(m_messages->first().text.contains(QLatin1String("restore")),
             qPrintable(m_messages->first().text));
    QStringList shown;
    // Lines are built in the same order as ORDER BY stored, mode, and empty models are skipped
    // just as absent groups are missing from GROUP BY.
    for (int stored = 0; stored < 2; ++stored) {
        for (int mode = 0; mode < ModelSet::ModeCount; ++mode) {
            const DataModel *model = stored ? m_window->models()->storedModel(mode)
                                            : m_window->models()->liveModel(mode);
            if (model->rowCount() > 0)
                shown << QStringLiteral("%1|%2|%3").arg(stored).arg(mode).arg(model->rowCount());
        }
    }
    QCOMPARE(shown.join(QLatin1Char('\n')), expected);
    // The plot shows the table in front, the Stored one after a memory dump.
    QCOMPARE(child<QTabWidget>("tabWgTV")->currentIndex(), 1);
    // Graph 0 must hold one point per row of the stored model now shown.
    QCOMPARE(child<QCustomPlot>("plot1")->graph(0)->dataCount(),
             m_window->currentStoredModel()->rowCount());

    // Both killed sessions are ended now, marked as crashed; a later start
    // asks nothing.
    QCOMPARE(SqliteShell::query(journalPath(),
                                QStringLiteral("SELECT COUNT(*) FROM sessions"
                                               " WHERE ended IS NOT NULL AND crashed = 1")),
             QStringLiteral("2"));
    // After closing and clearing the messages, a fresh window finds no unended session, so nothing
    // is asked.
    closeWindow();
    m_messages->clear();
    makeWindow(journalOptions());
    QVERIFY(m_messages->isEmpty());
}

void TestJournalWindow::sessionsAreListedOpenedAndDeleted()
{
    makeWindow(journalOptions());
    start();
    feedLive(MeterFields::ir(1.0f));
    feedLive(MeterFields::ir(2.0f));
    feedStored(MeterFields::ir(3.0f));
    stop();
    start();
    feedLive(MeterFields::ir(4.0f));
    stop();

    // The dialog reads the journal file directly, not the window's tables.
    SessionsDialog dialog(journalPath(), m_window);
    QCOMPARE(dialog.table()->rowCount(), 2);
    // Newest first.
    QCOMPARE(dialog.table()->item(0, SessionsDialog::ColReadings)->text(), QStringLiteral("IR: 1"));
    QCOMPARE(dialog.table()->item(1, SessionsDialog::ColReadings)->text(),
             QStringLiteral("IR: 2, stored IR: 1"));
    QCOMPARE(dialog.table()->item(1, SessionsDialog::ColProgram)->text(),
             QStringLiteral("irmeter"));
    QVERIFY(dialog.table()->item(1, SessionsDialog::ColCable)->text().contains("CABLE-7"));
    QCOMPARE(dialog.table()->item(1, SessionsDialog::ColEvents)->text(),
             QStringLiteral("connected"));

    // Opening the older one shows just its rows.
    QVERIFY(dialog.openRow(1));
    QCOMPARE(m_window->models()->liveModel(DMMData::dmIR)->rowCount(), 2);
    QCOMPARE(m_window->models()->storedModel(DMMData::dmIR)->rowCount(), 1);
    QCOMPARE(m_window->currentStoredModel(), m_window->models()->storedModel(DMMData::dmIR));
    QCOMPARE(child<QTabWidget>("tabWgTV")->currentIndex(), 1);

    // Deleting drops the session and its readings, leaving one session with one reading; each
    // statement prints its own line.
    QVERIFY(dialog.deleteRow(1));
    QCOMPARE(dialog.table()->rowCount(), 1);
    QCOMPARE(SqliteShell::query(journalPath(), QStringLiteral("SELECT COUNT(*) FROM sessions;"
                                                              " SELECT COUNT(*) FROM readings")),
             QStringLiteral("1\n1"));
    // A row past the end is refused.
    QVERIFY(!dialog.openRow(5));
}

void TestJournalWindow::startAfterAPastSessionAsksFirst_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("started");
    // Yes clears the shown past session and starts; No keeps it on screen and starts nothing.
    QTest::newRow("clear and start") << int(QMessageBox::Yes) << true;
    QTest::newRow("keep the past session") << int(QMessageBox::No) << false;
}

void TestJournalWindow::startAfterAPastSessionAsksFirst()
{
    QFETCH(int, answer);
    QFETCH(bool, started);
    makeWindow(journalOptions());
    start();
    // The live page is in front at the end, so new live readings are taken.
    feedStored(MeterFields::ir(3.0f));
    child<QTabWidget>("tabWgTV")->setCurrentIndex(0);
    feedLive(MeterFields::ir(1.0f));
    feedLive(MeterFields::ir(2.0f));
    stop();

    SessionsDialog dialog(journalPath(), m_window);
    QVERIFY(dialog.openRow(0));
    // Unlike sessionsAreListedOpenedAndDeleted, the Live page comes forward here.
    QCOMPARE(child<QTabWidget>("tabWgTV")->currentIndex(), 0);
    DataModel *live = m_window->models()->liveModel(DMMData::dmIR);
    DataModel *stored = m_window->models()->storedModel(DMMData::dmIR);
    QCOMPARE(live->rowCount(), 2);
    QCOMPARE(stored->rowCount(), 1);

    m_messages->clear();
    // Set after clearing, so the only recorded message is Start's question.
    m_messages->setAnswer(QMessageBox::StandardButton(answer));
    child<QAction>("actionStart")->trigger();
    QCOMPARE(m_messages->size(), 1);
    QCOMPARE(m_messages->first().icon, QMessageBox::Question);
    QVERIFY(m_messages->first().text.contains(QStringLiteral("past session")));
    if (!started) {
        // Nothing starts and the past session stays as it was shown.
        QTest::qWait(200);
        QVERIFY(!child<QAction>("actionStart")->isChecked());
        QCOMPARE(live->rowCount(), 2);
        QCOMPARE(stored->rowCount(), 1);
        // Flushed before reading, so a count of 1 shows declining opened no session.
        m_window->journal()->flush();
        QCOMPARE(SqliteShell::query(journalPath(), QStringLiteral("SELECT COUNT(*) FROM sessions")),
                 QStringLiteral("1"));
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(child<QAction>("actionStart")->isChecked(), WaitMs);
    // The tables hold only what the new session records.
    QCOMPARE(live->rowCount(), 0);
    QCOMPARE(stored->rowCount(), 0);
    feedLive(MeterFields::ir(4.0f));
    QCOMPARE(live->rowCount(), 1);
    stop();
    // Asked once: the next Start goes straight on, its rows after these.
    m_messages->clear();
    start();
    QCOMPARE(m_messages->size(), 0);
    feedLive(MeterFields::ir(5.0f));
    QCOMPARE(live->rowCount(), 2);
    stop();
    // Readings per session: 3 in the first (stored 3.0, live 1.0 and 2.0), then 1 each for 4.0 and
    // 5.0.
    QCOMPARE(
        SqliteShell::query(journalPath(), QStringLiteral("SELECT COUNT(*) FROM readings"
                                                         " GROUP BY session ORDER BY session")),
        QStringLiteral("3\n1\n1"));
}

void TestJournalWindow::pastSessionIsNotOpenedWhileRecording()
{
    makeWindow(journalOptions());
    start();
    feedLive(MeterFields::ir(1.0f));
    stop();
    start();
    feedLive(MeterFields::ir(2.0f));
    feedLive(MeterFields::ir(3.0f));
    // Flushed while still recording, so the dialog sees both sessions.
    m_window->journal()->flush();

    SessionsDialog dialog(journalPath(), m_window);
    m_messages->clear();
    // Row 1 is the earlier session; opening is refused while recording and the message says to
    // stop.
    QVERIFY(!dialog.openRow(1));
    QCOMPARE(m_messages->size(), 1);
    QVERIFY(m_messages->first().text.contains(QStringLiteral("Stop the recording")));
    // The recording goes on, its rows (both sessions') untouched, and the
    // next reading joins them.
    QCOMPARE(m_window->models()->liveModel(DMMData::dmIR)->rowCount(), 3);
    QVERIFY(!m_window->pastSessionShown());
    feedLive(MeterFields::ir(4.0f));
    QCOMPARE(m_window->models()->liveModel(DMMData::dmIR)->rowCount(), 4);
    stop();
}

void TestJournalWindow::limitsChangedInTheOptionsApplyAtOnce()
{
    // A session that ended 40 days ago, beside this window's own.
    const qint64 day = 24 * 3600 * 1000;
    {
        // The old session is written straight through JournalStore in its own scope, so the store
        // is gone before the window opens the file.
        JournalStore store;
        QCOMPARE(store.open(journalPath(), {}), JournalStore::OpenResult::Opened);
        QVERIFY(store.begin());
        JournalSession old;
        old.program = QStringLiteral("irmeter");
        old.cableSerial = QStringLiteral("OLD");
        // Started 41 days ago and ended a day later, 40 days ago: inside the default 365 days,
        // outside the 30 set below.
        old.started = QDateTime::currentMSecsSinceEpoch() - 41 * day;
        const qint64 id = store.insertSession(old);
        QVERIFY(id != 0);
        QVERIFY(store.endSession(id, old.started + day, false));
        QVERIFY(store.commit());
    }
    makeWindow(journalOptions());
    QCOMPARE(m_window->journalMaxDays(), 365);
    QCOMPARE(m_window->journalMaxMiB(), 2048);
    start();
    feedLive(MeterFields::ir(1.0f));
    stop();
    // Two sessions: the default limits kept the old one.
    QCOMPARE(SqliteShell::query(journalPath(), QStringLiteral("SELECT COUNT(*) FROM sessions")),
             QStringLiteral("2"));

    // The spy exists before Options is opened, so the signal cannot be missed.
    QSignalSpy applied(m_window->journal(), &Journal::limitsApplied);
    // The dialog is modal: it is answered from the event loop it runs.
    bool answered = false;
    // The zero timer fires inside the dialog's own event loop; it polls for the modal dialog,
    // changes the limits only if the dialog shows 365 and 2048, and accepts either way so exec
    // returns.
    QTimer::singleShot(0, this, [&answered] {
        QElapsedTimer waited;
        waited.start();
        while (!QApplication::activeModalWidget() && waited.elapsed() < WaitMs)
            QTest::qWait(10);
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        auto *days = dialog->findChild<QSpinBox *>("spinJournalMaxDays");
        auto *mib = dialog->findChild<QSpinBox *>("spinJournalMaxMiB");
        if (days && mib && days->value() == 365 && mib->value() == 2048) {
            days->setValue(30);
            mib->setValue(100);
            answered = true;
        }
        dialog->accept();
    });
    // Returns only after the timer's lambda accepts the dialog.
    child<QAction>("actionOptions")->trigger();
    QVERIFY2(answered, "the options dialog did not show the limits in force");
    QCOMPARE(m_window->journalMaxDays(), 30);
    QCOMPARE(m_window->journalMaxMiB(), 100);
    QVERIFY2(applied.wait(WaitMs), "the new limits were never applied");
    // The old session went; this window's own, ended a moment ago, stays.
    QCOMPARE(SqliteShell::query(journalPath(), QStringLiteral("SELECT cable_serial FROM sessions")),
             QStringLiteral("CABLE-7"));
    // The new limits are also kept in options.ini.
    QSettings s("options.ini", QSettings::IniFormat);
    QCOMPARE(s.value("JournalMaxDays").toInt(), 30);
    QCOMPARE(s.value("JournalMaxMiB").toInt(), 100);
}

QTEST_MAIN(TestJournalWindow)
#include "tst_journalwindow.moc"

// The main window at work: connecting to the tester's cable, recording live
// and stored readings, Clear and Export, and the options dialog, driven end to
// end through virtual cables with the real window offscreen.
#include "batchedrowsproxy.h"
#include "commandctrl.h"
#include "datamodel.h"
#include "dialoghooks.h"
#include "meterfields.h"
#include "meterframeencoder.h"
#include "modelset.h"
#include "mydmm.h"
#include "savefilename.h"
#include "templatewindow.h"
#include "virtualhidbus.h"
#include "virtualmetercable.h"
#include "windowfixture.h"

#include <qcustomplot.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {
// Upper bound, in milliseconds, for each polling wait. The QTRY macros stop as soon as their
// condition holds, so this only takes effect when a case is failing.
constexpr int WaitMs = 10000;

using Fields = MeterFrameEncoder::Fields;

// Passes the resistance and the testing flag straight to MeterFields::ir. recordAtTesttime and
// firstCloseWritesDefaults vary the flag.
Fields irFields(float res, bool testing = true)
{
    return MeterFields::ir(res, testing);
}

// Starts from an IR reading and overrides the mode, setting fixed ratio, volt and cap values. The
// cases only check which table and curve the reading lands on, never these values.
Fields modeFields(quint8 mode, bool testing = true)
{
    Fields f = irFields(10.0f, testing);
    f.mode = mode;
    f.ratio = 2.5f;
    f.volt = 230;
    f.cap = 1.25f;
    return f;
}

// One message box the window asked for, as captured by the message hook that init installs.
struct Message
{
    QMessageBox::Icon icon;
    QString title;
    QString text;
};
} // namespace

// Each case runs against a main window opened through WindowFixture. init replaces the fixture's
// dialog hooks so that message, save-file, device-choice and open-URL requests are answered from
// the member fields below, which a case sets before triggering the action.
class TestAcquisition : public WindowFixture
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void startWithoutCableWarns();
    void startWithOneCableOpensDirectly();
    void startWithTwoCables_data();
    void startWithTwoCables();
    void startWithRefusingCableWarns();
    void startWhileConnectedCloses();
    void unplugReportsOnce();

    void liveReadingReachesPanelTableAndPlot();
    void pauseKeepsPanelOnly();
    void samplePointsLimit();
    void samplePointsLimitAcrossModes_data();
    void samplePointsLimitAcrossModes();
    void sampleIntervalTicks();
    void recordAtTesttime_data();
    void recordAtTesttime();
    void newModeSwitchesTableAndReloadsPlot();
    void storedReadingBringsStoredPage();
    void storedModeButtons();
    void plotFollowsPageAfterUserSwitch();
    void tableEndsAtNewestRow();

    void clear_data();
    void clear();
    void exportCancelled();
    void exportCancelledWhileWriting_data();
    void exportCancelledWhileWriting();
    void exportPausesLinkWhileWriting();
    void exportWritesVisibleTable_data();
    void exportWritesVisibleTable();
    void exportToUnwritablePlace();
    void exportFileName_data();
    void exportFileName();

    void firstCloseWritesDefaults();
    void splitterIsRememberedAcrossStarts();
    void optionsDialogAccepted();
    void optionsDialogEscapeKeepsOptions();
    void optionsIntervalZeroStopsTimer();
    void optionsDialogShowsLimitInForce();

private:
    // Sends one live or stored frame on the cable and waits until the window
    // has handled the resulting record.
    void feedLive(const Fields &f);
    void feedStored(const Fields &f);
    // Plugs in a default cable only when the case has not placed one in m_cable already.
    void start();
    // The model a table view shows, behind the proxy that batches its rows.
    QAbstractItemModel *shownModel(const char *view)
    {
        // When the view's model is not a BatchedRowsProxy, the cast yields null and so does
        // shownModel. A comparison then fails instead of dereferencing null.
        auto *rows = qobject_cast<BatchedRowsProxy *>(child<QTableView>(view)->model());
        return rows ? rows->sourceModel() : nullptr;
    }
    // Counts rows of whichever live table is current, which is not necessarily IR.
    int liveRows() const { return m_window->currentLiveModel()->rowCount(QModelIndex()); }
    // The first graph of the plot, which shows the table of the page in front.
    int points() { return child<QCustomPlot>("plot1")->graph(0)->dataCount(); }

    // Every box with its title; this hook replaces the fixture's log.
    QList<Message> m_boxes;
    // The message hook takes these from the front, one per box.
    QList<QMessageBox::StandardButton> m_answers; // next answers, Yes when empty
    // Returned by the save hook; an empty name is how exportCancelled represents a cancelled
    // dialog.
    QString m_saveName;
    int m_saveDialogs = 0;
    QList<QUrl> m_opened;
    // Counts device-choice dialogs. m_itemOk and m_itemChoice decide the answer the item hook
    // returns.
    int m_itemDialogs = 0;
    bool m_itemOk = false;
    int m_itemChoice = 0;
};

void TestAcquisition::init()
{
    // When setUpCase has already failed the case, QtTest skips the case body, so the hooks are not
    // installed either.
    setUpCase();
    if (QTest::currentTestFailed())
        return;
    // Resets every per-case field so that answers, boxes or counts from an earlier case cannot
    // leak into this one.
    m_boxes.clear();
    m_answers.clear();
    m_saveName.clear();
    m_saveDialogs = 0;
    m_opened.clear();
    m_itemDialogs = 0;
    m_itemOk = false;
    m_itemChoice = 0;

    DialogHooks::setMessageHook([this](QMessageBox::Icon icon, QWidget *, const QString &title,
                                       const QString &text, QMessageBox::StandardButtons) {
        m_boxes.append({icon, title, text});
        return m_answers.isEmpty() ? QMessageBox::Yes : m_answers.takeFirst();
    });
    DialogHooks::setSaveFileNameHook(
        [this](QWidget *, const QString &caption, const QString &dir, const QString &filter) {
            ++m_saveDialogs;
            // Inside the hook a qWarning is used rather than a QVERIFY, so the export keeps
            // running while the unexpected dialog still shows up in the log.
            if (caption != "Save As" || !dir.isEmpty() || filter != "CSV(*.csv)")
                qWarning("unexpected save dialog: %s %s", qPrintable(caption), qPrintable(filter));
            return m_saveName;
        });
    DialogHooks::setItemHook([this](QWidget *, const QString &title, const QString &label,
                                    const QStringList &items, int current, bool editable,
                                    bool *ok) {
        ++m_itemDialogs;
        // The chooser must open on the first device and must not be editable.
        if (title != "Choose the Device" || label != "Devices" || current != 0 || editable)
            qWarning("unexpected device choice dialog");
        *ok = m_itemOk;
        // With ok false the hook acts like a cancel that still returns the current, first item;
        // the first row of startWithTwoCables expects the first cable to open in that case.
        return m_itemOk ? items.value(m_itemChoice) : items.value(current);
    });
    // The URL is recorded rather than opened, and the request is reported as successful.
    DialogHooks::setOpenUrlHook([this](const QUrl &url) {
        m_opened.append(url);
        return true;
    });
}

void TestAcquisition::cleanup()
{
    tearDownCase();
}

void TestAcquisition::start()
{
    if (!m_cable)
        m_cable = VirtualMeterCable::plugIn();
    child<QAction>("actionStart")->trigger();
    // Polls for the checked state rather than testing it once right after trigger.
    QTRY_VERIFY_WITH_TIMEOUT(child<QAction>("actionStart")->isChecked(), WaitMs);
}

void TestAcquisition::feedLive(const Fields &f)
{
    // The count is taken before sending, so the wait targets exactly one new record; a second,
    // stray record would never equal before + 1 and the wait would time out.
    const int before = m_liveSpy->count();
    m_cable->sendSerial(MeterFrameEncoder::liveFrame(f));
    QTRY_COMPARE_WITH_TIMEOUT(m_liveSpy->count(), before + 1, WaitMs);
}

void TestAcquisition::feedStored(const Fields &f)
{
    const int before = m_storedSpy->count();
    m_cable->sendSerial(MeterFrameEncoder::storedFrame(f));
    QTRY_COMPARE_WITH_TIMEOUT(m_storedSpy->count(), before + 1, WaitMs);
}

// ---- connection ----

namespace {
// Global because a Qt message handler is a plain function pointer and cannot capture the test
// object.
QStringList g_warnings;
void keepWarnings(QtMsgType type, const QMessageLogContext &, const QString &msg)
{
    // Only warnings are kept; debug and info lines are dropped.
    if (type == QtWarningMsg)
        g_warnings << msg;
}
} // namespace

void TestAcquisition::startWithoutCableWarns()
{
    openWindow();
    g_warnings.clear();
    // The handler is installed only around the trigger, so warnings from opening the window are
    // not collected. It is restored at once, so later messages reach the normal handler.
    const QtMessageHandler previous = qInstallMessageHandler(keepWarnings);
    child<QAction>("actionStart")->trigger();
    qInstallMessageHandler(previous);
    // The log names the ids searched, for a support request.
    QVERIFY2(!g_warnings.isEmpty() && g_warnings.first().contains("0x1A86") &&
                 g_warnings.first().contains("0xE429"),
             qPrintable(g_warnings.join('\n')));
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].icon, QMessageBox::Warning);
    QCOMPARE(m_boxes[0].title, QString());
    QCOMPARE(m_boxes[0].text, QString("No valid device found."));
    // With nothing opened, Start stays a plain, non-checkable action.
    QVERIFY(!child<QAction>("actionStart")->isCheckable());
    QVERIFY(!m_dmm->actived());
}

void TestAcquisition::startWithOneCableOpensDirectly()
{
    openWindow();
    // Start only becomes checkable once a cable is open.
    QVERIFY(!child<QAction>("actionStart")->isCheckable());
    start();
    QCOMPARE(m_itemDialogs, 0);
    QVERIFY(m_boxes.isEmpty());
    QVERIFY(m_dmm->actived());
    QVERIFY(child<QAction>("actionStart")->isCheckable());
}

// Both rows ask for index 1. In the first row the chooser is cancelled, so the choice is ignored
// and cable 0 opens.
void TestAcquisition::startWithTwoCables_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<int>("choice");
    QTest::addColumn<int>("expectOpen");
    QTest::newRow("cancelled opens the first") << false << 1 << 0;
    QTest::newRow("second chosen") << true << 1 << 1;
}

void TestAcquisition::startWithTwoCables()
{
    QFETCH(bool, confirm);
    QFETCH(int, choice);
    QFETCH(int, expectOpen);
    // Both cables are on the bus before the window searches, so the chooser appears with two
    // items.
    auto first = VirtualMeterCable::plugIn("A");
    auto second = VirtualMeterCable::plugIn("B");
    openWindow();
    m_itemOk = confirm;
    m_itemChoice = choice;
    child<QAction>("actionStart")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(child<QAction>("actionStart")->isChecked(), WaitMs);
    QCOMPARE(m_itemDialogs, 1);
    QCOMPARE(first->isOpen(), expectOpen == 0);
    QCOMPARE(second->isOpen(), expectOpen == 1);
    // feedLive sends on m_cable, so it must point at whichever cable was actually opened.
    m_cable = expectOpen == 0 ? first : second;
    feedLive(irFields(3.0f));
    QCOMPARE(liveRows(), 1);
}

void TestAcquisition::startWithRefusingCableWarns()
{
    m_cable = VirtualMeterCable::plugIn();
    m_cable->setRefuseOpen(true);
    openWindow();
    child<QAction>("actionStart")->trigger();
    // Checked without waiting: the refusal is reported during the trigger itself.
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].icon, QMessageBox::Warning);
    QCOMPARE(m_boxes[0].text, QString("Failed to open device."));
    QVERIFY(!m_dmm->actived());
    QVERIFY(!child<QAction>("actionStart")->isChecked());

    // Once the cable is free, Start works.
    m_cable->setRefuseOpen(false);
    // m_cable is still set, so start() reuses the same cable, now accepting, instead of plugging
    // in another.
    start();
}

void TestAcquisition::startWhileConnectedCloses()
{
    openWindow();
    start();
    // A second trigger while connected disconnects, closes the cable and raises no box.
    child<QAction>("actionStart")->trigger();
    QVERIFY(!m_dmm->actived());
    QVERIFY(!child<QAction>("actionStart")->isChecked());
    QVERIFY(!child<QAction>("actionStart")->isCheckable());
    QVERIFY(!m_cable->isOpen());
    QVERIFY(m_boxes.isEmpty());
}

void TestAcquisition::unplugReportsOnce()
{
    openWindow();
    start();
    feedLive(irFields(2.0f));
    m_cable->unplug();
    // The loss is noticed asynchronously after the unplug, hence the polling wait.
    QTRY_COMPARE_WITH_TIMEOUT(m_boxes.size(), 1, WaitMs);
    QCOMPARE(m_boxes[0].icon, QMessageBox::Critical);
    QCOMPARE(m_boxes[0].text,
             QString("Data communication error.The equipment may have been disconnected."));
    QTRY_VERIFY_WITH_TIMEOUT(!m_dmm->actived(), WaitMs);
    QVERIFY(!child<QAction>("actionStart")->isChecked());
    QVERIFY(!child<QAction>("actionStart")->isCheckable());
    // Whatever else reports the loss later stays silent.
    QTest::qWait(1500);
    QCOMPARE(m_boxes.size(), 1);
    // The readings taken before the loss are kept.
    QCOMPARE(liveRows(), 1);
}

// ---- recording ----

void TestAcquisition::liveReadingReachesPanelTableAndPlot()
{
    openWindow();
    start();
    feedLive(irFields(123.0f));
    // The panel shows the newest reading at the next frame.
    QTRY_VERIFY2_WITH_TIMEOUT(child<QLabel>("lcdMain")->text().contains("123"),
                              qPrintable(child<QLabel>("lcdMain")->text()), WaitMs);
    QCOMPARE(liveRows(), 1);
    QCOMPARE(shownModel("tv1"), m_window->models()->liveModel(DMMData::dmIR));
    QCOMPARE(points(), 1);
    // The plotted value is the reading times 1000: 123 → 123000.0.
    QCOMPARE(child<QCustomPlot>("plot1")->graph(0)->data()->begin()->value, 123000.0);
}

void TestAcquisition::pauseKeepsPanelOnly()
{
    openWindow();
    start();
    feedLive(irFields(1.0f));
    child<QAction>("actionPause")->trigger();
    QVERIFY(child<QAction>("actionPause")->isChecked());
    feedLive(irFields(77.0f));
    // The panel keeps updating while paused; only the table and plot stop.
    QTRY_VERIFY_WITH_TIMEOUT(child<QLabel>("lcdMain")->text().contains("77"), WaitMs);
    QCOMPARE(liveRows(), 1);
    QCOMPARE(points(), 1);
    // Stored readings are not paused.
    feedStored(irFields(5.0f));
    QCOMPARE(m_window->currentStoredModel()->rowCount(QModelIndex()), 1);

    // Resuming happens on the Live page because the stored reading switched to the Stored page,
    // where live readings are not recorded.
    child<QTabWidget>("tabWgTV")->setCurrentIndex(0);
    child<QAction>("actionPause")->trigger();
    feedLive(irFields(78.0f));
    QCOMPARE(liveRows(), 2);
}

void TestAcquisition::samplePointsLimit()
{
    QSettings("options.ini", QSettings::IniFormat).setValue("SamplePoints", 10);
    openWindow();
    start();
    for (int i = 0; i < 12; ++i)
        feedLive(irFields(float(i + 1)));
    // The limit counts rows, not readings: after 12 readings the table stops at 10, while the
    // panel still shows the 12th.
    QCOMPARE(liveRows(), 10);
    QTRY_VERIFY_WITH_TIMEOUT(child<QLabel>("lcdMain")->text().contains("12"), WaitMs);

    // Clear asks first; the queued Yes empties the table so recording starts again below the
    // limit.
    m_answers = {QMessageBox::Yes};
    child<QAction>("actionClear")->trigger();
    QCOMPARE(liveRows(), 0);
    feedLive(irFields(13.0f));
    QCOMPARE(liveRows(), 1);
}

void TestAcquisition::samplePointsLimitAcrossModes_data()
{
    // Readings by mode, in order; the limit is checked on the table shown
    // when a reading arrives, before the table switches to its mode.
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("readings");
    QTest::addColumn<int>("shownMode");
    QTest::addColumn<int>("irRows");
    QTest::addColumn<int>("piRows");
    // Trace of the second row, limit 2, IR PI PI IR: IR is recorded (IR 1); PI switches the table
    // and is recorded (PI 1); PI fills it (PI 2); the final IR meets the full PI table, is
    // dropped, and the shown mode stays PI.
    QTest::newRow("IR full, PI not taken") << 2 << "IR IR PI" << int(DMMData::dmIR) << 2 << 0;
    QTest::newRow("PI full, IR with room not taken")
        << 2 << "IR PI PI IR" << int(DMMData::dmPI) << 1 << 2;
    QTest::newRow("room in both") << 3 << "IR PI PI IR" << int(DMMData::dmIR) << 2 << 2;
}

void TestAcquisition::samplePointsLimitAcrossModes()
{
    QFETCH(int, limit);
    QFETCH(QString, readings);
    QFETCH(int, shownMode);
    QFETCH(int, irRows);
    QFETCH(int, piRows);
    QSettings("options.ini", QSettings::IniFormat).setValue("SamplePoints", limit);
    openWindow();
    start();
    // Any name other than "IR" is sent as a PI reading.
    for (const QString &mode : readings.split(' '))
        feedLive(modeFields(mode == "IR" ? MeterFrameEncoder::IR : MeterFrameEncoder::PI));
    QCOMPARE(m_window->currentLiveMode(), shownMode);
    QCOMPARE(m_window->models()->liveModel(DMMData::dmIR)->rowCount(QModelIndex()), irRows);
    QCOMPARE(m_window->models()->liveModel(DMMData::dmPI)->rowCount(QModelIndex()), piRows);
}

void TestAcquisition::sampleIntervalTicks()
{
    // A long interval: the test delivers the ticks itself.
    QSettings("options.ini", QSettings::IniFormat).setValue("SampleInterval", 3600000);
    openWindow();
    // An interval in the settings starts the sample timer as soon as the window opens, before any
    // connection.
    QVERIFY(m_window->sampleTimerId() != 0);
    start();
    // Delivers the sample timer's own event directly, so the case never waits for the hour-long
    // interval.
    auto tick = [this] {
        QTimerEvent tickEvent(m_window->sampleTimerId());
        QCoreApplication::sendEvent(m_window, &tickEvent);
    };

    feedLive(irFields(1.0f));
    // No tick yet, so nothing is recorded.
    QCOMPARE(liveRows(), 0);
    tick();
    feedLive(irFields(2.0f));
    feedLive(irFields(3.0f));
    // One tick lets exactly one following reading in: 2 is recorded and 3 is not.
    QCOMPARE(liveRows(), 1);

    // A tick consumed by a reading while the Stored page is shown records
    // nothing, and the next reading on the Live page waits for a new tick.
    child<QTabWidget>("tabWgTV")->setCurrentIndex(1);
    tick();
    feedLive(irFields(4.0f));
    child<QTabWidget>("tabWgTV")->setCurrentIndex(0);
    feedLive(irFields(5.0f));
    QCOMPARE(liveRows(), 1);
    tick();
    feedLive(irFields(6.0f));
    QCOMPARE(liveRows(), 2);

    // Pausing clears a pending tick.
    tick();
    // Pausing and resuming at once is enough to drop the tick sent just before, so reading 7 is
    // not recorded.
    child<QAction>("actionPause")->trigger();
    child<QAction>("actionPause")->trigger();
    feedLive(irFields(7.0f));
    QCOMPARE(liveRows(), 2);
}

void TestAcquisition::recordAtTesttime_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("testing");
    QTest::addColumn<bool>("recorded");
    // Only VOLT is recorded when idle; IR and CAP idle readings are skipped while RecordAtTesttime
    // is on.
    QTest::newRow("IR testing") << int(MeterFrameEncoder::IR) << true << true;
    QTest::newRow("IR idle") << int(MeterFrameEncoder::IR) << false << false;
    QTest::newRow("CAP idle") << int(MeterFrameEncoder::CAP) << false << false;
    QTest::newRow("VOLT idle") << int(MeterFrameEncoder::VOLT) << false << true;
}

void TestAcquisition::recordAtTesttime()
{
    QFETCH(int, mode);
    QFETCH(bool, testing);
    QFETCH(bool, recorded);
    QSettings("options.ini", QSettings::IniFormat).setValue("RecordAtTesttime", true);
    openWindow();
    start();
    feedLive(modeFields(quint8(mode), testing));
    // The table switches to the reading's mode in any case.
    QCOMPARE(m_window->currentLiveMode(), mode);
    QCOMPARE(shownModel("tv1"), m_window->models()->liveModel(mode));
    // Table and plot agree: both get the reading or neither does.
    QCOMPARE(liveRows(), recorded ? 1 : 0);
    QCOMPARE(points(), recorded ? 1 : 0);
}

void TestAcquisition::newModeSwitchesTableAndReloadsPlot()
{
    openWindow();
    start();
    for (int i = 0; i < 3; ++i)
        feedLive(irFields(float(i + 1)));
    QCOMPARE(points(), 3);
    feedLive(modeFields(MeterFrameEncoder::PI));
    DataModel *pi = m_window->models()->liveModel(DMMData::dmPI);
    QCOMPARE(m_window->currentLiveModel(), pi);
    QCOMPARE(shownModel("tv1"), pi);
    QCOMPARE(pi->rowCount(QModelIndex()), 1);
    // The plot was reloaded from the (empty) PI table before the new point.
    QCOMPARE(points(), 1);
    QCOMPARE(child<QCustomPlot>("plot1")->graph(0)->name(), QString("PI"));
    // The IR rows are kept for when the dial comes back.
    QCOMPARE(m_window->models()->liveModel(DMMData::dmIR)->rowCount(QModelIndex()), 3);
    feedLive(irFields(9.0f));
    // Back on IR, the plot reloads the three kept IR rows and adds the new one: 3 + 1 = 4.
    QCOMPARE(points(), 4);
}

void TestAcquisition::storedReadingBringsStoredPage()
{
    openWindow();
    start();
    feedLive(irFields(1.0f));
    auto *pages = child<QTabWidget>("tabWgTV");
    QCOMPARE(pages->currentIndex(), 0);
    // The switch to the Stored page and the DAR button must happen without currentChanged or
    // clicked being emitted, which these spies count.
    QSignalSpy pageChanges(pages, &QTabWidget::currentChanged);
    QSignalSpy buttonClicks(child<QPushButton>("btnStoredDAR"), &QPushButton::clicked);

    feedStored(modeFields(MeterFrameEncoder::DAR));
    QCOMPARE(pages->currentIndex(), 1);
    QCOMPARE(pageChanges.count(), 0);
    QVERIFY(child<QPushButton>("btnStoredDAR")->isChecked());
    QVERIFY(!child<QPushButton>("btnStoredIR")->isChecked());
    QCOMPARE(buttonClicks.count(), 0);
    DataModel *dar = m_window->models()->storedModel(DMMData::dmDAR);
    QCOMPARE(shownModel("tvStored"), dar);
    QCOMPARE(dar->rowCount(QModelIndex()), 1);
    // The plot now shows the stored DAR readings only.
    QCOMPARE(points(), 1);
    QCOMPARE(child<QCustomPlot>("plot1")->graph(0)->name(), QString("DAR"));

    // Live readings keep reaching the panel but are not recorded.
    feedLive(irFields(55.0f));
    QTRY_VERIFY_WITH_TIMEOUT(child<QLabel>("lcdMain")->text().contains("55"), WaitMs);
    QCOMPARE(m_window->models()->liveModel(DMMData::dmIR)->rowCount(QModelIndex()), 1);
    QCOMPARE(points(), 1);
}

void TestAcquisition::storedModeButtons()
{
    openWindow();
    start();
    feedStored(modeFields(MeterFrameEncoder::IR));
    feedStored(modeFields(MeterFrameEncoder::IR));
    feedStored(modeFields(MeterFrameEncoder::PI));
    // The PI reading came last, so the plot shows its single stored point.
    QCOMPARE(points(), 1);

    QTest::mouseClick(child<QPushButton>("btnStoredIR"), Qt::LeftButton);
    QCOMPARE(m_window->currentStoredMode(), int(DMMData::dmIR));
    QCOMPARE(shownModel("tvStored"), m_window->models()->storedModel(DMMData::dmIR));
    // Clicking IR reloads the plot from the two stored IR rows.
    QCOMPARE(points(), 2);
    // Clicking the mode already shown changes nothing.
    QTest::mouseClick(child<QPushButton>("btnStoredIR"), Qt::LeftButton);
    QCOMPARE(points(), 2);
}

void TestAcquisition::plotFollowsPageAfterUserSwitch()
{
    openWindow();
    start();
    feedStored(irFields(1.0f));
    // The user goes back to the Live page and readings are recorded there.
    child<QTabWidget>("tabWgTV")->setCurrentIndex(0);
    feedLive(irFields(2.0f));
    feedLive(irFields(3.0f));
    QCOMPARE(points(), 2);
    // A further stored reading of the same mode must not land on the live curve.
    feedStored(irFields(4.0f));
    QCOMPARE(child<QTabWidget>("tabWgTV")->currentIndex(), 1);
    QCOMPARE(points(), 2);
    const auto data = child<QCustomPlot>("plot1")->graph(0)->data();
    // The curve holds only the stored IR readings 1 and 4, times 1000, and not the live 2 and 3.
    QCOMPARE(data->at(0)->value, 1000.0);
    QCOMPARE(data->at(1)->value, 4000.0);
}

void TestAcquisition::tableEndsAtNewestRow()
{
    openWindow();
    start();
    auto *view = child<QTableView>("tv1");
    // A short view, so 40 rows overflow it and scrolling is needed to show the newest one.
    view->resize(view->width(), 120);
    for (int i = 0; i < 40; ++i)
        feedLive(irFields(float(i + 1)));
    // Either probe, 2 px above the bottom of the viewport, must find row 39, the newest of the 40.
    QTRY_VERIFY_WITH_TIMEOUT(view->rowAt(view->viewport()->height() - 2) == 39 ||
                                 view->indexAt(QPoint(5, view->viewport()->height() - 2)).row() ==
                                     39,
                             WaitMs);
}

// ---- Clear and Export ----

void TestAcquisition::clear_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("yes");
    QTest::newRow("live yes") << 0 << true;
    QTest::newRow("live no") << 0 << false;
    QTest::newRow("stored yes") << 1 << true;
    QTest::newRow("stored no") << 1 << false;
}

void TestAcquisition::clear()
{
    QFETCH(int, page);
    QFETCH(bool, yes);
    openWindow();
    start();
    feedLive(irFields(1.0f));
    feedLive(irFields(2.0f));
    feedStored(irFields(3.0f));
    child<QTabWidget>("tabWgTV")->setCurrentIndex(page);
    const int pointsBefore = points();
    // The Live page plots the two live readings and the Stored page the one stored reading.
    QCOMPARE(pointsBefore, page == 0 ? 2 : 1);

    m_answers = {yes ? QMessageBox::Yes : QMessageBox::No};
    child<QAction>("actionClear")->trigger();
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].icon, QMessageBox::Question);
    QCOMPARE(m_boxes[0].title, QString("Clear Data"));
    QCOMPARE(m_boxes[0].text, QString("Are you sure you want to clear all data?"));

    DataModel *live = m_window->models()->liveModel(DMMData::dmIR);
    DataModel *stored = m_window->models()->storedModel(DMMData::dmIR);
    // Yes clears only the table of the page shown, together with the plot; No keeps everything.
    QCOMPARE(live->rowCount(QModelIndex()), yes && page == 0 ? 0 : 2);
    QCOMPARE(stored->rowCount(QModelIndex()), yes && page == 1 ? 0 : 1);
    QCOMPARE(points(), yes ? 0 : pointsBefore);
}

void TestAcquisition::exportCancelled()
{
    openWindow();
    start();
    feedLive(irFields(1.0f));
    m_saveName.clear();
    child<QAction>("actionExport")->trigger();
    QCOMPARE(m_saveDialogs, 1);
    QVERIFY(m_boxes.isEmpty());
    // QDir() is the working directory; an empty save name must not produce any CSV there.
    QVERIFY(QDir().entryList(QDir::Files).filter(".csv").isEmpty());
    // The link is running again: readings keep coming and are recorded.
    QVERIFY(!m_dmm->controller()->pause());
    feedLive(irFields(2.0f));
    QCOMPARE(liveRows(), 2);
}

void TestAcquisition::exportCancelledWhileWriting_data()
{
    QTest::addColumn<bool>("previousFile");
    QTest::newRow("new file") << false;
    QTest::newRow("file of that name already there") << true;
}

void TestAcquisition::exportCancelledWhileWriting()
{
    QFETCH(bool, previousFile);
    openWindow();
    start();
    feedLive(irFields(1.0f));
    feedLive(irFields(2.0f));
    QDir dir(m_dir->path());
    const QStringList before = dir.entryList(QDir::Files);
    m_saveName = dir.filePath("kept.csv");
    const QByteArray previous("earlier export\n");
    if (previousFile) {
        QFile f(m_saveName);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(previous), qint64(previous.size()));
    }
    // The user presses Cancel on the progress dialog as soon as it is up.
    int progressDialogs = 0;
    // Called once the progress dialog is shown; its only QPushButton child is taken to be Cancel.
    DialogHooks::setProgressHook([&](QProgressDialog *dialog) {
        ++progressDialogs;
        auto *cancel = dialog->findChild<QPushButton *>();
        QVERIFY(cancel);
        cancel->click();
    });
    child<QAction>("actionExport")->trigger();
    QCOMPARE(progressDialogs, 1);
    // Nothing is said, and nothing is left behind: no new file, no partial
    // file, and an earlier file of that name untouched.
    QVERIFY(m_boxes.isEmpty());
    QStringList expected = before;
    if (previousFile)
        expected << "kept.csv";
    expected.sort();
    // Hidden files are listed too, so a leftover hidden temporary file would also fail the
    // comparison.
    QStringList after = dir.entryList(QDir::Files | QDir::Hidden);
    after.sort();
    QCOMPARE(after, expected);
    if (previousFile) {
        QFile f(m_saveName);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), previous);
    }
    QVERIFY(!m_dmm->controller()->pause());
}

void TestAcquisition::exportPausesLinkWhileWriting()
{
    openWindow();
    start();
    feedLive(irFields(1.0f));
    QVERIFY(!m_dmm->controller()->pause());
    m_saveName = QDir(m_dir->path()).filePath("paused.csv");

    // Seen from inside the export: when the file is chosen, and when the
    // success box asks after the file has been written.
    QList<bool> pausedAt;
    bool writtenAtBox = false;
    // These hooks replace init's for this case only; init installs fresh ones before the next
    // case.
    DialogHooks::setSaveFileNameHook(
        [&](QWidget *, const QString &, const QString &, const QString &) {
            pausedAt << m_dmm->controller()->pause();
            return m_saveName;
        });
    DialogHooks::setMessageHook([&](QMessageBox::Icon, QWidget *, const QString &, const QString &,
                                    QMessageBox::StandardButtons) {
        // The file already has content when the success box asks, so writing finished before the
        // question.
        writtenAtBox = QFileInfo(m_saveName).size() > 0;
        pausedAt << m_dmm->controller()->pause();
        // Answering No keeps the hook from being asked to open the file.
        return QMessageBox::No;
    });
    child<QAction>("actionExport")->trigger();
    QCOMPARE(pausedAt, QList<bool>({true, true}));
    QVERIFY(writtenAtBox);
    // Released afterwards.
    QVERIFY(!m_dmm->controller()->pause());
}

void TestAcquisition::exportWritesVisibleTable_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("typed");
    QTest::newRow("live, opened") << 0 << true << "table.csv";
    QTest::newRow("stored, not opened") << 1 << false << "table.csv";
    // A name typed without a suffix gets ".csv" appended, which is why the opened URL and the file
    // checked are both table.csv.
    QTest::newRow("typed without suffix") << 0 << true << "table";
}

void TestAcquisition::exportWritesVisibleTable()
{
    QFETCH(int, page);
    QFETCH(bool, open);
    QFETCH(QString, typed);
    openWindow();
    start();
    feedLive(irFields(1.5f));
    feedLive(irFields(2.5f));
    feedStored(irFields(7.0f));
    child<QTabWidget>("tabWgTV")->setCurrentIndex(page);

    // The file is written under the name with ".csv", and opened by it.
    m_saveName = QDir(m_dir->path()).filePath(typed);
    const QString written = QDir(m_dir->path()).filePath("table.csv");
    m_answers = {open ? QMessageBox::Yes : QMessageBox::No};
    child<QAction>("actionExport")->trigger();
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].icon, QMessageBox::Question);
    QCOMPARE(m_boxes[0].title, QString());
    QCOMPARE(m_boxes[0].text,
             QString("The data is exported successfully.\r\nDo you want to open this file?"));
    QCOMPARE(m_opened.size(), open ? 1 : 0);
    if (open)
        QCOMPARE(m_opened[0], QUrl::fromLocalFile(written));
    // Exactly one table* file exists, so nothing was also written under the bare typed name.
    QCOMPARE(QDir(m_dir->path()).entryList({"table*"}, QDir::Files), QStringList{"table.csv"});

    DataModel *model = page == 0 ? m_window->currentLiveModel() : m_window->currentStoredModel();
    // The expected CSV is rebuilt from the model's display data: header first, cells joined by
    // commas, and every line, the last included, ending in '\n'.
    QStringList expected;
    QStringList header;
    for (int c = 0; c < model->columnCount(QModelIndex()); ++c)
        header << model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    expected << header.join(',');
    for (int r = 0; r < model->rowCount(QModelIndex()); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(QModelIndex()); ++c)
            cells << model->data(model->index(r, c), Qt::DisplayRole).toString();
        expected << cells.join(',');
    }
    // The header plus two live rows, or the header plus the one stored row.
    QCOMPARE(expected.size(), page == 0 ? 3 : 2);
    QFile f(written);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromLocal8Bit(f.readAll());
    QCOMPARE(text, expected.join('\n') + '\n');
    QVERIFY(text.startsWith("No.,Date/Time,Mode,RES,LC,V-Set,V-Out,DAR,PI,Time\n"));
}

void TestAcquisition::exportToUnwritablePlace()
{
    openWindow();
    start();
    feedLive(irFields(1.0f));
    // The folder does not exist, so the file cannot be created and the failure box is expected
    // instead of the question.
    m_saveName = QDir(m_dir->path()).filePath("no-such-dir/table.csv");
    child<QAction>("actionExport")->trigger();
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].icon, QMessageBox::Information);
    QCOMPARE(m_boxes[0].title, QString());
    QCOMPARE(m_boxes[0].text, QString("The data is exported failed."));
    QVERIFY(m_opened.isEmpty());
    // A failed export leaves the recorded rows in place.
    QCOMPARE(liveRows(), 1);
}

void TestAcquisition::exportFileName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");
    // A suffix is appended only when the file name has none: a trailing dot gets "csv" after it, a
    // dot in a folder name does not count, and an empty name from a cancel stays empty.
    QTest::newRow("no suffix") << "/tmp/table"
                               << "/tmp/table.csv";
    QTest::newRow("csv kept") << "/tmp/table.csv"
                              << "/tmp/table.csv";
    QTest::newRow("upper-case kept") << "/tmp/table.CSV"
                                     << "/tmp/table.CSV";
    QTest::newRow("other suffix kept") << "/tmp/table.txt"
                                       << "/tmp/table.txt";
    QTest::newRow("trailing dot") << "/tmp/table."
                                  << "/tmp/table.csv";
    QTest::newRow("dot in folder only") << "/tmp/v1.2/table"
                                        << "/tmp/v1.2/table.csv";
    QTest::newRow("cancelled") << ""
                               << "";
}

void TestAcquisition::exportFileName()
{
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    // Tested directly, with no window involved.
    QCOMPARE(SaveFileName::withSuffix(typed, QStringLiteral("csv")), saved);
}

// ---- settings and options ----

void TestAcquisition::splitterIsRememberedAcrossStarts()
{
    // There must be no settings file yet, so the first measurement is the default split.
    QVERIFY(!QFile::exists("options.ini"));
    openWindow();
    auto *splitter = child<QSplitter>("splitterMain");
    m_window->resize(960, 640);
    // Splitter sizes stay zero until the layout has run.
    QTRY_VERIFY_WITH_TIMEOUT(splitter->sizes().value(0) > 0, 10000);
    // At first the panel-and-table pane has a third, the chart two thirds.
    const QList<int> initial = splitter->sizes();
    QVERIFY2(initial[1] > initial[0], qPrintable(QString("%1 %2").arg(initial[0]).arg(initial[1])));

    // The user drags the handle to the middle.
    const int total = initial[0] + initial[1];
    // Puts the handle 40 px past the middle so the result clearly differs from the default split.
    splitter->setSizes({total / 2 + 40, total - total / 2 - 40});
    const QList<int> dragged = splitter->sizes();
    QVERIFY(m_window->close());
    closeWindow();
    QSettings s("options.ini", QSettings::IniFormat);
    // Saved as one string, the two pane sizes separated by a space.
    QCOMPARE(s.value("SplitterSizes").toString(), QString("%1 %2").arg(dragged[0]).arg(dragged[1]));

    // The next start shows the panes where they were left.
    openWindow();
    splitter = child<QSplitter>("splitterMain");
    QTRY_VERIFY_WITH_TIMEOUT(splitter->sizes().value(0) > 0, 10000);
    const QList<int> restored = splitter->sizes();
    // Allows 4 px of rounding when the stored sizes are applied to the new window.
    QVERIFY2(qAbs(restored[0] - dragged[0]) <= 4 && qAbs(restored[1] - dragged[1]) <= 4,
             qPrintable(QString("%1 %2").arg(restored[0]).arg(restored[1])));
}

void TestAcquisition::firstCloseWritesDefaults()
{
    QVERIFY(!QFile::exists("options.ini"));
    openWindow();
    // Without a settings file the interval is 0 and no sample timer runs.
    QCOMPARE(m_window->sampleTimerId(), 0);
    start();
    // Without a settings file every reading is recorded.
    feedLive(irFields(1.0f, false));
    feedLive(irFields(2.0f, false));
    QCOMPARE(liveRows(), 2);
    QVERIFY(m_window->close());
    QVERIFY(!m_dmm->actived());
    QVERIFY(!m_cable->isOpen());

    QSettings s("options.ini", QSettings::IniFormat);
    // Closing writes the defaults: Language "0", SamplePoints -1 for no limit, interval 0,
    // RecordAtTesttime off, and the geometry.
    QCOMPARE(s.value("Language").toString(), QString("0"));
    QCOMPARE(s.value("SamplePoints").toInt(), -1);
    QCOMPARE(s.value("SampleInterval").toInt(), 0);
    QCOMPARE(s.value("RecordAtTesttime").toBool(), false);
    QVERIFY(!s.value("geometry").toByteArray().isEmpty());
}

void TestAcquisition::optionsDialogAccepted()
{
    openWindow();
    // The options dialog runs modally inside trigger(), so the checks are queued to run from the
    // dialog's event loop; waitForModal hands back the dialog.
    QTimer::singleShot(0, this, [this] {
        QWidget *dlg = waitForModal();
        QVERIFY(dlg);
        QCOMPARE(dlg->windowTitle(), QString("Options"));
        auto *language = dlg->findChild<QComboBox *>("cbbLanguage");
        QCOMPARE(language->count(), 2);
        // Starting from Language "0", the combo shows Chinese, and accepting stores "zh_CN".
        QCOMPARE(language->currentText(), QString("Chinese"));
        QCOMPARE(language->itemData(1).toString(), QString("en_US"));
        auto *infinite = dlg->findChild<QCheckBox *>("cbInfinite");
        auto *points = dlg->findChild<QSpinBox *>("spinSamplePoints");
        QVERIFY(infinite->isChecked());
        // The point count is disabled while the no-limit box is ticked.
        QVERIFY(!points->isEnabled());
        infinite->setChecked(false);
        QVERIFY(points->isEnabled());
        points->setValue(25);
        dlg->findChild<QSpinBox *>("spinSampleInterval")->setValue(750);
        dlg->findChild<QCheckBox *>("cbRecordAtTesttimg")->setChecked(true);
        QTest::mouseClick(dlg->findChild<QPushButton *>("btnOK"), Qt::LeftButton);
    });
    child<QAction>("actionOptions")->trigger();
    QCOMPARE(m_window->samplePoints(), 25);
    QCOMPARE(m_window->sampleInterval(), 750);
    QVERIFY(m_window->sampleTimerId() != 0);

    QSettings s("options.ini", QSettings::IniFormat);
    QCOMPARE(s.value("Language").toString(), QString("zh_CN"));
    QCOMPARE(s.value("SamplePoints").toInt(), 25);
    QCOMPARE(s.value("SampleInterval").toInt(), 750);
    QCOMPARE(s.value("RecordAtTesttime").toBool(), true);

    // The next dialog shows what was stored.
    QTimer::singleShot(0, this, [this] {
        QWidget *dlg = waitForModal();
        QVERIFY(dlg);
        QVERIFY(!dlg->findChild<QCheckBox *>("cbInfinite")->isChecked());
        QCOMPARE(dlg->findChild<QSpinBox *>("spinSamplePoints")->value(), 25);
        QCOMPARE(dlg->findChild<QSpinBox *>("spinSampleInterval")->value(), 750);
        QVERIFY(dlg->findChild<QCheckBox *>("cbRecordAtTesttimg")->isChecked());
        dlg->findChild<QComboBox *>("cbbLanguage")->setCurrentIndex(1);
        dlg->findChild<QCheckBox *>("cbInfinite")->setChecked(true);
        QTest::mouseClick(dlg->findChild<QPushButton *>("btnOK"), Qt::LeftButton);
    });
    child<QAction>("actionOptions")->trigger();
    // Ticking the no-limit box again gives -1.
    QCOMPARE(m_window->samplePoints(), -1);
    QCOMPARE(QSettings("options.ini", QSettings::IniFormat).value("Language").toString(),
             QString("en_US"));
}

void TestAcquisition::optionsDialogEscapeKeepsOptions()
{
    QSettings("options.ini", QSettings::IniFormat).setValue("SamplePoints", 40);
    openWindow();
    // Opening the window alone does not write the settings file.
    QVERIFY(!QSettings("options.ini", QSettings::IniFormat).contains("geometry"));
    QTimer::singleShot(0, this, [this] {
        QWidget *dlg = waitForModal();
        QVERIFY(dlg);
        dlg->findChild<QSpinBox *>("spinSamplePoints")->setValue(3);
        dlg->findChild<QCheckBox *>("cbRecordAtTesttimg")->setChecked(true);
        // Escape rejects the dialog, so neither edit takes effect.
        QTest::keyClick(dlg, Qt::Key_Escape);
    });
    child<QAction>("actionOptions")->trigger();
    QCOMPARE(m_window->samplePoints(), 40);
    QCOMPARE(m_window->recordAtTesttime(), false);
    // The file is rewritten all the same, with the window's geometry.
    QSettings s("options.ini", QSettings::IniFormat);
    QCOMPARE(s.value("SamplePoints").toInt(), 40);
    // Language keeps its raw stored value "0" rather than becoming a locale name.
    QCOMPARE(s.value("Language").toString(), QString("0"));
    QVERIFY(!s.value("geometry").toByteArray().isEmpty());
}

void TestAcquisition::optionsIntervalZeroStopsTimer()
{
    QSettings("options.ini", QSettings::IniFormat).setValue("SampleInterval", 3600000);
    openWindow();
    QVERIFY(m_window->sampleTimerId() != 0);
    start();
    feedLive(irFields(1.0f));
    QCOMPARE(liveRows(), 0);

    QTimer::singleShot(0, this, [this] {
        QWidget *dlg = waitForModal();
        QVERIFY(dlg);
        QCOMPARE(dlg->findChild<QSpinBox *>("spinSampleInterval")->value(), 3600000);
        dlg->findChild<QSpinBox *>("spinSampleInterval")->setValue(0);
        QTest::mouseClick(dlg->findChild<QPushButton *>("btnOK"), Qt::LeftButton);
    });
    child<QAction>("actionOptions")->trigger();
    // An interval of 0 stops the sample timer, so every reading is recorded again.
    QCOMPARE(m_window->sampleTimerId(), 0);
    feedLive(irFields(2.0f));
    feedLive(irFields(3.0f));
    QCOMPARE(liveRows(), 2);
}

void TestAcquisition::optionsDialogShowsLimitInForce()
{
    // A limit above what the dialog can show is lowered when it is read, so
    // pressing OK without a change keeps the limit that was in force.
    QSettings("options.ini", QSettings::IniFormat).setValue("SamplePoints", 1500000000);
    // Loading logs a warning that names the key and the value read. ignoreMessage both hides that
    // warning and fails the case if it never appears.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^loadSetting: SamplePoints 1500000000"));
    openWindow();
    // The stored value is lowered to 999999999 on load, the highest the dialog can show.
    QCOMPARE(m_window->samplePoints(), 999999999);
    int shown = 0;
    QTimer::singleShot(0, this, [this, &shown] {
        QWidget *dlg = waitForModal();
        QVERIFY(dlg);
        shown = dlg->findChild<QSpinBox *>("spinSamplePoints")->value();
        QTest::mouseClick(dlg->findChild<QPushButton *>("btnOK"), Qt::LeftButton);
    });
    child<QAction>("actionOptions")->trigger();
    QCOMPARE(shown, 999999999);
    QCOMPARE(m_window->samplePoints(), 999999999);
}

// Creates the application and runs each private slot as a test case between init and cleanup.
QTEST_MAIN(TestAcquisition)
#include "tst_acquisition.moc"

// A cable lost while recording: with reconnecting off the link stops with the
// loss message; with it on the session stays open and the same cable is
// reopened when it returns. Driven end to end through virtual cables that are
// unplugged and plugged in again, with the real window offscreen.
#include "cablewatch.h"
#include "datamodel.h"
#include "journal.h"
#include "meterfields.h"
#include "meterframeencoder.h"
#include "mydmm.h"
#include "sqliteshell.h"
#include "stepwatchdog.h"
#include "templatewindow.h"
#include "virtualmetercable.h"
#include "windowfixture.h"

#include <qcustomplot.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {
// Upper bound for every QTRY wait below; the macros return as soon as their condition holds, so
// this only decides how long a failing wait takes.
constexpr int WaitMs = 10000;
// Long enough for several polls of a watch: what it would take, it would have.
constexpr int SeveralPollsMs = 3 * CableWatch::PollIntervalMs;
// Text of lblLinkState while waiting for the lost cable; the window title also gets it appended
// after " - ".
const QString LostText = QStringLiteral("Cable lost - waiting for it to return");
// Expected text of the critical message when reconnecting is off; the tests compare it with a
// "critical: " prefix through m_messages->tagged().
const QString LossMessage =
    QStringLiteral("Data communication error.The equipment may have been disconnected.");

// Builds one listing entry for the findSameCable cases: the vendor id is fixed, so rows that
// change only pid or iface show which single field breaks a match.
HIDDevInfo info(const QString &path, const QString &serial, ushort pid = 0xE429, int iface = 0)
{
    HIDDevInfo d;
    d.path = path;
    d.vendorId = 0x1A86;
    d.productId = pid;
    d.serialNumber = serial;
    d.interfaceNumber = iface;
    return d;
}
} // namespace

// Each slot gets a fresh window through init and setUpCase; m_cable, m_dmm, m_window, m_messages,
// m_liveSpy and m_dir come from the fixture and are used as it sets them up.
class TestReconnect : public WindowFixture
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void sameCable_data();
    void sameCable();

    void lossAndReturn_data();
    void lossAndReturn();
    void otherCableNotTaken_data();
    void otherCableNotTaken();
    void stopWhileWaiting_data();
    void stopWhileWaiting();
    void partFrameAtLossHoldsNothingBack();
    void optionsDialogSwitchesReconnect();

private:
    // Writes options.ini in the working directory; it must run before makeWindow, since
    // lossAndReturn checks that the window read the value (m_dmm->reconnect()).
    void writeOptions(bool reconnect);
    void makeWindow() { openWindow(); }
    void start(const QString &serial);
    // Sends one live frame carrying res and waits until exactly one more reading has been
    // signalled.
    void feedLive(float res);
    // The step under way, for the watchdog's message.
    void step(const char *what) { m_watchdog->step(what); }
    int liveRows() const { return m_window->currentLiveModel()->rowCount(QModelIndex()); }
    // Reads the y values of plot1's first graph in key order, so the list follows the order of the
    // plotted readings.
    QList<double> plotValues()
    {
        QList<double> values;
        const auto data = child<QCustomPlot>("plot1")->graph(0)->data();
        for (auto it = data->constBegin(); it != data->constEnd(); ++it)
            values << it->value;
        return values;
    }
    QString linkState() { return child<QLabel>("lblLinkState")->text(); }

    std::unique_ptr<StepWatchdog> m_watchdog;
};

// The watchdog is made before setUpCase so that a setup which blocks is also reported, under the
// step name "init".
void TestReconnect::init()
{
    // A step that blocks (a reader thread that never ends) fails with its
    // name instead of hanging until CTest kills the program.
    m_watchdog = std::make_unique<StepWatchdog>(std::chrono::seconds(60));
    step("init");
    setUpCase();
}

// Teardown runs under its own step name; the watchdog is reset only afterwards, so a blocked
// teardown is still reported.
void TestReconnect::cleanup()
{
    step("cleanup");
    tearDownCase();
    m_watchdog.reset();
}

void TestReconnect::writeOptions(bool reconnect)
{
    QFile f(QStringLiteral("options.ini"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Under [General] the key is read back by QSettings as plain "Reconnect", which is how
    // optionsDialogSwitchesReconnect reads it.
    f.write(QByteArray("[General]\nReconnect=") + (reconnect ? "true" : "false") + "\n");
}

void TestReconnect::start(const QString &serial)
{
    step("start");
    // The cable is plugged in before Start so the window finds it; assigning m_cable drops any
    // earlier cable object.
    m_cable = VirtualMeterCable::plugIn(serial);
    child<QAction>("actionStart")->trigger();
    // Start is checkable and stays checked while a session runs, so its checked state is the sign
    // that the link opened.
    QTRY_VERIFY_WITH_TIMEOUT(child<QAction>("actionStart")->isChecked(), WaitMs);
}

void TestReconnect::feedLive(float res)
{
    step("feed a live reading");
    // The count is taken first so the wait works whatever readings came before: it needs exactly
    // one new one.
    const int before = m_liveSpy->count();
    m_cable->sendSerial(MeterFrameEncoder::liveFrame(MeterFields::ir(res)));
    QTRY_COMPARE_WITH_TIMEOUT(m_liveSpy->count(), before + 1, WaitMs);
}

// ---- which listed interface is the lost cable ----

void TestReconnect::sameCable_data()
{
    // expected is the index in listing of the entry taken as the lost cable, or -1 when none is.
    QTest::addColumn<QList<HIDDevInfo>>("listing");
    QTest::addColumn<HIDDevInfo>("lost");
    QTest::addColumn<int>("expected");

    const HIDDevInfo lost = info("/dev/hidraw3", "A1");
    QTest::newRow("nothing listed") << QList<HIDDevInfo>{} << lost << -1;
    QTest::newRow("same path and serial")
        << QList<HIDDevInfo>{info("/dev/hidraw3", "A1")} << lost << 0;
    // A matching serial wins over a matching path: index 1, not the entry on the old path.
    QTest::newRow("new path, same serial")
        << QList<HIDDevInfo>{info("/dev/hidraw2", "B2"), info("/dev/hidraw7", "A1")} << lost << 1;
    QTest::newRow("old path, other serial")
        << QList<HIDDevInfo>{info("/dev/hidraw3", "B2")} << lost << -1;
    // "a1" against "A1" gives -1, so serials are compared case-sensitively.
    QTest::newRow("serial differs in case")
        << QList<HIDDevInfo>{info("/dev/hidraw3", "a1")} << lost << -1;
    QTest::newRow("other product, same serial")
        << QList<HIDDevInfo>{info("/dev/hidraw3", "A1", 0xE430)} << lost << -1;
    // The entry on the lost path but interface 1 is passed over; index 1 is the one with interface
    // 0 and the same serial.
    QTest::newRow("other interface of the cable")
        << QList<HIDDevInfo>{info("/dev/hidraw3", "A1", 0xE429, 1),
                             info("/dev/hidraw4", "A1", 0xE429, 0)}
        << lost << 1;
    QTest::newRow("serial-less cable for one with a serial")
        << QList<HIDDevInfo>{info("/dev/hidraw3", "")} << lost << -1;

    const HIDDevInfo bare = info("/dev/hidraw3", "");
    // A serial-less lost cable matches the only serial-less entry of the same product and
    // interface, here index 1, whatever its path.
    QTest::newRow("serial-less, the only one")
        << QList<HIDDevInfo>{info("/dev/hidraw5", "A1"), info("/dev/hidraw6", "")} << bare << 1;
    // Two alike: either could be another tester's.
    QTest::newRow("serial-less, two alike")
        << QList<HIDDevInfo>{info("/dev/hidraw3", ""), info("/dev/hidraw6", "")} << bare << -1;
    // The interface-1 entry does not count as a second alike, so the one on interface 0 at index 1
    // is still taken.
    QTest::newRow("serial-less, other interface beside it")
        << QList<HIDDevInfo>{info("/dev/hidraw3", "", 0xE429, 1), info("/dev/hidraw6", "")} << bare
        << 1;
}

// findSameCable is called directly, without a window or cables.
void TestReconnect::sameCable()
{
    QFETCH(QList<HIDDevInfo>, listing);
    QFETCH(HIDDevInfo, lost);
    QFETCH(int, expected);
    QCOMPARE(CableWatch::findSameCable(listing, lost), expected);
}

// ---- through the window ----

void TestReconnect::lossAndReturn_data()
{
    QTest::addColumn<bool>("reconnect");
    QTest::addColumn<int>("cycles");
    QTest::addColumn<bool>("paused");
    QTest::newRow("off: message and stop") << false << 1 << false;
    QTest::newRow("on: once") << true << 1 << false;
    QTest::newRow("on: four times") << true << 4 << false;
    // Two cycles while paused: the live model and plot must not grow, though readings still
    // arrive.
    QTest::newRow("on: paused stays paused") << true << 2 << true;
}

void TestReconnect::lossAndReturn()
{
    QFETCH(bool, reconnect);
    QFETCH(int, cycles);
    QFETCH(bool, paused);
    writeOptions(reconnect);
    makeWindow();
    const QString journal = m_dir->filePath(QStringLiteral("journal.sqlite"));
    Journal::Options journalOptions;
    journalOptions.path = journal;
    // The journal is started before Start so the session's "connected" event is recorded.
    QVERIFY(m_window->startJournal(journalOptions));
    QCOMPARE(m_dmm->reconnect(), reconnect);
    // Taken before Start, so the waiting title can be checked as this plus " - " plus LostText,
    // and the title after Stop as this again.
    const QString title = m_window->windowTitle();
    start(QStringLiteral("SER-1"));
    feedLive(1.0f);
    if (paused)
        child<QAction>("actionPause")->trigger();
    // Kept to show that reconnecting keeps the same live model instead of opening a new one.
    DataModel *const model = m_window->currentLiveModel();

    // The spies start after the first reading, so their counts cover only the losses and returns.
    QSignalSpy lost(m_dmm, &MyDMM::linkLost);
    QSignalSpy back(m_dmm, &MyDMM::reconnected);
    QSignalSpy opened(m_dmm, &MyDMM::opened);
    QSignalSpy closed(m_dmm, &MyDMM::closed);

    if (!reconnect) {
        step("unplug without reconnecting");
        m_cable->unplug();
        QTRY_COMPARE_WITH_TIMEOUT(m_messages->tagged(), QStringList{"critical: " + LossMessage},
                                  WaitMs);
        // With reconnecting off the link stops, Start is unchecked and no longer checkable, and
        // linkLost is never emitted, only the message.
        QTRY_VERIFY_WITH_TIMEOUT(!m_dmm->actived(), WaitMs);
        QVERIFY(!child<QAction>("actionStart")->isChecked());
        QVERIFY(!child<QAction>("actionStart")->isCheckable());
        // The same cable back is left alone: the user starts again.
        auto again = VirtualMeterCable::plugIn(QStringLiteral("SER-1"));
        // Several polls of the watch pass, so a wrongly taken cable would already be open.
        QTest::qWait(SeveralPollsMs);
        QVERIFY(!again->isOpen());
        QCOMPARE(lost.count(), 0);
        QCOMPARE(back.count(), 0);
        QCOMPARE(m_messages->size(), 1);
        QCOMPARE(liveRows(), 1);
        QCOMPARE(linkState(), QString());
        m_window->journal()->flush();
        // Only the connect and the loss are journalled; no return follows while the user has not
        // started again.
        QCOMPARE(SqliteShell::query(journal, QStringLiteral("SELECT kind FROM events ORDER BY id")),
                 QStringLiteral("connected\ncable-lost"));
        return;
    }

    for (int c = 0; c < cycles; ++c) {
        step("unplug");
        m_cable->unplug();
        // lost counts one per cycle, so cycle c expects c + 1 signals in all.
        QTRY_COMPARE_WITH_TIMEOUT(lost.count(), c + 1, WaitMs);
        QVERIFY(m_dmm->isWaitingForCable());
        QVERIFY(m_dmm->actived());
        QCOMPARE(linkState(), LostText);
        QCOMPARE(m_window->windowTitle(), title + " - " + LostText);
        // The session stays open: Start still reads as running and stops it.
        QVERIFY(child<QAction>("actionStart")->isChecked());

        step("plug the cable in again");
        // Each return is a new cable object; m_cable now points at it and the old one is dropped.
        m_cable = VirtualMeterCable::plugIn(QStringLiteral("SER-1"));
        QTRY_COMPARE_WITH_TIMEOUT(back.count(), c + 1, WaitMs);
        QVERIFY(m_cable->isOpen());
        QVERIFY(!m_dmm->isWaitingForCable());
        // The gap length in the text varies, so only its start is checked and the full text is
        // printed on failure.
        QVERIFY2(linkState().startsWith("Reconnected after a gap of "), qPrintable(linkState()));
        QCOMPARE(lost.count(), c + 1);
        // Each cycle sends a different value: 10, 11, 12, 13 for four cycles, so the plot shows
        // the order.
        feedLive(10.0f + float(c));
    }

    // One gap per loss, each a real span of time, and no second signal for
    // any of them while the cable stays.
    QTest::qWait(SeveralPollsMs);
    QCOMPARE(back.count(), cycles);
    for (const QList<QVariant> &args : back)
        QVERIFY(args.at(0).toLongLong() >= 0);
    // Counts opens of the last plugged cable only: 1 means it was opened once and not reopened
    // while it stayed.
    QCOMPARE(m_cable->openCount(), 1);
    QVERIFY(m_messages->isEmpty());
    // Neither the end nor the start of a session was signalled.
    QCOMPARE(opened.count(), 0);
    QCOMPARE(closed.count(), 0);
    QCOMPARE(m_window->currentLiveModel(), model);
    QCOMPARE(child<QAction>("actionPause")->isChecked(), paused);
    if (paused) {
        QCOMPARE(liveRows(), 1);
        // The plotted value is the reading times 1000: 1.0 gives 1000.0. While paused only the
        // reading before the first loss is shown.
        QCOMPARE(plotValues(), QList<double>{1000.0});
    } else {
        QList<double> expected{1000.0};
        // For four cycles this gives 1000, 10000, 11000, 12000 and 13000, with five live rows.
        for (int c = 0; c < cycles; ++c)
            expected << (10.0 + c) * 1000.0;
        QCOMPARE(liveRows(), 1 + cycles);
        QCOMPARE(plotValues(), expected);
    }
    // The panel saw every reading, paused or not.
    QTRY_VERIFY_WITH_TIMEOUT(child<QLabel>("lcdMain")->text().contains(QString::number(9 + cycles)),
                             WaitMs);

    // Stop ends the session as usual.
    child<QAction>("actionStart")->trigger();
    // Checked without waiting: Stop takes effect within the trigger.
    QVERIFY(!m_dmm->actived());
    QVERIFY(!m_cable->isOpen());
    QCOMPARE(linkState(), QString());
    QCOMPARE(m_window->windowTitle(), title);

    // The journal holds one ended session with every reading, paused or
    // not, and one loss, return and gap (its length in ms) per cycle.
    m_window->journal()->flush();
    // One row "sessions|ended|readings"; the readings count is 1 + cycles even when paused, so the
    // journal keeps paused readings.
    QCOMPARE(SqliteShell::query(journal,
                                QStringLiteral("SELECT COUNT(*), SUM(ended IS NOT NULL),"
                                               " (SELECT COUNT(*) FROM readings) FROM sessions")),
             QStringLiteral("1|1|%1").arg(1 + cycles));
    // The second column is 1 only when the detail begins with a digit; a missing detail becomes ''
    // and gives 0. Only gap events carry their length, in ms.
    QStringList events{QStringLiteral("connected|0")};
    for (int c = 0; c < cycles; ++c)
        events << QStringLiteral("cable-lost|0") << QStringLiteral("reconnected|0")
               << QStringLiteral("gap|1");
    QCOMPARE(
        SqliteShell::query(
            journal, QStringLiteral("SELECT kind, COALESCE(detail, '') GLOB '[0-9]*' FROM events"
                                    " ORDER BY id")),
        events.join(QLatin1Char('\n')));
}

void TestReconnect::otherCableNotTaken_data()
{
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("otherSerial");
    QTest::newRow("other serial") << "SER-1"
                                  << "SER-2";
    // QString() plugs in a cable without a serial.
    QTest::newRow("serial-less for one with a serial") << "SER-1" << QString();
    QTest::newRow("one with a serial for a serial-less one") << QString() << "SER-2";
}

void TestReconnect::otherCableNotTaken()
{
    QFETCH(QString, serial);
    QFETCH(QString, otherSerial);
    writeOptions(true);
    makeWindow();
    start(serial);
    feedLive(1.0f);
    QSignalSpy lost(m_dmm, &MyDMM::linkLost);
    QSignalSpy back(m_dmm, &MyDMM::reconnected);

    step("unplug");
    m_cable->unplug();
    QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, WaitMs);
    step("plug another cable in");
    // Plugged in while waiting: it must stay closed and the window must keep waiting.
    auto other = VirtualMeterCable::plugIn(otherSerial);
    QTest::qWait(SeveralPollsMs);
    QVERIFY(!other->isOpen());
    QCOMPARE(back.count(), 0);
    QVERIFY(m_dmm->isWaitingForCable());
    QCOMPARE(linkState(), LostText);

    step("plug the lost cable in");
    m_cable = VirtualMeterCable::plugIn(serial);
    QTRY_COMPARE_WITH_TIMEOUT(back.count(), 1, WaitMs);
    QVERIFY(m_cable->isOpen());
    QVERIFY(!other->isOpen());
    feedLive(2.0f);
    // The reading before the loss and the one after the return.
    QCOMPARE(liveRows(), 2);
    QVERIFY(m_messages->isEmpty());
}

void TestReconnect::stopWhileWaiting_data()
{
    // how picks the way the waiting is ended; messages is what must be shown after it.
    QTest::addColumn<QString>("how");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("Start pressed") << "start" << QStringList();
    QTest::newRow("window closed") << "close" << QStringList();
    // Switched off in the options: the loss ends the link as without it.
    QTest::newRow("reconnect switched off") << "off" << QStringList{"critical: " + LossMessage};
}

void TestReconnect::stopWhileWaiting()
{
    QFETCH(QString, how);
    QFETCH(QStringList, messages);
    writeOptions(true);
    makeWindow();
    start(QStringLiteral("SER-1"));
    feedLive(1.0f);
    QSignalSpy lost(m_dmm, &MyDMM::linkLost);
    QSignalSpy back(m_dmm, &MyDMM::reconnected);
    m_cable->unplug();
    QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, WaitMs);

    step("stop while waiting");
    if (how == "start")
        child<QAction>("actionStart")->trigger();
    else if (how == "close")
        m_window->close();
    else
        m_dmm->setReconnect(false);
    // Checked without waiting: each way of stopping ends the link within the call.
    QVERIFY(!m_dmm->actived());
    QVERIFY(!m_dmm->isWaitingForCable());
    QVERIFY(!child<QAction>("actionStart")->isChecked());
    QVERIFY(!child<QAction>("actionStart")->isCheckable());
    QCOMPARE(linkState(), QString());
    QCOMPARE(m_messages->tagged(), messages);

    step("plug the cable in after the stop");
    // The cable returning after the stop is not opened and no reconnected signal comes.
    m_cable = VirtualMeterCable::plugIn(QStringLiteral("SER-1"));
    QTest::qWait(SeveralPollsMs);
    QVERIFY(!m_cable->isOpen());
    QCOMPARE(back.count(), 0);
    QCOMPARE(liveRows(), 1);

    // The closed window is not started again.
    if (how != "close") {
        // Start opens it as a new session.
        step("start again");
        child<QAction>("actionStart")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(child<QAction>("actionStart")->isChecked(), WaitMs);
        QVERIFY(m_cable->isOpen());
        feedLive(3.0f);
        QCOMPARE(liveRows(), 2);
    }
}

void TestReconnect::partFrameAtLossHoldsNothingBack()
{
    writeOptions(true);
    makeWindow();
    start(QStringLiteral("SER-1"));
    feedLive(1.0f);
    QSignalSpy lost(m_dmm, &MyDMM::linkLost);
    QSignalSpy back(m_dmm, &MyDMM::reconnected);

    // The cable is pulled early in a frame longer than a live one: its header,
    // length field and type byte are all that arrived.
    step("send the start of a frame");
    const QByteArray live = MeterFrameEncoder::liveFrame(MeterFields::ir(6.0f));
    // The length field claims the live frame's size plus 12, so this frame is longer than a live
    // one: a 20-byte live frame would give 32.
    const int length = live.size() + 16 - 4;
    // The length goes high byte first, then low byte; with the two header bytes and the type byte
    // the partial frame is 5 bytes.
    const QByteArray start = QByteArray::fromHex("abcd") + char(length >> 8) + char(length & 0xFF) +
                             QByteArray::fromHex("03");
    m_cable->sendSerial(start);
    // Waiting for all 5 bytes to be pending proves they sit in the buffer when the cable is
    // pulled.
    QTRY_COMPARE_WITH_TIMEOUT(m_dmm->pendingBytes(), start.size(), WaitMs);
    m_cable->unplug();
    QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, WaitMs);
    m_cable = VirtualMeterCable::plugIn(QStringLiteral("SER-1"));
    QTRY_COMPARE_WITH_TIMEOUT(back.count(), 1, WaitMs);

    // The one reading after the gap is decoded at once, not held back until
    // enough bytes have come to fill the broken frame's length.
    feedLive(6.0f);
    // Only the readings 1.0 and 6.0 are plotted, and nothing is left pending, so the broken
    // frame's bytes were dropped at the return.
    QCOMPARE(plotValues(), (QList<double>{1000.0, 6000.0}));
    QCOMPARE(m_dmm->pendingBytes(), 0);
}

void TestReconnect::optionsDialogSwitchesReconnect()
{
    writeOptions(true);
    makeWindow();
    QVERIFY(m_window->reconnectOnLoss());
    // Queued before the dialog opens, so it runs inside the modal dialog's own event loop: it
    // finds the dialog, unticks the box and presses OK. A failing QVERIFY here leaves only the
    // lambda.
    QTimer::singleShot(0, this, [this] {
        QWidget *dlg = waitForModal();
        QVERIFY(dlg);
        auto *box = dlg->findChild<QCheckBox *>("cbReconnect");
        QVERIFY(box);
        QVERIFY(box->isChecked());
        box->setChecked(false);
        QTest::mouseClick(dlg->findChild<QPushButton *>("btnOK"), Qt::LeftButton);
    });
    step("options dialog");
    // trigger returns only after the dialog has closed, so the setting can be checked at once.
    child<QAction>("actionOptions")->trigger();
    QVERIFY(!m_window->reconnectOnLoss());
    QCOMPARE(QSettings("options.ini", QSettings::IniFormat).value("Reconnect").toString(),
             QString("false"));

    // The link follows at once: a loss now stops it with the message.
    start(QStringLiteral("SER-1"));
    // Made after the new start, so only this link's losses count.
    QSignalSpy lost(m_dmm, &MyDMM::linkLost);
    m_cable->unplug();
    QTRY_COMPARE_WITH_TIMEOUT(m_messages->tagged(), QStringList{"critical: " + LossMessage},
                              WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!m_dmm->actived(), WaitMs);
    // With reconnecting off no linkLost is emitted.
    QCOMPARE(lost.count(), 0);

    // And on again, from the dialog, for the next loss.
    QTimer::singleShot(0, this, [this] {
        QWidget *dlg = waitForModal();
        QVERIFY(dlg);
        auto *box = dlg->findChild<QCheckBox *>("cbReconnect");
        QVERIFY(!box->isChecked());
        box->setChecked(true);
        QTest::mouseClick(dlg->findChild<QPushButton *>("btnOK"), Qt::LeftButton);
    });
    // Switched back on before Start; this loss is waited out, so no second message joins the
    // first.
    child<QAction>("actionOptions")->trigger();
    start(QStringLiteral("SER-1"));
    m_cable->unplug();
    QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, WaitMs);
    QCOMPARE(m_messages->size(), 1);
}

// QTEST_MAIN creates the application object the window needs.
QTEST_MAIN(TestReconnect)
#include "tst_reconnect.moc"

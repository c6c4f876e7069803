// Reconnecting in the console program: with Record > " Reconnect" checked, a
// cable that leaves the device set is waited for and read again when it is
// back; unchecked, a change of the device set stops reading as before.
// Driven through virtual console cables unplugged and plugged in again.

#include "clickpanel.h"
#include "consolecablematch.h"
#include "consolemenus.h"
#include "consoletestform.h"
#include "hiddevice.h"
#include "hiddevicecontroller.h"
#include "recordarea.h"
#include "stepwatchdog.h"
#include "virtualconsolecable.h"
#include "virtualhidbus.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Upper bound in milliseconds for every QTRY_* wait; a passing test does not wait for it in full.
constexpr int kWait = 10000;
// The device set is polled often here: the tests wait on its changes.
constexpr int kPollMs = 50;
// Several polls: a change the form would act on, it would have acted on.
constexpr int kSeveralPollsMs = 10 * kPollMs;

const QByteArray kFeature = QByteArray::fromHex("00600900000300000000");
// The "19.05" frame: 20 display bytes and CR LF.
const QByteArray kFrame1905 = QByteArray::fromHex("00000000000000000000"
                                                  "06BFD7B5"
                                                  "000000000000"
                                                  "0D0A");
// QByteArray::toHex gives lowercase digits, so the text is uppercased to match the form in which
// frameDecoded carries frames.
const QString kFrame1905Text = QString::fromLatin1(kFrame1905.toHex().toUpper());
const QString kTitle = QStringLiteral("Velmor Interface Program V2.00");
// The window title shown while the form waits for a lost cable to come back; it is the normal
// title with a fixed suffix appended.
const QString kLostTitle = kTitle + QStringLiteral(" - Cable lost - waiting for it to return");

// Builds a listing entry for the vendor 0x1A86. PID and interface default to the values of the
// cables under test, so a row changes only the field it tests.
HidDeviceRecord record(const char *path, const char *product, const char *serial,
                       quint16 pid = 0xE008, int iface = 0)
{
    HidDeviceRecord r;
    r.path = path;
    r.vendorId = 0x1A86;
    r.productId = pid;
    r.product = QString::fromLatin1(product);
    r.serialNumber = QString::fromLatin1(serial);
    r.interfaceNumber = iface;
    return r;
}

} // namespace

// Lets HidDeviceRecord be stored in the QVariant-based test data columns and fetched with QFETCH.
Q_DECLARE_METATYPE(HidDeviceRecord)

class TstConsoleReconnect : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void sameCable_data();
    void sameCable();

    void menuSwitch();
    void lossAndReturn_data();
    void lossAndReturn();
    void otherDeviceChange_data();
    void otherDeviceChange();
    void otherCableNotTaken();
    void endWait_data();
    void endWait();
    void burstCutByLossIsDropped();

private:
    // A form with reconnecting as given, connected to a cable with `serial`.
    void connectForm(bool reconnect, const QString &serial);
    void feedFrame();
    // Records the name of the current step with the watchdog, so a step that blocks is reported by
    // name.
    void step(const char *what) { m_watchdog->step(what); }

    // Built by connectForm for each test and destroyed in cleanup, so every test starts with a
    // fresh form, cable and spy.
    std::unique_ptr<ConsoleTestForm> m_form;
    std::shared_ptr<VirtualConsoleCable> m_cable;
    // Watches m_form and counts every frame it decodes; feedFrame reads it to check for exactly
    // one new frame.
    std::unique_ptr<QSignalSpy> m_decoded;
    std::unique_ptr<StepWatchdog> m_watchdog;
};

// A new watchdog is made for each test, so its 60 seconds count from the start of that test.
void TstConsoleReconnect::init()
{
    // A step that blocks (a reader thread that never ends) fails with its
    // name instead of hanging until CTest kills the program.
    m_watchdog = std::make_unique<StepWatchdog>(std::chrono::seconds(60));
    step("init");
}

// The spy is released before the form it watches and the form before the cable. Devices are then
// detached from the bus, and the watchdog is reset last so that the teardown still runs under it.
void TstConsoleReconnect::cleanup()
{
    step("cleanup");
    m_decoded.reset();
    m_form.reset();
    m_cable.reset();
    VirtualHidBus::instance().detachAll();
    m_watchdog.reset();
}

// The cable is plugged in before the form is made, because the form builds its device list while
// it is constructed.
void TstConsoleReconnect::connectForm(bool reconnect, const QString &serial)
{
    step("connect");
    m_cable = VirtualConsoleCable::plugIn(QStringLiteral("USB to Serial"), serial);
    m_form = std::make_unique<ConsoleTestForm>();
    // The short poll interval has to be set before anything is unplugged, so that the form notices
    // device-set changes within a few tens of milliseconds.
    m_form->HidCtl->setPollInterval(kPollMs);
    m_form->setReconnect(reconnect);
    m_decoded = std::make_unique<QSignalSpy>(m_form.get(), &TFrmTest::frameDecoded);
    // A cable with a serial number is listed with it and not picked by the
    // form's own choice: pick it as a user would.
    for (int i = 0; i < m_form->DevListBox->count(); ++i) {
        auto *device = qobject_cast<HidDevice *>(
            m_form->DevListBox->item(i)->data(Qt::UserRole).value<QObject *>());
        if (device && device->path() == m_cable->path())
            m_form->DevListBox->setCurrentRow(i);
    }
    m_form->Panel2Click();
    QVERIFY(m_form->isConnected());
    QVERIFY(m_form->currentDevice() && m_form->currentDevice()->isReading());
}

// Sends one whole frame and waits until exactly one more frame has been decoded and it has the
// expected text; this is the check that reading works at that point.
void TstConsoleReconnect::feedFrame()
{
    step("feed a frame");
    const int before = m_decoded->count();
    m_cable->sendSerial(kFrame1905);
    QTRY_COMPARE_WITH_TIMEOUT(m_decoded->count(), before + 1, kWait);
    QCOMPARE(m_decoded->last().at(0).toString(), kFrame1905Text);
}

// Each row gives a device listing, the record of a lost cable and the index that
// ConsoleCableMatch::find must return, with -1 for no match.
void TstConsoleReconnect::sameCable_data()
{
    QTest::addColumn<QList<HidDeviceRecord>>("listing");
    QTest::addColumn<HidDeviceRecord>("cable");
    QTest::addColumn<int>("expected");
    const HidDeviceRecord cable = record("virtual-hid:1", "USB to Serial", "S1");
    QTest::newRow("empty") << QList<HidDeviceRecord>{} << cable << -1;
    // The path is not part of the match: the same product and serial at a new path are found at
    // index 1, and the Mouse entry is passed over.
    QTest::newRow("new path") << QList<HidDeviceRecord>{record("virtual-hid:2", "Mouse", ""),
                                                        record("virtual-hid:3", "USB to Serial",
                                                               "S1")}
                              << cable << 1;
    // Serial number, product name, product ID and interface must all be equal to the lost cable's,
    // as the next four rows show, so the same path alone is not enough.
    QTest::newRow("old path, other serial")
        << QList<HidDeviceRecord>{record("virtual-hid:1", "USB to Serial", "S2")} << cable << -1;
    QTest::newRow("same serial, other product name")
        << QList<HidDeviceRecord>{record("virtual-hid:1", "USB Serial", "S1")} << cable << -1;
    QTest::newRow("same serial, other product id")
        << QList<HidDeviceRecord>{record("virtual-hid:1", "USB to Serial", "S1", 0xE009)} << cable
        << -1;
    QTest::newRow("same serial, other interface")
        << QList<HidDeviceRecord>{record("virtual-hid:1", "USB to Serial", "S1", 0xE008, 1)}
        << cable << -1;
    const HidDeviceRecord bare = record("virtual-hid:1", "USB to Serial", "");
    // A cable without a serial is matched to a serial-less entry with the same identity only when
    // exactly one such entry exists; the entry with serial S1 at index 0 does not count.
    QTest::newRow("serial-less, the only one")
        << QList<HidDeviceRecord>{record("virtual-hid:4", "USB to Serial", "S1"),
                                  record("virtual-hid:5", "USB to Serial", "")}
        << bare << 1;
    // Two serial-less entries that look the same cannot be told apart, so neither is taken.
    QTest::newRow("serial-less, two alike")
        << QList<HidDeviceRecord>{record("virtual-hid:4", "USB to Serial", ""),
                                  record("virtual-hid:5", "USB to Serial", "")}
        << bare << -1;
}

void TstConsoleReconnect::sameCable()
{
    QFETCH(QList<HidDeviceRecord>, listing);
    QFETCH(HidDeviceRecord, cable);
    QFETCH(int, expected);
    QCOMPARE(ConsoleCableMatch::find(listing, cable), expected);
}

// The menu item and the form's setting are kept in step both ways: triggering the item turns the
// setting on, and setReconnect(false) unchecks the item.
void TstConsoleReconnect::menuSwitch()
{
    ConsoleTestForm form;
    QAction *item = form.Record->menus()->reconnectAction;
    QCOMPARE(item->text(), QStringLiteral(" Reconnect"));
    QCOMPARE(item->objectName(), QStringLiteral("Reconnect"));
    QVERIFY(item->isCheckable());
    QVERIFY(form.RecordMenu->actions().contains(item));
    // Off at start; the item and the form agree either way it is set.
    QVERIFY(!item->isChecked());
    QVERIFY(!form.reconnect());
    item->trigger();
    QVERIFY(form.reconnect());
    form.setReconnect(false);
    QVERIFY(!item->isChecked());
}

void TstConsoleReconnect::lossAndReturn_data()
{
    QTest::addColumn<bool>("reconnect");
    QTest::addColumn<int>("cycles");
    QTest::newRow("off: reading stops") << false << 1;
    QTest::newRow("on: once") << true << 1;
    QTest::newRow("on: three times") << true << 3;
}

// Unplugs and replugs the cable for the given number of cycles, checking the link state and the
// window title each time.
void TstConsoleReconnect::lossAndReturn()
{
    QFETCH(bool, reconnect);
    QFETCH(int, cycles);
    connectForm(reconnect, QStringLiteral("S1"));
    feedFrame();
    QSignalSpy lost(m_form.get(), &TFrmTest::linkLost);
    QSignalSpy back(m_form.get(), &TFrmTest::reconnected);

    if (!reconnect) {
        step("unplug without reconnecting");
        QPointer<HidDevice> connected = m_form->currentDevice();
        // With reconnecting off the loss is treated like any other device change: the device
        // object is released and no linkLost is emitted.
        VirtualHidBus::instance().detach(m_cable->path());
        QTRY_VERIFY_WITH_TIMEOUT(connected.isNull(), kWait);
        auto again =
            VirtualConsoleCable::plugIn(QStringLiteral("USB to Serial"), QStringLiteral("S1"));
        // Several polls pass before checking, so a cable that was going to be reopened would have
        // been opened by now.
        QTest::qWait(kSeveralPollsMs);
        // As before: nothing reads, the panel still offers DISCONNECT.
        QVERIFY(again->featureReports().isEmpty());
        QVERIFY(!again->isOpen());
        QCOMPARE(m_form->Panel2->text(), QStringLiteral("DISCONNECT"));
        QCOMPARE(lost.count(), 0);
        QCOMPARE(m_form->windowTitle(), kTitle);
        return;
    }

    for (int c = 0; c < cycles; ++c) {
        step("unplug");
        VirtualHidBus::instance().detach(m_cable->path());
        // During the wait the form still counts as connected and offers DISCONNECT; only the title
        // and isWaitingForCable show that the cable is gone.
        QTRY_COMPARE_WITH_TIMEOUT(lost.count(), c + 1, kWait);
        QVERIFY(m_form->isWaitingForCable());
        QVERIFY(m_form->isConnected());
        QCOMPARE(m_form->Panel2->text(), QStringLiteral("DISCONNECT"));
        QCOMPARE(m_form->windowTitle(), kLostTitle);

        step("plug the cable in again");
        // The replug creates a new cable object, so its list of set-up reports holds only the
        // reports sent after this plug-in.
        m_cable =
            VirtualConsoleCable::plugIn(QStringLiteral("USB to Serial"), QStringLiteral("S1"));
        QTRY_COMPARE_WITH_TIMEOUT(back.count(), c + 1, kWait);
        // The replugged cable gets its serial set-up again.
        QCOMPARE(m_cable->featureReports(), QList<QByteArray>{kFeature});
        QCOMPARE(m_cable->configuredBitRate(), 2400);
        QCOMPARE(m_form->windowTitle(), kTitle);
        QVERIFY(!m_form->isWaitingForCable());
        feedFrame();
    }
    QTest::qWait(kSeveralPollsMs);
    QCOMPARE(lost.count(), cycles);
    QCOMPARE(back.count(), cycles);
    // Only the sign of the first reconnected argument is checked, not its value.
    for (const QList<QVariant> &args : back)
        QVERIFY(args.at(0).toLongLong() >= 0);
    // One frame from the first feedFrame and one from each cycle.
    QCOMPARE(m_decoded->count(), 1 + cycles);
    QVERIFY(m_form->messages.isEmpty());

    // DISCONNECT then ends the link as usual.
    m_form->Panel2Click();
    QVERIFY(!m_form->isConnected());
    QVERIFY(!m_form->currentDevice()->isReading());
}

void TstConsoleReconnect::otherDeviceChange_data()
{
    QTest::addColumn<bool>("reconnect");
    QTest::newRow("off: reading stops") << false;
    QTest::newRow("on: reading goes on") << true;
}

// A device that is not the cable joins the set, and the list is rebuilt in either mode; the link
// is never reported as lost.
void TstConsoleReconnect::otherDeviceChange()
{
    QFETCH(bool, reconnect);
    connectForm(reconnect, QStringLiteral("S1"));
    QSignalSpy lost(m_form.get(), &TFrmTest::linkLost);
    QPointer<HidDevice> connected = m_form->currentDevice();

    step("plug another device in");
    auto mouse = VirtualConsoleCable::plugIn(QStringLiteral("Some Mouse"));
    // The list is rebuilt: the old device object goes.
    QTRY_VERIFY_WITH_TIMEOUT(connected.isNull(), kWait);
    QCOMPARE(lost.count(), 0);
    // With reconnecting off the rebuild stops reading and closes the cable.
    if (!reconnect) {
        QVERIFY(!m_cable->isOpen());
        return;
    }
    // With reconnecting on the form is reading again from the same cable's path, and the new
    // device receives no set-up report.
    QVERIFY(m_form->currentDevice() && m_form->currentDevice()->isReading());
    QCOMPARE(m_form->currentDevice()->path(), m_cable->path());
    QVERIFY(mouse->featureReports().isEmpty());
    feedFrame();
    QCOMPARE(m_form->windowTitle(), kTitle);
}

void TstConsoleReconnect::otherCableNotTaken()
{
    connectForm(true, QStringLiteral("S1"));
    QSignalSpy lost(m_form.get(), &TFrmTest::linkLost);
    QSignalSpy back(m_form.get(), &TFrmTest::reconnected);
    VirtualHidBus::instance().detach(m_cable->path());
    QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, kWait);

    step("plug other cables in");
    // Neither cable matches the lost one: S2 has a different serial, and the lost cable had serial
    // S1 while this one has none.
    auto other = VirtualConsoleCable::plugIn(QStringLiteral("USB to Serial"), QStringLiteral("S2"));
    auto bare = VirtualConsoleCable::plugIn(QStringLiteral("USB to Serial"));
    QTest::qWait(kSeveralPollsMs);
    QCOMPARE(back.count(), 0);
    QVERIFY(m_form->isWaitingForCable());
    QVERIFY(other->featureReports().isEmpty() && !other->isOpen());
    QVERIFY(bare->featureReports().isEmpty() && !bare->isOpen());

    step("plug the lost cable in");
    // A cable with the lost cable's product and serial is matched even though its object and path
    // are new.
    m_cable = VirtualConsoleCable::plugIn(QStringLiteral("USB to Serial"), QStringLiteral("S1"));
    QTRY_COMPARE_WITH_TIMEOUT(back.count(), 1, kWait);
    QCOMPARE(m_form->currentDevice()->path(), m_cable->path());
    QVERIFY(!other->isOpen());
    QVERIFY(!bare->isOpen());
}

void TstConsoleReconnect::endWait_data()
{
    QTest::addColumn<bool>("switchOff");
    QTest::newRow("DISCONNECT clicked") << false;
    QTest::newRow("Reconnect unchecked") << true;
}

// The two rows end the wait in different ways, and both must leave the form idle and deaf to the
// cable when it comes back.
void TstConsoleReconnect::endWait()
{
    QFETCH(bool, switchOff);
    connectForm(true, QStringLiteral("S1"));
    QSignalSpy lost(m_form.get(), &TFrmTest::linkLost);
    QSignalSpy back(m_form.get(), &TFrmTest::reconnected);
    VirtualHidBus::instance().detach(m_cable->path());
    QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, kWait);

    step("end the wait");
    // Unchecking Reconnect by triggering the menu item ends the wait as fully as clicking
    // DISCONNECT does.
    if (switchOff)
        m_form->Record->menus()->reconnectAction->trigger();
    else
        m_form->Panel2Click();
    QVERIFY(!m_form->isWaitingForCable());
    QVERIFY(!m_form->isConnected());
    QCOMPARE(m_form->Panel2->text(), QStringLiteral("CONNECT"));
    QCOMPARE(m_form->windowTitle(), kTitle);
    // With no cable there is nothing to tell the user.
    QVERIFY(m_form->messages.isEmpty());

    step("plug the cable in after the wait");
    m_cable = VirtualConsoleCable::plugIn(QStringLiteral("USB to Serial"), QStringLiteral("S1"));
    // After the wait has ended, a matching cable is not opened and gets no set-up.
    QTest::qWait(kSeveralPollsMs);
    QCOMPARE(back.count(), 0);
    QVERIFY(m_cable->featureReports().isEmpty());
    QVERIFY(!m_cable->isOpen());
}

void TstConsoleReconnect::burstCutByLossIsDropped()
{
    connectForm(true, QStringLiteral("S1"));
    QSignalSpy lost(m_form.get(), &TFrmTest::linkLost);
    QSignalSpy back(m_form.get(), &TFrmTest::reconnected);

    // The cable is pulled inside a frame: two reports of it have come.
    step("send part of a frame");
    // 14 of the 22 frame bytes are sent in two reports of 7, and no report closes the frame.
    m_cable->sendSerial(kFrame1905.left(14), 7, false);
    // 28 hex digits are the 14 bytes being assembled, which shows both reports were taken in
    // before the unplug.
    QTRY_COMPARE_WITH_TIMEOUT(m_form->Assembler.frameHex().size(), 28, kWait);
    VirtualHidBus::instance().detach(m_cable->path());
    QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, kWait);
    m_cable = VirtualConsoleCable::plugIn(QStringLiteral("USB to Serial"), QStringLiteral("S1"));
    QTRY_COMPARE_WITH_TIMEOUT(back.count(), 1, kWait);

    // The first whole frame after the gap is shown, not glued to the part.
    feedFrame();
    // Only the frame sent after the reconnect is decoded, with the exact text of kFrame1905Text,
    // so the 14 earlier bytes were thrown away and not put in front of it.
    QCOMPARE(m_decoded->count(), 1);
}

QTEST_MAIN(TstConsoleReconnect)
#include "tst_consolereconnect.moc"

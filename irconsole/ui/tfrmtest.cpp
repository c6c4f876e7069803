/*
 * Builds the main window and manages the connection to the USB cable. The HID controller reports
 * device changes, which rebuild the hidden device list and reselect the cable. The CONNECT panel
 * toggles the hidden USB button, whose checked state is the connection flag. It also sends the
 * feature report and attaches the data callback that feeds reports to the frame assembler. A 100
 * ms timer drops the connection when the assembler reports too long a silence; connection changes
 * open and close a journal session when a journal is set.
 */
#include "tfrmtest.h"

#include "clickpanel.h"
#include "hiddevice.h"
#include "hiddevicecontroller.h"
#include "journal.h"
#include "lcdpanel.h"
#include "tfrmtestlayout.h"

#include <QApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QListWidget>
#include <QLocale>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>

namespace {

// Only a device whose list text equals this name exactly is picked as the cable when the list is
// rebuilt.
const QString kCableName = QStringLiteral("USB to Serial");
const QString kConnect = QStringLiteral("CONNECT");
const QString kDisconnect = QStringLiteral("DISCONNECT");

// Two uppercase hex digits of the low byte: 10 gives "0A", 0x1FF gives "FF".
QString hex2(unsigned value)
{
    return QStringLiteral("%1").arg(value & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

// Four uppercase hex digits of the low 16 bits, zero-padded: 0x45 gives "0045".
QString hex4(unsigned value)
{
    return QString::number(value & 0xFFFF, 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

} // namespace

TFrmTest::TFrmTest(QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                              Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("FrmTest"));
    setWindowTitle(QStringLiteral("Velmor Interface Program V2.00"));
    m_baseTitle = windowTitle();
    functionText = ConsoleFrameDecoder::initialFunction();
    decimalSeparator = QLocale::system().decimalPoint();

    // The form's places must exist before the record area is built into them.
    createForm();
    createRecordArea();

    // The form is not resizable and starts centred on the desktop.
    adjustSize();
    setFixedSize(sizeHint());
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    ConTimer = new QTimer(this);
    ConTimer->setObjectName(QStringLiteral("ConTimer"));
    // The watchdog ticks every 100 ms; ConTimerTimer acts only on every third tick.
    ConTimer->setInterval(100);
    connect(ConTimer, &QTimer::timeout, this, &TFrmTest::ConTimerTimer);
    ConTimer->start();

    HidCtl = new HidDeviceController(this);
    HidCtl->setObjectName(QStringLiteral("HidCtl"));
    // All controller signals are connected before start, so the first device report reaches
    // HidCtlDeviceChange.
    connect(HidCtl, &HidDeviceController::deviceChange, this, &TFrmTest::HidCtlDeviceChange);
    connect(HidCtl, &HidDeviceController::arrival, this, &TFrmTest::HidCtlArrival);
    connect(HidCtl, &HidDeviceController::removal, this, &TFrmTest::HidCtlRemoval);
    connect(HidCtl, &HidDeviceController::deviceDataError, this, &TFrmTest::HidCtlDeviceDataError);
    HidCtl->start(); // reports the device set once
}

TFrmTest::~TFrmTest()
{
    // Stop every reader thread before the form's state goes away.
    delete HidCtl;
    HidCtl = nullptr;
}

void TFrmTest::createForm()
{
    FileMenu = menuBar()->addMenu(QStringLiteral("File"));
    FileMenu->setObjectName(QStringLiteral("File1"));
    RecordMenu = menuBar()->addMenu(QStringLiteral("Record"));
    RecordMenu->setObjectName(QStringLiteral("Record1"));

    ClientArea = new QScrollArea(this);
    ClientArea->setObjectName(QStringLiteral("ClientArea"));
    ClientArea->setFrameShape(QFrame::NoFrame);
    ClientArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ClientArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The vertical bar is always shown, so its width is added to keep the full client width for
    // the content, with no horizontal scrolling.
    const int scrollBar = ClientArea->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    ClientArea->setFixedSize(FrmLayout::kClientWidth + scrollBar, FrmLayout::kClientHeight);
    setCentralWidget(ClientArea);

    ClientContent = new QWidget;
    ClientContent->setObjectName(QStringLiteral("ClientContent"));
    ClientContent->setFixedSize(FrmLayout::kClientWidth, FrmLayout::kContentHeight);
    QPalette grey = ClientContent->palette();
    grey.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0)); // the form's grey
    ClientContent->setPalette(grey);
    ClientContent->setAutoFillBackground(true);
    ClientArea->setWidget(ClientContent);

    Panel2 = new ClickPanel(kConnect, ClientContent);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setGeometry(FrmLayout::connectPanel());
    connect(Panel2, &ClickPanel::clicked, this, &TFrmTest::Panel2Click);

    Panel3 = new ClickPanel(QStringLiteral("EXIT"), ClientContent);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setGeometry(FrmLayout::exitPanel());
    connect(Panel3, &ClickPanel::clicked, this, &TFrmTest::Panel3Click);

    Panel4 = new LcdPanel(ClientContent);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->setGeometry(FrmLayout::display());

    // The places are empty widgets at the layout's rectangles, for RecordArea to fill with the
    // bar, grid, chart and chart bar.
    auto place = [this](const char *name, const QRect &geometry) {
        auto *w = new QWidget(ClientContent);
        w->setObjectName(QLatin1String(name));
        w->setGeometry(geometry);
        return w;
    };
    RecordBarArea = place("RecordBarArea", FrmLayout::recordBar());
    GridArea = place("GridArea", FrmLayout::grid());
    ChartArea = place("ChartArea", FrmLayout::chart());
    ChartBarArea = place("ChartBarArea", FrmLayout::chartBar());

    // These three are never shown. The device list's selection marks the cable, the history keeps
    // the event log, and USBCon's checked state is the connection flag.
    DevListBox = new QListWidget(ClientContent);
    DevListBox->setObjectName(QStringLiteral("DevListBox"));
    DevListBox->setSelectionMode(QAbstractItemView::SingleSelection);
    DevListBox->hide();

    HistoryListBox = new QListWidget(ClientContent);
    HistoryListBox->setObjectName(QStringLiteral("HistoryListBox"));
    HistoryListBox->hide();

    USBCon = new QPushButton(QStringLiteral("USB"), ClientContent);
    USBCon->setObjectName(QStringLiteral("USBCon"));
    USBCon->setCheckable(true);
    USBCon->hide();
}

void TFrmTest::showInformation(const QString &text)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("Information"), text, QMessageBox::Ok,
                    this);
    box.exec();
}

void TFrmTest::message(const QString &text)
{
    // Listeners get the text before the modal box blocks.
    emit messageShown(text);
    showInformation(text);
}

void TFrmTest::quitApplication()
{
    QCoreApplication::quit();
}

void TFrmTest::addHistory(const QString &entry)
{
    // The list is never shown; keep it from growing without bound.
    while (HistoryListBox->count() >= kMaxHistoryEntries)
        delete HistoryListBox->takeItem(0);
    // The loop above drops the oldest entries first, so after the add the list holds at most
    // kMaxHistoryEntries entries (when that is at least one).
    HistoryListBox->addItem(entry);
    HistoryListBox->setCurrentRow(HistoryListBox->count() - 1);
}

bool TFrmTest::isConnected() const
{
    return USBCon->isChecked();
}

void TFrmTest::setJournal(Journal *journal)
{
    m_journal = journal;
}

void TFrmTest::setUsbConDown(bool down)
{
    USBCon->setChecked(down);
    // A journal session changes only when the new state differs from whether one is open. Repeated
    // calls with the same state leave the journal alone.
    if (!m_journal || down == m_journal->sessionOpen())
        return;
    if (!down) {
        m_journal->endSession();
        return;
    }
    JournalSession session;
    session.program = QStringLiteral("irconsole");
    session.model = QStringLiteral("TRV9");
    session.version = QCoreApplication::applicationVersion();
    // The cable path and serial are recorded only when a device is selected.
    if (HidDevice *device = selectedDevice()) {
        session.cablePath = QString::fromUtf8(device->path());
        session.cableSerial = device->serialNumber();
    }
    m_journal->beginSession(session);
    m_journal->record(JournalEvent::Connected);
}

HidDevice *TFrmTest::currentDevice() const
{
    return m_currentDevice.data();
}

HidDevice *TFrmTest::selectedDevice() const
{
    const QList<QListWidgetItem *> items = DevListBox->selectedItems();
    // The device pointer lives in the item's UserRole as a QObject. qobject_cast yields nullptr if
    // it is not a HidDevice.
    if (items.isEmpty())
        return nullptr;
    return qobject_cast<HidDevice *>(items.first()->data(Qt::UserRole).value<QObject *>());
}

QByteArray TFrmTest::featureReport()
{
    // Report ID 0, 2400 bit/s low byte first, serial format byte 3.
    static const char bytes[10] = {0x00, 0x60, 0x09, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00};
    return QByteArray(bytes, sizeof bytes);
}

QString TFrmTest::DescribeDevice(const HidDevice *device)
{
    if (!device)
        return QString();
    QString text = device->productName();
    // A device without a product name is shown by its ids, for example "Device VID=12AB PID=0001".
    // A serial, when present, is appended.
    if (text.isEmpty())
        text = QStringLiteral("Device VID=%1 PID=%2")
                   .arg(hex4(device->vendorId()), hex4(device->productId()));
    if (!device->serialNumber().isEmpty())
        text += QStringLiteral(" (Serial=%1)").arg(device->serialNumber());
    return text;
}

// --- controller events ---

void TFrmTest::HidCtlDeviceChange()
{
    // Read on from the connected cable once the list is rebuilt.
    const bool resume = m_reconnect && m_haveCable && isConnected();
    // Resume was decided before this call, while the flag and cable state still describe the old
    // list. The call detaches the reader from the selected device before the rebuild.
    ReadBtnClick(); // stop reading from the current device
    // Every device checked out for the old list is checked back in before the items are cleared.
    for (int i = 0; i < DevListBox->count(); ++i) {
        auto *device =
            qobject_cast<HidDevice *>(DevListBox->item(i)->data(Qt::UserRole).value<QObject *>());
        HidCtl->checkIn(device);
    }
    DevListBox->clear();
    HidCtl->enumerate(
        [this](HidDevice *device, int index) { return HidCtlEnumerate(device, index); });
    DevListBox->clearSelection();
    DevListBox->setCurrentRow(-1);
    // The search runs from the end, so with several matches the last one is selected; with none,
    // nothing is selected.
    for (int i = DevListBox->count() - 1; i >= 0; --i) {
        if (DevListBox->item(i)->text() == kCableName) {
            DevListBox->setCurrentRow(i);
            DevListBox->item(i)->setSelected(true);
            break;
        }
    }
    if (resume)
        resumeCable();
}

bool TFrmTest::HidCtlEnumerate(HidDevice *device, int index)
{
    auto *item = new QListWidgetItem(DescribeDevice(device));
    // Each listed device is checked out from the controller and kept in its item until the next
    // device change checks it back in.
    HidDevice *checkedOut = HidCtl->checkOutByIndex(index);
    item->setData(Qt::UserRole, QVariant::fromValue(static_cast<QObject *>(checkedOut)));
    DevListBox->addItem(item);
    return true;
}

void TFrmTest::HidCtlArrival(HidDevice *device)
{
    addHistory(QStringLiteral("Arrival of ") + DescribeDevice(device));
}

void TFrmTest::HidCtlRemoval(HidDevice *device)
{
    addHistory(QStringLiteral("Removal of ") + DescribeDevice(device));
}

void TFrmTest::HidCtlDeviceDataError(HidDevice *, int error, const QString &message)
{
    // The error code is shown in uppercase hex, for example 31 gives "1F".
    addHistory(QStringLiteral("READ ERROR: %1 (%2)")
                   .arg(message)
                   .arg(QString::number(static_cast<uint>(error), 16).toUpper()));
}

// --- connecting ---

void TFrmTest::attachReader(HidDevice *device)
{
    // Reports from the device go to ReadPell; detachReader clears this callback.
    device->setOnData([this](HidDevice *d, quint8 reportId, const QByteArray &data) {
        ReadPell(d, reportId, data);
    });
}

void TFrmTest::detachReader(HidDevice *device)
{
    if (device)
        device->setOnData(nullptr);
}

void TFrmTest::ReadBtnClick()
{
    // Without a selected device, nothing changes, including the current device.
    HidDevice *device = selectedDevice();
    if (!device)
        return;
    m_currentDevice = device;
    detachReader(device);
}

void TFrmTest::SetFeatureClick()
{
    HidDevice *device = selectedDevice();
    if (!device) {
        message(QStringLiteral(
            "USB interface cable is not securely connected, please check and re-try."));
        // Without a device, the connection flag is dropped and no report is sent.
        setUsbConDown(false);
        return;
    }
    m_currentDevice = device;
    const QByteArray report = featureReport();
    const bool sent = device->setFeature(report);
    QString entry;
    // Each sent byte is logged as two hex digits and a space, whether or not the send succeeded.
    for (const char b : report)
        entry += hex2(static_cast<unsigned char>(b)) + QLatin1Char(' ');
    addHistory(entry);
    if (!sent)
        addHistory(QStringLiteral("SET FEATURE FAILED: ") + device->lastError());
}

void TFrmTest::USBConClick()
{
    // The flag is toggled first; the steps below read it to decide whether to attach or detach.
    setUsbConDown(!USBCon->isChecked());
    ReadBtnClick();
    SetFeatureClick();
    // The silence count restarts, so the watchdog measures silence from this point.
    Assembler.resetSilentReports();
    if (HidDevice *device = selectedDevice()) {
        m_currentDevice = device;
        // A device without read-write access cannot stay connected, so the flag is dropped.
        // Otherwise a connected device gets the reader and is kept as the cable for resuming.
        if (!device->hasReadWriteAccess())
            setUsbConDown(false);
        else if (USBCon->isChecked()) {
            attachReader(device);
            m_cable = device->record();
            m_haveCable = true;
        } else
            detachReader(device);
    }
    Panel2->setFontColor(Qt::black);
    Panel2->setText(USBCon->isChecked() ? kDisconnect : kConnect);
}

void TFrmTest::Panel2Click()
{
    // While a cable is awaited, a click only ends the wait.
    if (m_waitingForCable) {
        endWait();
        return;
    }
    if (Panel2->text() != kConnect) {
        // A non-CONNECT caption is reset in black before USBConClick sets the caption for the new
        // state.
        Panel2->setFontColor(Qt::black);
        Panel2->setText(kConnect);
    }
    USBConClick();
}

void TFrmTest::Panel3Click()
{
    quitApplication();
}

// --- frame capture ---

void TFrmTest::ReadPell(HidDevice *, quint8 reportId, const QByteArray &data)
{
    // The text of every report is kept, even one that completes no frame. ShowDataTrv runs only
    // when the assembler returns a whole frame.
    lastReportText = ConsoleFrameAssembler::reportText(reportId, data);
    if (const std::optional<QString> frame = Assembler.addReport(data))
        ShowDataTrv(*frame);
}

// --- watchdog ---

void TFrmTest::ConTimerTimer()
{
    // Phases 0 and 1 only count. The check runs on phase 2 and sets the phase back to 0, so it
    // runs every 300 ms.
    if (watchdogPhase != 2) {
        ++watchdogPhase;
        return;
    }
    // On too long a silence, the connection is dropped and logged to the journal. The reader is
    // then detached and the user is asked to check the meter.
    if (Assembler.isSilenceTooLong()) {
        Assembler.resetSilentReports();
        if (m_journal)
            m_journal->record(JournalEvent::CableLost);
        setUsbConDown(false);
        detachReader(m_currentDevice.data());
        message(QStringLiteral(
            "USB interface cable is securely connected, please check if the meter is ready."));
        // A yellow CONNECT caption marks a connection lost to silence rather than ended by the
        // user.
        if (Panel2->text() == kDisconnect) {
            Panel2->setFontColor(Qt::yellow);
            Panel2->setText(kConnect);
        }
    }
    LcdState state = Panel4->state();
    // Each check pass turns CONok off and CONokN on, whether the cable was silent or not.
    state.setLit(QStringLiteral("CONok"), false);
    state.setLit(QStringLiteral("CONokN"), true);
    Panel4->setState(state);
    watchdogPhase = 0;
}

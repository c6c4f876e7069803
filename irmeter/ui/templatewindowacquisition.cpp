/*
 * Connects the window to the meter controller, opens a chosen USB cable and routes each incoming
 * reading. Live readings go to the panel, the live table and plot, the journal and the publisher.
 * Stored readings go to the journal, the stored page and the publisher. Panel updates and plot
 * views are only marked as pending here and left to the next frame through scheduleFrame. Sampling
 * depends on pause state, a point limit, timer ticks that set m_sampleDue, and the page in front.
 * Link status is merged with the publishing status and shown in a label, its tool tip and the
 * window title.
 */
#include "templatewindow.h"

#include "appstartup.h"
#include "datamodel.h"
#include "dialoghooks.h"
#include "hiddevice.h"
#include "hidrawprobe.h"
#include "irmeterlogging.h"
#include "mydmm.h"
#include "readingfields.h"
#include "testreportpage.h"
#include "ui_templatewindow.h"
#include "utils.h"
#include "windowpublishing.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QTimerEvent>

namespace {
// USB vendor and product identifiers of the cable; only HID devices matching both are listed or
// probed.
constexpr ushort CableVendorId = 0x1A86;
constexpr ushort CableProductId = 0xE429;

// True for the contiguous range from dmIR to dmRES, so every mode handled elsewhere must lie
// between those two enum values.
bool isKnownMode(int mode)
{
    return mode >= DMMData::dmIR && mode <= DMMData::dmRES;
}
} // namespace

// Every stored-mode button shares one slot, which reads the mode from the sender's StoredMode
// property.
void TemplateWindow::initConnection()
{
    connect(m_dmm, &MyDMM::updateLiveData, this, &TemplateWindow::updateLiveData);
    connect(m_dmm, &MyDMM::communicationTimeout, this, &TemplateWindow::communicationTimeout);
    connect(m_dmm, &MyDMM::opened, this, &TemplateWindow::dmmOpened);
    connect(m_dmm, &MyDMM::closed, this, &TemplateWindow::dmmClosed);
    connect(m_dmm, &MyDMM::updateStoreData, this, &TemplateWindow::updateStoreData);
    connect(m_dmm, &MyDMM::linkLost, this, &TemplateWindow::dmmLinkLost);
    connect(m_dmm, &MyDMM::reconnected, this, &TemplateWindow::dmmReconnected);

    const QPushButton *buttons[] = {ui->btnStoredIR,   ui->btnStoredPI,   ui->btnStoredTime,
                                    ui->btnStoredDAR,  ui->btnStoredCOMP, ui->btnStoredCAP,
                                    ui->btnStoredVOLT, ui->btnStoredRES};
    for (const QPushButton *button : buttons)
        connect(button, &QPushButton::clicked, this, &TemplateWindow::btnStoredModeClicked);
}

// Start toggles: while the meter is active it closes the link instead. Otherwise it asks about
// clearing a shown past session and lists matching cables. With several cables the user picks one.
// The chosen cable's serial goes on the test report before the cable is opened.
void TemplateWindow::on_actionStart_triggered()
{
    if (m_dmm->actived()) {
        m_dmm->close();
        return;
    }
    if (!confirmNewSession())
        return;

    QStringList paths;
    const QList<HIDDevInfo> devices = HIDDevice::enumerate(CableVendorId, CableProductId);
    for (const HIDDevInfo &info : devices)
        paths << info.path;
    if (paths.isEmpty()) {
        // With no cable found, the probe's explanation lines go to the log before the warning
        // dialog is shown.
        for (const QString &line : HidrawProbe().explainMissing(CableVendorId, CableProductId))
            qCWarning(irmUi).noquote() << line;
        DialogHooks::message(QMessageBox::Warning, this, QString(), tr("No valid device found."),
                             QMessageBox::Ok);
        return;
    }

    QString path = paths.first();
    if (paths.size() > 1) {
        bool ok = false;
        const QString chosen = DialogHooks::getItem(
            this, tr("Choose the Device"), QStringLiteral("Devices"), paths, 0, false, &ok);
        // Cancelling keeps the first cable: the user asked to start.
        if (ok && !chosen.isEmpty())
            path = chosen;
    }
    for (const HIDDevInfo &info : devices) {
        if (info.path == path)
            m_testReport->setCableSerial(info.serialNumber);
    }
    openDevice(path);
}

// On success the path and serial are kept and, with a journal, a session carrying them is begun
// before the Connected event, so the event belongs to that session. The devices are enumerated
// again here, so the serial stays empty if the cable vanished in between.
bool TemplateWindow::openDevice(const QString &path)
{
    if (m_dmm->open(path)) {
        m_cablePath = path;
        m_cableSerial.clear();
        for (const HIDDevInfo &info : HIDDevice::enumerate(CableVendorId, CableProductId)) {
            if (info.path == path)
                m_cableSerial = info.serialNumber;
        }
        if (m_journal) {
            JournalSession session;
            session.program = QStringLiteral("irmeter");
            session.model = g_modelCode;
            session.version = g_appVersion;
            session.cablePath = m_cablePath;
            session.cableSerial = m_cableSerial;
            m_journal->beginSession(session);
            journalEvent(JournalEvent::Connected);
        }
        return true;
    }
    DialogHooks::message(QMessageBox::Warning, this, QString(), tr("Failed to open device."),
                         QMessageBox::Ok);
    return false;
}

// Clearing m_sampleDue makes the first reading after pausing or resuming wait for the next timer
// tick when an interval is set.
void TemplateWindow::on_actionPause_triggered(bool checked)
{
    m_paused = checked;
    m_sampleDue = false;
}

void TemplateWindow::dmmOpened()
{
    // A new connection may report its own loss again.
    m_linkLossReported = false;
    showLinkState(QString());
    ui->actionStart->setCheckable(true);
    ui->actionStart->setChecked(true);
}

void TemplateWindow::dmmClosed()
{
    showLinkState(QString());
    // The loss belongs to the session it ends.
    if (m_dmm->isClosingForLoss())
        journalEvent(JournalEvent::CableLost);
    if (m_journal)
        m_journal->endSession();
    ui->actionStart->setChecked(false);
    ui->actionStart->setCheckable(false);
}

void TemplateWindow::dmmLinkLost()
{
    // The session stays open: Start stays checked and stops the wait.
    journalEvent(JournalEvent::CableLost);
    showLinkState(tr("Cable lost - waiting for it to return"));
}

void TemplateWindow::dmmReconnected(qint64 gapMs)
{
    // The journal's gap event carries its length in milliseconds.
    journalEvent(JournalEvent::Reconnected);
    journalEvent(JournalEvent::Gap, QString::number(gapMs));
    // Stays until the link stops, so a gap in the readings has its reason
    // in view.
    showLinkState(tr("Reconnected after a gap of %1 s").arg(double(gapMs) / 1000.0, 0, 'f', 1));
}

// With a status the title becomes e.g. "base - Cable lost - waiting for it to return | publish
// text"; with none, the base title alone.
void TemplateWindow::showLinkState(const QString &text)
{
    m_linkText = text;
    const QString shown = linkStateText();
    m_linkState->setText(shown);
    m_linkState->setToolTip(shown);
    setWindowTitle(shown.isEmpty() ? m_baseTitle
                                   : QStringLiteral("%1 - %2").arg(m_baseTitle, shown));
}

// Joins link and publishing status with " | ", dropping whichever is empty; both empty gives an
// empty string.
QString TemplateWindow::linkStateText() const
{
    if (m_publishText.isEmpty())
        return m_linkText;
    if (m_linkText.isEmpty())
        return m_publishText;
    return QStringLiteral("%1 | %2").arg(m_linkText, m_publishText);
}

void TemplateWindow::communicationTimeout()
{
    // A lost cable can be reported by the transport and by the controller;
    // the user hears of it once per connection.
    if (m_linkLossReported)
        return;
    m_linkLossReported = true;
    DialogHooks::message(QMessageBox::Critical, this, QString(),
                         tr("Data communication error.The equipment may have been disconnected."),
                         QMessageBox::Ok);
}

// Null readings are dropped. The pending panel record is replaced on each reading, so when several
// arrive within one frame only the newest reaches the panel.
void TemplateWindow::updateLiveData(QSharedPointer<DMMData> data)
{
    if (!data)
        return;
    m_lastLiveRecord = data;
    // The panel shows the newest reading of each frame.
    m_panelPending = data;
    scheduleFrame();
    // The journal keeps every reading, also those the rules leave out, as
    // decoded: taken before the table and the plot normalise its boxes.
    JournalReading reading;
    if (m_journal)
        reading = ReadingFields::journalReading(*data, false, false);
    // recorded is set even without a journal and tells a later restore which readings the table
    // took.
    reading.recorded = recordLiveData(data);
    if (m_journal)
        m_journal->append(std::move(reading));
    m_publishing->publish(data, false);
}

// Returns true only when the reading went into the live table and plot. Checks run in order:
// pause, point limit (-1 means none), interval sampling (0 means every reading), live page in
// front, known mode.
bool TemplateWindow::recordLiveData(const QSharedPointer<DMMData> &data)
{
    if (m_paused)
        return false;
    if (m_samplePoints != -1 && m_currentLiveModel &&
        m_currentLiveModel->rowCount(QModelIndex()) >= m_samplePoints)
        return false;
    if (m_sampleInterval != 0 && !m_sampleDue)
        return false;
    // A due sample is used up here even if a later check refuses the reading, so the next reading
    // waits for the next tick.
    m_sampleDue = false;
    if (ui->tabWgTV->currentIndex() != 0)
        return false;
    // A record of no known mode has no table to go to.
    if (!isKnownMode(data->mode))
        return false;

    // The second argument is true when the plot last showed stored data; from here on the plot
    // counts as showing live data.
    changeLiveDataMode(data->mode, !m_plotShowsLive);
    m_plotShowsLive = true;

    // Voltage readings always go in. Other modes go in on every reading, or, with recording at
    // test time set, only while a test runs.
    if (data->mode == DMMData::dmVOLT || !m_recordAtTesttime || data->testing) {
        updateLiveDataToTableView(data);
        // The axes follow the new points once per frame.
        addDataToPlot(data, ui->plot1->graph(0));
        m_plotViewPending = true;
        ++m_plotPointsPending;
        scheduleFrame();
        return true;
    }
    return false;
}

void TemplateWindow::updateStoreData(QSharedPointer<DMMData> data)
{
    if (!data)
        return;
    // Stored readings of every mode are journalled, but only known modes are shown.
    const bool known = isKnownMode(data->mode);
    if (m_journal)
        m_journal->append(ReadingFields::journalReading(*data, true, known));
    if (known)
        showStoredData(data);
    m_publishing->publish(data, true);
}

void TemplateWindow::showStoredData(const QSharedPointer<DMMData> &data)
{

    // Passes true when the plot last showed live data; afterwards the plot counts as showing
    // stored data.
    changeStoredDataMode(data->mode, m_plotShowsLive);
    m_plotShowsLive = false;

    updateStoredDataToTableView(data);
    updateDataToPlot(data);

    {
        // Signals are blocked so switching to the stored page does not run the tab-change handler.
        const QSignalBlocker blocker(ui->tabWgTV);
        ui->tabWgTV->setCurrentIndex(1);
    }

    const QList<QObject *> buttons =
        Utils::getChildObject(ui->frame, {QStringLiteral("QPushButton")}, true);
    for (QObject *object : buttons) {
        auto *button = static_cast<QPushButton *>(object);
        // Only the first button whose StoredMode matches is checked, with its signals blocked so
        // no toggle handler runs.
        if (button->property("StoredMode").toInt() == int(data->mode)) {
            const QSignalBlocker blocker(button);
            button->setChecked(true);
            break;
        }
    }
}

void TemplateWindow::btnStoredModeClicked(bool checked)
{
    Q_UNUSED(checked)
    const QObject *button = sender();
    if (!button)
        return;
    const int mode = button->property("StoredMode").toInt();
    // Buttons whose StoredMode lies outside the known modes are ignored.
    if (isKnownMode(mode))
        changeStoredDataMode(static_cast<DMMData::DataMode>(mode), false);
}

void TemplateWindow::scheduleScroll(QTableView *view)
{
    // Scrolling to the last row lays the view out; it is done once per frame,
    // after the rows of that frame are in.
    if (view == ui->tv1)
        m_liveScrollPending = true;
    else
        m_storedScrollPending = true;
    scheduleFrame();
}

// Every timer event on the window, whatever its id, marks a sample as due for recordLiveData.
void TemplateWindow::timerEvent(QTimerEvent *event)
{
    Q_UNUSED(event)
    m_sampleDue = true;
}

// Sampling stops and the link closes before the settings are saved; publishing drains last.
void TemplateWindow::closeEvent(QCloseEvent *event)
{
    stopSampleTimer();
    m_dmm->close();
    saveSetting();
    // What is queued goes out (for a short, bounded time), then "offline".
    m_publishing->shutdown(WindowPublishing::DrainTimeoutMs);
    event->accept();
}

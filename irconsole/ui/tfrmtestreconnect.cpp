// Reconnecting: with Record > " Reconnect" checked, a change of the device set
// does not end the link. HidCtlDeviceChange has stopped reading and rebuilt
// the list; resumeCable() then finds the connected cable in it and reads it
// again, or, when it is gone, waits for it: the title says so, USBCon stays
// down and Panel2 keeps "DISCONNECT", and the next change that brings the
// same cable back resumes reading. Everything runs on the GUI thread.

#include "tfrmtest.h"

#include "clickpanel.h"
#include "consolecablematch.h"
#include "consolelogging.h"
#include "consolemenus.h"
#include "hiddevice.h"
#include "journal.h"
#include "recordarea.h"

#include <QAction>
#include <QDebug>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

void TFrmTest::setReconnect(bool on)
{
    m_reconnect = on;
    if (Record && Record->menus()->reconnectAction->isChecked() != on)
        Record->menus()->reconnectAction->setChecked(on);
    // Switched off while waiting: nothing will end the wait any more.
    if (!on && m_waitingForCable)
        endWait();
}

void TFrmTest::resumeCable()
{
    QList<HidDeviceRecord> listing;
    QList<HidDevice *> devices;
    for (int i = 0; i < DevListBox->count(); ++i) {
        auto *device =
            qobject_cast<HidDevice *>(DevListBox->item(i)->data(Qt::UserRole).value<QObject *>());
        devices << device;
        listing << (device ? device->record() : HidDeviceRecord());
    }
    const int row = ConsoleCableMatch::find(listing, m_cable);
    HidDevice *device = row >= 0 ? devices.at(row) : nullptr;
    if (device && device->hasReadWriteAccess()) {
        DevListBox->setCurrentRow(row);
        DevListBox->item(row)->setSelected(true);
        // A replugged cable has forgotten its serial set-up.
        SetFeatureClick();
        // A burst cut short by the change can never be finished.
        Assembler.reset();
        attachReader(device);
        m_cable = device->record();
        if (m_waitingForCable) {
            const qint64 gapMs = m_lostFor.elapsed();
            m_waitingForCable = false;
            showLinkState(QString());
            addHistory(QStringLiteral("Reconnected to %1 after %2 ms")
                           .arg(DescribeDevice(device))
                           .arg(gapMs));
            qCInfo(irmConsole) << "reconnected after" << gapMs << "ms";
            if (m_journal) {
                m_journal->record(JournalEvent::Reconnected);
                m_journal->record(JournalEvent::Gap, QString::number(gapMs));
            }
            emit reconnected(gapMs);
        }
        return;
    }
    if (device && !m_retryPending) {
        // Listed but not open yet, as a cable is until the system grants the
        // user access to it; no further change may come, so try again.
        m_retryPending = true;
        QTimer::singleShot(kReopenRetryMs, this, [this] {
            m_retryPending = false;
            if (m_waitingForCable && isConnected())
                resumeCable();
        });
    }
    if (!m_waitingForCable) {
        m_waitingForCable = true;
        m_lostFor.start();
        showLinkState(QStringLiteral("Cable lost - waiting for it to return"));
        addHistory(QStringLiteral("Waiting for ") + m_cable.product);
        qCWarning(irmConsole) << "cable lost; waiting for it to return";
        if (m_journal)
            m_journal->record(JournalEvent::CableLost);
        emit linkLost();
    }
}

void TFrmTest::endWait()
{
    m_waitingForCable = false;
    showLinkState(QString());
    setUsbConDown(false);
    Panel2->setFontColor(Qt::black);
    Panel2->setText(QStringLiteral("CONNECT"));
    addHistory(QStringLiteral("Waiting for the cable ended"));
}

void TFrmTest::showLinkState(const QString &text)
{
    setWindowTitle(text.isEmpty() ? m_baseTitle : QStringLiteral("%1 - %2").arg(m_baseTitle, text));
}

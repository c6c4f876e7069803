/*
 * Moves the window's options between saved storage, the window's fields and the Options dialog.
 * loadSetting copies the stored options into fields and applies the reconnect and MQTT ones at
 * once, and saveSetting writes the fields back together with the window layout. The dialog handler
 * fills the form from the fields, copies an accepted form back, applies the changes and then
 * saves. The sample timer is started and stopped here from m_sampleInterval.
 */
#include "templatewindow.h"

#include "appoptions.h"
#include "dlgoption.h"
#include "mydmm.h"
#include "ui_dlgoption.h"
#include "ui_templatewindow.h"

void TemplateWindow::loadSetting()
{
    const AppOptions options = AppOptions::load();
    restoreGeometry(options.geometry);
    if (!options.splitterSizes.isEmpty())
        ui->splitterMain->setSizes(options.splitterSizes);
    m_language = options.language;
    m_samplePoints = options.samplePoints;
    m_sampleInterval = options.sampleInterval;
    m_recordAtTesttime = options.recordAtTesttime;
    m_reconnect = options.reconnect;
    // The meter gets the reconnect choice straight away, not only the field.
    m_dmm->setReconnect(m_reconnect);
    m_mqttEnabled = options.mqttEnabled;
    m_mqttUrl = options.mqttUrl;
    m_mqttName = options.mqttName;
    m_mqttCredentials = options.mqttCredentials;
    m_mqttCaFile = options.mqttCaFile;
    // This needs m_publishing, so initPublishing must have run before loadSetting.
    applyPublishing();
    m_journalMaxDays = options.journalMaxDays;
    m_journalMaxMiB = options.journalMaxMiB;
}

Journal::Options TemplateWindow::journalOptions() const
{
    Journal::Options options;
    options.keepDays = m_journalMaxDays;
    // MiB to bytes: 50 gives 50 << 20 = 52,428,800. The widening to qint64 comes first because
    // 2048 << 20 no longer fits in a 32-bit int.
    options.maxBytes = qint64(m_journalMaxMiB) << 20;
    return options;
}

void TemplateWindow::saveSetting()
{
    AppOptions options;
    options.geometry = saveGeometry();
    options.splitterSizes = ui->splitterMain->sizes();
    options.language = m_language;
    options.samplePoints = m_samplePoints;
    options.sampleInterval = m_sampleInterval;
    options.recordAtTesttime = m_recordAtTesttime;
    options.reconnect = m_reconnect;
    options.mqttEnabled = m_mqttEnabled;
    options.mqttUrl = m_mqttUrl;
    options.mqttName = m_mqttName;
    options.mqttCredentials = m_mqttCredentials;
    options.mqttCaFile = m_mqttCaFile;
    options.journalMaxDays = m_journalMaxDays;
    options.journalMaxMiB = m_journalMaxMiB;
    // A failed write is logged by save() and not shown to the user.
    static_cast<void>(options.save());
}

// Stopping first keeps at most one timer running. An interval of 0 or less leaves no timer.
void TemplateWindow::startSampleTimer()
{
    stopSampleTimer();
    if (m_sampleInterval > 0) {
        m_sampleDue = false;
        // A coarse timer may fire a little early or late, which saves wake-ups.
        m_sampleTimerId = startTimer(m_sampleInterval, Qt::CoarseTimer);
    }
}

void TemplateWindow::stopSampleTimer()
{
    // A timer id of 0 means no timer is running.
    if (m_sampleTimerId != 0) {
        killTimer(m_sampleTimerId);
        m_sampleTimerId = 0;
    }
}

void TemplateWindow::on_actionOptions_triggered()
{
    DlgOption dlg(nullptr);
    dlg.setWindowTitle(tr("Options"));
    Ui::DlgOption *form = dlg.form();

    form->cbbLanguage->addItem(tr("Chinese"), QStringLiteral("zh_CN"));
    form->cbbLanguage->addItem(tr("English"), QStringLiteral("en_US"));
    // A stored language that matches no item leaves the first item shown, and accepting the dialog
    // saves that one.
    for (int i = 0; i < form->cbbLanguage->count(); ++i) {
        if (form->cbbLanguage->itemData(i).toString() == m_language) {
            form->cbbLanguage->setCurrentIndex(i);
            break;
        }
    }

    // -1 stands for an unlimited number of sample points; the count box is then disabled.
    if (m_samplePoints == -1) {
        form->cbInfinite->setChecked(true);
        form->spinSamplePoints->setEnabled(false);
    } else {
        form->spinSamplePoints->setValue(m_samplePoints);
    }
    form->spinSampleInterval->setValue(m_sampleInterval);
    form->cbRecordAtTesttimg->setChecked(m_recordAtTesttime);
    form->cbReconnect->setChecked(m_reconnect);
    form->cbMqttEnabled->setChecked(m_mqttEnabled);
    form->leMqttUrl->setText(m_mqttUrl);
    form->leMqttName->setText(m_mqttName);
    form->leMqttCredentials->setText(m_mqttCredentials);
    form->leMqttCaFile->setText(m_mqttCaFile);
    form->spinJournalMaxDays->setValue(m_journalMaxDays);
    form->spinJournalMaxMiB->setValue(m_journalMaxMiB);

    if (dlg.exec() == QDialog::Accepted) {
        m_samplePoints = form->cbInfinite->isChecked() ? -1 : form->spinSamplePoints->value();
        m_sampleInterval = form->spinSampleInterval->value();
        // The timer is restarted on every accept, so its period starts again even if the interval
        // is unchanged.
        startSampleTimer();
        m_language = form->cbbLanguage->currentData().toString();
        m_recordAtTesttime = form->cbRecordAtTesttimg->isChecked();
        m_reconnect = form->cbReconnect->isChecked();
        m_dmm->setReconnect(m_reconnect);
        m_mqttEnabled = form->cbMqttEnabled->isChecked();
        m_mqttUrl = form->leMqttUrl->text().trimmed();
        m_mqttName = form->leMqttName->text().trimmed();
        m_mqttCredentials = form->leMqttCredentials->text().trimmed();
        m_mqttCaFile = form->leMqttCaFile->text().trimmed();
        applyPublishing();
        const int days = form->spinJournalMaxDays->value();
        const int mib = form->spinJournalMaxMiB->value();
        // The journal gets new limits only when one of them changed.
        if (days != m_journalMaxDays || mib != m_journalMaxMiB) {
            m_journalMaxDays = days;
            m_journalMaxMiB = mib;
            if (m_journal)
                m_journal->setLimits(days, qint64(mib) << 20);
        }
        // The change is journaled on every accept, even when nothing was edited.
        journalEvent(JournalEvent::OptionsChanged);
    }
    // This runs on cancel too, so the window layout is saved either way.
    saveSetting();
}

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
    m_dmm->setReconnect(m_reconnect);
    m_mqttEnabled = options.mqttEnabled;
    m_mqttUrl = options.mqttUrl;
    m_mqttName = options.mqttName;
    m_mqttCredentials = options.mqttCredentials;
    m_mqttCaFile = options.mqttCaFile;
    applyPublishing();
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
    // A failed write is logged by save() and not shown to the user.
    static_cast<void>(options.save());
}

void TemplateWindow::startSampleTimer()
{
    stopSampleTimer();
    if (m_sampleInterval > 0) {
        m_sampleDue = false;
        m_sampleTimerId = startTimer(m_sampleInterval, Qt::CoarseTimer);
    }
}

void TemplateWindow::stopSampleTimer()
{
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
    for (int i = 0; i < form->cbbLanguage->count(); ++i) {
        if (form->cbbLanguage->itemData(i).toString() == m_language) {
            form->cbbLanguage->setCurrentIndex(i);
            break;
        }
    }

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

    if (dlg.exec() == QDialog::Accepted) {
        m_samplePoints = form->cbInfinite->isChecked() ? -1 : form->spinSamplePoints->value();
        m_sampleInterval = form->spinSampleInterval->value();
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
        journalEvent(JournalEvent::OptionsChanged);
    }
    saveSetting();
}

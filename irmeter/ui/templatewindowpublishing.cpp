/*
 * Connects the window to its MQTT publisher. initPublishing turns each state signal of
 * WindowPublishing into a log line and a status text, and applyPublishing hands the window's
 * current MQTT fields to the publisher. applyPublishing uses m_publishing without a check, so
 * initPublishing must run first; loadSetting and the Options dialog both call applyPublishing.
 */
#include "templatewindow.h"

#include "appoptions.h"
#include "irmeterlogging.h"
#include "windowpublishing.h"

void TemplateWindow::initPublishing()
{
    m_publishing = new WindowPublishing(this);
    // A problem shows in the tool bar and the log, never as a box per
    // reading; the readings are shown and journaled all the same.
    connect(
        m_publishing, &WindowPublishing::connected, this,
        [this](const QString &address, const QString &topic) {
            qCInfo(irmUi).noquote()
                << QStringLiteral("mqtt: connected to %1, publishing to %2").arg(address, topic);
            showPublishState(tr("MQTT: publishing to %1").arg(topic));
        });
    connect(m_publishing, &WindowPublishing::connectionLost, this, [this](const QString &reason) {
        qCWarning(irmUi).noquote()
            << QStringLiteral("mqtt: lost the broker (%1); readings are queued until it is back")
                   .arg(reason);
        showPublishState(tr("MQTT: broker lost - readings wait for it (%1)").arg(reason));
    });
    connect(m_publishing, &WindowPublishing::problem, this, [this](const QString &reason) {
        qCWarning(irmUi).noquote() << QStringLiteral("mqtt: %1").arg(reason);
        showPublishState(tr("MQTT: not publishing - %1").arg(reason));
    });
    connect(m_publishing, &WindowPublishing::stopped, this,
            [this] { showPublishState(QString()); });
}

void TemplateWindow::applyPublishing()
{
    // Only the MQTT fields are filled in; the other fields of this AppOptions keep their defaults.
    AppOptions options;
    options.mqttEnabled = m_mqttEnabled;
    options.mqttUrl = m_mqttUrl;
    options.mqttName = m_mqttName;
    options.mqttCredentials = m_mqttCredentials;
    options.mqttCaFile = m_mqttCaFile;
    m_publishing->apply(options);
}

void TemplateWindow::showPublishState(const QString &text)
{
    // The text is stored, and the status is shown again with the current link text so that it
    // picks up the new publishing text.
    m_publishText = text;
    showLinkState(m_linkText);
}

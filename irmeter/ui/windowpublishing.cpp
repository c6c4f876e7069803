#include "windowpublishing.h"

#include "appoptions.h"
#include "irmeterlogging.h"
#include "modelset.h"
#include "readingfields.h"

#include <QEventLoop>
#include <QSysInfo>
#include <QTimer>

WindowPublishing::WindowPublishing(QObject *parent)
    : QObject(parent), m_models(new ModelSet), m_fields(new ReadingFields(m_models.get()))
{
    m_retry.setSingleShot(true);
    m_retry.setInterval(RetryMs);
    connect(&m_retry, &QTimer::timeout, this, &WindowPublishing::startPublisher);
}

WindowPublishing::~WindowPublishing()
{
    // The publisher's destructor stops its network thread.
    delete m_publisher;
}

QString WindowPublishing::defaultTesterName(const QString &hostName)
{
    QString name;
    for (const QChar c : hostName) {
        const bool allowed = c != QLatin1Char('/') && c != QLatin1Char('+') &&
                             c != QLatin1Char('#') && c.unicode() >= 0x20 && c.unicode() != 0x7F;
        name += allowed ? c : QLatin1Char('_');
    }
    return name.isEmpty() ? QStringLiteral("irmeter") : name;
}

QString WindowPublishing::readingTopic() const
{
    if (!m_publisher)
        return QString();
    return m_settings.target.topic(m_settings.tester, QStringLiteral("reading"));
}

void WindowPublishing::apply(const AppOptions &options)
{
    const bool same = options.mqttEnabled == m_enabled && options.mqttUrl == m_url &&
                      options.mqttName == m_name && options.mqttCredentials == m_credentials &&
                      options.mqttCaFile == m_caFile;
    if (same)
        return;
    m_enabled = options.mqttEnabled;
    m_url = options.mqttUrl;
    m_name = options.mqttName;
    m_credentials = options.mqttCredentials;
    m_caFile = options.mqttCaFile;
    stopPublisher(DrainTimeoutMs);
    m_retry.stop();
    m_missed = 0;
    if (!m_enabled) {
        emit stopped();
        return;
    }

    // Everything that can be told from the options alone is told at once.
    MqttPublisher::Settings settings;
    QString error;
    if (!MqttTarget::parse(m_url, &settings.target, &error)) {
        m_enabled = false;
        emit problem(error);
        return;
    }
    settings.tester = m_name.isEmpty() ? defaultTesterName(QSysInfo::machineHostName()) : m_name;
    if (!MqttTarget::isTopicLevel(settings.tester)) {
        m_enabled = false;
        emit problem(QStringLiteral("the tester name '%1' cannot be a topic level (no '/', '+' or "
                                    "'#')")
                         .arg(settings.tester));
        return;
    }
    settings.caFile = m_caFile;
    if (!m_credentials.isEmpty()) {
        QString warning;
        if (!MqttCredentials::fromFile(m_credentials, &settings.credentials, &error, &warning)) {
            m_enabled = false;
            emit problem(error);
            return;
        }
        if (!warning.isEmpty())
            qCWarning(irmUi).noquote() << QStringLiteral("mqtt: %1").arg(warning);
    }
    m_settings = settings;
    startPublisher();
}

void WindowPublishing::startPublisher()
{
    if (!m_enabled || m_publisher)
        return;
    auto *publisher = new MqttPublisher(m_settings, this);
    if (!publisher->start()) {
        const QString reason = publisher->errorString();
        delete publisher;
        // Settings that cannot work do not mend by waiting.
        m_enabled = false;
        emit problem(reason);
        return;
    }
    m_publisher = publisher;
    const QString topic = readingTopic();
    connect(publisher, &MqttPublisher::connected, this,
            [this, topic] { emit connected(m_settings.target.address(), topic); });
    connect(publisher, &MqttPublisher::connectionLost, this, &WindowPublishing::connectionLost);
    connect(publisher, &MqttPublisher::queueOverflowing, this, [](int limit) {
        qCWarning(irmUi).noquote()
            << QStringLiteral("mqtt: queue full (%1 readings): dropping the oldest").arg(limit);
    });
    connect(publisher, &MqttPublisher::failed, this, &WindowPublishing::publisherFailed);
}

void WindowPublishing::publisherFailed(const QString &reason)
{
    MqttPublisher *publisher = m_publisher;
    if (!publisher || sender() != publisher)
        return;
    m_publisher = nullptr;
    publisher->close(0);
    publisher->deleteLater();
    emit problem(reason);
    if (m_enabled)
        m_retry.start();
}

void WindowPublishing::stopPublisher(int timeoutMs)
{
    MqttPublisher *publisher = m_publisher;
    if (!publisher)
        return;
    m_publisher = nullptr;
    disconnect(publisher, nullptr, this, nullptr);
    // The old publisher finishes on its own: what it holds goes out (for a
    // short time), then "offline".
    connect(publisher, &MqttPublisher::closed, publisher, [publisher] {
        qCInfo(irmUi).noquote() << QStringLiteral("mqtt: %1").arg(publisher->summary());
        publisher->deleteLater();
    });
    publisher->close(timeoutMs);
}

void WindowPublishing::publish(const QSharedPointer<DMMData> &record, bool stored)
{
    if (!m_enabled || !record)
        return;
    if (!m_publisher) {
        ++m_missed;
        return;
    }
    m_publisher->publish(ReadingFields::jsonObject(m_fields->read(record, stored)));
}

void WindowPublishing::shutdown(int timeoutMs)
{
    m_enabled = false;
    m_retry.stop();
    QPointer<MqttPublisher> publisher = m_publisher;
    if (!publisher)
        return;
    QEventLoop loop;
    // Bounded: the publisher's own limits plus a margin for "offline".
    QTimer::singleShot(timeoutMs + 2000, &loop, &QEventLoop::quit);
    connect(publisher, &MqttPublisher::closed, &loop, &QEventLoop::quit);
    stopPublisher(timeoutMs);
    if (publisher && !publisher->isClosed())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
}

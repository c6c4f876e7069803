#include "windowpublishing.h"

#include "appoptions.h"
#include "irmeterlogging.h"
#include "modelset.h"
#include "readingfields.h"

#include <QEventLoop>
#include <QSysInfo>
#include <QTimer>

namespace {
// Longest wait for the publishers' thread at the end; a name look-up in
// progress is not cut short by anything else.
constexpr unsigned long ThreadEndMs = 30000;
} // namespace

WindowPublishing::WindowPublishing(QObject *parent)
    : QObject(parent), m_models(new ModelSet), m_fields(new ReadingFields(m_models.get()))
{
    m_retry.setSingleShot(true);
    m_retry.setInterval(RetryMs);
    connect(&m_retry, &QTimer::timeout, this, &WindowPublishing::startPublisher);
    m_thread.setObjectName(QStringLiteral("mqtt publisher"));
    m_worker = new QObject;
    m_worker->moveToThread(&m_thread);
    // The worker, and the publishers made as its children, go with the thread.
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
}

WindowPublishing::~WindowPublishing()
{
    ++m_generation;
    m_publisher = nullptr;
    // The publishers are the worker's children: they go with it when the
    // thread ends, each stopping its network thread.
    m_thread.quit();
    if (!m_thread.wait(ThreadEndMs))
        qCWarning(irmUi).noquote() << QStringLiteral("mqtt: the publisher's thread did not end");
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
    if (!isPublishing())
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
    // A bench publishes for as long as the window is open: a broker that is
    // not there yet is waited for, with the readings queued.
    settings.retryFirstConnection = true;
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
    if (!m_enabled || isPublishing())
        return;
    m_starting = true;
    const quint64 generation = ++m_generation;
    const MqttPublisher::Settings settings = m_settings;
    // Made and started on its own thread: start() may wait for a name look-up.
    QMetaObject::invokeMethod(m_worker, [this, settings, generation] {
        auto *publisher = new MqttPublisher(settings, m_worker);
        // Connected here, before it starts, so that no signal is missed;
        // they arrive on the GUI thread after publisherStarted().
        connectPublisher(publisher, generation, settings);
        if (!publisher->start()) {
            const QString error = publisher->errorString();
            delete publisher;
            QMetaObject::invokeMethod(
                this, [this, generation, error] { publisherStarted(nullptr, generation, error); });
            return;
        }
        QMetaObject::invokeMethod(
            this, [this, publisher, generation] { publisherStarted(publisher, generation, {}); });
    });
}

void WindowPublishing::publisherStarted(MqttPublisher *publisher, quint64 generation,
                                        const QString &error)
{
    if (generation != m_generation) {
        // Stopped or restarted meanwhile: this one is not wanted any more.
        if (publisher)
            publisher->deleteLater();
        return;
    }
    m_starting = false;
    if (!publisher) {
        m_early.clear();
        // Settings that cannot work do not mend by waiting.
        m_enabled = false;
        emit problem(error);
        return;
    }
    m_publisher = publisher;
    std::deque<QJsonObject> early;
    early.swap(m_early);
    QMetaObject::invokeMethod(publisher, [publisher, early] {
        for (const QJsonObject &record : early)
            publisher->publish(record);
    });
}

void WindowPublishing::connectPublisher(MqttPublisher *publisher, quint64 generation,
                                        const MqttPublisher::Settings &settings)
{
    // Signals of a publisher no longer wanted are ignored.
    const auto current = [this, publisher, generation] {
        return generation == m_generation && m_publisher == publisher;
    };
    const QString topic = settings.target.topic(settings.tester, QStringLiteral("reading"));
    const QString address = settings.target.address();
    connect(publisher, &MqttPublisher::connected, this, [this, current, address, topic] {
        if (current())
            emit connected(address, topic);
    });
    connect(publisher, &MqttPublisher::connectionLost, this,
            [this, current](const QString &reason) {
                if (current())
                    emit connectionLost(reason);
            });
    connect(publisher, &MqttPublisher::queueOverflowing, this, [current](int limit) {
        if (current())
            qCWarning(irmUi).noquote()
                << QStringLiteral("mqtt: queue full (%1 readings): dropping the oldest").arg(limit);
    });
    connect(publisher, &MqttPublisher::failed, this, [this, current](const QString &reason) {
        if (current())
            publisherFailed(reason);
    });
}

void WindowPublishing::publisherFailed(const QString &reason)
{
    MqttPublisher *publisher = m_publisher;
    m_publisher = nullptr;
    disconnect(publisher, nullptr, this, nullptr);
    // What it held never reached the broker: counted as missed, not lost
    // without a word.
    QMetaObject::invokeMethod(publisher, [this, publisher] {
        publisher->close(0);
        const qint64 lost = publisher->counts().unsent;
        publisher->deleteLater();
        if (lost > 0)
            QMetaObject::invokeMethod(this, [this, lost] {
                m_missed += lost;
                qCWarning(irmUi).noquote()
                    << QStringLiteral("mqtt: %1 readings were not published").arg(lost);
            });
    });
    emit problem(reason);
    if (m_enabled)
        m_retry.start();
}

void WindowPublishing::stopPublisher(int timeoutMs)
{
    ++m_generation;
    m_starting = false;
    m_early.clear();
    MqttPublisher *publisher = m_publisher;
    if (!publisher)
        return;
    m_publisher = nullptr;
    disconnect(publisher, nullptr, this, nullptr);
    // The old publisher finishes on its own: what it holds goes out (for a
    // short time), then "offline".
    QMetaObject::invokeMethod(publisher, [publisher, timeoutMs] {
        QObject::connect(publisher, &MqttPublisher::closed, publisher, [publisher] {
            qCInfo(irmUi).noquote() << QStringLiteral("mqtt: %1").arg(publisher->summary());
            publisher->deleteLater();
        });
        publisher->close(timeoutMs);
    });
}

void WindowPublishing::publish(const QSharedPointer<DMMData> &record, bool stored)
{
    if (!m_enabled || !record)
        return;
    const bool waiting = m_starting || m_retry.isActive();
    if (!isPublishing() && !waiting) {
        ++m_missed;
        return;
    }
    const QJsonObject object = ReadingFields::jsonObject(m_fields->read(record, stored));
    if (waiting) {
        // Bounded like the publisher's own queue: the oldest go first.
        if (int(m_early.size()) >= m_settings.queueLimit) {
            m_early.pop_front();
            ++m_missed;
        }
        m_early.push_back(object);
        return;
    }
    MqttPublisher *publisher = m_publisher;
    QMetaObject::invokeMethod(publisher, [publisher, object] { publisher->publish(object); });
}

void WindowPublishing::shutdown(int timeoutMs)
{
    m_enabled = false;
    m_retry.stop();
    MqttPublisher *publisher = m_publisher;
    if (!publisher) {
        stopPublisher(0);
        return;
    }
    QEventLoop loop;
    // Bounded: the publisher's own limits plus a margin for "offline".
    QTimer::singleShot(timeoutMs + 2000, &loop, &QEventLoop::quit);
    // Queued from the publisher's thread; `loop` is gone before it could
    // arrive late, and the connection with it.
    connect(publisher, &MqttPublisher::closed, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    stopPublisher(timeoutMs);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

#ifndef WINDOWPUBLISHING_H
#define WINDOWPUBLISHING_H

#include "dmmdata.h"
#include "mqttpublisher.h"

#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QTimer>

#include <memory>

class ModelSet;
class ReadingFields;
struct AppOptions;

// The window's MQTT publishing: while the option is on, every decoded
// reading, live and stored, goes to the broker as the same JSON message the
// logger publishes. Where it publishes comes from the options; a change of
// them starts, restarts or stops the publisher.
//
// Threads: lives on the GUI thread. publish() turns the record into its
// message and queues it; MqttPublisher hands messages to libmosquitto's own
// network thread, so no call here waits for the network. A broker that
// cannot be reached at first (or refuses us) is tried again every
// RetryMs while the option stays on; readings in between are counted as
// missed, never queued without bound.
class WindowPublishing : public QObject
{
    Q_OBJECT
public:
    // How long a stopped publisher may spend sending what is queued.
    static constexpr int DrainTimeoutMs = 2000;
    static constexpr int RetryMs = 30000;

    explicit WindowPublishing(QObject *parent = nullptr);
    ~WindowPublishing() override;

    // Takes the MQTT options in force. Says what went wrong through
    // problem() when they cannot work (a bad URL, an unreadable credentials
    // file...); readings are then not published.
    void apply(const AppOptions &options);

    // Publishes one reading; nothing when publishing is off or failed.
    void publish(const QSharedPointer<DMMData> &record, bool stored);

    // Sends what is queued for at most `timeoutMs` and says "offline"; waits
    // for that (bounded), for the end of the program.
    void shutdown(int timeoutMs);

    // The running publisher, or null when publishing is off or failed.
    MqttPublisher *publisher() const { return m_publisher; }
    // The topic readings go to; empty when off.
    QString readingTopic() const;
    qint64 missed() const { return m_missed; }

    // One topic level made of the host name: characters a topic level may
    // not hold become '_'; "irmeter" when there is no host name.
    static QString defaultTesterName(const QString &hostName);

signals:
    void connected(const QString &address, const QString &topic);
    void connectionLost(const QString &reason);
    // The options cannot work, or the broker could not be reached or
    // refused us; `reason` says which.
    void problem(const QString &reason);
    // Publishing is off (again): nothing to show.
    void stopped();

private:
    void startPublisher();
    void stopPublisher(int timeoutMs);
    void publisherFailed(const QString &reason);

    bool m_enabled = false;
    QString m_url;
    QString m_name;
    QString m_credentials;
    QString m_caFile;
    MqttPublisher::Settings m_settings;
    QPointer<MqttPublisher> m_publisher;
    std::unique_ptr<ModelSet> m_models;
    std::unique_ptr<ReadingFields> m_fields;
    QTimer m_retry;
    qint64 m_missed = 0;
};

#endif // WINDOWPUBLISHING_H

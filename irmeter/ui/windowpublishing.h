#ifndef WINDOWPUBLISHING_H
#define WINDOWPUBLISHING_H

#include "dmmdata.h"
#include "mqttpublisher.h"

#include <QObject>
#include <QSharedPointer>
#include <QTimer>

#include <QThread>

#include <deque>
#include <memory>

class ModelSet;
class ReadingFields;
struct AppOptions;

// The window's MQTT publishing: while the option is on, every decoded
// reading, live and stored, goes to the broker as the same JSON message the
// logger publishes. Where it publishes comes from the options; a change of
// them starts, restarts or stops the publisher.
//
// Threads: this object lives on the GUI thread, which turns each record into
// its JSON object (through table models of its own) and passes it on. The
// MqttPublisher lives on a thread of its own (created, started, fed and
// closed there), because starting a connection looks the broker's name up
// and may wait for it; libmosquitto's network thread then does the sending.
// So no call made on the GUI thread waits for the network. Readings that come
// while a publisher is being started wait here, in order, and go to it once
// it is up. A broker that cannot be reached at first is tried again by the
// publisher itself, which queues the readings meanwhile; one that refuses us
// is tried again every RetryMs while the option stays on, the readings in
// between waiting here. Both queues are bounded by the queue limit: the
// oldest readings are dropped and counted as missed, as are the readings a
// refused publisher held.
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

    // True while a publisher runs (or is being started).
    bool isPublishing() const { return m_publisher || m_starting; }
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
    // The publisher started on its thread for `generation`, or null with
    // `error` when it could not start.
    void publisherStarted(MqttPublisher *publisher, quint64 generation, const QString &error);
    // Runs on the publishers' thread, before `publisher` starts; reads no
    // member (the slots it connects run on the GUI thread).
    void connectPublisher(MqttPublisher *publisher, quint64 generation,
                          const MqttPublisher::Settings &settings);
    void stopPublisher(int timeoutMs);
    void publisherFailed(const QString &reason);

    bool m_enabled = false;
    QString m_url;
    QString m_name;
    QString m_credentials;
    QString m_caFile;
    MqttPublisher::Settings m_settings;
    MqttPublisher *m_publisher = nullptr; // lives on m_thread; used through queued calls
    QThread m_thread;
    QObject *m_worker = nullptr; // on m_thread: where publishers are made
    quint64 m_generation = 0;    // counts starts and stops; an older start is stale
    bool m_starting = false;
    std::deque<QJsonObject> m_early; // readings while starting or waiting to retry
    std::unique_ptr<ModelSet> m_models;
    std::unique_ptr<ReadingFields> m_fields;
    QTimer m_retry;
    qint64 m_missed = 0;
};

#endif // WINDOWPUBLISHING_H

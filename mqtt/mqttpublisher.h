#ifndef MQTTPUBLISHER_H
#define MQTTPUBLISHER_H

#include "mqttcredentials.h"
#include "mqtttarget.h"

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <deque>

struct mosquitto;

// Publishes readings of one tester to an MQTT broker:
//   <prefix>/<tester>/reading  every reading, QoS 1, in order;
//   <prefix>/<tester>/last     the newest reading sent, retained;
//   <prefix>/<tester>/status   "online" (retained) once connected, "offline"
//                              as the broker's last will and on close().
// Each message is the reading's JSON object plus "schema_version" and a
// "sequence" number counting every reading given to publish() from 1, so a
// subscriber sees any gap.
//
// Threads: the object lives on the thread that calls publish() (the reading
// path); publish() only appends to a bounded queue and hands messages to
// libmosquitto, which writes them on its own network thread
// (mosquitto_loop_start). That thread never touches this object's state: its
// callbacks are posted back as queued calls. While the broker is away the
// queue holds up to `queueLimit` readings, dropping the oldest (counted) when
// full; the network thread reconnects with a growing delay and the queue is
// sent in order once the broker is back. At most `window` readings are in the
// library's hands (sent, not yet acknowledged) at any time; the library sends
// those again after a reconnection, and newer readings wait until they are
// acknowledged, so that none overtakes them.
class MqttPublisher : public QObject
{
    Q_OBJECT
public:
    static constexpr int SchemaVersion = 1;

    struct Settings
    {
        MqttTarget target;
        QString tester; // one topic level: the cable's serial or a given name
        QString caFile; // mqtts: certificate authorities; empty: the system's
        MqttCredentials credentials;
        int queueLimit = 100000;      // readings waiting while the broker is away
        int window = 1000;            // readings sent and not yet acknowledged
        int connectTimeoutMs = 10000; // first connection; later ones retry forever
    };

    struct Counts
    {
        qint64 readings = 0;  // given to publish()
        qint64 published = 0; // acknowledged by the broker
        qint64 dropped = 0;   // pushed out of a full queue
        qint64 unsent = 0;    // still queued or unacknowledged when closed
    };

    explicit MqttPublisher(const Settings &settings, QObject *parent = nullptr);
    ~MqttPublisher() override;

    // Starts connecting; false with errorString() when the settings cannot
    // work (a missing CA file, a refused TLS setup, a broker that refuses at
    // once). Whether the broker accepts is told by connected() or failed().
    [[nodiscard]] bool start();
    QString errorString() const { return m_error; }

    // Queues one reading; never waits for the network.
    void publish(const QJsonObject &record);

    // Sends what is queued for at most `timeoutMs`, then "offline", then
    // disconnects; closed() follows (at once when not connected).
    void close(int timeoutMs);
    bool isClosed() const { return m_closed; }

    Counts counts() const;
    // "N readings published, D dropped (queue full), U unsent".
    QString summary() const;

    // The message of one reading (exposed for the measures and the tests).
    static QByteArray message(const QJsonObject &record, qint64 sequence);

signals:
    void connected();
    // The broker went away; readings queue until it is back.
    void connectionLost(const QString &reason);
    // The broker refused us or could not be reached at first; publishing
    // stops (call close()).
    void failed(const QString &reason);
    // The queue became full and began dropping the oldest readings.
    void queueOverflowing(int limit);
    void closed();

private:
    struct Pending
    {
        qint64 sequence;
        QByteArray payload;
    };

    void onConnect(int rc, const QString &reason);
    void onDisconnect(int rc, const QString &reason);
    void onPublished(int mid);
    void pump();
    void fail(const QString &reason);
    bool send(const QString &topic, const QByteArray &payload, bool retain, int *mid);
    void sendOffline();
    void finishClose();

    static void connectCallback(mosquitto *, void *self, int rc);
    static void disconnectCallback(mosquitto *, void *self, int rc);
    static void publishCallback(mosquitto *, void *self, int mid);

    Settings m_settings;
    QByteArray m_readingTopic;
    QByteArray m_lastTopic;
    QByteArray m_statusTopic;
    mosquitto *m_mosq = nullptr;
    bool m_loopRunning = false;
    bool m_connected = false;
    bool m_everConnected = false;
    bool m_failed = false;
    bool m_closing = false;
    bool m_closed = false;
    bool m_overflowing = false;
    bool m_resending = false; // after a reconnection, until the library's resends are acknowledged
    int m_offlineMid = -1;
    QString m_error;
    std::deque<Pending> m_waiting;
    QSet<int> m_inflight; // message ids of readings in the library's hands
    QSet<int> m_others;   // message ids of "last" and "status"
    qint64 m_sequence = 0;
    qint64 m_published = 0;
    qint64 m_dropped = 0;
    QTimer m_connectTimer;
    QTimer m_closeTimer;
};

#endif // MQTTPUBLISHER_H

#ifndef MQTTPUBLISHER_H
#define MQTTPUBLISHER_H

#include "mqttcredentials.h"
#include "mqttoutbox.h"
#include "mqtttarget.h"

#include <QByteArray>
#include <QHash>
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
// Each message is the reading's JSON object plus "schema_version", a
// "sequence" number counting every reading given to publish() from 1, so a
// subscriber sees any gap, and "session", a name of this publisher's run
// (a UUID), so that a subscriber can tell a message sent twice (session and
// sequence equal) from a new one.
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
//
// With an outbox (setOutbox) every message is kept there until the broker
// acknowledges it: a full memory queue drops nothing, later readings wait
// in the outbox and are read back in order as the queue drains; and the
// messages an earlier run to the same target left unacknowledged are read
// at start and sent first, as they were (their session and sequence). A
// message acknowledged just before a crash may so be sent twice: at least
// once, never lost.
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
        // A broker that cannot be reached at first is tried again like a
        // lost one (connectionLost() says so) instead of failing: for a
        // program that publishes for as long as it runs. Only a refusal by
        // the broker (or settings that cannot work) fails then.
        bool retryFirstConnection = false;
    };

    struct Counts
    {
        qint64 readings = 0;  // given to publish()
        qint64 published = 0; // acknowledged by the broker
        qint64 dropped = 0;   // pushed out of a full queue (or lost by the outbox)
        qint64 unsent = 0;    // still queued or unacknowledged when closed
        qint64 resent = 0;    // earlier runs' messages acknowledged now
    };

    explicit MqttPublisher(const Settings &settings, QObject *parent = nullptr);
    ~MqttPublisher() override;

    // Starts connecting; false with errorString() when the settings cannot
    // work (a missing CA file, a refused TLS setup, a broker that refuses at
    // once). Whether the broker accepts is told by connected() or failed().
    [[nodiscard]] bool start();
    // Keeps messages in `outbox` (not owned; it must outlive this
    // publisher's work). Call before start().
    void setOutbox(MqttOutbox *outbox) { m_outbox = outbox; }
    // This run's "session" in the messages.
    QString run() const { return m_run; }
    QString errorString() const { return m_error; }

    // Queues one reading; never waits for the network.
    void publish(const QJsonObject &record);

    // Sends what is queued for at most `timeoutMs`, then "offline", then
    // disconnects; closed() follows (at once when not connected).
    void close(int timeoutMs);
    bool isClosed() const { return m_closed; }

    Counts counts() const;
    // "N readings published, D dropped (queue full), U unsent", and with an
    // outbox ", R re-sent from the journal".
    QString summary() const;

    // The message of one reading (exposed for the measures and the tests);
    // without a `session` the message has no "session".
    static QByteArray message(const QJsonObject &record, qint64 sequence,
                              const QString &session = QString());

signals:
    void connected();
    // The broker went away; readings queue until it is back.
    void connectionLost(const QString &reason);
    // The broker refused us or could not be reached at first; publishing
    // stops (call close()).
    void failed(const QString &reason);
    // The queue became full and began dropping the oldest readings.
    void queueOverflowing(int limit);
    // The queue became full and later readings wait in the outbox.
    void queueSpilling(int limit);
    void closed();

private:
    struct Pending
    {
        QString run;
        qint64 sequence;
        QByteArray payload;
        bool earlier; // left by an earlier run
    };
    struct Sent
    {
        QString run;
        qint64 sequence;
        bool earlier;
    };

    void onConnect(int rc, const QString &reason);
    void onDisconnect(int rc, const QString &reason);
    void onPublished(int mid);
    void pump();
    void refill();
    void onEarlier(bool ok, const QVector<MqttOutbox::Message> &messages, int limit);
    void onSpilled(bool ok, const QVector<MqttOutbox::Message> &messages, qint64 to, int limit);
    bool nothingLeft() const;
    void fail(const QString &reason);
    void unreachable(const QString &reason);
    void retryFirstConnection();
    bool startLoop();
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
    bool m_toldUnreachable = false; // connectionLost() said so before the first connection
    bool m_resending = false; // after a reconnection, until the library's resends are acknowledged
    int m_offlineMid = -1;
    QString m_error;
    std::deque<Pending> m_waiting;
    QHash<int, Sent> m_inflight; // readings in the library's hands, by message id
    QSet<int> m_others;          // message ids of "last" and "status"
    QString m_run;
    qint64 m_sequence = 0;
    qint64 m_published = 0;
    qint64 m_dropped = 0;
    qint64 m_resent = 0;
    // The outbox: earlier runs' messages read and not yet sent, whether more
    // may be there, and how far they were read; this run's readings that
    // wait there (m_spillFrom to m_spillTo; 0: none); one read at a time.
    MqttOutbox *m_outbox = nullptr;
    std::deque<Pending> m_earlier;
    bool m_recovering = false;
    qint64 m_earlierAfter = 0;
    qint64 m_spillFrom = 0;
    qint64 m_spillTo = 0;
    bool m_reading = false;
    QTimer m_connectTimer;
    QTimer m_closeTimer;
    // The first connection again: the network thread only reconnects a
    // connection it once had.
    QTimer m_firstRetry;
    int m_firstRetrySeconds = 0;
};

#endif // MQTTPUBLISHER_H

#ifndef TESTSUBSCRIBER_H
#define TESTSUBSCRIBER_H

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>

struct mosquitto;

// A subscriber through libmosquitto, as a dashboard would be one: it keeps
// every message it receives. A durable subscriber keeps its session on the
// broker (clean session off), so messages published while it is away are
// delivered when it is back. Its network thread fills the list; the test
// thread reads copies.
class TestSubscriber
{
public:
    struct Message
    {
        QString topic;
        QByteArray payload;
        bool retained = false;
    };

    TestSubscriber(const QString &clientId, bool durable);
    ~TestSubscriber();

    // Connects to 127.0.0.1:`port` and subscribes to `filter` with QoS 1;
    // false when the broker does not answer.
    [[nodiscard]] bool start(int port, const QString &filter);
    bool isSubscribed() const;
    QList<Message> messages() const;
    // The payloads on topics ending in `leaf` ("/reading", "/status"...).
    QList<QByteArray> payloads(const QString &leaf) const;
    // The "sequence" of each message on topics ending in "/reading".
    QList<qint64> sequences() const;

private:
    static void onConnect(mosquitto *, void *self, int rc);
    static void onSubscribe(mosquitto *, void *self, int, int, const int *);
    static void onMessage(mosquitto *, void *self, const struct mosquitto_message *message);

    mosquitto *m_mosq = nullptr;
    QByteArray m_filter;
    mutable QMutex m_mutex;
    QList<Message> m_messages;
    bool m_subscribed = false;
    bool m_running = false;
};

#endif // TESTSUBSCRIBER_H

#include "testsubscriber.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <mosquitto.h>

TestSubscriber::TestSubscriber(const QString &clientId, bool durable)
{
    mosquitto_lib_init();
    m_mosq = mosquitto_new(clientId.toUtf8().constData(), !durable, this);
    mosquitto_connect_callback_set(m_mosq, &TestSubscriber::onConnect);
    mosquitto_subscribe_callback_set(m_mosq, &TestSubscriber::onSubscribe);
    mosquitto_message_callback_set(m_mosq, &TestSubscriber::onMessage);
    mosquitto_reconnect_delay_set(m_mosq, 1, 2, false);
}

TestSubscriber::~TestSubscriber()
{
    if (m_running) {
        mosquitto_disconnect(m_mosq);
        mosquitto_loop_stop(m_mosq, false);
    }
    mosquitto_destroy(m_mosq);
}

bool TestSubscriber::start(int port, const QString &filter)
{
    m_filter = filter.toUtf8();
    if (mosquitto_connect_async(m_mosq, "127.0.0.1", port, 30) != MOSQ_ERR_SUCCESS)
        return false;
    if (mosquitto_loop_start(m_mosq) != MOSQ_ERR_SUCCESS)
        return false;
    m_running = true;
    QElapsedTimer clock;
    clock.start();
    while (!isSubscribed() && clock.elapsed() < 20000)
        QThread::msleep(10);
    return isSubscribed();
}

void TestSubscriber::onConnect(mosquitto *mosq, void *self, int rc)
{
    auto *subscriber = static_cast<TestSubscriber *>(self);
    if (rc == 0)
        mosquitto_subscribe(mosq, nullptr, subscriber->m_filter.constData(), 1);
}

void TestSubscriber::onSubscribe(mosquitto *, void *self, int, int, const int *)
{
    auto *subscriber = static_cast<TestSubscriber *>(self);
    QMutexLocker lock(&subscriber->m_mutex);
    subscriber->m_subscribed = true;
}

void TestSubscriber::onMessage(mosquitto *, void *self, const mosquitto_message *message)
{
    auto *subscriber = static_cast<TestSubscriber *>(self);
    Message m;
    m.topic = QString::fromUtf8(message->topic);
    m.payload = QByteArray(static_cast<const char *>(message->payload), message->payloadlen);
    m.retained = message->retain;
    QMutexLocker lock(&subscriber->m_mutex);
    subscriber->m_messages.append(m);
}

bool TestSubscriber::isSubscribed() const
{
    QMutexLocker lock(&m_mutex);
    return m_subscribed;
}

QList<TestSubscriber::Message> TestSubscriber::messages() const
{
    QMutexLocker lock(&m_mutex);
    return m_messages;
}

QList<QByteArray> TestSubscriber::payloads(const QString &leaf) const
{
    QList<QByteArray> result;
    for (const Message &m : messages()) {
        if (m.topic.endsWith(leaf))
            result.append(m.payload);
    }
    return result;
}

QList<qint64> TestSubscriber::sequences() const
{
    QList<qint64> result;
    for (const QByteArray &payload : payloads(QStringLiteral("/reading")))
        result.append(
            QJsonDocument::fromJson(payload).object().value(QStringLiteral("sequence")).toInt(-1));
    return result;
}

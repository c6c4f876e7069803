/*
 * Publishes JSON readings to an MQTT broker through libmosquitto at QoS 1, with a retained copy of
 * the newest reading and a retained online/offline status backed by a will. The library's network
 * thread calls the static callbacks, and these post onConnect, onDisconnect and onPublished back
 * to the publisher's thread, which is the only place where state changes. publish() numbers each
 * reading and queues it; with an outbox it also keeps the reading there and, past the queue limit,
 * records only a range of spilled sequence numbers. pump() hands earlier runs' messages first,
 * then waiting ones, to the library up to the window, and refill() reads outbox messages back
 * asynchronously. Call start() before publish(). close() sends "offline" once everything is
 * acknowledged or the time is up.
 */
#include "mqttpublisher.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QPointer>
#include <QUuid>

#include <mosquitto.h>

#include <cerrno>
#include <cstring>
#include <mutex>

namespace {

constexpr int KeepAliveSeconds = 30;
// Reconnection delay: 1 s, 2 s, 3 s... up to 30 s.
constexpr unsigned ReconnectMinSeconds = 1;
constexpr unsigned ReconnectMaxSeconds = 30;
// How long "offline" may take once the queue is sent or given up.
constexpr int OfflineGraceMs = 1000;
// Messages read back from the outbox at a time.
constexpr int OutboxChunk = 1000;
const char *const SystemCaPath = "/etc/ssl/certs";

void initLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

// The text of a libmosquitto result; errno is read on the calling thread.
QString resultText(int rc)
{
    // MOSQ_ERR_ERRNO carries its detail in errno, so it must be read before any other call on this
    // thread changes it.
    if (rc == MOSQ_ERR_ERRNO)
        return QString::fromLocal8Bit(std::strerror(errno));
    return QString::fromUtf8(mosquitto_strerror(rc));
}

// Runs `call` on `self`'s thread; dropped when `self` is gone by then.
template <typename F> void post(void *self, F call)
{
    QMetaObject::invokeMethod(static_cast<MqttPublisher *>(self), std::move(call),
                              Qt::QueuedConnection);
}

} // namespace

MqttPublisher::MqttPublisher(const Settings &settings, QObject *parent)
    : QObject(parent), m_settings(settings),
      m_readingTopic(settings.target.topic(settings.tester, QStringLiteral("reading")).toUtf8()),
      m_lastTopic(settings.target.topic(settings.tester, QStringLiteral("last")).toUtf8()),
      m_statusTopic(settings.target.topic(settings.tester, QStringLiteral("status")).toUtf8()),
      m_run(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    // Both are clamped to at least 1 so that publish() and pump() can always make progress. With a
    // window of 0, pump's loop would never send anything.
    m_settings.queueLimit = qMax(1, m_settings.queueLimit);
    m_settings.window = qMax(1, m_settings.window);
    m_connectTimer.setSingleShot(true);
    // Fires only when no CONNACK has arrived by then. retryFirstConnection decides between
    // reporting the broker as unreachable once and failing for good.
    connect(&m_connectTimer, &QTimer::timeout, this, [this] {
        if (m_everConnected)
            return;
        const QString reason = QStringLiteral("no answer from the broker at %1 within %2 s")
                                   .arg(m_settings.target.address())
                                   .arg(m_settings.connectTimeoutMs / 1000.0);
        if (m_settings.retryFirstConnection)
            unreachable(reason);
        else
            fail(reason);
    });
    m_closeTimer.setSingleShot(true);
    m_firstRetry.setSingleShot(true);
    connect(&m_firstRetry, &QTimer::timeout, this, &MqttPublisher::retryFirstConnection);
}

MqttPublisher::~MqttPublisher()
{
    if (m_mosq) {
        // The network thread is stopped before destroy so that it no longer touches m_mosq or
        // calls back with a dead `this`.
        if (m_loopRunning) {
            mosquitto_disconnect(m_mosq);
            mosquitto_loop_stop(m_mosq, false);
        }
        mosquitto_destroy(m_mosq);
    }
}

QByteArray MqttPublisher::message(const QJsonObject &record, qint64 sequence,
                                  const QString &session)
{
    QJsonObject object = record;
    // insert overwrites any field of the same name already in `record`.
    object.insert(QStringLiteral("schema_version"), SchemaVersion);
    object.insert(QStringLiteral("sequence"), sequence);
    if (!session.isEmpty())
        object.insert(QStringLiteral("session"), session);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

bool MqttPublisher::start()
{
    initLibrary();
    const MqttTarget &target = m_settings.target;
    if (!MqttTarget::isTopicLevel(m_settings.tester)) {
        m_error = QStringLiteral("the tester name '%1' cannot be a topic level (no '/', '+' or "
                                 "'#')")
                      .arg(m_settings.tester);
        return false;
    }
    if (!target.tls && !m_settings.caFile.isEmpty()) {
        m_error = QStringLiteral("a CA file needs an mqtts:// URL");
        return false;
    }
    if (!m_settings.caFile.isEmpty() && !QFileInfo(m_settings.caFile).isReadable()) {
        m_error = QStringLiteral("cannot read the CA file %1").arg(m_settings.caFile);
        return false;
    }
    // The null client id with clean session true lets the broker assign the id. `this` comes back
    // as `self` in every callback.
    m_mosq = mosquitto_new(nullptr, true, this);
    if (!m_mosq) {
        m_error =
            QStringLiteral("cannot create an MQTT client: %1").arg(resultText(MOSQ_ERR_ERRNO));
        return false;
    }
    mosquitto_connect_callback_set(m_mosq, &MqttPublisher::connectCallback);
    mosquitto_disconnect_callback_set(m_mosq, &MqttPublisher::disconnectCallback);
    mosquitto_publish_callback_set(m_mosq, &MqttPublisher::publishCallback);
    mosquitto_reconnect_delay_set(m_mosq, ReconnectMinSeconds, ReconnectMaxSeconds, false);
    // Acknowledgements are awaited for many messages at once: a round trip
    // per reading would cap the rate far below the cable's.
    mosquitto_max_inflight_messages_set(m_mosq, 0);

    // The broker publishes this retained "offline" (length 7, QoS 1) if the connection ends
    // without a clean disconnect.
    int rc = mosquitto_will_set(m_mosq, m_statusTopic.constData(), 7, "offline", 1, true);
    if (rc == MOSQ_ERR_SUCCESS && !m_settings.credentials.username.isEmpty()) {
        const QByteArray user = m_settings.credentials.username.toUtf8();
        const QByteArray password = m_settings.credentials.password.toUtf8();
        // An empty password is passed as null, so a user name alone is sent without a password.
        rc = mosquitto_username_pw_set(m_mosq, user.constData(),
                                       password.isEmpty() ? nullptr : password.constData());
    }
    if (rc != MOSQ_ERR_SUCCESS) {
        m_error = QStringLiteral("cannot set up the MQTT client: %1").arg(resultText(rc));
        return false;
    }
    if (target.tls) {
        const QByteArray caFile = QFile::encodeName(m_settings.caFile);
        // With a CA file it is used alone; without one, the system certificate directory is used
        // as the CA path.
        rc =
            mosquitto_tls_set(m_mosq, caFile.isEmpty() ? nullptr : caFile.constData(),
                              caFile.isEmpty() ? SystemCaPath : nullptr, nullptr, nullptr, nullptr);
        if (rc != MOSQ_ERR_SUCCESS) {
            m_error = QStringLiteral("cannot set up TLS: %1").arg(resultText(rc));
            return false;
        }
    }
    const QByteArray host = target.host.toUtf8();
    // This only starts connecting: the outcome arrives through connectCallback, and the network
    // thread starts only on success.
    rc = mosquitto_connect_async(m_mosq, host.constData(), target.port, KeepAliveSeconds);
    if (rc != MOSQ_ERR_SUCCESS) {
        const QString why = QStringLiteral("cannot connect to the broker at %1: %2")
                                .arg(target.address(), resultText(rc));
        // A socket error (nobody listening, no route) may mend: it is tried
        // again with a growing delay. A name that cannot be looked up, or
        // bad arguments, will not mend.
        if (!m_settings.retryFirstConnection || rc != MOSQ_ERR_ERRNO) {
            m_error = why;
            return false;
        }
        // Said once start() has returned, so that the caller hears it.
        QMetaObject::invokeMethod(
            this, [this, why] { unreachable(why); }, Qt::QueuedConnection);
        m_firstRetrySeconds = ReconnectMinSeconds;
        m_firstRetry.start(m_firstRetrySeconds * 1000);
    } else if (!startLoop()) {
        return false;
    }
    // Recovery starts even while the first connection is still being retried. pump() holds back
    // this run's readings while m_recovering is set.
    if (m_outbox) {
        // What an earlier run left is read now, to be sent before anything new.
        m_recovering = true;
        refill();
    }
    return true;
}

bool MqttPublisher::startLoop()
{
    const int rc = mosquitto_loop_start(m_mosq);
    if (rc != MOSQ_ERR_SUCCESS) {
        m_error = QStringLiteral("cannot start the MQTT network thread: %1").arg(resultText(rc));
        return false;
    }
    m_loopRunning = true;
    // Clamped to at least 1 ms, so a zero or negative timeout still fires.
    m_connectTimer.start(qMax(1, m_settings.connectTimeoutMs));
    return true;
}

// Each errno failure lengthens the delay by one second up to 30: 1, 2, 3 … 30, 30 s. Any other
// result fails for good. After the first success, later losses are left to the library's reconnect
// delay.
void MqttPublisher::retryFirstConnection()
{
    if (m_closing || m_closed || m_failed)
        return;
    const QByteArray host = m_settings.target.host.toUtf8();
    const int rc =
        mosquitto_connect_async(m_mosq, host.constData(), m_settings.target.port, KeepAliveSeconds);
    if (rc == MOSQ_ERR_SUCCESS) {
        if (!startLoop())
            fail(m_error);
        return;
    }
    if (rc != MOSQ_ERR_ERRNO) {
        fail(QStringLiteral("cannot connect to the broker at %1: %2")
                 .arg(m_settings.target.address(), resultText(rc)));
        return;
    }
    m_firstRetrySeconds =
        int(qMin<unsigned>(unsigned(m_firstRetrySeconds) + 1, ReconnectMaxSeconds));
    m_firstRetry.start(m_firstRetrySeconds * 1000);
}

// Runs on the library's thread, so it only copies values and posts the work. A non-zero rc is the
// broker's refusal code.
void MqttPublisher::connectCallback(mosquitto *, void *self, int rc)
{
    const QString reason = rc == 0 ? QString() : QString::fromUtf8(mosquitto_connack_string(rc));
    auto *publisher = static_cast<MqttPublisher *>(self);
    post(self, [publisher, rc, reason] { publisher->onConnect(rc, reason); });
}

void MqttPublisher::disconnectCallback(mosquitto *, void *self, int rc)
{
    const QString reason = rc == 0 ? QString() : resultText(rc);
    auto *publisher = static_cast<MqttPublisher *>(self);
    post(self, [publisher, rc, reason] { publisher->onDisconnect(rc, reason); });
}

void MqttPublisher::publishCallback(mosquitto *, void *self, int mid)
{
    auto *publisher = static_cast<MqttPublisher *>(self);
    post(self, [publisher, mid] { publisher->onPublished(mid); });
}

void MqttPublisher::onConnect(int rc, const QString &reason)
{
    if (m_failed || m_closed)
        return;
    if (rc != 0) {
        // A refusal (bad credentials, not authorised...) does not mend itself
        // by retrying.
        fail(QStringLiteral("the broker at %1 refused the connection: %2")
                 .arg(m_settings.target.address(), reason));
        return;
    }
    m_connected = true;
    // Messages handed over before the reconnect are still unacknowledged. pump() sends nothing new
    // until they are acknowledged, which keeps the order of readings.
    m_resending = !m_inflight.isEmpty();
    m_everConnected = true;
    m_connectTimer.stop();
    int mid = 0;
    // The status message's mid goes into m_others so that onPublished does not count it as a
    // reading.
    if (send(QString::fromUtf8(m_statusTopic), QByteArrayLiteral("online"), true, &mid))
        m_others.insert(mid);
    emit connected();
    pump();
}

void MqttPublisher::onDisconnect(int rc, const QString &reason)
{
    const bool was = m_connected;
    // Cleared even after fail or close, so that pump() stops sending.
    m_connected = false;
    if (m_failed || m_closed)
        return;
    // A disconnect before any connection is handled like a failed connection attempt. Afterwards,
    // only an unexpected loss while connected is reported.
    if (!m_everConnected) {
        const QString why =
            QStringLiteral("cannot connect to the broker at %1: %2")
                .arg(m_settings.target.address(),
                     reason.isEmpty() ? QStringLiteral("connection closed") : reason);
        if (m_settings.retryFirstConnection)
            unreachable(why);
        else
            fail(why);
        return;
    }
    if (was && rc != 0)
        emit connectionLost(reason);
}

void MqttPublisher::onPublished(int mid)
{
    const auto sent = m_inflight.constFind(mid);
    if (sent != m_inflight.constEnd()) {
        // A message from an earlier run counts as re-sent, any other as published. The outbox is
        // told so that it can forget the message.
        ++(sent->earlier ? m_resent : m_published);
        if (m_outbox)
            m_outbox->acknowledged(sent->run, sent->sequence);
        m_inflight.erase(sent);
    } else if (m_others.remove(mid) && mid == m_offlineMid) {
        finishClose();
        return;
    }
    pump();
}

bool MqttPublisher::send(const QString &topic, const QByteArray &payload, bool retain, int *mid)
{
    const QByteArray name = topic.toUtf8();
    // QoS 1. A missing connection counts as handed over, as the comment below says.
    const int rc = mosquitto_publish(m_mosq, mid, name.constData(), payload.size(),
                                     payload.constData(), 1, retain);
    // Without a connection the library keeps the message for the next one.
    return rc == MOSQ_ERR_SUCCESS || rc == MOSQ_ERR_NO_CONN;
}

void MqttPublisher::publish(const QJsonObject &record)
{
    if (m_closing || m_closed || m_failed)
        return;
    // Sequences start at 1 and grow with every accepted reading, including readings later dropped.
    ++m_sequence;
    QByteArray payload = message(record, m_sequence, m_run);
    // Without an outbox, a full queue drops its oldest reading. With a limit of 3 and 3 waiting,
    // the oldest is popped, m_dropped grows by 1, and the new one is queued.
    const bool full = int(m_waiting.size()) >= m_settings.queueLimit;
    if (m_outbox) {
        m_outbox->keep(m_run, m_sequence, payload);
        // Once one reading waits in the outbox, later ones wait behind it.
        if (full || m_spillFrom > 0) {
            // Spilled readings are not held in memory; only the range m_spillFrom..m_spillTo is.
            // With the queue full at sequence 5, publishing 5, 6 and 7 gives the range 5..7.
            if (m_spillFrom == 0) {
                m_spillFrom = m_sequence;
                if (!m_overflowing) {
                    m_overflowing = true;
                    emit queueSpilling(m_settings.queueLimit);
                }
            }
            m_spillTo = m_sequence;
            pump();
            return;
        }
    } else if (full) {
        m_waiting.pop_front();
        ++m_dropped;
        if (!m_overflowing) {
            m_overflowing = true;
            emit queueOverflowing(m_settings.queueLimit);
        }
    }
    m_waiting.push_back({m_run, m_sequence, std::move(payload), false});
    pump();
}

bool MqttPublisher::nothingLeft() const
{
    // In-flight messages are not counted here; pump() checks them separately before saying
    // "offline".
    return m_waiting.empty() && m_earlier.empty() && !m_recovering && m_spillFrom == 0;
}

void MqttPublisher::pump()
{
    // Outbox reads may still go on while disconnected, so messages are ready when the connection
    // returns.
    if (!m_connected || m_failed || m_closed) {
        refill();
        return;
    }
    if (m_resending && !m_inflight.isEmpty())
        return;
    m_resending = false;
    while (m_inflight.size() < m_settings.window) {
        // An earlier run's messages go before any of this run's.
        std::deque<Pending> *source = nullptr;
        if (!m_earlier.empty())
            source = &m_earlier;
        else if (!m_recovering && !m_waiting.empty())
            source = &m_waiting;
        else
            break;
        const Pending &front = source->front();
        int mid = 0;
        const int rc = mosquitto_publish(m_mosq, &mid, m_readingTopic.constData(),
                                         front.payload.size(), front.payload.constData(), 1, false);
        // Without a connection (the disconnection callback is on its way)
        // the library still keeps a QoS 1 message and sends it after
        // reconnecting: it is handed over all the same, or it would go out
        // twice or be counted as lost although it arrives.
        const bool handedOver = rc == MOSQ_ERR_SUCCESS || rc == MOSQ_ERR_NO_CONN;
        // The message stays at the front and is tried again on the next pump().
        if (!handedOver)
            return;
        m_inflight.insert(mid, {front.run, front.sequence, front.earlier});
        // The newest reading sent is the one a late subscriber sees.
        if (source == &m_waiting && m_waiting.size() == 1 && m_spillFrom == 0 &&
            mosquitto_publish(m_mosq, &mid, m_lastTopic.constData(), front.payload.size(),
                              front.payload.constData(), 1, true) == MOSQ_ERR_SUCCESS)
            m_others.insert(mid);
        source->pop_front();
        // After a hand-over without a connection the loop stops, so at most one message is added
        // while the disconnect is on its way.
        if (rc == MOSQ_ERR_NO_CONN)
            return;
    }
    // Reset only once nothing waits or is spilled, so that the next overflow is reported again.
    if (m_waiting.empty() && m_spillFrom == 0)
        m_overflowing = false;
    refill();
    // "offline" goes out once, after every reading is acknowledged and no recovery or spill
    // remains.
    if (m_closing && nothingLeft() && m_inflight.isEmpty() && m_offlineMid < 0)
        sendOffline();
}

void MqttPublisher::refill()
{
    // m_reading allows only one outbox read at a time; its reply clears it.
    if (!m_outbox || m_reading || m_closed || m_failed)
        return;
    // With queueLimit 200, reads take at most 200 messages at once; with 5000, at most 1000.
    const int chunk = qMin(OutboxChunk, m_settings.queueLimit);
    if (m_recovering) {
        // Earlier messages are buffered only up to the window, so a large backlog is read in
        // pieces after m_earlierAfter.
        if (int(m_earlier.size()) >= m_settings.window)
            return;
        m_reading = true;
        m_outbox->readEarlier(m_run, m_earlierAfter, chunk, this,
                              [this, chunk](bool ok, const QVector<MqttOutbox::Message> &m) {
                                  onEarlier(ok, m, chunk);
                              });
        return;
    }
    // This run's waiting readings come back once half the queue is free.
    const int room = m_settings.queueLimit - int(m_waiting.size());
    // With a limit of 100, a read starts only when at most 50 readings wait, and then asks for up
    // to 50.
    if (m_spillFrom == 0 || room < qMax(1, m_settings.queueLimit / 2))
        return;
    const int limit = qMin(OutboxChunk, room);
    // `to` is captured so that readings spilled after the request stay in the range for a later
    // read.
    const qint64 to = m_spillTo;
    m_reading = true;
    m_outbox->readSpilled(m_run, m_spillFrom, to, limit, this,
                          [this, to, limit](bool ok, const QVector<MqttOutbox::Message> &m) {
                              onSpilled(ok, m, to, limit);
                          });
}

void MqttPublisher::onEarlier(bool ok, const QVector<MqttOutbox::Message> &messages, int limit)
{
    m_reading = false;
    if (m_closed)
        return;
    for (const MqttOutbox::Message &m : messages) {
        m_earlier.push_back({m.run, m.sequence, m.payload, true});
        // Ids come oldest first, so the last one is where the next read continues.
        m_earlierAfter = m.id;
    }
    // A failed or short read ends recovery, which lets this run's readings go out.
    if (!ok || messages.size() < limit)
        m_recovering = false;
    pump();
}

void MqttPublisher::onSpilled(bool ok, const QVector<MqttOutbox::Message> &messages, qint64 to,
                              int limit)
{
    m_reading = false;
    if (m_closed)
        return;
    for (const MqttOutbox::Message &m : messages) {
        // Only the requested range counts; anything outside it is skipped.
        if (m.sequence < m_spillFrom || m.sequence > to)
            continue;
        // A reading the outbox could not keep (a full disk) is lost.
        m_dropped += m.sequence - m_spillFrom;
        m_waiting.push_back({m.run, m.sequence, m.payload, false});
        m_spillFrom = m.sequence + 1;
    }
    // All the outbox holds up to `to` has been read: the rest is lost.
    if ((!ok || messages.size() < limit) && m_spillFrom <= to) {
        m_dropped += to - m_spillFrom + 1;
        m_spillFrom = to + 1;
    }
    // Past m_spillTo the spill is over and new readings queue in memory again. If readings spilled
    // after the request, m_spillTo is beyond `to` and the spill goes on.
    if (m_spillFrom > m_spillTo)
        m_spillFrom = 0;
    pump();
}

void MqttPublisher::fail(const QString &reason)
{
    if (m_failed || m_closed)
        return;
    // Reported once. The timers stop so that no retry or timeout follows a failure.
    m_failed = true;
    m_connectTimer.stop();
    m_firstRetry.stop();
    m_error = reason;
    emit failed(reason);
    if (m_closing)
        finishClose();
}

void MqttPublisher::unreachable(const QString &reason)
{
    // Said at most once, and only before the first connection.
    if (m_toldUnreachable || m_everConnected || m_failed || m_closed)
        return;
    m_toldUnreachable = true;
    emit connectionLost(reason);
}

void MqttPublisher::close(int timeoutMs)
{
    if (m_closing || m_closed)
        return;
    m_closing = true;
    // Without a network thread nothing can still be sent, so the close finishes at once.
    if (m_failed || !m_loopRunning) {
        finishClose();
        return;
    }
    // Not connected (yet, or for now): the connection may still come within
    // the time given.
    connect(&m_closeTimer, &QTimer::timeout, this, [this] {
        if (!m_everConnected) {
            m_closeTimer.stop();
            // fail() finishes the close, since m_closing is already set.
            fail(QStringLiteral("no connection to the broker at %1 before the end")
                     .arg(m_settings.target.address()));
        } else if (m_offlineMid < 0 && m_connected) {
            // The queue could not be sent in time: say "offline" anyway.
            sendOffline();
        } else {
            finishClose();
        }
    });
    m_closeTimer.start(qMax(0, timeoutMs));
    pump();
}

void MqttPublisher::sendOffline()
{
    // The retained "offline" replaces "online". Its acknowledgement finishes the close through
    // onPublished, or else the grace timer does.
    if (!send(QString::fromUtf8(m_statusTopic), QByteArrayLiteral("offline"), true,
              &m_offlineMid)) {
        finishClose();
        return;
    }
    m_others.insert(m_offlineMid);
    m_closeTimer.start(OfflineGraceMs);
}

void MqttPublisher::finishClose()
{
    // Guarded so that closed() is emitted once. The clean disconnect keeps the broker from
    // publishing the will on top of "offline".
    if (m_closed)
        return;
    m_closed = true;
    m_connected = false;
    m_closeTimer.stop();
    m_connectTimer.stop();
    m_firstRetry.stop();
    if (m_mosq && m_loopRunning) {
        mosquitto_disconnect(m_mosq);
        mosquitto_loop_stop(m_mosq, false);
        m_loopRunning = false;
    }
    emit closed();
}

MqttPublisher::Counts MqttPublisher::counts() const
{
    Counts c;
    c.readings = m_sequence;
    c.published = m_published;
    c.dropped = m_dropped;
    // Whatever is neither acknowledged nor dropped. For 100 readings with 90 published and 4
    // dropped, 6 are unsent. Re-sent messages from earlier runs are counted apart.
    c.unsent = m_sequence - m_published - m_dropped;
    c.resent = m_resent;
    return c;
}

QString MqttPublisher::summary() const
{
    const Counts c = counts();
    QString text = QStringLiteral("%1 readings published, %2 dropped (queue full), %3 unsent")
                       .arg(c.published)
                       .arg(c.dropped)
                       .arg(c.unsent);
    // Re-sent messages can only come from an outbox, so they are named only when one is used.
    if (m_outbox)
        text += QStringLiteral(", %1 re-sent from the journal").arg(c.resent);
    return text;
}

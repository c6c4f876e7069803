#ifndef MQTTOUTBOX_H
#define MQTTOUTBOX_H

#include <QByteArray>
#include <QString>
#include <QVector>

#include <functional>

class QObject;

// Where a publisher keeps its messages until the broker acknowledges them
// (the session journal in irlog): what does not fit the memory queue waits
// there, and what a run left unsent (a lost broker at the end, a killed
// process) is sent first by the next run to the same target. Called on the
// publisher's thread only; keeping and acknowledging never wait for a disk,
// reads answer later on the publisher's thread.
class MqttOutbox
{
public:
    struct Message
    {
        qint64 id = 0; // the order in which messages were kept
        QString run;
        qint64 sequence = 0;
        QByteArray payload;
    };
    // `ok` false: the outbox could not be read; `messages` oldest first.
    using Reply = std::function<void(bool ok, const QVector<Message> &messages)>;

    virtual ~MqttOutbox() = default;

    virtual void keep(const QString &run, qint64 sequence, const QByteArray &payload) = 0;
    virtual void acknowledged(const QString &run, qint64 sequence) = 0;
    // Messages to this target kept by other runs than `run`, after `afterId`.
    virtual void readEarlier(const QString &run, qint64 afterId, int limit, QObject *context,
                             Reply reply) = 0;
    // Messages of `run` numbered `from` to `to`.
    virtual void readSpilled(const QString &run, qint64 from, qint64 to, int limit,
                             QObject *context, Reply reply) = 0;
};

#endif // MQTTOUTBOX_H

#ifndef JOURNALOUTBOX_H
#define JOURNALOUTBOX_H

#include "mqttoutbox.h"

class Journal;

// A publisher's outbox in the session journal, under one target: the
// broker's URL with the reading topic ("mqtt://host:1883/plant/bench7/reading"),
// so that a later run to the same broker and tester finds what this one left.
// Runs on the publisher's thread; the journal's writer does the file work.
class JournalOutbox : public MqttOutbox
{
public:
    JournalOutbox(Journal *journal, QString target);

    void keep(const QString &run, qint64 sequence, const QByteArray &payload) override;
    void acknowledged(const QString &run, qint64 sequence) override;
    void readEarlier(const QString &run, qint64 afterId, int limit, QObject *context,
                     Reply reply) override;
    void readSpilled(const QString &run, qint64 from, qint64 to, int limit, QObject *context,
                     Reply reply) override;

private:
    Journal *m_journal;
    QString m_target;
};

#endif // JOURNALOUTBOX_H

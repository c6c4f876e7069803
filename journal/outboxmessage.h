#ifndef OUTBOXMESSAGE_H
#define OUTBOXMESSAGE_H

#include <QByteArray>
#include <QString>

// One message a publisher keeps in the journal until its broker has
// acknowledged it, so that a message is neither lost when the publisher's
// memory queue is full nor when the process dies before it went out.
struct OutboxMessage
{
    qint64 id = 0;       // the row: the order in which messages were kept
    QString target;      // where it goes: broker, topic prefix and tester
    QString run;         // the publishing run that numbered it
    qint64 sequence = 0; // its number within the run
    QByteArray payload;
};

// What to read back of the outbox, oldest first, at most `limit` messages.
struct OutboxQuery
{
    enum Kind {
        Earlier, // messages of `target` kept by other runs than `run`, id > `after`
        Spilled, // messages of `run` with `from` <= sequence <= `to`
    };
    Kind kind = Earlier;
    QString target;
    QString run;
    qint64 after = 0;
    qint64 from = 0;
    qint64 to = 0;
    int limit = 1000;
};

#endif // OUTBOXMESSAGE_H

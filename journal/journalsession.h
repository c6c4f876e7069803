#ifndef JOURNALSESSION_H
#define JOURNALSESSION_H

#include <QString>

// One run of a program from Start to Stop (or to exit) as the journal
// records it. `ended` is 0 while the session is open, and stays 0 for a
// session whose program died; such a session is an orphan once no process
// holds its lock any more.
struct JournalSession
{
    qint64 id = 0;
    QString program;
    QString model;
    QString version;
    QString cablePath;
    QString cableSerial;
    qint64 started = 0; // milliseconds since the epoch, UTC
    qint64 ended = 0;
    bool crashed = false; // ended by a later start, not by its own program
    qint64 readings = 0;
    qint64 events = 0;
};

// One event of a session.
struct JournalEventRow
{
    qint64 msecs = 0;
    int kind = -1;
    QString detail;
};

#endif // JOURNALSESSION_H

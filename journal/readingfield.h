#ifndef READINGFIELD_H
#define READINGFIELD_H

#include <QList>
#include <QString>
#include <QVariant>

// One typed field of a reading. A measured quantity carries its number, its
// unit and the text the tester shows; a plain field carries only `value`
// (bool, integer or text).
struct ReadingField
{
    QString name;
    QVariant value;
    bool quantity = false;
    QString unit;
    QString text;
};

// One decoded reading as the journal keeps it: when it was taken, its mode,
// whether it came live or out of the tester's memory, whether the window's
// table recorded it, and every field of its record.
struct JournalReading
{
    // The mode of a reading of the earlier tester, which has no meter modes:
    // its fields are "value" (a quantity), "function" and "remark".
    static constexpr int ConsoleMode = 100;

    qint64 msecs = 0;  // milliseconds since the epoch, UTC
    int utcOffset = 0; // seconds east of UTC where it was taken
    int mode = 0;
    bool stored = false;
    bool recorded = false;
    QList<ReadingField> fields;
};

#endif // READINGFIELD_H

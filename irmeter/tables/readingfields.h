#ifndef READINGFIELDS_H
#define READINGFIELDS_H

#include "dmmdata.h"
#include "readingfield.h"

#include <QJsonObject>
#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QVariant>

class ModelSet;

// A decoded reading flattened for the writers: when and where it came from,
// every field of its record typed, and the cells the window's table shows for
// it, keyed by the table's untranslated column header.
struct Reading
{
    QString time; // local time, milliseconds and UTC offset
    bool stored = false;
    QString mode;
    QList<ReadingField> fields;
    QList<QPair<QString, QString>> cells;
};

// Turns records into readings and back. The table cells come from the
// window's own table models, so the logger shows exactly what the window
// shows. Runs on the thread that owns it, like the models; the static
// conversions run on any thread.
class ReadingFields
{
public:
    explicit ReadingFields(ModelSet *models);

    // The reading of `record`; its value boxes may be normalised in place the
    // way the table does it. A record of no known mode gives only its time,
    // source and mode number.
    Reading read(const QSharedPointer<DMMData> &record, bool stored) const;

    // All typed fields (name and whether a quantity) and all table columns
    // over every mode, in mode order, each once: the columns of a file that
    // holds any mode.
    static QList<ReadingField> allFields();
    static QStringList allCellKeys();

    // Every typed field of `record`, in its record's order.
    static QList<ReadingField> fields(const DMMData &record);
    // The journal's form of `record`: time, mode, source, whether the table
    // recorded it, and every field.
    static JournalReading journalReading(const DMMData &record, bool stored, bool recorded);
    // The record a journal reading was made of; a field that is missing or
    // of the wrong type keeps the record's default. Null for no known mode.
    static QSharedPointer<DMMData> record(const JournalReading &reading);

    // The JSON object of one reading, as the logger's JSON Lines and the
    // published messages carry it: "time", "source" ("live"/"stored"),
    // "mode", each field (a quantity as {"value", "unit", "text"}, a missing
    // number as null) and the table cells under "table".
    static QJsonObject jsonObject(const Reading &reading);

    // ISO 8601 local time with milliseconds and offset ("2026-12-12T16:10:00.123+01:00").
    static QString isoTime(const QDateTime &time);

private:
    ModelSet *m_models;
};

#endif // READINGFIELDS_H

#ifndef READINGFIELDS_H
#define READINGFIELDS_H

#include "dmmdata.h"

#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QVariant>

class ModelSet;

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

// Turns records into readings. The table cells come from the window's own
// table models, so the logger shows exactly what the window shows. Runs on
// the thread that owns it, like the models.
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

    // ISO 8601 local time with milliseconds and offset ("2026-12-12T16:10:00.123+01:00").
    static QString isoTime(const QDateTime &time);

private:
    ModelSet *m_models;
};

#endif // READINGFIELDS_H

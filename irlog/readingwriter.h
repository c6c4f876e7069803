#ifndef READINGWRITER_H
#define READINGWRITER_H

#include "readingfields.h"

#include <QFile>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QVector>

// Writes readings to a file or to standard output, one line each, flushed
// after every reading so that a reader (or a killed logger) never sees half
// of one. CSV has one header and quotes as RFC 4180 asks (CRLF line ends);
// a quantity takes three columns: number, "<name>_unit" and "<name>_text";
// a field a mode lacks is empty. The table
// cells follow as "table:<column>". JSON Lines gives one object per reading
// with quantities as {"value", "unit", "text"} and the cells under "table".
// Runs on the main thread only.
class ReadingWriter
{
public:
    enum class Format { Csv, Jsonl };

    // Columns of the meter: every field and table column of its modes.
    explicit ReadingWriter(Format format);
    // Columns given by the tester: its typed fields and its table's columns.
    ReadingWriter(Format format, const QList<ReadingField> &columns, const QStringList &cellKeys);

    // Replaces the columns; only before the first reading is written.
    void setColumns(const QList<ReadingField> &columns, const QStringList &cellKeys);

    // Opens `path` for writing ("" or "-": standard output); false with
    // errorString() when it cannot be created.
    [[nodiscard]] bool open(const QString &path);
    // Writes one reading; false with errorString() when the write fails.
    [[nodiscard]] bool write(const Reading &reading);
    [[nodiscard]] bool close();
    QString errorString() const { return m_error; }

    // The format named on a command line ("csv" or "jsonl"); false for any other name.
    [[nodiscard]] static bool formatNamed(const QString &name, Format *format);

    static QString csvField(const QString &text);
    // The JSON Lines object of one reading (without the line end).
    static QJsonObject jsonObject(const Reading &reading);

private:
    bool put(const QByteArray &bytes);
    QByteArray csvHeader() const;
    QByteArray csvLine(const Reading &reading) const;
    static void appendCsvField(QString &line, const QString &text);
    void indexColumns();
    static QByteArray jsonLine(const Reading &reading);

    Format m_format;
    QFile m_file;
    QString m_name;
    QString m_error;
    bool m_headerDone = false;
    QList<ReadingField> m_columns;
    QStringList m_cellKeys;
    // Where each field name and cell key goes in a line, so that a reading's
    // fields are placed in one pass instead of searched for per column.
    // A name given twice fills both columns from the first one's slot.
    QHash<QString, int> m_columnIndex;
    QHash<QString, int> m_cellIndex;
    QVector<int> m_columnSlot;
    QVector<int> m_cellSlot;
};

#endif // READINGWRITER_H

/*
 * Writes Readings as CSV or JSON Lines to a file or to standard output. The columns are fixed at
 * construction or by setColumns before the header is written, and indexColumns maps every field
 * name and cell key to a slot so csvLine can place a reading's values in a single pass. write()
 * puts out the CSV header lazily with the first reading, and close() puts it out if no reading
 * ever came. put() writes and flushes each line, and once an error is recorded it refuses all
 * further output, so errorString keeps the first failure.
 */
#include "readingwriter.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QVarLengthArray>

#include <algorithm>

#include <cstdio>

namespace {
// The prefix keeps a table cell key apart from a typed field of the same name in the header.
const QString CellPrefix = QStringLiteral("table:");
}

ReadingWriter::ReadingWriter(Format format)
    : m_format(format), m_columns(ReadingFields::allFields()),
      m_cellKeys(ReadingFields::allCellKeys())
{
    // The default columns are the union over every meter mode.
    indexColumns();
}

ReadingWriter::ReadingWriter(Format format, const QList<ReadingField> &columns,
                             const QStringList &cellKeys)
    : m_format(format), m_columns(columns), m_cellKeys(cellKeys)
{
    indexColumns();
}

void ReadingWriter::setColumns(const QList<ReadingField> &columns, const QStringList &cellKeys)
{
    // Checked only in debug builds; columns changed after the header would give lines that no
    // longer match it.
    Q_ASSERT(!m_headerDone);
    m_columns = columns;
    m_cellKeys = cellKeys;
    indexColumns();
}

void ReadingWriter::indexColumns()
{
    m_columnIndex.clear();
    m_columnSlot.clear();
    for (int i = 0; i < m_columns.size(); ++i)
        m_columnSlot << *m_columnIndex.insert(m_columns.at(i).name,
                                              m_columnIndex.value(m_columns.at(i).name, i));
    m_cellIndex.clear();
    m_cellSlot.clear();
    for (int i = 0; i < m_cellKeys.size(); ++i)
        m_cellSlot << *m_cellIndex.insert(m_cellKeys.at(i), m_cellIndex.value(m_cellKeys.at(i), i));
}

bool ReadingWriter::open(const QString &path)
{
    bool ok;
    if (path.isEmpty() || path == QLatin1String("-")) {
        m_name = QStringLiteral("standard output");
        ok = m_file.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered);
    } else {
        m_name = path;
        m_file.setFileName(path);
        // Truncate drops whatever an existing file held before.
        ok = m_file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    }
    if (!ok)
        m_error = QStringLiteral("cannot write %1: %2").arg(m_name, m_file.errorString());
    return ok;
}

bool ReadingWriter::put(const QByteArray &bytes)
{
    // The first error sticks, and every later write fails at once without touching the file.
    if (!m_error.isEmpty())
        return false;
    // A short write and a failed flush both count as failure; flushing each line gets the whole
    // line out before the next one starts.
    if (m_file.write(bytes) != bytes.size() || !m_file.flush()) {
        m_error = QStringLiteral("cannot write %1: %2").arg(m_name, m_file.errorString());
        return false;
    }
    return true;
}

bool ReadingWriter::write(const Reading &reading)
{
    // JSON Lines has no header, so each reading is a single self-contained line.
    if (m_format == Format::Jsonl)
        return put(jsonLine(reading));
    if (!m_headerDone) {
        // Marked done before the header is written, so a failed header is not tried again, and the
        // sticky error stops the line as well.
        m_headerDone = true;
        if (!put(csvHeader()))
            return false;
    }
    return put(csvLine(reading));
}

bool ReadingWriter::close()
{
    // A CSV file without readings still says what its columns are.
    if (m_format == Format::Csv && !m_headerDone && m_file.isOpen()) {
        m_headerDone = true;
        (void)put(csvHeader());
    }
    if (m_file.isOpen()) {
        // A flush error is stored only when no earlier error exists, so the first cause is the one
        // reported.
        if (!m_file.flush() && m_error.isEmpty())
            m_error = QStringLiteral("cannot write %1: %2").arg(m_name, m_file.errorString());
        m_file.close();
    }
    return m_error.isEmpty();
}

bool ReadingWriter::formatNamed(const QString &name, Format *format)
{
    // Names are matched case-sensitively; on false *format is left untouched.
    if (name == QLatin1String("csv"))
        *format = Format::Csv;
    else if (name == QLatin1String("jsonl"))
        *format = Format::Jsonl;
    else
        return false;
    return true;
}

QString ReadingWriter::csvField(const QString &text)
{
    QString field;
    appendCsvField(field, text);
    return field;
}

void ReadingWriter::appendCsvField(QString &line, const QString &text)
{
    bool quote = false;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        // Only a comma, a quote, CR or LF triggers quoting; for example 1,5 becomes "1,5" and a"b
        // becomes "a""b".
        if (u == ',' || u == '"' || u == '\n' || u == '\r') {
            quote = true;
            break;
        }
    }
    if (!quote) {
        line += text;
        return;
    }
    line += QLatin1Char('"');
    for (const QChar c : text) {
        if (c == QLatin1Char('"'))
            line += QLatin1Char('"');
        line += c;
    }
    line += QLatin1Char('"');
}

QByteArray ReadingWriter::csvHeader() const
{
    // Example: a quantity field res gives res,res_unit,res_text, and a cell key X gives table:X
    // after all the fields.
    QStringList columns{QStringLiteral("time"), QStringLiteral("source"), QStringLiteral("mode")};
    for (const ReadingField &column : m_columns) {
        columns << column.name;
        if (column.quantity)
            columns << column.name + QStringLiteral("_unit")
                    << column.name + QStringLiteral("_text");
    }
    for (const QString &key : m_cellKeys)
        columns << CellPrefix + key;
    QStringList quoted;
    for (const QString &column : qAsConst(columns))
        quoted << csvField(column);
    return quoted.join(QLatin1Char(',')).toUtf8() + "\r\n";
}

namespace {

QString plainText(const QVariant &value)
{
    if (!value.isValid())
        return QString();
    if (value.type() == QVariant::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Seventeen significant digits let the text read back to the same double; for example 0.1 is
    // written as 0.10000000000000001.
    if (value.type() == QVariant::Double)
        return QString::number(value.toDouble(), 'g', 17);
    return value.toString();
}

} // namespace

QByteArray ReadingWriter::csvLine(const Reading &reading) const
{
    // Each field and cell of the reading goes to its column's slot; a column
    // the reading lacks stays empty.
    QVarLengthArray<const ReadingField *, 64> fields(m_columns.size());
    std::fill(fields.begin(), fields.end(), nullptr);
    for (const ReadingField &field : reading.fields) {
        const auto at = m_columnIndex.constFind(field.name);
        if (at != m_columnIndex.constEnd() && !fields[at.value()])
            fields[at.value()] = &field;
    }
    QVarLengthArray<const QString *, 64> cells(m_cellKeys.size());
    std::fill(cells.begin(), cells.end(), nullptr);
    for (const auto &cell : reading.cells) {
        const auto at = m_cellIndex.constFind(cell.first);
        if (at != m_cellIndex.constEnd() && !cells[at.value()])
            cells[at.value()] = &cell.second;
    }

    QString line;
    line.reserve(512);
    appendCsvField(line, reading.time);
    line += QLatin1Char(',');
    // The source column is always one of two fixed words, so it is never quoted.
    line += reading.stored ? QLatin1String("stored") : QLatin1String("live");
    line += QLatin1Char(',');
    appendCsvField(line, reading.mode);
    for (int i = 0; i < m_columns.size(); ++i) {
        const ReadingField *found = fields[m_columnSlot.at(i)];
        line += QLatin1Char(',');
        if (found)
            appendCsvField(line, plainText(found->value));
        // The unit and text separators are written even when the reading lacks the field, so every
        // line has as many columns as the header.
        if (m_columns.at(i).quantity) {
            line += QLatin1Char(',');
            if (found)
                appendCsvField(line, found->unit);
            line += QLatin1Char(',');
            if (found)
                appendCsvField(line, found->text);
        }
    }
    for (int i = 0; i < m_cellKeys.size(); ++i) {
        line += QLatin1Char(',');
        if (const QString *cell = cells[m_cellSlot.at(i)])
            appendCsvField(line, *cell);
    }
    line += QLatin1String("\r\n");
    return line.toUtf8();
}

QByteArray ReadingWriter::jsonLine(const Reading &reading)
{
    // Compact JSON cannot contain a raw newline, so the trailing '\n' alone ends the line.
    return QJsonDocument(jsonObject(reading)).toJson(QJsonDocument::Compact) + '\n';
}

QJsonObject ReadingWriter::jsonObject(const Reading &reading)
{
    return ReadingFields::jsonObject(reading);
}

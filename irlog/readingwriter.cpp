#include "readingwriter.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace {
const QString CellPrefix = QStringLiteral("table:");
}

ReadingWriter::ReadingWriter(Format format)
    : m_format(format), m_columns(ReadingFields::allFields()),
      m_cellKeys(ReadingFields::allCellKeys())
{}

ReadingWriter::ReadingWriter(Format format, const QList<ReadingField> &columns,
                             const QStringList &cellKeys)
    : m_format(format), m_columns(columns), m_cellKeys(cellKeys)
{}

void ReadingWriter::setColumns(const QList<ReadingField> &columns, const QStringList &cellKeys)
{
    Q_ASSERT(!m_headerDone);
    m_columns = columns;
    m_cellKeys = cellKeys;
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
        ok = m_file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    }
    if (!ok)
        m_error = QStringLiteral("cannot write %1: %2").arg(m_name, m_file.errorString());
    return ok;
}

bool ReadingWriter::put(const QByteArray &bytes)
{
    if (!m_error.isEmpty())
        return false;
    if (m_file.write(bytes) != bytes.size() || !m_file.flush()) {
        m_error = QStringLiteral("cannot write %1: %2").arg(m_name, m_file.errorString());
        return false;
    }
    return true;
}

bool ReadingWriter::write(const Reading &reading)
{
    if (m_format == Format::Jsonl)
        return put(jsonLine(reading));
    if (!m_headerDone) {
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
        if (!m_file.flush() && m_error.isEmpty())
            m_error = QStringLiteral("cannot write %1: %2").arg(m_name, m_file.errorString());
        m_file.close();
    }
    return m_error.isEmpty();
}

QString ReadingWriter::csvField(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QByteArray ReadingWriter::csvHeader() const
{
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
    if (value.type() == QVariant::Double)
        return QString::number(value.toDouble(), 'g', 17);
    return value.toString();
}

} // namespace

QByteArray ReadingWriter::csvLine(const Reading &reading) const
{
    QStringList row{reading.time,
                    reading.stored ? QStringLiteral("stored") : QStringLiteral("live"),
                    reading.mode};
    for (const ReadingField &column : m_columns) {
        const ReadingField *found = nullptr;
        for (const ReadingField &field : reading.fields) {
            if (field.name == column.name) {
                found = &field;
                break;
            }
        }
        row << (found ? plainText(found->value) : QString());
        if (column.quantity)
            row << (found ? found->unit : QString()) << (found ? found->text : QString());
    }
    for (const QString &key : m_cellKeys) {
        QString text;
        for (const auto &cell : reading.cells) {
            if (cell.first == key) {
                text = cell.second;
                break;
            }
        }
        row << text;
    }
    QStringList quoted;
    for (const QString &field : qAsConst(row))
        quoted << csvField(field);
    return quoted.join(QLatin1Char(',')).toUtf8() + "\r\n";
}

QByteArray ReadingWriter::jsonLine(const Reading &reading)
{
    return QJsonDocument(jsonObject(reading)).toJson(QJsonDocument::Compact) + '\n';
}

QJsonObject ReadingWriter::jsonObject(const Reading &reading)
{
    return ReadingFields::jsonObject(reading);
}

/*
 * Holds reading records in a flat, six-column list model and formats each cell from its record on
 * request. Rows change only inside Qt's insert or reset brackets, so attached views stay
 * consistent. The Time column uses the system locale's format unless another is set, and changing
 * the format refreshes only that column.
 */
#include "readingtable.h"

#include <QLocale>

namespace {

// Stored names; the last two differ from the column titles below, which are Function and Remark.
const char *const kFieldNames[ReadingTable::FieldCount] = {"No",   "Time",    "Value",
                                                           "Unit", "V_Range", "I_Range"};
const char *const kFieldTitles[ReadingTable::FieldCount] = {"No",   "Time",     "Value",
                                                            "Unit", "Function", "Remark"};

} // namespace

ReadingTable::ReadingTable(QObject *parent)
    : QAbstractTableModel(parent), m_timeFormat(systemLongTimeFormat())
{}

QString ReadingTable::fieldName(int field)
{
    if (field < 0 || field >= FieldCount)
        return QString();
    return QString::fromLatin1(kFieldNames[field]);
}

QString ReadingTable::fieldTitle(int field)
{
    if (field < 0 || field >= FieldCount)
        return QString();
    return QString::fromLatin1(kFieldTitles[field]);
}

QString ReadingTable::systemLongTimeFormat()
{
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    // Drop the time-zone designator ("t") that some locales append, together
    // with the blank in front of it. Quoted literal text is left alone.
    QString out;
    bool quoted = false;
    for (int i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        // The quote character itself is kept, and a t between quotes survives.
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && c == QLatin1Char('t'))
            continue;
        out.append(c);
    }
    // Trimming removes the blank left before a trailing t: "h:mm:ss AP t" becomes "h:mm:ss AP".
    out = out.trimmed();
    // A format made only of t and blanks falls back to 24-hour hours, minutes and seconds.
    if (out.isEmpty())
        out = QStringLiteral("HH:mm:ss");
    return out;
}

void ReadingTable::setTimeFormat(const QString &format)
{
    // An empty format restores the system default.
    m_timeFormat = format.isEmpty() ? systemLongTimeFormat() : format;
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, FieldTime), index(m_rows.size() - 1, FieldTime));
}

int ReadingTable::rowCount(const QModelIndex &parent) const
{
    // Flat table: a valid parent has no children.
    return parent.isValid() ? 0 : m_rows.size();
}

int ReadingTable::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : FieldCount;
}

QString ReadingTable::displayText(int row, int field) const
{
    if (row < 0 || row >= m_rows.size())
        return QString();
    const ReadingRecord &r = m_rows.at(row);
    switch (field) {
    case FieldNo:
        return r.hasNo ? QString::number(r.no) : QString();
    case FieldTime:
        return r.time.isValid() ? r.time.toString(m_timeFormat) : QString();
    case FieldValue:
        return r.value;
    case FieldUnit:
        return r.unit;
    case FieldVRange:
        return r.vRange;
    case FieldIRange:
        return r.iRange;
    default:
        return QString();
    }
}

QVariant ReadingTable::data(const QModelIndex &index, int role) const
{
    // A valid index never has a negative row or column, so only the upper bounds are checked.
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= FieldCount)
        return QVariant();
    if (role == Qt::DisplayRole)
        return displayText(index.row(), index.column());
    if (role == Qt::TextAlignmentRole) {
        // Remark text is left-aligned and every other column is centred; the header uses the same
        // rule.
        const int horizontal = index.column() == FieldIRange ? Qt::AlignLeft : Qt::AlignHCenter;
        return horizontal | Qt::AlignVCenter;
    }
    return QVariant();
}

QVariant ReadingTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (role == Qt::DisplayRole)
            return fieldTitle(section);
        if (role == Qt::TextAlignmentRole) {
            const int horizontal = section == FieldIRange ? Qt::AlignLeft : Qt::AlignHCenter;
            return horizontal | Qt::AlignVCenter;
        }
        return QVariant();
    }
    // The row indicator column carries no numbers.
    if (role == Qt::DisplayRole)
        return QString();
    return QVariant();
}

Qt::ItemFlags ReadingTable::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void ReadingTable::append(const ReadingRecord &record)
{
    const int row = m_rows.size();
    // Views must be told before the row exists, hence begin comes before the append.
    beginInsertRows(QModelIndex(), row, row);
    m_rows.append(record);
    endInsertRows();
}

void ReadingTable::appendBlock(QVector<ReadingRecord> records)
{
    if (records.isEmpty())
        return;
    const int first = m_rows.size();
    // Appending 3 records to 5 rows announces rows 5 to 7; the empty check above keeps the last
    // row from falling below the first.
    beginInsertRows(QModelIndex(), first, first + records.size() - 1);
    // Into an empty table the vector is moved rather than copied.
    if (m_rows.isEmpty())
        m_rows = std::move(records);
    else
        m_rows.append(records);
    endInsertRows();
}

void ReadingTable::replaceAll(QVector<ReadingRecord> records)
{
    beginResetModel();
    m_rows = std::move(records);
    endResetModel();
}

void ReadingTable::clear()
{
    // An already empty table skips the reset, so views are not reset for nothing.
    if (m_rows.isEmpty())
        return;
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

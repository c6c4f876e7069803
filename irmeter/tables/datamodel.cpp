/*
 * Base table model for every mode. It holds the records as shared pointers in arrival order and
 * answers the three common columns, the horizontal headers and the flags. It also offers helpers
 * that the mode models reuse for their own columns: the over-range mark, the source cells and the
 * PI/DAR cells. Mode names come from a table kept in DataMode order and are translated on each
 * request.
 */
#include "datamodel.h"

#include "timebox.h"

#include <QCoreApplication>
#include <QLocale>

#include <iterator>

namespace {

// The modes' names in DataMode order, marked so that lupdate keeps them in the
// catalogue; they are shown in the window's language, as the stored-mode
// buttons name them.
const struct
{
    const char *source;
    const char *comment;
} ModeNames[] = {
    QT_TRANSLATE_NOOP3("TemplateWindow", "IR", "mode name"),
    QT_TRANSLATE_NOOP3("TemplateWindow", "Time", "mode name"),
    QT_TRANSLATE_NOOP3("TemplateWindow", "PI", "mode name"),
    QT_TRANSLATE_NOOP3("TemplateWindow", "DAR", "mode name"),
    QT_TRANSLATE_NOOP3("TemplateWindow", "COMP", "mode name"),
    QT_TRANSLATE_NOOP3("TemplateWindow", "CAP", "mode name"),
    QT_TRANSLATE_NOOP3("TemplateWindow", "VOLT", "mode name"),
    QT_TRANSLATE_NOOP3("TemplateWindow", "RES", "mode name"),
};
// The table must hold exactly one name for each value from 0 to dmRES, so adding or dropping an
// entry without matching DataMode stops the build.
static_assert(std::size(ModeNames) == DMMData::dmRES + 1, "one name per mode");

} // namespace

DataModel::DataModel(QList<Column *> columns, QObject *parent)
    : QAbstractTableModel(parent), m_columns(columns)
{}

int DataModel::rowCount(const QModelIndex &) const
{
    return m_records.size();
}

int DataModel::columnCount(const QModelIndex &) const
{
    return m_columns.size();
}

DMMData *DataModel::recordAt(const QModelIndex &index) const
{
    // Guards every cell lookup, so data() on a stale or foreign index yields null instead of
    // reading out of range.
    if (!index.isValid() || index.row() < 0 || index.column() < 0 ||
        index.row() >= m_records.size())
        return nullptr;
    return m_records.at(index.row()).data();
}

QString DataModel::modeName(int mode)
{
    // A value outside the table, such as -1 or dmRES + 1, gives an empty name instead of an
    // out-of-range read.
    if (mode < 0 || mode >= int(std::size(ModeNames)))
        return QString();
    return QCoreApplication::translate("TemplateWindow", ModeNames[mode].source,
                                       ModeNames[mode].comment);
}

QVariant DataModel::data(const QModelIndex &index, int role) const
{
    const DMMData *record = recordAt(index);
    if (!record)
        return QVariant();
    // Centering is answered before the column switch, so every cell of a valid row is centered,
    // including the subclasses' columns.
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (index.column()) {
    case 0:
        // The row number is 1-based: row 0 shows 1.
        return index.row() + 1;
    case 1:
        // The pattern is fixed, so the text keeps the same field order in every language.
        return QLocale().toString(record->dateTime, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case 2:
        return modeName(record->mode);
    // Columns from 3 on have no common cell here.
    default:
        return QVariant();
    }
}

QVariant DataModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and sections without a column, or with a null one, yield null.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QVariant();
    const Column *column = m_columns.at(section);
    if (!column)
        return QVariant();
    if (role == Qt::DisplayRole)
        return column->title;
    if (role == KeyRole)
        return column->key;
    return QVariant();
}

Qt::ItemFlags DataModel::flags(const QModelIndex &index) const
{
    // Cells can be selected as the base class allows but are never editable.
    return QAbstractTableModel::flags(index) & ~Qt::ItemIsEditable;
}

int DataModel::addData(QSharedPointer<DMMData> record)
{
    const int row = m_records.size();
    // The insertion is bracketed so attached views learn of the new last row. The returned count
    // is 1 after the first append to an empty model.
    beginInsertRows(QModelIndex(), row, row);
    m_records.append(std::move(record));
    endInsertRows();
    return m_records.size();
}

void DataModel::clear()
{
    const int count = m_records.size();
    if (count == 0)
        return;
    beginRemoveRows(QModelIndex(), 0, count - 1);
    // The records are swapped out and dropped between begin and end, so the model is already empty
    // when endRemoveRows notifies the views.
    QList<QSharedPointer<DMMData>> old;
    old.swap(m_records);
    old.clear();
    endRemoveRows();
}

QList<QSharedPointer<DMMData>> DataModel::getData() const
{
    // The copied list shares the records with the model; it does not copy them.
    return m_records;
}

QString DataModel::columnTitle(int column) const
{
    return headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

QVariant DataModel::mainValue(int row, int mainColumn) const
{
    return data(index(row, mainColumn), Qt::DisplayRole);
}

QString DataModel::getVOLTViewStr(QSharedPointer<DMMDataVOLT> record)
{
    // A null record gives an empty string.
    return record ? record->volt.toString() : QString();
}

QString DataModel::getCAPViewStr(QSharedPointer<DMMDataCAP> record)
{
    return record ? record->cap.toString() : QString();
}

QVariant DataModel::sourceCell(DMMDataIR &r, int column, int lcColumn)
{
    // The offset picks LC, V-Set or V-Out. With lcColumn 4, column 5 is V-Set.
    switch (column - lcColumn) {
    case 0:
        return r.current.toString();
    case 1:
        return r.vset.toString();
    case 2:
        return r.vout.toString();
    default:
        return {};
    }
}

QVariant DataModel::piDarCell(DMMDataPIDAR &r, ValueBox &ratio, int column)
{
    // Columns 3 to 8 are shared by PI and DAR. Anything else goes to sourceCell with lcColumn 9,
    // so columns 9 to 11 are LC, V-Set and V-Out.
    switch (column) {
    case 3:
        return over(r.overRange, r.res);
    case 4:
        return over(r.res2OverRange, r.res2);
    case 5:
        return ratio.toString();
    case 6:
        return TimeBox::convertString(r.elapsedTime);
    case 7:
        return TimeBox::convertString(r.setTime);
    case 8:
        return TimeBox::convertString(r.setTime2);
    default:
        return sourceCell(r, column, 9);
    }
}

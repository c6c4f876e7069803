#ifndef STOREDMODEL_H
#define STOREDMODEL_H

#include "datamodel.h"

// The records of a mode read from the tester's memory, shown like the live
// model `Live` of that mode except that some columns show "-": the tester
// keeps no date and time for stored readings, so Date/Time always does, and
// `DashColumns` name the mode's further columns it keeps nothing for. A row
// without a record shows nothing, not even a dash. GUI thread only.
template <typename Live, int... DashColumns> class StoredModel : public Live
{
public:
    using Live::Live;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override
    {
        if (!this->recordAt(index))
            return QVariant();
        if (role == Qt::DisplayRole && isDash(index.column()))
            return QStringLiteral("-");
        return Live::data(index, role);
    }

private:
    static bool isDash(int column)
    {
        return column == DataModel::DateTimeColumn || ((column == DashColumns) || ...);
    }
};

#endif // STOREDMODEL_H

#ifndef MODEMODEL_H
#define MODEMODEL_H

#include "datamodel.h"

// The table model of one measurement mode: the records are of class `Record`
// and mode `Mode`, the main reading stands in column `Main`. It answers the
// display role of the mode's own columns through `modeCell` and leaves the
// shared columns, the other roles and the invalid requests to DataModel. Like
// every model it runs on the GUI thread only.
template <typename Record, DMMData::DataMode Mode, int Main> class ModeModel : public DataModel
{
public:
    using DataModel::DataModel;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override
    {
        if (role == Qt::DisplayRole) {
            if (Record *record = recordAs<Record>(index, Mode)) {
                QVariant cell = modeCell(*record, index.column());
                if (cell.isValid())
                    return cell;
            }
        }
        return DataModel::data(index, role);
    }

    QString getMainTitle() const override { return columnTitle(Main); }
    QVariant getMainValue(int row) const override { return mainValue(row, Main); }

protected:
    // Display text of one of the mode's own columns (3 on); invalid for any
    // other column. Formatting may normalise the record's value boxes.
    virtual QVariant modeCell(Record &record, int column) const = 0;
};

#endif // MODEMODEL_H

#ifndef DATAMODELTIME_H
#define DATAMODELTIME_H

#include "modemodel.h"

// Live timed insulation tests: running time and set duration. RES (column 3)
// is the main reading.
class DataModelTime : public ModeModel<DMMDataTime, DMMData::dmTime, 3>
{
    Q_OBJECT
public:
    using ModeModel::ModeModel;

protected:
    QVariant modeCell(DMMDataTime &r, int column) const override;
};

#endif // DATAMODELTIME_H

#ifndef DATAMODELVOLT_H
#define DATAMODELVOLT_H

#include "modemodel.h"

// Live voltage readings; an overload is shown by its text, never by ">".
// VOLT (column 3) is the main reading.
class DataModelVOLT : public ModeModel<DMMDataVOLT, DMMData::dmVOLT, 3>
{
    Q_OBJECT
public:
    using ModeModel::ModeModel;

protected:
    QVariant modeCell(DMMDataVOLT &r, int column) const override;
};

#endif // DATAMODELVOLT_H

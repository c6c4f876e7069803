#ifndef DATAMODELRES_H
#define DATAMODELRES_H

#include "modemodel.h"

// Live low-resistance readings; RES (column 3) is the main reading.
class DataModelRES : public ModeModel<DMMDataRES, DMMData::dmRES, 3>
{
    Q_OBJECT
public:
    using ModeModel::ModeModel;

protected:
    QVariant modeCell(DMMDataRES &r, int column) const override;
};

#endif // DATAMODELRES_H

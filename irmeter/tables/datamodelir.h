#ifndef DATAMODELIR_H
#define DATAMODELIR_H

#include "modemodel.h"

// Live insulation-resistance readings; RES (column 3) is the main reading.
class DataModelIR : public ModeModel<DMMDataIR, DMMData::dmIR, 3>
{
    Q_OBJECT
public:
    using ModeModel::ModeModel;

protected:
    QVariant modeCell(DMMDataIR &r, int column) const override;
};

#endif // DATAMODELIR_H

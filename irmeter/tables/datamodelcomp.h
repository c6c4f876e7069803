#ifndef DATAMODELCOMP_H
#define DATAMODELCOMP_H

#include "modemodel.h"

// Live insulation readings compared against a limit, with the verdict. RES
// (column 4) is the main reading.
class DataModelCOMP : public ModeModel<DMMDataCOMP, DMMData::dmCOMP, 4>
{
    Q_OBJECT
public:
    using ModeModel::ModeModel;

protected:
    QVariant modeCell(DMMDataCOMP &r, int column) const override;

private:
    static QString compResultText(quint8 result);
};

#endif // DATAMODELCOMP_H

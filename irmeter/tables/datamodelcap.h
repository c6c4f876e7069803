#ifndef DATAMODELCAP_H
#define DATAMODELCAP_H

#include "modemodel.h"

// Live capacitance readings; CAP (column 3) is the main reading.
class DataModelCAP : public ModeModel<DMMDataCAP, DMMData::dmCAP, 3>
{
    Q_OBJECT
public:
    using ModeModel::ModeModel;

protected:
    QVariant modeCell(DMMDataCAP &r, int column) const override;
};

#endif // DATAMODELCAP_H

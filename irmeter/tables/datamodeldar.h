#ifndef DATAMODELDAR_H
#define DATAMODELDAR_H

#include "modemodel.h"

// Live dielectric-absorption tests; the ratio (column 5) is the main reading.
class DataModelDAR : public ModeModel<DMMDataDAR, DMMData::dmDAR, 5>
{
    Q_OBJECT
public:
    using ModeModel::ModeModel;

protected:
    QVariant modeCell(DMMDataDAR &r, int column) const override;
};

#endif // DATAMODELDAR_H

#ifndef DATAMODELPI_H
#define DATAMODELPI_H

#include "modemodel.h"

// Live polarization-index tests; the ratio (column 5) is the main reading.
class DataModelPI : public ModeModel<DMMDataPI, DMMData::dmPI, 5>
{
    Q_OBJECT
public:
    using ModeModel::ModeModel;

protected:
    QVariant modeCell(DMMDataPI &r, int column) const override;
};

#endif // DATAMODELPI_H

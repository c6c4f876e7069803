/*
 * DAR cells use the shared PI/DAR layout, with the DAR ratio in column 5.
 */
#include "datamodeldar.h"

QVariant DataModelDAR::modeCell(DMMDataDAR &r, int column) const
{
    return piDarCell(r, r.darRatio, column);
}

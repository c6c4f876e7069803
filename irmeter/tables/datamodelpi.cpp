/*
 * PI cells use the shared PI/DAR layout, with the PI ratio in column 5.
 */
#include "datamodelpi.h"

QVariant DataModelPI::modeCell(DMMDataPI &r, int column) const
{
    return piDarCell(r, r.piRatio, column);
}

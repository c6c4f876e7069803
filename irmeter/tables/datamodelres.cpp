/*
 * Column 3 shows the resistance with its over-range mark; every other mode column is null.
 */
#include "datamodelres.h"

QVariant DataModelRES::modeCell(DMMDataRES &r, int column) const
{
    return column == 3 ? QVariant(over(r.overRange, r.res)) : QVariant();
}

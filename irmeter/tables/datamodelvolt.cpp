/*
 * Display text of the voltage reading (column 3) and coupling (column 4).
 */
#include "datamodelvolt.h"

QVariant DataModelVOLT::modeCell(DMMDataVOLT &r, int column) const
{
    switch (column) {
    case 3:
        return r.volt.toString();
    case 4:
        return r.coupling;
    default:
        return {};
    }
}

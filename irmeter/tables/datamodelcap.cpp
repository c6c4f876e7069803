/*
 * Cells of the CAP mode: capacitance with its over-range mark, then V-Set.
 */
#include "datamodelcap.h"

QVariant DataModelCAP::modeCell(DMMDataCAP &r, int column) const
{
    switch (column) {
    case 3:
        return over(r.overRange, r.cap);
    case 4:
        return r.vset.toString();
    default:
        return {};
    }
}

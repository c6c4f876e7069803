/*
 * Cells of the IR mode: the resistance in column 3, the source columns 4 to 6, then DAR, PI and
 * the test time in columns 7 to 9.
 */
#include "datamodelir.h"

#include "timebox.h"

QVariant DataModelIR::modeCell(DMMDataIR &r, int column) const
{
    switch (column) {
    case 3:
        return over(r.overRange, r.res);
    case 7:
        return r.dar.toString();
    case 8:
        return r.pi.toString();
    case 9:
        return TimeBox::convertString(r.testTime);
    default:
        return sourceCell(r, column, 4);
    }
}

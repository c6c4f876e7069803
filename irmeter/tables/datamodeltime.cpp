/*
 * Display text of the timed-test columns: the reading, elapsed time and set time.
 */
#include "datamodeltime.h"

#include "timebox.h"

QVariant DataModelTime::modeCell(DMMDataTime &r, int column) const
{
    switch (column) {
    case 3:
        return over(r.overRange, r.res);
    case 4:
        return TimeBox::convertString(r.elapsedTime);
    case 5:
        return TimeBox::convertString(r.setTime);
    default:
        // From column 6 on (LC, V-Set, V-Out) the cell comes from sourceCell.
        return sourceCell(r, column, 6);
    }
}

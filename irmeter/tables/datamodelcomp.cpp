/*
 * Cells of the COMP mode: the limit, the resistance with its over-range mark and the verdict, then
 * the source columns from 6 on.
 */
#include "datamodelcomp.h"

QVariant DataModelCOMP::modeCell(DMMDataCOMP &r, int column) const
{
    switch (column) {
    case 3:
        return r.compLimit.toString();
    case 4:
        return over(r.overRange, r.res);
    case 5:
        return compResultText(r.compResult);
    default:
        return sourceCell(r, column, 6);
    }
}

QString DataModelCOMP::compResultText(quint8 result)
{
    // CompNone leaves the cell empty; any value other than CompPass reads FAIL.
    if (result == DMMDataCOMP::CompNone)
        return QString();
    return result == DMMDataCOMP::CompPass ? QStringLiteral("PASS") : QStringLiteral("FAIL");
}

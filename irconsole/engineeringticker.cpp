#include "engineeringticker.h"

#include "readingquantity.h"

#include <cmath>

QString EngineeringTicker::getTickLabel(double tick, const QLocale &, QChar, int)
{
    // Ticks computed as sums may miss zero by a rounding error.
    if (std::fabs(tick) < 1e-15)
        tick = 0;
    return ReadingQuantity::engineering(tick, m_unit);
}

QString EngineeringLogTicker::getTickLabel(double tick, const QLocale &, QChar, int)
{
    return ReadingQuantity::engineering(tick, m_unit);
}

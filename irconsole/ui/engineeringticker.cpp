/*
 * Formats axis tick labels through ReadingQuantity::engineering with the axis unit. The linear
 * ticker raises its count of significant digits until neighbouring labels differ.
 */
#include "engineeringticker.h"

#include "readingquantity.h"

#include <cmath>

QString EngineeringTicker::getTickLabel(double tick, const QLocale &, QChar, int)
{
    // Ticks computed as sums may miss zero by a rounding error.
    if (std::fabs(tick) < 1e-15)
        tick = 0;
    return ReadingQuantity::engineering(tick, m_unit, m_digits);
}

QVector<QString> EngineeringTicker::createLabelVector(const QVector<double> &ticks,
                                                      const QLocale &locale, QChar formatChar,
                                                      int precision)
{
    QVector<QString> labels;
    // Tries 3 to 8 digits. If none of them makes the labels distinct, the loop exits with 9, which
    // is clamped back to 8, and the labels built with 8 digits are returned.
    for (m_digits = 3; m_digits <= 8; ++m_digits) {
        labels = QCPAxisTicker::createLabelVector(ticks, locale, formatChar, precision);
        bool distinct = true;
        for (int i = 1; i < labels.size() && distinct; ++i)
            distinct = labels.at(i) != labels.at(i - 1);
        if (distinct)
            break;
    }
    m_digits = qMin(m_digits, 8);
    return labels;
}

QString EngineeringLogTicker::getTickLabel(double tick, const QLocale &, QChar, int)
{
    return ReadingQuantity::engineering(tick, m_unit);
}

#include "readingquantity.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace {

struct Prefix
{
    QChar symbol;
    int exponent;
};

// SI prefixes a meter's unit text may carry; micro in its three spellings.
const Prefix kPrefixes[] = {
    {QChar('p'), -12}, {QChar('n'), -9}, {QChar(0x03BC), -6}, {QChar(0x00B5), -6},
    {QChar('u'), -6},  {QChar('m'), -3}, {QChar('k'), 3},     {QChar('K'), 3},
    {QChar('M'), 6},   {QChar('G'), 9},  {QChar('T'), 12},
};

struct BaseUnit
{
    const char16_t *symbol;
    const char *quantity;
};

// Base units a reading can be given in, with the quantity they measure.
const BaseUnit kBaseUnits[] = {
    {u"\u03A9", "Resistance"},
    {u"V", "Voltage"},
    {u"A", "Current"},
    {u"F", "Capacitance"},
    {u"Hz", "Frequency"},
    {u"s", "Time"},
    {u"W", "Power"},
    {u"H", "Inductance"},
    {u"\u00B0C", "Temperature"},
    {u"\u00B0F", "Temperature"},
    {u"%", "Ratio"},
};

bool isBaseUnit(const QString &unit)
{
    for (const BaseUnit &b : kBaseUnits)
        if (unit == QString::fromUtf16(b.symbol))
            return true;
    return false;
}

// The prefixes used on tick labels, by exponent.
QString prefixSymbol(int exponent)
{
    switch (exponent) {
    case -12:
        return QStringLiteral("p");
    case -9:
        return QStringLiteral("n");
    case -6:
        return QString(QChar(0x03BC));
    case -3:
        return QStringLiteral("m");
    case 3:
        return QStringLiteral("k");
    case 6:
        return QStringLiteral("M");
    case 9:
        return QStringLiteral("G");
    case 12:
        return QStringLiteral("T");
    default:
        return QString();
    }
}

} // namespace

double ReadingQuantity::prefixFactor(QChar prefix)
{
    for (const Prefix &p : kPrefixes)
        if (p.symbol == prefix)
            return std::pow(10.0, p.exponent);
    return 0;
}

QString ReadingQuantity::quantityName(const QString &baseUnit)
{
    for (const BaseUnit &b : kBaseUnits)
        if (baseUnit == QString::fromUtf16(b.symbol))
            return QString::fromLatin1(b.quantity);
    return baseUnit.isEmpty() ? QStringLiteral("Value") : baseUnit;
}

ReadingQuantity ReadingQuantity::parse(const QString &value, const QString &unit)
{
    ReadingQuantity q;
    // The unit: a base unit, or a prefix followed by one. Any other text is
    // kept whole as a unit of its own, so it never joins a known quantity.
    const QString u = unit.trimmed();
    double factor = 1;
    q.m_baseUnit = u;
    if (!isBaseUnit(u) && u.size() >= 2 && isBaseUnit(u.mid(1))) {
        const double f = prefixFactor(u.at(0));
        if (f != 0) {
            factor = f;
            q.m_baseUnit = u.mid(1);
        }
    }

    QString t = value.trimmed();
    if (t.isEmpty())
        return q;
    // "OL", "0L", "LL", ".OL" and a leading ">" are the display's over-range.
    static const QRegularExpression overload(QStringLiteral("^[-+]?[.,]?[0O]?[.,]?L[L.,]*$"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (t.startsWith(QLatin1Char('>')) || overload.match(t).hasMatch()) {
        q.m_kind = Kind::OverRange;
        return q;
    }
    // The number: digits with one decimal separator, point or comma.
    static const QRegularExpression number(QStringLiteral("^[-+]?(\\d+[.,]?\\d*|[.,]\\d+)$"));
    if (!number.match(t).hasMatch())
        return q;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return q;
    q.m_kind = Kind::Number;
    q.m_value = v * factor;
    return q;
}

QString ReadingQuantity::engineering(double value, const QString &unit, int digits)
{
    if (!std::isfinite(value))
        return QString();
    if (value == 0)
        return QStringLiteral("0 ") + unit;
    int exponent = int(std::floor(std::log10(std::fabs(value)) / 3.0)) * 3;
    exponent = qBound(-12, exponent, 12);
    double mantissa = value / std::pow(10.0, exponent);
    digits = qBound(3, digits, 15);
    // Rounding may carry into the next prefix (999.7 k -> 1 M).
    if (std::fabs(QString::number(mantissa, 'g', digits).toDouble()) >= 1000 && exponent < 12) {
        exponent += 3;
        mantissa /= 1000;
    }
    return QString::number(mantissa, 'g', digits) + QLatin1Char(' ') + prefixSymbol(exponent) +
           unit;
}

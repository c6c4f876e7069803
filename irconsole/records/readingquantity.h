#ifndef READINGQUANTITY_H
#define READINGQUANTITY_H

#include <QString>

// One recorded reading as a physical quantity: the display's value text
// ("22.63", "-0.512", "1,46", "OL", ">2000") and unit text ("MΩ", "V",
// "μA", "nF") turned into a number in the base unit (Ω, V, A, F...) so
// that readings of different ranges can share one axis. Plain value type,
// used on the GUI thread.
class ReadingQuantity
{
public:
    enum class Kind { None, Number, OverRange };

    // Parses a reading; an unreadable value gives Kind::None.
    static ReadingQuantity parse(const QString &value, const QString &unit);

    // The multiplier of an SI prefix character (k, M, G, T, m, μ/µ/u, n, p),
    // 0 when the character is no prefix.
    static double prefixFactor(QChar prefix);

    // A number with an engineering prefix and the unit: 1.46e9, "Ω" gives
    // "1.46 GΩ"; at most `digits` significant digits.
    static QString engineering(double value, const QString &unit, int digits = 3);

    // The quantity measured in a base unit, for an axis title ("Resistance"
    // for "Ω"); the unit itself for units without a name.
    static QString quantityName(const QString &baseUnit);

    Kind kind() const { return m_kind; }
    bool isValid() const { return m_kind != Kind::None; }
    bool isOverRange() const { return m_kind == Kind::OverRange; }
    // The value in the base unit; 0 unless kind() is Number.
    double value() const { return m_value; }
    // The unit without its prefix ("Ω" for "MΩ"); "" for a reading without unit.
    QString baseUnit() const { return m_baseUnit; }

private:
    Kind m_kind = Kind::None;
    double m_value = 0;
    QString m_baseUnit;
};

#endif // READINGQUANTITY_H

/*
 * Implements the formatting helpers fillField calls: readings cut and padded by MyDMM's width and
 * precision rules, integers and volts as plain text, and unit texts.
 */
#include "layoutinterpreter.h"

#include "mydmm.h"

void LayoutInterpreter::setReading(ValueBox &box, double v, const QString &unit)
{
    int width = 0;
    int precision = 0;
    // For 12.345 this gives width 4, precision 1, so the value is cut to 12.3 and the text is
    // "12.3"; 0.0 gives width 3, precision 0, text "  0".
    MyDMM::getDoubleParam(v, width, precision);
    box.value = MyDMM::getCutValue(v, precision);
    box.text = QStringLiteral("%1").arg(box.value, width, 'f', precision, QLatin1Char(' '));
    box.unit = unit;
}

void LayoutInterpreter::setInteger(ValueBoxInt &box, qint32 v, const QString &unit)
{
    box.value = v;
    box.text = QString::number(v);
    box.unit = unit;
}

void LayoutInterpreter::setVolts(ValueBox &box, qint16 v)
{
    box.value = double(v);
    box.text = QString::number(box.value);
    box.unit = unitText(FixedUnit::Volt);
}

const QString &LayoutInterpreter::unitText(FixedUnit unit)
{
    // Returned for None and any other value; static so the returned references stay valid.
    static const QString none;
    static const QString volt = QStringLiteral("V");
    static const QString microFarad = QStringLiteral("\u03BCF");
    static const QString ohm = QStringLiteral("\u03A9");
    switch (unit) {
    case FixedUnit::Volt:
        return volt;
    case FixedUnit::MicroFarad:
        return microFarad;
    case FixedUnit::Ohm:
        return ohm;
    case FixedUnit::None:
        break;
    }
    return none;
}

QString LayoutInterpreter::currentUnit(quint8 code)
{
    return MyDMM::getCurrUnit(code);
}

QString LayoutInterpreter::resistanceUnit(quint8 code)
{
    return MyDMM::getResUnit(code);
}

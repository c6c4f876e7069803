/*
 * Turns test values and enum members into the short texts the report and the test list show.
 * Numbers are formatted through the C locale, so the decimal separator is a dot whatever the
 * user's locale. A missing or non-finite value becomes the dash from none(). Resistances pick a
 * unit from the Scales table and are then rounded by threeFigures to the tester's precision. Enum
 * texts go through tr() in the TestReport context, except the thermal class letters, which are not
 * translated.
 */
#include "reporttexts.h"

#include <QLocale>

#include <cmath>

namespace {

// One row of the unit table: a resistance whose magnitude in megohms is under `below` is divided
// by `divisor` and shown with `unit`.
struct Scale
{
    double below; // megohms
    double divisor;
    const char16_t *unit;
};

// Rows are tried in order and the first bound above the value wins. The last bound is HUGE_VAL, so
// any finite value finds a row. Example: 2500 MΩ is not under 1e3 but is under 1e6, so it is shown
// as 2500 / 1e3 = "2.50 GΩ".
constexpr Scale Scales[] = {
    {1e3, 1.0, u"M\u03a9"},
    {1e6, 1e3, u"G\u03a9"},
    {HUGE_VAL, 1e6, u"T\u03a9"},
};

// The tester's precision: two decimals below 10, one below 100, none above.
QString threeFigures(double value)
{
    // The magnitude is used so that a negative value gets the same number of decimals as its
    // positive. Examples: 9.87 gives "9.87", 42.37 gives "42.4" and 512.6 gives "513".
    const double magnitude = std::abs(value);
    const int decimals = magnitude < 10.0 ? 2 : (magnitude < 100.0 ? 1 : 0);
    return QLocale::c().toString(value, 'f', decimals);
}

} // namespace

QString ReportTexts::none()
{
    return QStringLiteral("\u2014");
}

QString ReportTexts::resistance(const std::optional<Resistance> &r)
{
    // An absent resistance, NaN or infinity is shown as the dash rather than as a number.
    if (!r || !std::isfinite(r->megohms))
        return none();
    for (const Scale &scale : Scales) {
        if (std::abs(r->megohms) < scale.below) {
            // An over-range reading gets ">" in front because it is only a lower bound. Example:
            // over-range 5000 MΩ gives ">5.00 GΩ".
            return QStringLiteral("%1%2 %3").arg(r->overRange ? QStringLiteral(">") : QString(),
                                                 threeFigures(r->megohms / scale.divisor),
                                                 QString::fromUtf16(scale.unit));
        }
    }
    return none();
}

QString ReportTexts::ratio(const std::optional<double> &value)
{
    if (!value || !std::isfinite(*value))
        return none();
    // Always two decimals. Example: 1.234 gives "1.23".
    return QLocale::c().toString(*value, 'f', 2);
}

QString ReportTexts::ratioChecked(const std::optional<double> &tester,
                                  const std::optional<double> &recomputed, bool disagrees)
{
    // With no tester value, the recomputed ratio stands alone, and it may itself be the dash.
    if (!tester)
        return ratio(recomputed);
    // Example: tester 2.10 and recomputed 1.85 marked as disagreeing give "2.10 (1.85)".
    if (disagrees)
        return QStringLiteral("%1 (%2)").arg(ratio(tester), ratio(recomputed));
    return ratio(tester);
}

QString ReportTexts::duration(double seconds)
{
    // Negative times are clamped to zero and fractions of a second are dropped. Example: 3725.9 s
    // gives whole 3725, so h = 1, m = 2, s = 5 and the text is "1:02:05". 75 s gives "1:15".
    const qint64 whole = qint64(std::max(0.0, seconds));
    const qint64 h = whole / 3600;
    const qint64 m = (whole / 60) % 60;
    const qint64 s = whole % 60;
    if (h > 0)
        return QStringLiteral("%1:%2:%3")
            .arg(h)
            .arg(m, 2, 10, QLatin1Char('0'))
            .arg(s, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QLatin1Char('0'));
}

QString ReportTexts::mark(double seconds)
{
    // Under a minute the value is shown in seconds, otherwise in minutes with the default number
    // format. Examples: 15 gives "15 s", 600 gives "10 min" and 90 gives "1.5 min".
    if (seconds < 60.0)
        return tr("%1 s").arg(seconds);
    return tr("%1 min").arg(seconds / 60.0);
}

QString ReportTexts::mode(DMMData::DataMode mode)
{
    switch (mode) {
    case DMMData::dmIR:
        return tr("IR");
    case DMMData::dmTime:
        return tr("Time");
    case DMMData::dmPI:
        return tr("PI");
    case DMMData::dmDAR:
        return tr("DAR");
    case DMMData::dmCOMP:
        return tr("COMP");
    default:
        break;
    }
    // A mode without a name is shown as its number.
    return QString::number(int(mode));
}

QString ReportTexts::end(InsulationTest::End end)
{
    switch (end) {
    case InsulationTest::End::Completed:
        return tr("Completed");
    case InsulationTest::End::Stopped:
        return tr("Stopped before its set time");
    case InsulationTest::End::Restarted:
        return tr("Ended by a restart");
    case InsulationTest::End::ModeChanged:
        return tr("Ended by a change of mode");
    case InsulationTest::End::Unfinished:
        break;
    }
    // Unfinished, and any value the switch does not name, read "No end received".
    return tr("No end received");
}

QString ReportTexts::source(InsulationTest::Source source)
{
    return source == InsulationTest::Source::Live ? tr("Live readings") : tr("Tester's memory");
}

QString ReportTexts::assetType(AssetInfo::Type type)
{
    switch (type) {
    case AssetInfo::Type::WindingBefore1970:
        return tr("Winding made before about 1970, or field winding");
    case AssetInfo::Type::WindingAfter1970:
        return tr("DC armature or AC winding built after about 1970, form-wound coils");
    case AssetInfo::Type::RandomWound:
        return tr("Random-wound coils, or form-wound coils below 1 kV");
    case AssetInfo::Type::Cable:
        return tr("Cable");
    case AssetInfo::Type::Transformer:
        return tr("Transformer");
    case AssetInfo::Type::Other:
        break;
    }
    return tr("Other");
}

QString ReportTexts::thermalClass(AssetInfo::ThermalClass thermalClass)
{
    switch (thermalClass) {
    case AssetInfo::ThermalClass::A:
        return QStringLiteral("A");
    case AssetInfo::ThermalClass::B:
        return QStringLiteral("B");
    case AssetInfo::ThermalClass::F:
        return QStringLiteral("F");
    case AssetInfo::ThermalClass::H:
        return QStringLiteral("H");
    case AssetInfo::ThermalClass::None:
        break;
    }
    // None, and any value the switch does not name, read "Not stated".
    return tr("Not stated");
}

QString ReportTexts::optionalNumber(const std::optional<double> &value, const QString &unit,
                                    int decimals)
{
    if (!value || !std::isfinite(*value))
        return none();
    // Example: 23.46 with the default single decimal and "°C" gives "23.5 °C".
    return QStringLiteral("%1 %2").arg(QLocale::c().toString(*value, 'f', decimals), unit);
}

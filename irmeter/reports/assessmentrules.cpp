/*
 * Holds the rule tables and looks them up. piRow() and resistanceRow() scan small constant arrays
 * in order and return a pointer into static storage that stays valid for the whole run, or null
 * when the key has no row. temperatureFactor() gives the multiplier that brings a reading to 40
 * °C.
 */
#include "assessmentrules.h"

#include <QtGlobal>

#include <cmath>

namespace AssessmentRules {

const char *const Source = QT_TRANSLATE_NOOP("TestReport", "IEEE Std 43-2013 guidance");

namespace {

// Class None has no row, so piRow() returns null for it and no PI check is made.
constexpr PiRow PiRows[] = {
    {AssetInfo::ThermalClass::A, "A", 1.5},
    {AssetInfo::ThermalClass::B, "B", 2.0},
    {AssetInfo::ThermalClass::F, "F", 2.0},
    {AssetInfo::ThermalClass::H, "H", 2.0},
};

// Types Other, Cable and Transformer have no row, and Assessment falls back to the user's minimum
// for them. The first row's megohms is never read, because its limit comes from the rated voltage.
constexpr ResistanceRow ResistanceRows[] = {
    {AssetInfo::Type::WindingBefore1970, MinimumKind::KilovoltsPlusOne, 0.0,
     QT_TRANSLATE_NOOP("TestReport",
                       "Windings made before about 1970, field windings: R1min at 40 °C of at "
                       "least kV + 1 MΩ")},
    {AssetInfo::Type::WindingAfter1970, MinimumKind::Fixed, 100.0,
     QT_TRANSLATE_NOOP("TestReport",
                       "DC armature and AC windings built after about 1970, form-wound coils: "
                       "R1min at 40 °C of at least 100 MΩ")},
    {AssetInfo::Type::RandomWound, MinimumKind::Fixed, 5.0,
     QT_TRANSLATE_NOOP("TestReport",
                       "Random-wound coils, form-wound coils rated below 1 kV: R1min at 40 °C of "
                       "at least 5 MΩ")},
};

} // namespace

const PiRow *piRow(AssetInfo::ThermalClass thermalClass)
{
    for (const PiRow &row : PiRows) {
        if (row.thermalClass == thermalClass)
            return &row;
    }
    return nullptr;
}

const ResistanceRow *resistanceRow(AssetInfo::Type type)
{
    for (const ResistanceRow &row : ResistanceRows) {
        if (row.type == type)
            return &row;
    }
    return nullptr;
}

double temperatureFactor(double windingCelsius)
{
    // At 50 °C the factor is 2 and at 40 °C it is 1; a winding colder than 40 °C gives a factor
    // below 1.
    return std::pow(0.5, (ReferenceCelsius - windingCelsius) / HalvingCelsius);
}

} // namespace AssessmentRules

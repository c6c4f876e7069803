#ifndef ASSESSMENTRULES_H
#define ASSESSMENTRULES_H

#include "assetinfo.h"

#include <optional>

// The recommended minimums for rotating machine insulation, from the
// guidance of IEEE Std 43-2013, kept as tables. The report names the source
// beside every verdict.
namespace AssessmentRules {

// The source named in every report.
extern const char *const Source;

// Resistances are judged at this winding temperature; readings taken at
// another temperature are corrected with the halving-per-10-degrees rule.
constexpr double ReferenceCelsius = 40.0;
constexpr double HalvingCelsius = 10.0;
// Above this one-minute resistance at 40 °C the polarization index need not
// be judged.
constexpr double PiNotJudgedAboveMegohms = 5000.0;
// A recomputed ratio disagrees with the tester's when they differ by more
// than this part of the tester's value (and more than the absolute margin,
// for the readings are cut to three figures).
constexpr double RatioRelativeTolerance = 0.05;
constexpr double RatioAbsoluteTolerance = 0.02;

struct PiRow
{
    AssetInfo::ThermalClass thermalClass;
    const char *name;
    double minimumPi;
};

enum class MinimumKind { KilovoltsPlusOne, Fixed };

struct ResistanceRow
{
    AssetInfo::Type type;
    MinimumKind kind;
    double megohms; // Fixed rows only
    // The rule as the report states it (translated in context "TestReport").
    const char *rule;
};

// The minimum PI of a thermal class, none for an unknown class.
[[nodiscard]] const PiRow *piRow(AssetInfo::ThermalClass thermalClass);
// The minimum one-minute resistance at 40 °C of an asset type, none for
// types no rule covers.
[[nodiscard]] const ResistanceRow *resistanceRow(AssetInfo::Type type);
// KT = 0.5^((40 - T) / 10): multiplies a resistance read at T to give 40 °C.
[[nodiscard]] double temperatureFactor(double windingCelsius);

} // namespace AssessmentRules

#endif // ASSESSMENTRULES_H

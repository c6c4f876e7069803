#ifndef ASSESSMENT_H
#define ASSESSMENT_H

#include "assetinfo.h"
#include "insulationtest.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

#include <optional>

// The judgement of one insulation test for one asset: the readings at the
// usual marks, the ratios recomputed from them beside the tester's own, the
// temperature correction and the checks of AssessmentRules. Pure
// computation, callable from any thread.
struct Assessment
{
    Q_DECLARE_TR_FUNCTIONS(TestReport)
public:
    enum class Outcome { Pass, Fail, NotJudged };
    enum class Rule { MinimumResistance, UserMinimum, MinimumPi };
    // Why a check was not judged.
    enum class Missing { Nothing, OneMinuteReading, RatedVoltage, PiValue, PiAboveResistance };

    struct Check
    {
        Rule rule = Rule::MinimumResistance;
        Outcome outcome = Outcome::NotJudged;
        Missing missing = Missing::Nothing;
        double limit = 0.0;    // MΩ or ratio
        double measured = 0.0; // MΩ at 40 °C (or as read) or ratio
        AssetInfo::Type type = AssetInfo::Type::Other;
        AssetInfo::ThermalClass thermalClass = AssetInfo::ThermalClass::None;
    };

    // Readings at 15 s, 30 s, 1 min and 10 min, where the test has them.
    std::optional<Resistance> r15s, r30s, r1min, r10min;
    std::optional<double> dar, pi; // recomputed
    std::optional<double> testerDar, testerPi;
    bool darDisagrees = false;
    bool piDisagrees = false;
    // KT and the one-minute resistance at 40 °C; without a winding
    // temperature the resistance is judged as read and kt stays empty.
    std::optional<double> kt;
    std::optional<Resistance> r1min40;
    QList<Check> checks;
    Outcome verdict = Outcome::NotJudged;

    [[nodiscard]] static Assessment of(const InsulationTest &test, const AssetInfo &asset);
    // The resistance of a test at `seconds` into it: the newest reading at
    // or before the mark, and no older than a twentieth of it (at least 1 s).
    [[nodiscard]] static std::optional<Resistance> readingAt(const InsulationTest &test,
                                                             double seconds);
    // True when a recomputed ratio differs from the tester's beyond the
    // readings' precision.
    [[nodiscard]] static bool disagrees(double recomputed, double tester);

    // The texts the report and the window show.
    [[nodiscard]] static QString outcomeText(Outcome outcome);
    [[nodiscard]] static QString ruleText(const Check &check);
    [[nodiscard]] static QString checkText(const Check &check);
};

#endif // ASSESSMENT_H

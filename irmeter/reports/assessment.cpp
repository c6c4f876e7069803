/*
 * Judges one insulation test for one asset's data. of() takes the readings at 15 s, 30 s, 1 min
 * and 10 min through readingAt() and recomputes DAR and PI from them with ratio(). It corrects the
 * one-minute reading to 40 °C when a winding temperature is given, then runs at most two checks
 * from the AssessmentRules tables: a type minimum or else a user minimum, and a thermal-class PI
 * minimum. The verdict folds those checks together. outcomeText(), ruleText() and checkText() turn
 * a finished Check into report text and read no other state.
 */
#include "assessment.h"

#include "assessmentrules.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

// Divides top by bottom: a 1 min reading of 500 MΩ over a 30 s reading of 400 MΩ gives a DAR of
// 1.25. The result is empty when either reading is missing or over range, or when the divisor is
// zero or negative, so no division by zero can happen.
std::optional<double> ratio(const std::optional<Resistance> &top,
                            const std::optional<Resistance> &bottom)
{
    // An over-range reading is only a lower bound: no ratio from it.
    if (!top || !bottom || top->overRange || bottom->overRange || bottom->megohms <= 0.0)
        return std::nullopt;
    return top->megohms / bottom->megohms;
}

// The C locale keeps a dot as the decimal point whatever the user's locale; number(1.5, 2) gives
// "1.50".
QString number(double value, int decimals)
{
    return QLocale::c().toString(value, 'f', decimals);
}

} // namespace

std::optional<Resistance> Assessment::readingAt(const InsulationTest &test, double seconds)
{
    // The marks are compared exactly, so only the literal values that of() passes can match. For a
    // PI record the 15 s and 30 s marks give nothing; for any other record the 15 s and 10 min
    // marks give nothing.
    if (test.source == InsulationTest::Source::Stored) {
        // A stored record holds only its two resistances: RES1 at the first
        // set time, RES2 at the second.
        const bool pi = test.mode == DMMData::dmPI;
        if (seconds == (pi ? 600.0 : 60.0))
            return test.res1;
        if (seconds == (pi ? 60.0 : 30.0))
            return test.res2;
        return std::nullopt;
    }
    // The window is a twentieth of the mark but at least 1 s. At 60 s it accepts samples from 57 s
    // to 60 s, at 15 s from 14 s to 15 s, and at 600 s from 570 s.
    const double oldest = seconds - std::max(1.0, seconds / 20.0);
    std::optional<Resistance> found;
    double foundAt = -1.0;
    // The samples need not be sorted: the check against foundAt keeps the latest one in the
    // window. When two samples share a time, the later one in the list wins.
    for (const TestSample &sample : test.samples) {
        if (sample.seconds <= seconds && sample.seconds >= oldest && sample.seconds >= foundAt) {
            found = Resistance{sample.megohms, sample.overRange};
            foundAt = sample.seconds;
        }
    }
    return found;
}

bool Assessment::disagrees(double recomputed, double tester)
{
    // The margin is the larger of the two tolerances. For a tester PI of 2.0 it is max(0.02, 0.1)
    // = 0.1, so a recomputed 2.08 agrees and a recomputed 2.15 disagrees.
    const double margin = std::max(AssessmentRules::RatioAbsoluteTolerance,
                                   AssessmentRules::RatioRelativeTolerance * std::abs(tester));
    return std::abs(recomputed - tester) > margin;
}

Assessment Assessment::of(const InsulationTest &test, const AssetInfo &asset)
{
    Assessment a;
    a.r15s = readingAt(test, 15.0);
    a.r30s = readingAt(test, 30.0);
    a.r1min = readingAt(test, 60.0);
    a.r10min = readingAt(test, 600.0);
    a.dar = ratio(a.r1min, a.r30s);
    a.pi = ratio(a.r10min, a.r1min);
    a.testerDar = test.testerDar;
    a.testerPi = test.testerPi;
    // A disagreement is flagged only when both the recomputed ratio and the tester's ratio exist.
    a.darDisagrees = a.dar && a.testerDar && disagrees(*a.dar, *a.testerDar);
    a.piDisagrees = a.pi && a.testerPi && disagrees(*a.pi, *a.testerPi);

    // Without a winding temperature kt stays empty, and value_or(1.0) then leaves every reading as
    // read. At 30 °C, KT is 0.5, so a 200 MΩ reading becomes 100 MΩ at 40 °C.
    if (asset.windingTemperature)
        a.kt = AssessmentRules::temperatureFactor(*asset.windingTemperature);
    if (a.r1min)
        a.r1min40 = Resistance{a.r1min->megohms * a.kt.value_or(1.0), a.r1min->overRange};

    // A reading equal to the limit passes.
    const auto judge = [](Check &check, double measured, double limit) {
        check.measured = measured;
        check.limit = limit;
        check.outcome = measured >= limit ? Outcome::Pass : Outcome::Fail;
    };

    // A table row for the asset type takes precedence; the user's minimum is used only for types
    // the table has no row for.
    if (const AssessmentRules::ResistanceRow *row = AssessmentRules::resistanceRow(asset.type)) {
        Check check;
        check.rule = Rule::MinimumResistance;
        check.type = asset.type;
        // A kV + 1 rule needs the rated voltage: at 6.6 kV the limit is 7.6 MΩ. When the voltage
        // is absent the check is recorded as missing it instead of being judged.
        const bool kvRule = row->kind == AssessmentRules::MinimumKind::KilovoltsPlusOne;
        if (!a.r1min40)
            check.missing = Missing::OneMinuteReading;
        else if (kvRule && !asset.ratedKilovolts)
            check.missing = Missing::RatedVoltage;
        else
            judge(check, a.r1min40->megohms, kvRule ? *asset.ratedKilovolts + 1.0 : row->megohms);
        a.checks.append(check);
    } else if (asset.minimumMegohms) {
        // Other assets: the one-minute reading when the test has one, else
        // the final reading, corrected like the windings' when a
        // temperature is given.
        Check check;
        check.rule = Rule::UserMinimum;
        check.type = asset.type;
        std::optional<double> measured;
        if (a.r1min40)
            measured = a.r1min40->megohms;
        else if (test.finalResistance)
            measured = test.finalResistance->megohms * a.kt.value_or(1.0);
        // With neither reading, the check is recorded as missing the one-minute reading, even
        // though the final reading was also tried.
        if (measured)
            judge(check, *measured, *asset.minimumMegohms);
        else
            check.missing = Missing::OneMinuteReading;
        a.checks.append(check);
    }

    if (const AssessmentRules::PiRow *row = AssessmentRules::piRow(asset.thermalClass)) {
        Check check;
        check.rule = Rule::MinimumPi;
        check.thermalClass = asset.thermalClass;
        // The limit is stored even when the check is not judged, so the report can still show the
        // minimum.
        check.limit = row->minimumPi;
        // The recomputed PI is preferred, and the tester's own PI is used only when no recomputed
        // value exists.
        const std::optional<double> pi = a.pi ? a.pi : a.testerPi;
        // A high corrected one-minute resistance exempts the check before the PI is looked at. At
        // 6000 MΩ the check is not judged, even if the PI is below the class minimum.
        if (a.r1min40 && a.r1min40->megohms > AssessmentRules::PiNotJudgedAboveMegohms) {
            check.missing = Missing::PiAboveResistance;
            check.measured = a.r1min40->megohms;
        } else if (!pi) {
            check.missing = Missing::PiValue;
        } else {
            judge(check, *pi, row->minimumPi);
        }
        a.checks.append(check);
    }

    bool anyPass = false;
    bool anyFail = false;
    for (const Check &check : std::as_const(a.checks)) {
        anyPass = anyPass || check.outcome == Outcome::Pass;
        anyFail = anyFail || check.outcome == Outcome::Fail;
    }
    // One Fail outweighs any number of Passes. An empty check list, or one with only unjudged
    // checks, gives NotJudged.
    a.verdict = anyFail ? Outcome::Fail : (anyPass ? Outcome::Pass : Outcome::NotJudged);
    return a;
}

// NotJudged leaves the switch, so it shares the fallback text with any value the cases do not
// match.
QString Assessment::outcomeText(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Pass:
        return tr("PASS");
    case Outcome::Fail:
        return tr("FAIL");
    case Outcome::NotJudged:
        break;
    }
    return tr("Not assessed");
}

// Returns an empty string when the table has no row for the type or class stored in the check.
QString Assessment::ruleText(const Check &check)
{
    switch (check.rule) {
    case Rule::MinimumResistance:
        if (const AssessmentRules::ResistanceRow *row = AssessmentRules::resistanceRow(check.type))
            return tr(row->rule);
        break;
    case Rule::UserMinimum:
        return tr("Minimum resistance set by the user: %1 MΩ").arg(number(check.limit, 1));
    case Rule::MinimumPi:
        if (const AssessmentRules::PiRow *row = AssessmentRules::piRow(check.thermalClass))
            return tr("Thermal class %1: PI of at least %2")
                .arg(QLatin1String(row->name), number(row->minimumPi, 1));
        break;
    }
    return QString();
}

QString Assessment::checkText(const Check &check)
{
    // A reason for not judging takes priority over the outcome. Otherwise a PI check shows two
    // decimals and no unit, and a resistance check shows one decimal with MΩ, for example "FAIL:
    // measured 3.2 MΩ, minimum 5.0 MΩ".
    switch (check.missing) {
    case Missing::OneMinuteReading:
        return tr("not judged: the test has no 1-minute reading");
    case Missing::RatedVoltage:
        return tr("not judged: the rated voltage (kV) is not given");
    case Missing::PiValue:
        return tr("not judged: the test has no PI");
    case Missing::PiAboveResistance:
        return tr("not judged: R1min at 40 °C is %1 MΩ, above %2 MΩ")
            .arg(number(check.measured, 0), number(AssessmentRules::PiNotJudgedAboveMegohms, 0));
    case Missing::Nothing:
        break;
    }
    const int decimals = check.rule == Rule::MinimumPi ? 2 : 1;
    const QString unit = check.rule == Rule::MinimumPi ? QString() : QStringLiteral(" MΩ");
    return tr("%1: measured %2, minimum %3")
        .arg(outcomeText(check.outcome), number(check.measured, decimals) + unit,
             number(check.limit, decimals) + unit);
}

#ifndef REPORTTEXTS_H
#define REPORTTEXTS_H

#include "assetinfo.h"
#include "insulationtest.h"

#include <QCoreApplication>
#include <QString>

#include <optional>

// The texts of tests and assets as the report and the window's test list
// show them, translated in the context "TestReport".
class ReportTexts
{
    Q_DECLARE_TR_FUNCTIONS(TestReport)
public:
    // In MΩ, GΩ or TΩ with the tester's precision; ">" in front of an
    // over-range reading; "—" for none.
    [[nodiscard]] static QString resistance(const std::optional<Resistance> &r);
    [[nodiscard]] static QString ratio(const std::optional<double> &value);
    // The tester's ratio, or the one from the readings when the tester gave
    // none; a recomputed ratio that disagrees follows in brackets.
    [[nodiscard]] static QString ratioChecked(const std::optional<double> &tester,
                                              const std::optional<double> &recomputed,
                                              bool disagrees);
    // "m:ss" (and "h:mm:ss" from an hour on).
    [[nodiscard]] static QString duration(double seconds);
    [[nodiscard]] static QString mark(double seconds); // "15 s", "1 min"
    [[nodiscard]] static QString mode(DMMData::DataMode mode);
    [[nodiscard]] static QString end(InsulationTest::End end);
    [[nodiscard]] static QString source(InsulationTest::Source source);
    [[nodiscard]] static QString assetType(AssetInfo::Type type);
    [[nodiscard]] static QString thermalClass(AssetInfo::ThermalClass thermalClass);
    // A number with its unit, or "—" when not given.
    [[nodiscard]] static QString optionalNumber(const std::optional<double> &value,
                                                const QString &unit, int decimals = 1);
    [[nodiscard]] static QString none();
};

#endif // REPORTTEXTS_H

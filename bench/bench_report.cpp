// Time to turn a 10-minute PI test at one reading per second into a report:
//
//   BM_RecognisePiTest   601 decoded records through the test recogniser
//   BM_AssessPiTest      readings at the marks, ratios, rules
//   BM_WritePiReport     the one-page PDF with its vector plot
#include "assessment.h"
#include "testrecogniser.h"
#include "testreportwriter.h"

#include <QApplication>
#include <QSharedPointer>
#include <QTemporaryDir>

#include "benchrunner.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Builds 601 records one second apart (s = 0 to 600), with the resistance rising by 1 each second
// from 200. The first 600 are marked as testing. The last record ends the test and is the only one
// with a PI ratio. elapsedTime packs minutes into the high byte and seconds into the low byte, so
// s = 125 gives (2 << 8) | 5 = 517. setTime uses the same packing: 10 minutes and 0 seconds.
std::vector<QSharedPointer<DMMDataPI>> piRecords()
{
    std::vector<QSharedPointer<DMMDataPI>> records;
    const QDateTime start(QDate(2026, 5, 14), QTime(9, 0, 0));
    for (int s = 0; s <= 600; ++s) {
        QSharedPointer<DMMDataPI> r(new DMMDataPI);
        r->dateTime = start.addSecs(s);
        r->testing = s < 600;
        r->elapsedTime = quint16(((s / 60) << 8) | (s % 60));
        r->setTime = quint16(10 << 8);
        r->res.value = 200.0 + s;
        r->res.unit = QStringLiteral("MΩ");
        r->current.text = QStringLiteral("5.00");
        r->current.unit = QStringLiteral("uA");
        r->vset.value = 2500;
        if (s == 600)
            r->piRatio.value = 3.2;
        records.push_back(r);
    }
    return records;
}

// Feeds every record to the recogniser live and returns the first test it recognised; first()
// needs the recogniser to have produced at least one.
InsulationTest piTest()
{
    TestRecogniser recogniser;
    for (const auto &r : piRecords())
        recogniser.addLive(*r);
    return recogniser.tests().first();
}

AssetInfo asset()
{
    AssetInfo a;
    a.id = QStringLiteral("M-1");
    a.type = AssetInfo::Type::WindingAfter1970;
    a.thermalClass = AssetInfo::ThermalClass::F;
    a.windingTemperature = 25.0;
    return a;
}

// The records are built once, outside the timed loop, so each iteration times a fresh recogniser
// plus 601 addLive calls. DoNotOptimize keeps the test count from being discarded.
void BM_RecognisePiTest(benchmark::State &state)
{
    const auto records = piRecords();
    for (auto _ : state) {
        TestRecogniser recogniser;
        for (const auto &r : records)
            recogniser.addLive(*r);
        benchmark::DoNotOptimize(recogniser.tests().size());
    }
}
BENCHMARK(BM_RecognisePiTest)->Unit(benchmark::kMicrosecond);

// The test is recognised once, outside the timing. asset() is built anew inside the loop, so its
// cost is part of each timed assessment.
void BM_AssessPiTest(benchmark::State &state)
{
    const InsulationTest test = piTest();
    for (auto _ : state)
        benchmark::DoNotOptimize(Assessment::of(test, asset()).verdict);
}
BENCHMARK(BM_AssessPiTest)->Unit(benchmark::kMicrosecond);

// Every iteration writes over the same file in a temporary directory, which is removed when dir
// goes out of scope. A failed write marks the run as skipped with an error.
void BM_WritePiReport(benchmark::State &state)
{
    const InsulationTest test = piTest();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    for (auto _ : state) {
        TestReportWriter writer;
        if (!writer.write(path, {test}, asset(), InstrumentInfo()))
            state.SkipWithError("the report could not be written");
    }
}
BENCHMARK(BM_WritePiReport)->Unit(benchmark::kMillisecond);

} // namespace

// The application object is created before any benchmark runs and lives until they all finish.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}

#include "reportdecoder.h"

#include "meterreportdecoder.h"

namespace {

using Factory = std::unique_ptr<ReportDecoder> (*)(ReadingWriter *writer);

std::unique_ptr<ReportDecoder> makeMeter(ReadingWriter *writer)
{
    return std::make_unique<MeterReportDecoder>(writer);
}

// One line per tester kind. The console's decoder joins once its readings
// have a writer of their own (see `irlog record --tester console`).
const struct
{
    TesterKind kind;
    Factory make;
} Decoders[] = {
    {TesterKind::Meter, makeMeter},
    {TesterKind::Console, nullptr},
};

} // namespace

std::unique_ptr<ReportDecoder> makeReportDecoder(TesterKind kind, ReadingWriter *writer)
{
    for (const auto &entry : Decoders) {
        if (entry.kind == kind && entry.make)
            return entry.make(writer);
    }
    return nullptr;
}

/*
 * Maps a tester kind to a factory through a small table and builds that kind's decoder, which
 * writes its readings through the given writer.
 */
#include "reportdecoder.h"

#include "consolereportdecoder.h"
#include "meterreportdecoder.h"

namespace {

using Factory = std::unique_ptr<ReportDecoder> (*)(ReadingWriter *writer);

std::unique_ptr<ReportDecoder> makeMeter(ReadingWriter *writer)
{
    return std::make_unique<MeterReportDecoder>(writer);
}

std::unique_ptr<ReportDecoder> makeConsole(ReadingWriter *writer)
{
    return std::make_unique<ConsoleReportDecoder>(writer);
}

// One line per tester kind.
const struct
{
    TesterKind kind;
    Factory make;
} Decoders[] = {
    {TesterKind::Meter, makeMeter},
    {TesterKind::Console, makeConsole},
};

} // namespace

std::unique_ptr<ReportDecoder> makeReportDecoder(TesterKind kind, ReadingWriter *writer)
{
    for (const auto &entry : Decoders) {
        // A kind without an entry, or an entry without a factory, gives null, which
        // Replayer::start() reports as a kind it cannot decode.
        if (entry.kind == kind && entry.make)
            return entry.make(writer);
    }
    return nullptr;
}

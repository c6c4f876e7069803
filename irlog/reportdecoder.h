#ifndef REPORTDECODER_H
#define REPORTDECODER_H

#include "capturereader.h"
#include "testerkind.h"

#include <QString>

#include <memory>

class ReadingWriter;

// Decodes the input reports of one kind of tester, as its cable delivers
// them, into readings written through a ReadingWriter: the replay's side of
// the decoders the live cable uses. Runs on the main thread.
class ReportDecoder
{
public:
    virtual ~ReportDecoder() = default;
    // Feeds one whole input report; every reading it completes is written,
    // stamped with the report's time. False when a write failed.
    [[nodiscard]] virtual bool feed(const CapturedReport &report) = 0;
    virtual qint64 liveReadings() const = 0;
    virtual qint64 storedReadings() const = 0;
    // Why the last feed() failed.
    virtual QString errorString() const = 0;
};

// The decoder for the tester kind found in a capture; null for a kind that
// irlog cannot decode.
std::unique_ptr<ReportDecoder> makeReportDecoder(TesterKind kind, ReadingWriter *writer);

#endif // REPORTDECODER_H

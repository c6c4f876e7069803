#ifndef CONSOLEREPORTDECODER_H
#define CONSOLEREPORTDECODER_H

#include "consoleframeassembler.h"
#include "consoleframedecoder.h"
#include "lcdstate.h"
#include "reportdecoder.h"

// The console tester's reports as `irlog record --tester console` decodes
// them: assembled into display frames, decoded by the console program's own
// decoder, and every frame that shows a reading written with the capture
// time of the report that completed it. Runs on the main thread.
class ConsoleReportDecoder : public ReportDecoder
{
public:
    // Sets the writer's columns to the console reading's fields.
    explicit ConsoleReportDecoder(ReadingWriter *writer);

    [[nodiscard]] bool feed(const CapturedReport &report) override;
    qint64 liveReadings() const override { return m_live; }
    qint64 storedReadings() const override { return 0; }
    QString errorString() const override { return m_error; }

private:
    ReadingWriter *m_writer;
    ConsoleFrameAssembler m_assembler;
    ConsoleFrameDecoder m_decoder;
    LcdState m_display;
    QString m_function;
    qint64 m_live = 0;
    bool m_failed = false;
    QString m_error;
};

#endif // CONSOLEREPORTDECODER_H

/*
 * Decodes captured console reports the way ConsoleRecorder decodes live ones, using its columns
 * and reading builder, and writes each shown reading.
 */
#include "consolereportdecoder.h"

#include "consolerecorder.h"
#include "readingwriter.h"

#include <QDateTime>

ConsoleReportDecoder::ConsoleReportDecoder(ReadingWriter *writer)
    : m_writer(writer), m_decoder(QStringLiteral("."))
{
    m_writer->setColumns(ConsoleRecorder::allFields(), QStringList());
}

bool ConsoleReportDecoder::feed(const CapturedReport &report)
{
    // After one failed write every later report is refused, and the first error is kept.
    if (m_failed)
        return false;
    const std::optional<QString> frame = m_assembler.addReport(report.data);
    if (!frame)
        return true;
    const ConsoleDecodedFrame decoded = m_decoder.decode(*frame, m_display, m_function);
    m_display = decoded.state;
    m_function = decoded.reading.function;
    if (!decoded.showsReading)
        return true;
    // The reading happened when its last report was captured, not now.
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(report.timeUs / 1000);
    if (!m_writer->write(ConsoleRecorder::reading(decoded.reading, time))) {
        m_failed = true;
        m_error = m_writer->errorString();
        return false;
    }
    ++m_live;
    return true;
}

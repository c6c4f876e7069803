#ifndef CONSOLEFRAMEASSEMBLER_H
#define CONSOLEFRAMEASSEMBLER_H

// Assembles the serial bytes of the console tester's cable into display
// frames. Each input report starts with a byte whose low nibble counts the
// serial bytes that follow it (1 to 9); such a report opens or continues a
// burst, whose bytes collect as upper-case hexadecimal text. The first report
// without serial bytes closes the burst: its text is a frame when it carries
// CR LF after the 20 display bytes (characters 40 to 43).
//
// It also counts the reports that carried no serial byte since the last one
// that did, which the link's watchdog compares with kSilentReportLimit.
//
// It needs no window and no event loop; one thread feeds it (the form's, on
// the GUI thread).

#include <QByteArray>
#include <QString>

#include <optional>

class ConsoleFrameAssembler
{
public:
    // More reports than this without a serial byte mean the tester is silent.
    static constexpr int kSilentReportLimit = 1899;
    // A burst is cut at this many hexadecimal characters; the rest is dropped.
    static constexpr int kMaxFrameHexChars = 1024;

    // Feeds one input report's data (without its report ID). Returns the
    // frame's hexadecimal text when this report closes a burst that ends in
    // CR LF in its place; a closed burst without it is dropped.
    [[nodiscard]] std::optional<QString> addReport(const QByteArray &data);

    const QString &frameHex() const { return m_frameHex; } // the open burst so far
    bool isFrameOpen() const { return m_frameOpen; }

    int silentReports() const { return m_silentReports; }
    bool isSilenceTooLong() const { return m_silentReports > kSilentReportLimit; }
    void resetSilentReports() { m_silentReports = 0; }

    // Forgets the open burst and the silent count (not the counters below).
    void reset();

    // Counted since the assembler was made: input reports and the serial
    // bytes they carried, bursts that closed as a frame, bursts that closed
    // without CR LF in its place (the frame's only check: the console's
    // frames carry no checksum) and bursts cut because they grew too long.
    qint64 reportCount() const { return m_reports; }
    qint64 serialByteCount() const { return m_serialBytes; }
    qint64 frameCount() const { return m_frames; }
    qint64 badFrameCount() const { return m_badFrames; }
    qint64 cutBurstCount() const { return m_cutBursts; }

    // "R 00  F0 00 ... ": a report as the link's diagnosis shows it.
    static QString reportText(quint8 reportId, const QByteArray &data);

private:
    QString m_frameHex;
    bool m_frameOpen = false;
    int m_silentReports = 0;
    bool m_overflowLogged = false;
    qint64 m_reports = 0;
    qint64 m_serialBytes = 0;
    qint64 m_frames = 0;
    qint64 m_badFrames = 0;
    qint64 m_cutBursts = 0;
};

#endif // CONSOLEFRAMEASSEMBLER_H

/*
 * Each input report either adds hexadecimal text to the open burst or closes that burst. A closed
 * burst is checked for CR LF before it is returned as a frame.
 */
#include "consoleframeassembler.h"

#include "consolelogging.h"

#include <QDebug>

namespace {

QString hex2(unsigned value)
{
    return QStringLiteral("%1").arg(value & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

} // namespace

std::optional<QString> ConsoleFrameAssembler::addReport(const QByteArray &data)
{
    ++m_silentReports;
    ++m_reports;
    // An empty report counts as zero serial bytes, as does a low nibble of 0 or above 9. Every
    // report first counts as silent; only one that carries bytes clears that count.
    const int count = data.isEmpty() ? 0 : (static_cast<unsigned char>(data.at(0)) & 0x0F);
    if (count >= 1 && count <= 9) {
        m_silentReports = 0;
        m_frameOpen = true;
        // A short report carries no more bytes than it holds.
        const int available = qMin(count, data.size() - 1);
        m_serialBytes += available;
        // Past the cap the burst stays open, so later reports are dropped until a report without
        // bytes closes it. The warning and the cut count fire once per burst.
        if (m_frameHex.size() + 2 * available > kMaxFrameHexChars) {
            if (!m_overflowLogged) {
                ++m_cutBursts;
                qCWarning(irmConsole) << "ReadPell: burst longer than" << kMaxFrameHexChars / 2
                                      << "bytes, the rest is dropped";
            }
            m_overflowLogged = true;
            return std::nullopt;
        }
        m_frameHex += QString::fromLatin1(data.mid(1, available).toHex().toUpper());
        return std::nullopt;
    }
    if (m_frameOpen) {
        const QString frame = m_frameHex;
        m_frameHex.clear();
        m_frameOpen = false;
        m_overflowLogged = false;
        // Characters 40 to 43 hold the two bytes after the 20 display bytes. A shorter burst fails
        // this test.
        if (frame.mid(40, 4) == QLatin1String("0D0A")) {
            ++m_frames;
            return frame;
        }
        ++m_badFrames;
        return std::nullopt;
    }
    m_frameOpen = false;
    return std::nullopt;
}

void ConsoleFrameAssembler::reset()
{
    m_frameHex.clear();
    m_frameOpen = false;
    m_silentReports = 0;
    m_overflowLogged = false;
}

QString ConsoleFrameAssembler::reportText(quint8 reportId, const QByteArray &data)
{
    QString text = QStringLiteral("R %1  ").arg(hex2(reportId));
    for (const char b : data)
        text += hex2(static_cast<unsigned char>(b)) + QLatin1Char(' ');
    return text;
}

// Decoding of one display frame into the emulated display and the reading.

#include "tfrmtest.h"

#include "consoleframedecoder.h"
#include "consolelogging.h"
#include "lcdpanel.h"

#include <QDebug>
#include <QEventLoop>
#include <QTimer>

void TFrmTest::DispInit(int)
{
    LcdState state = Panel4->state();
    ConsoleFrameDecoder::darken(state);
    Panel4->setState(state);
}

void TFrmTest::holdFrame()
{
    // Hold the frame without blocking the window: it repaints and answers
    // clicks meanwhile, and the reader thread waits until we return.
    m_holding = true;
    QEventLoop loop;
    QTimer::singleShot(m_frameHoldMs, &loop, &QEventLoop::quit);
    loop.exec();
    m_holding = false;
}

void TFrmTest::setReading(const ConsoleReading &reading)
{
    readingValue = reading.value;
    readingUnit = reading.unit;
    functionText = reading.function;
    remarkText = reading.remark;
}

void TFrmTest::ShowDataTrv(const QString &frame)
{
    const int sequence = ++m_frameSeq;
    emit frameDecoded(frame);

    // The reading is built afresh from each frame: value and unit are what
    // this frame puts on the display, never left over from an earlier one.
    setReading(ConsoleFrameDecoder::startReading(functionText));

    LcdState shown = Panel4->state();
    ConsoleFrameDecoder::lightLink(shown);
    Panel4->setState(shown);

    switch (ConsoleFrameDecoder::check(frame)) {
    case ConsoleFrameDecoder::FrameCheck::Valid:
        break;
    case ConsoleFrameDecoder::FrameCheck::NoLineEnd:
        return;
    case ConsoleFrameDecoder::FrameCheck::NotHexadecimal:
        qCWarning(irmConsole) << "ShowDataTrv: frame holds a character that is not hexadecimal:"
                              << frame;
        return;
    }

    if (m_frameHoldMs > 0) {
        holdFrame();
        if (sequence != m_frameSeq)
            return; // a newer frame arrived meanwhile and has been shown
    }

    // The next display state is built off-screen and shown in one update, so
    // the darkened display between two frames is never painted.
    const ConsoleDecodedFrame decoded =
        ConsoleFrameDecoder(decimalSeparator).decode(frame, Panel4->state(), functionText);
    setReading(decoded.reading);
    Panel4->setState(decoded.state);

    if (decoded.showsReading) {
        emit readingDecoded();
        INDataToTable(1);
    }
}

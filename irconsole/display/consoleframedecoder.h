#ifndef CONSOLEFRAMEDECODER_H
#define CONSOLEFRAMEDECODER_H

// Decodes one display frame of the console tester into the next state of the
// emulated display and the reading it shows. A frame is the hexadecimal text
// of the 20 display bytes followed by "0D0A"; frame digit k (1..40) is its
// k-th character. The digits hold the segment bytes of the thirteen digits
// (read through the segment tables) and the single-bit indicators.
//
// What depends on the previous frame comes in as arguments: the previous
// display state (a digit whose segment byte is unknown keeps what it showed)
// and the previous function text (kept unless this frame names another).
//
// It needs no window; any thread may use its own instance.

#include "consolereading.h"
#include "lcdstate.h"

#include <QString>

struct ConsoleDecodedFrame
{
    LcdState state; // the next display state, link indicator lit
    ConsoleReading reading;
    bool showsReading = false; // a main digit is lit: the reading may be recorded
};

class ConsoleFrameDecoder
{
public:
    enum class FrameCheck { Valid, NoLineEnd, NotHexadecimal };

    explicit ConsoleFrameDecoder(const QString &decimalSeparator)
        : m_decimalSeparator(decimalSeparator)
    {}

    // The function text before the first frame names one.
    static QString initialFunction();
    // The reading a frame starts from: no value or unit, remark "Continuous".
    static ConsoleReading startReading(const QString &previousFunction);

    // A frame decodes when it has "0D0A" at characters 40..43 and its first
    // 40 characters are hexadecimal digits.
    [[nodiscard]] static FrameCheck check(const QString &frame);

    // Lights the link indicators ("CONok", "rsUSB"), darkening "CONokN".
    static void lightLink(LcdState &state);
    // Darkens every control that DispInit darkens.
    static void darken(LcdState &state);

    // Decodes a frame on top of the previous display state. A frame that
    // fails check() changes nothing but the link indicators and gives the
    // start reading.
    [[nodiscard]] ConsoleDecodedFrame decode(const QString &frame, const LcdState &previous,
                                             const QString &previousFunction) const;

private:
    QString m_decimalSeparator;
};

#endif // CONSOLEFRAMEDECODER_H

/*
 * Turns one frame into the next LcdState and ConsoleReading. decode() copies the previous state
 * and lights the link indicators. For a frame that passes check() it darkens the DispInit controls
 * and turns the characters into nibbles n[1..40]. It then lights the single-bit indicators,
 * handles the bits that also set the function, unit or remark, and builds each digit from two
 * nibbles through SegmentTables. The main digits give the value; the other digits set captions,
 * and unless a DC or AC bit is seen, their captions choose the IR function text.
 */
#include "consoleframedecoder.h"

#include "segmenttables.h"

namespace {

const QChar kOhm(0x03A9);

bool isHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
}

struct DigitPlace
{
    const char *label;
    SegmentTables::Table table;
    int first, second; // frame digits: segment byte = 16 * first + second
    // Main digits light this indicator only when the point is set. The other digits set it to the
    // point bit either way.
    const char *indicator;
    const char *indicator2;
};

// The four main digits.
const DigitPlace kMainDigits[] = {
    {"LabelA", SegmentTables::TableA, 22, 21, "Point1", nullptr},
    {"LabelB", SegmentTables::TableA, 24, 23, "Point2", nullptr},
    {"LabelC", SegmentTables::TableA, 26, 25, "Point3", nullptr},
    {"LabelD", SegmentTables::TableA, 28, 27, "Labto", nullptr},
};

// Test voltage, timer and memory digits, in decoding order.
const DigitPlace kOtherDigits[] = {
    {"Label3", SegmentTables::TableB, 31, 30, "danger", nullptr},
    {"Label7", SegmentTables::TableB, 33, 32, "Labng", nullptr},
    {"Label10", SegmentTables::TableB, 35, 34, "Labgood", nullptr},
    {"Label9", SegmentTables::TableB, 37, 36, "Label4", nullptr},
    {"H_Time1", SegmentTables::TableA, 15, 16, "Labclr", nullptr},
    {"H_Time2", SegmentTables::TableA, 13, 14, "Labtime", "T_dPoint1"},
    {"M_Time1", SegmentTables::TableA, 11, 12, "labCOMP", nullptr},
    {"M_Time2", SegmentTables::TableA, 9, 10, "Labgo", nullptr},
    {"stor2", SegmentTables::TableA, 17, 18, "LabFUL", nullptr},
};

// Single-bit indicators: frame digit and the controls of bits b0..b3.
struct BitRow
{
    int digit;
    const char *bits[4];
};

// Single-bit indicators that light one control each, by frame digit and bit
// 0 to 3. A null entry is a bit that is unused or that also changes the
// reading; those are decoded one by one below.
const BitRow kIndicatorRows[] = {
    {1, {"bar6", "bar5", "bar4", "bar3"}},
    {2, {"bar7", "bar8", "bar9", "bar10"}},
    {3, {"bar14", "bar13", "bar12", "bar11"}},
    {4, {"bar15", "bar16", "bar17", "bar18"}},
    {5, {"bar22", "bar21", "bar20", "bar19"}},
    {6, {"bar23", "bar24", "bar25", "bar26"}},
    {7, {"bar30", "bar29", "bar28", "bar27"}},
    {8, {nullptr, nullptr, nullptr, "labmo"}},
    {9, {nullptr, nullptr, nullptr, "Labgo"}},
    {19, {nullptr, "labs1", "labs2", "labs3"}},
    {20, {"labLoad", "labsave", "labtime2", "labTIME1"}},
    {38, {"IMmike", nullptr, nullptr, "stor1"}},
    {39, {"IMoff", "Bar0", "BAR1", "bar2"}},
    {40, {"IGPower", "powerv3", "powerv2", "powerV1"}},
};

} // namespace

QString ConsoleFrameDecoder::initialFunction()
{
    return QStringLiteral("IR:500V 20G") + kOhm;
}

ConsoleReading ConsoleFrameDecoder::startReading(const QString &previousFunction)
{
    // The reading is built afresh from each frame: value and unit are what
    // this frame puts on the display, never left over from an earlier one.
    return {QString(), QString(), previousFunction, QStringLiteral("Continuous")};
}

ConsoleFrameDecoder::FrameCheck ConsoleFrameDecoder::check(const QString &frame)
{
    // A frame shorter than 44 characters fails here: mid() returns a shorter string. The hex loop
    // therefore never reads past the end. Characters after the 44th are not checked.
    if (frame.mid(40, 2) != QLatin1String("0D") || frame.mid(42, 2) != QLatin1String("0A"))
        return FrameCheck::NoLineEnd;
    for (int i = 0; i < 40; ++i) {
        if (!isHexDigit(frame.at(i)))
            return FrameCheck::NotHexadecimal;
    }
    return FrameCheck::Valid;
}

void ConsoleFrameDecoder::lightLink(LcdState &state)
{
    state.setLit(QStringLiteral("CONok"), true);
    state.setLit(QStringLiteral("CONokN"), false);
    state.setLit(QStringLiteral("rsUSB"), true);
}

void ConsoleFrameDecoder::darken(LcdState &state)
{
    for (const QString &name : LcdState::dispInitNames())
        state.setLit(name, false);
}

ConsoleDecodedFrame ConsoleFrameDecoder::decode(const QString &frame, const LcdState &previous,
                                                const QString &previousFunction) const
{
    ConsoleDecodedFrame decoded;
    ConsoleReading &r = decoded.reading;
    r = startReading(previousFunction);
    LcdState &next = decoded.state;
    // Controls this frame does not touch keep their previous state. A frame that fails check
    // returns here with only the link indicators changed.
    next = previous;
    lightLink(next);
    if (check(frame) != FrameCheck::Valid)
        return decoded;

    // KD is lit by default and goes dark again below when a DC or AC bit is set.
    darken(next);
    next.setLit(QStringLiteral("KD"), true);
    bool negative = false;
    bool dcMarked = false;
    bool acMarked = false;

    // n[0] stays unused, so n[k] is frame digit k. For example 'b' becomes 'B' and then 11, and
    // '7' becomes 7.
    int n[41] = {};
    for (int i = 0; i < 40; ++i)
        n[i + 1] = frame.at(i).toUpper().toLatin1() <= '9'
                       ? frame.at(i).toLatin1() - '0'
                       : frame.at(i).toUpper().toLatin1() - 'A' + 10;
    // Bit b of a nibble, b0 the least significant. For nibble 0xA (1010), bits 1 and 3 are set.
    auto bit = [&n](int digit, int b) { return ((n[digit] >> b) & 1) != 0; };

    // Rows only light controls; a zero bit leaves a control as darken() and the previous state
    // left it.
    for (const BitRow &row : kIndicatorRows)
        for (int b = 0; b < 4; ++b)
            if (row.bits[b] && bit(row.digit, b))
                next.setLit(QLatin1String(row.bits[b]), true);

    // If bits 0 and 1 of digit 8 are both set, both indicator groups light and the AC function
    // text wins, because it is set last.
    if (bit(8, 0)) {
        for (const char *name : {"labdc", "Shape1", "Shape2", "Shape3", "Shape4"})
            next.setLit(QLatin1String(name), true);
        dcMarked = true;
        r.function = QStringLiteral("DCV  600V");
        next.setLit(QStringLiteral("KD"), false);
    }
    if (bit(8, 1)) {
        next.setLit(QStringLiteral("labt"), true);
        next.setLit(QStringLiteral("labac"), true);
        acMarked = true;
        r.function = QStringLiteral("ACV  600V");
        next.setLit(QStringLiteral("KD"), false);
    }
    if (bit(8, 2)) {
        next.setLit(QStringLiteral("LabelF"), true);
        negative = true;
    }

    // If several unit bits are set, every matching control lights and the unit of the highest bit
    // wins.
    static const char *const unitControls[] = {"Labv", "Labo", "Labmo1", "Labgo1"};
    const QString units[] = {QStringLiteral("V"), QString(kOhm), QStringLiteral("M") + kOhm,
                             QStringLiteral("G") + kOhm};
    for (int b = 0; b < 4; ++b) {
        if (bit(29, b)) {
            next.setLit(QLatin1String(unitControls[b]), true);
            r.unit = units[b];
        }
    }

    if (bit(19, 0)) {
        next.setLit(QStringLiteral("power"), true);
        r.remark = QStringLiteral("Timed");
    }
    // Set after "Timed", so "PI" replaces it when both bits are set.
    if (bit(38, 2)) {
        next.setLit(QStringLiteral("labp1"), true);
        r.remark = QStringLiteral("PI");
    }

    // For example n[22]=3 and n[21]=0xF give the byte 0x3F for the first main digit.
    auto decode = [&n](const DigitPlace &place) {
        const unsigned char byte =
            static_cast<unsigned char>(16 * n[place.first] + n[place.second]);
        return SegmentTables::decode(place.table, byte);
    };

    // "@" (lower-left, upper-left and bottom segments) reads as an L.
    auto readingText = [](const QString &caption) {
        return caption == QLatin1String("@") ? QStringLiteral("L") : caption;
    };

    // The main digits make up the reading, which holds exactly what the
    // display shows.
    for (const DigitPlace &place : kMainDigits) {
        const SegmentGlyph g = decode(place);
        const QString label = QLatin1String(place.label);
        // The digit keeps its previous caption and contributes it to the value, but no decimal
        // separator is added.
        if (g.isUnknown()) {
            // The digit keeps what it showed; its point went dark with the
            // rest of the display.
            if (next.isLit(label))
                r.value += readingText(next.caption(label));
            continue;
        }
        // A blank digit adds nothing, so the value can have fewer than four characters.
        if (g.isBlank()) {
            next.setLit(label, false);
            continue;
        }
        next.setLit(label, true);
        next.setCaption(label, QString(g.glyph));
        r.value += readingText(QString(g.glyph));
        // The separator given to the constructor follows the digit that carries the point.
        if (g.point) {
            r.value += m_decimalSeparator;
            next.setLit(QLatin1String(place.indicator), true);
        }
    }

    // These run after kIndicatorRows. Labgo, which digit 9 bit 3 may light, is therefore set again
    // to M_Time2's point whenever that digit decodes. An unknown digit here is left exactly as it
    // was.
    for (const DigitPlace &place : kOtherDigits) {
        const SegmentGlyph g = decode(place);
        const QString label = QLatin1String(place.label);
        if (g.isUnknown())
            continue;
        if (g.isBlank()) {
            next.setLit(label, false);
            continue;
        }
        next.setLit(label, true);
        next.setCaption(label, QString(g.glyph));
        next.setLit(QLatin1String(place.indicator), g.point);
        if (place.indicator2)
            next.setLit(QLatin1String(place.indicator2), g.point);
        // These remarks replace "Timed" or "PI"; since Label10 comes after Label7, "COMP:GOOD"
        // wins if both points are set.
        if (g.point && label == QLatin1String("Label7"))
            r.remark = QStringLiteral("COMP:NG");
        if (g.point && label == QLatin1String("Label10"))
            r.remark = QStringLiteral("COMP:GOOD");
    }

    // Reads the captions after this frame, including any kept from unknown digits. For example
    // Label3 "2" with Label7 "5" gives "IR:2500 100GΩ". If no pattern matches, the previous
    // function stays.
    if (!dcMarked && !acMarked) {
        auto shows = [&next](const char *label, const char *glyph) {
            return next.isLit(QLatin1String(label)) &&
                   next.caption(QLatin1String(label)) == QLatin1String(glyph);
        };
        const bool label3Hidden = !next.isLit(QStringLiteral("Label3"));
        if (shows("Label7", "5") && label3Hidden)
            r.function = QStringLiteral("IR:500V 20G") + kOhm;
        if (shows("Label3", "1") && shows("Label7", "0"))
            r.function = QStringLiteral("IR:1000V 40G") + kOhm;
        if (shows("Label3", "2") && shows("Label7", "5"))
            r.function = QStringLiteral("IR:2500 100G") + kOhm;
        if (shows("Label3", "5") && shows("Label7", "0"))
            r.function = QStringLiteral("IR:5000V 1000G") + kOhm;
    }

    // Added after the value is complete, so a negative frame with no lit main digit gives the
    // value "-".
    if (negative)
        r.value.prepend(QLatin1Char('-'));

    // A main digit kept lit from the previous frame also counts.
    for (const DigitPlace &place : kMainDigits) {
        if (next.isLit(QLatin1String(place.label))) {
            decoded.showsReading = true;
            break;
        }
    }
    return decoded;
}

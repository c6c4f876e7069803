// Decoding of one display frame into the emulated display and the reading.

#include "tfrmtest.h"

#include "lcdpanel.h"
#include "segmenttables.h"
#include "consolelogging.h"

#include <QDebug>
#include <QEventLoop>
#include <QTimer>

namespace {

// U+03A9, the Greek capital omega, used as the ohm sign in the unit texts below.
const QChar kOhm(0x03A9);

// Accepts both letter cases; ShowDataTrv refuses any frame with another character before it
// converts characters to nibbles.
bool isHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
}

// One seven-segment position. The glyph decoded from the two frame digits goes to the label
// control, and the digit's point drives the indicator (and indicator2, when set).
struct DigitPlace
{
    const char *label;
    SegmentTables::Table table;
    int first, second; // frame digits: segment byte = 16 * first + second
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
    // Index into the 1-based nibble array of ShowDataTrv, so digit 1 is frame character 0. Bit b
    // (0 is the least significant) drives bits[b].
    int digit;
    const char *bits[4];
};

// Frame digits 1 to 7 drive the 28 bar controls, four per digit.
const BitRow kBarRows[] = {
    {1, {"bar6", "bar5", "bar4", "bar3"}},     {2, {"bar7", "bar8", "bar9", "bar10"}},
    {3, {"bar14", "bar13", "bar12", "bar11"}}, {4, {"bar15", "bar16", "bar17", "bar18"}},
    {5, {"bar22", "bar21", "bar20", "bar19"}}, {6, {"bar23", "bar24", "bar25", "bar26"}},
    {7, {"bar30", "bar29", "bar28", "bar27"}},
};

} // namespace

// Marks the link as up: CONok lit, CONokN dark, rsUSB lit.
void TFrmTest::lightLink(LcdState &state) const
{
    state.setLit(QStringLiteral("CONok"), true);
    state.setLit(QStringLiteral("CONokN"), false);
    state.setLit(QStringLiteral("rsUSB"), true);
}

// Turns off every control named by LcdState::dispInitNames; captions are left as they are.
void TFrmTest::darken(LcdState &state) const
{
    for (const QString &name : LcdState::dispInitNames())
        state.setLit(name, false);
}

// Ignores its argument. It darkens a copy of the panel state and applies it in one setState call.
void TFrmTest::DispInit(int)
{
    LcdState state = Panel4->state();
    darken(state);
    Panel4->setState(state);
}

void TFrmTest::holdFrame()
{
    // Hold the frame without blocking the window: it repaints and answers
    // clicks meanwhile, and the reader thread waits until we return.
    m_holding = true;
    // While this loop runs, a newer frame may enter ShowDataTrv again and finish first; the caller
    // detects that through m_frameSeq.
    QEventLoop loop;
    QTimer::singleShot(m_frameHoldMs, &loop, &QEventLoop::quit);
    loop.exec();
    m_holding = false;
}

void TFrmTest::ShowDataTrv(const QString &frame)
{
    // Each call takes a new number, so after the hold a call can tell whether a later frame has
    // overtaken it.
    const int sequence = ++m_frameSeq;
    emit frameDecoded(frame);

    // The reading is built afresh from each frame: value and unit are what
    // this frame puts on the display, never left over from an earlier one.
    readingValue.clear();
    readingUnit.clear();
    m_negative = false;
    m_dcMarked = false;
    m_acMarked = false;
    remarkText = QStringLiteral("Continuous");

    // The link indicators are shown even when the frame is refused below, and the reading fields
    // stay cleared in that case.
    LcdState shown = Panel4->state();
    lightLink(shown);
    Panel4->setState(shown);

    // A frame shorter than 44 characters fails this test because mid returns a shorter string, so
    // the index loop below stays inside the string.
    if (frame.mid(40, 2) != QLatin1String("0D") || frame.mid(42, 2) != QLatin1String("0A"))
        return;
    for (int i = 0; i < 40; ++i) {
        if (!isHexDigit(frame.at(i))) {
            qCWarning(irmConsole) << "ShowDataTrv: frame holds a character that is not hexadecimal:" << frame;
            return;
        }
    }

    if (m_frameHoldMs > 0) {
        holdFrame();
        if (sequence != m_frameSeq)
            return; // a newer frame arrived meanwhile and has been shown
    }

    // Build the next display state off-screen and show it in one update, so
    // the darkened display between two frames is never painted.
    LcdState next = Panel4->state();
    lightLink(next);
    darken(next);
    next.setLit(QStringLiteral("KD"), true);

    // n is 1-based: n[i + 1] holds the nibble of character i, and n[0] is unused. For example, 'b'
    // upper-cases to 'B', which is above '9', so it gives 'B' - 'A' + 10 = 11.
    int n[41] = {};
    for (int i = 0; i < 40; ++i)
        n[i + 1] = frame.at(i).toUpper().toLatin1() <= '9'
                       ? frame.at(i).toLatin1() - '0'
                       : frame.at(i).toUpper().toLatin1() - 'A' + 10;
    // For example, n[8] = 5 (binary 0101) sets bits 0 and 2, giving DC mode and a negative
    // reading.
    auto bit = [&n](int digit, int b) { return ((n[digit] >> b) & 1) != 0; };
    // Only lights controls, never darkens them; next has already been darkened, so an unset bit
    // leaves its control off.
    auto lightIf = [&next](bool on, const char *name) {
        if (on)
            next.setLit(QLatin1String(name), true);
    };

    // Single-bit indicators, in their decoding order.
    for (const BitRow &row : kBarRows)
        for (int b = 0; b < 4; ++b)
            lightIf(bit(row.digit, b), row.bits[b]);

    // functionText is not cleared per frame; it keeps the last mode text until a branch here or
    // the IR checks below assign it again.
    if (bit(8, 0)) {
        for (const char *name : {"labdc", "Shape1", "Shape2", "Shape3", "Shape4"})
            next.setLit(QLatin1String(name), true);
        m_dcMarked = true;
        functionText = QStringLiteral("DCV  600V");
        next.setLit(QStringLiteral("KD"), false);
    }
    // If both the DC and AC bits are set, the AC text wins because it is assigned later.
    if (bit(8, 1)) {
        next.setLit(QStringLiteral("labt"), true);
        next.setLit(QStringLiteral("labac"), true);
        m_acMarked = true;
        functionText = QStringLiteral("ACV  600V");
        next.setLit(QStringLiteral("KD"), false);
    }
    if (bit(8, 2)) {
        next.setLit(QStringLiteral("LabelF"), true);
        m_negative = true;
    }
    lightIf(bit(8, 3), "labmo");
    lightIf(bit(9, 3), "Labgo");

    lightIf(bit(39, 0), "IMoff");
    lightIf(bit(39, 1), "Bar0");
    lightIf(bit(39, 2), "BAR1");
    lightIf(bit(39, 3), "bar2");

    lightIf(bit(40, 0), "IGPower");
    lightIf(bit(40, 1), "powerv3");
    lightIf(bit(40, 2), "powerv2");
    lightIf(bit(40, 3), "powerV1");

    // A later bit overrides the unit text. With bits 0 and 2 both set, Labv and Labmo1 are both
    // lit, but readingUnit ends as "M" plus ohm.
    static const char *const unitControls[] = {"Labv", "Labo", "Labmo1", "Labgo1"};
    const QString units[] = {QStringLiteral("V"), QString(kOhm), QStringLiteral("M") + kOhm,
                             QStringLiteral("G") + kOhm};
    for (int b = 0; b < 4; ++b) {
        if (bit(29, b)) {
            next.setLit(QLatin1String(unitControls[b]), true);
            readingUnit = units[b];
        }
    }

    lightIf(bit(20, 0), "labLoad");
    lightIf(bit(20, 1), "labsave");
    lightIf(bit(20, 2), "labtime2");
    lightIf(bit(20, 3), "labTIME1");

    // remarkText takes the last assignment made in this frame: Continuous by default, then Timed,
    // then PI, then the COMP results further down.
    if (bit(19, 0)) {
        next.setLit(QStringLiteral("power"), true);
        remarkText = QStringLiteral("Timed");
    }
    lightIf(bit(19, 1), "labs1");
    lightIf(bit(19, 2), "labs2");
    lightIf(bit(19, 3), "labs3");

    lightIf(bit(38, 0), "IMmike");
    if (bit(38, 2)) {
        next.setLit(QStringLiteral("labp1"), true);
        remarkText = QStringLiteral("PI");
    }
    lightIf(bit(38, 3), "stor1");

    auto decode = [&n](const DigitPlace &place) {
        // For example, frame characters 'E' at index 20 and '7' at index 21 give n[21] = 14 and
        // n[22] = 7 for LabelA, so the byte is 16 * 7 + 14 = 126.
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
        // An unknown pattern leaves the label's caption and lit state as they were in the copied
        // panel state. Text is added to the reading only if the label is still lit after
        // darkening.
        if (g.isUnknown()) {
            // The digit keeps what it showed; its point went dark with the
            // rest of the display.
            if (next.isLit(label))
                readingValue += readingText(next.caption(label));
            continue;
        }
        if (g.isBlank()) {
            next.setLit(label, false);
            continue;
        }
        next.setLit(label, true);
        next.setCaption(label, QString(g.glyph));
        readingValue += readingText(QString(g.glyph));
        // For example, glyph 1 with its point followed by 2, 3 and 4 reads "1.234" when
        // decimalSeparator is '.'.
        if (g.point) {
            readingValue += decimalSeparator;
            next.setLit(QLatin1String(place.indicator), true);
        }
    }

    // These digits never feed readingValue. Unlike the main digits, each indicator is set to the
    // point's state, on or off.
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
        // If both points are set, GOOD wins because it is assigned second.
        if (g.point && label == QLatin1String("Label7"))
            remarkText = QStringLiteral("COMP:NG");
        if (g.point && label == QLatin1String("Label10"))
            remarkText = QStringLiteral("COMP:GOOD");
    }

    // The insulation range is judged from the test-voltage captions only when no DC or AC mode is
    // marked; a later match overrides an earlier one. For example, Label3 dark and Label7 showing
    // "5" gives the 500V range.
    if (!m_dcMarked && !m_acMarked) {
        auto shows = [&next](const char *label, const char *glyph) {
            return next.isLit(QLatin1String(label)) &&
                   next.caption(QLatin1String(label)) == QLatin1String(glyph);
        };
        const bool label3Hidden = !next.isLit(QStringLiteral("Label3"));
        if (shows("Label7", "5") && label3Hidden)
            functionText = QStringLiteral("IR:500V 20G") + kOhm;
        if (shows("Label3", "1") && shows("Label7", "0"))
            functionText = QStringLiteral("IR:1000V 40G") + kOhm;
        if (shows("Label3", "2") && shows("Label7", "5"))
            functionText = QStringLiteral("IR:2500 100G") + kOhm;
        if (shows("Label3", "5") && shows("Label7", "0"))
            functionText = QStringLiteral("IR:5000V 1000G") + kOhm;
    }

    // The sign goes on after all digits have been appended, for example "-1.234".
    if (m_negative)
        readingValue.prepend(QLatin1Char('-'));

    // This single update shows the whole frame, with no darkened display painted in between.
    Panel4->setState(next);

    // The row is added once, and only if at least one main digit is lit; a frame whose main digits
    // are all blank or unknown-and-dark adds nothing.
    for (const DigitPlace &place : kMainDigits) {
        if (next.isLit(QLatin1String(place.label))) {
            emit readingDecoded();
            INDataToTable(1);
            break;
        }
    }
}

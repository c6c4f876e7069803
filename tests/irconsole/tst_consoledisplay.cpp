// Decoding of display frames into the emulated display and the reading.

#include "ansitext.h"
#include "consoledisplayencoder.h"
#include "consoletestform.h"
#include "lcdpanel.h"
#include "segmenttables.h"
#include "virtualconsoletester.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// The ohm sign, built from U+03A9, for expected units.
const QString kOhm(QChar(0x03A9));

// Bytes B0..B9 | main digits B10..B13 | B14..B19.
const char *const k1905 = "00000000000000000000"
                          "06BFD7B5"
                          "000000000000";

} // namespace

class TstConsoleDisplay : public QObject
{
    Q_OBJECT
private slots:
    void mainDigits_data();
    void mainDigits();
    void pointOfFirstDigitStaysLit();
    void unknownByteKeepsPreviousDigit();
    void readingIsWhatTheDisplayShows_data();
    void readingIsWhatTheDisplayShows();
    void singleBitIndicators_data();
    void singleBitIndicators();
    void unitFromN29_data();
    void unitFromN29();
    void functionText_data();
    void functionText();
    void voltageRangesHideBarGraph_data();
    void voltageRangesHideBarGraph();
    void remarkText_data();
    void remarkText();
    void timerAndMemoryDigits();
    void frameWithoutLineEndOnlyLightsLink();
    void malformedFrameTextIsRejected_data();
    void malformedFrameTextIsRejected();
    void dispInitLeavesDigits();
    void recordingHookOnlyWithMainDigit();
    void segmentTables_data();
    void segmentTables();
    void gbkText();
    void encoderFramesDecodeToTheTesterReading();
};

// Rows for the four main digits: a 20-byte frame as 40 hex characters, the separator the form
// uses, the expected reading, the captions of LabelA to LabelD and which of the four point
// indicators light.
void TstConsoleDisplay::mainDigits_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("captions"); // A B C D, '_' for a hidden digit
    QTest::addColumn<QString>("points");   // Point1 Point2 Point3 Labto, 1 lit

    // In k1905 the point after the second digit lights Point2, giving "19.05".
    QTest::newRow("19.05") << k1905 << "."
                           << "19.05"
                           << "1905"
                           << "0100";
    // The separator in the reading comes from the form, not the frame: the same frame gives
    // "19,05".
    QTest::newRow("locale comma") << k1905 << ","
                                  << "19,05"
                                  << "1905"
                                  << "0100";
    // An L shows as the caption '@' on its digit but as 'L' in the reading, and the blank third
    // and fourth digits are hidden and add nothing.
    QTest::newRow("LL") << "00000000000000000000"
                           "D0D00000"
                           "000000000000"
                        << "."
                        << "LL"
                        << "@@__"
                        << "0000";
    // Only B3 differs from k1905; the reading gains a leading minus and LabelF lights.
    QTest::newRow("negative") << "00000004000000000000"
                                 "06BFD7B5"
                                 "000000000000"
                              << "."
                              << "-19.05"
                              << "1905"
                              << "0100";
    QTest::newRow("no points") << "00000000000000000000"
                                  "06070707"
                                  "000000000000"
                               << "."
                               << "1777"
                               << "1777"
                               << "0000";
    // A point on the last digit lights Labto and leaves a trailing separator, "1111.".
    QTest::newRow("point on last digit") << "00000000000000000000"
                                            "0606060E"
                                            "000000000000"
                                         << "."
                                         << "1111."
                                         << "1111"
                                         << "0001";
}

void TstConsoleDisplay::mainDigits()
{
    QFETCH(QString, data);
    QFETCH(QString, separator);
    QFETCH(QString, value);
    QFETCH(QString, captions);
    QFETCH(QString, points);

    ConsoleTestForm form;
    form.decimalSeparator = separator;
    form.ShowDataTrv(frameText(data.toLatin1()));

    QCOMPARE(form.readingValue, value);
    const char *const digits[] = {"LabelA", "LabelB", "LabelC", "LabelD"};
    for (int i = 0; i < 4; ++i) {
        // '_' marks a digit that must be unlit; its caption is then not compared.
        const bool shown = captions.at(i) != QLatin1Char('_');
        QCOMPARE(form.lit(digits[i]), shown);
        if (shown)
            QCOMPARE(form.caption(digits[i]), QString(captions.at(i)));
    }
    const char *const indicators[] = {"Point1", "Point2", "Point3", "Labto"};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(form.lit(indicators[i]), points.at(i) == QLatin1Char('1'));
    // LabelF must be lit exactly when the expected value starts with a minus.
    QCOMPARE(form.lit("LabelF"), value.startsWith(QLatin1Char('-')));
}

void TstConsoleDisplay::pointOfFirstDigitStaysLit()
{
    // E0 on LabelA lights Point1; 7D on LabelD concerns only Labto.
    ConsoleTestForm form;
    form.decimalSeparator = QStringLiteral(".");
    form.ShowDataTrv(frameText("00000000000000000000"
                               "0E0000D7"
                               "000000000000"));
    QVERIFY(form.lit("Point1"));
    QVERIFY(!form.lit("Labto"));
    // The point from the first digit gives "1.0"; the last digit's byte adds no trailing point.
    QCOMPARE(form.readingValue, QStringLiteral("1.0"));
}

// An unknown byte leaves the digit showing its last caption, and the reading follows what is shown
// rather than the byte.
void TstConsoleDisplay::unknownByteKeepsPreviousDigit()
{
    ConsoleTestForm form;
    form.decimalSeparator = QStringLiteral(".");
    form.ShowDataTrv(frameText(k1905));
    // 01 on LabelA is in neither table.
    form.ShowDataTrv(frameText("00000000000000000000"
                               "10BFD7B5"
                               "000000000000"));
    QVERIFY(form.lit("LabelA"));
    QCOMPARE(form.caption("LabelA"), QStringLiteral("1"));
    // The reading holds the digit the display still shows.
    QCOMPARE(form.readingValue, QStringLiteral("19.05"));

    // The same for a test-voltage digit: 01 on Label7 leaves its "5".
    form.ShowDataTrv(frameText("00000000000000000000"
                               "06BFD7B5"
                               "0005B0000000"));
    // The first frame sets Label7 to "5", so the next one has a known caption to keep.
    QCOMPARE(form.caption("Label7"), QStringLiteral("5"));
    form.ShowDataTrv(frameText("00000000000000000000"
                               "06BFD7B5"
                               "000100000000"));
    QVERIFY(form.lit("Label7"));
    QCOMPARE(form.caption("Label7"), QStringLiteral("5"));
}

// Frames in a row; after each one the reading is what the display shows, and
// after the last one it is the given value and unit.
void TstConsoleDisplay::readingIsWhatTheDisplayShows_data()
{
    // Each row is a list of 40-character frames; most rows set known digits with the first and
    // change one byte in the second, so kept digits are tested within one form.
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("unit");

    QTest::newRow("unknown byte on the first digit")
        << QStringList{"0000000000000000000006E3A736100000000000",
                       "0000000000000000000010E3A736100000000000"}
        << "1234"
        << "V";
    QTest::newRow("unknown byte on a digit with a point")
        << QStringList{"0000000000000000000006BFD7B5000000000000",
                       "000000000000000000000610D7B5000000000000"}
        << "1905"
        << "";
    QTest::newRow("unknown byte on a blank digit")
        << QStringList{"0000000000000000000000BFD7B5000000000000",
                       "0000000000000000000010BFD7B5000000000000"}
        << "9.05"
        << "";
    QTest::newRow("unknown byte on an L") << QStringList{"00000000000000000000D0D00000000000000000",
                                                         "0000000000000000000010D00000000000000000"}
                                          << "LL"
                                          << "";
    QTest::newRow("unknown byte, negative")
        << QStringList{"0000000000000000000006BFD7B5000000000000",
                       "000000040000000000000610D7B5000000000000"}
        << "-1905"
        << "";
    // A unit from an earlier frame must not survive into a frame without unit bits.
    QTest::newRow("unit not carried over")
        << QStringList{"0000000000000000000006BFD7B5400000000000",
                       "0000000000000000000006BFD7B5000000000000"}
        << "19.05"
        << "";
    QTest::newRow("unit of this frame") << QStringList{"0000000000000000000006BFD7B5800000000000",
                                                       "0000000000000000000006BFD7B5200000000000"}
                                        << "19.05" << kOhm;
}

void TstConsoleDisplay::readingIsWhatTheDisplayShows()
{
    QFETCH(QStringList, frames);
    QFETCH(QString, value);
    QFETCH(QString, unit);

    ConsoleTestForm form;
    form.decimalSeparator = QStringLiteral(".");
    for (const QString &data : frames) {
        form.ShowDataTrv(frameText(data.toLatin1()));
        // shownReading rebuilds the reading from what the panel shows, so after every frame, not
        // only the last, the form's value and unit must match it.
        const ShownReading shown = shownReading(form);
        QCOMPARE(form.readingValue, shown.value);
        QCOMPARE(form.readingUnit, shown.unit);
    }
    QCOMPARE(form.readingValue, value);
    QCOMPARE(form.readingUnit, unit);
}

// Every single-bit indicator of the display: frame digit and the controls
// that bits b0..b3 light, typed from the tester's display description rather
// than taken from the decoder.
struct IndicatorRow
{
    // The number n of a frame digit, which is hex character n-1 of the frame text.
    int digit;
    // Controls lit by bits b0 to b3 of that digit; an empty list is a bit that lights nothing.
    QStringList bits[4];
};

// A bit can light several controls at once, as N8 b0 lights labdc with Shape1 to Shape4.
static const IndicatorRow kIndicators[] = {
    {1, {{"bar6"}, {"bar5"}, {"bar4"}, {"bar3"}}},
    {2, {{"bar7"}, {"bar8"}, {"bar9"}, {"bar10"}}},
    {3, {{"bar14"}, {"bar13"}, {"bar12"}, {"bar11"}}},
    {4, {{"bar15"}, {"bar16"}, {"bar17"}, {"bar18"}}},
    {5, {{"bar22"}, {"bar21"}, {"bar20"}, {"bar19"}}},
    {6, {{"bar23"}, {"bar24"}, {"bar25"}, {"bar26"}}},
    {7, {{"bar30"}, {"bar29"}, {"bar28"}, {"bar27"}}},
    {8,
     {{"labdc", "Shape1", "Shape2", "Shape3", "Shape4"}, {"labt", "labac"}, {"LabelF"}, {"labmo"}}},
    {9, {{}, {}, {}, {"Labgo"}}},
    {19, {{"power"}, {"labs1"}, {"labs2"}, {"labs3"}}},
    {20, {{"labLoad"}, {"labsave"}, {"labtime2"}, {"labTIME1"}}},
    {29, {{"Labv"}, {"Labo"}, {"Labmo1"}, {"Labgo1"}}},
    {38, {{"IMmike"}, {}, {"labp1"}, {"stor1"}}},
    {39, {{"IMoff"}, {"Bar0"}, {"BAR1"}, {"bar2"}}},
    {40, {{"IGPower"}, {"powerv3"}, {"powerv2"}, {"powerV1"}}},
};

void TstConsoleDisplay::singleBitIndicators_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<QStringList>("controls");

    // One frame digit per row: N(2k+1) is the high half of byte k.
    for (const IndicatorRow &row : kIndicators) {
        for (int b = 0; b < 4; ++b) {
            QString data(40, QLatin1Char('0'));
            // Sets only character digit-1 to 1, 2, 4 or 8, so exactly one bit is set in the frame;
            // e.g. N29 b0 puts '1' at index 28, the high half of B14.
            data[row.digit - 1] = QString::number(1 << b, 16).toUpper().at(0);
            // Rows are named like "N29 b0".
            QTest::addRow("N%d b%d", row.digit, b) << data << row.bits[b];
        }
    }
}

// Both directions are checked: each dispInit control must be lit exactly when listed, and each
// listed name must be a dispInit control, so a misspelt name cannot pass by never being lit.
void TstConsoleDisplay::singleBitIndicators()
{
    QFETCH(QString, data);
    QFETCH(QStringList, controls);

    ConsoleTestForm form;
    form.ShowDataTrv(frameText(data.toLatin1()));
    // Exactly these of the single-bit controls are lit (none for an unused bit).
    for (const QString &name : LcdState::dispInitNames())
        QVERIFY2(form.Panel4->state().isLit(name) == controls.contains(name), qPrintable(name));
    for (const QString &name : controls)
        QVERIFY2(LcdState::dispInitNames().contains(name), qPrintable(name));
}

// Rows setting N29, the high half of B14: each bit lights one unit control and the unit follows
// them, e.g. "60" lights Labo and Labmo1 and gives MΩ, and all four bits give GΩ.
void TstConsoleDisplay::unitFromN29_data()
{
    QTest::addColumn<QString>("b14");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QStringList>("lit");

    QTest::newRow("V") << "10"
                       << "V" << QStringList{"Labv"};
    QTest::newRow("ohm") << "20" << kOhm << QStringList{"Labo"};
    QTest::newRow("N29 = 6") << "60" << QString("M" + kOhm) << QStringList{"Labo", "Labmo1"};
    QTest::newRow("all four") << "F0" << QString("G" + kOhm)
                              << QStringList{"Labv", "Labo", "Labmo1", "Labgo1"};
}

void TstConsoleDisplay::unitFromN29()
{
    QFETCH(QString, b14);
    QFETCH(QString, unit);
    QFETCH(QStringList, lit);

    ConsoleTestForm form;
    form.ShowDataTrv(frameText(("00000000000000000000"
                                "06BFD7B5" +
                                b14 + "0000000000")
                                   .toLatin1()));
    QCOMPARE(form.readingUnit, unit);
    for (const char *name : {"Labv", "Labo", "Labmo1", "Labgo1"})
        QCOMPARE(form.lit(name), lit.contains(QLatin1String(name)));

    // A frame without unit bits has no unit, as the display shows none.
    form.ShowDataTrv(frameText(k1905));
    QCOMPARE(form.readingUnit, QString());
}

// Rows for the function text from the Label3 and Label7 digits: known pairs give a test-voltage
// text, while an unknown pair or a blank with 0 leaves the previous text.
void TstConsoleDisplay::functionText_data()
{
    QTest::addColumn<QString>("b14to16");
    QTest::addColumn<QString>("expected");

    // Label3 = high half of B15 and low half of B14, Label7 = high B16, low B15.
    QTest::newRow("blank, 5") << "0005B0" << QString("IR:500V 20G" + kOhm);
    QTest::newRow("1, 0") << "0057D0" << QString("IR:1000V 40G" + kOhm);
    QTest::newRow("2, 5") << "03E5B0" << QString("IR:2500 100G" + kOhm);
    QTest::newRow("5, 0") << "05B7D0" << QString("IR:5000V 1000G" + kOhm);
    QTest::newRow("no match keeps") << "0171F0" << QString("previous");
    QTest::newRow("blank, 0 keeps") << "0007D0" << QString("previous");
}

void TstConsoleDisplay::functionText()
{
    QFETCH(QString, b14to16);
    QFETCH(QString, expected);

    ConsoleTestForm form;
    // Preset so a row that keeps the text can be told from one that sets or clears it.
    form.functionText = QStringLiteral("previous");
    form.ShowDataTrv(frameText(("00000000000000000000"
                                "06BFD7B5" +
                                b14to16 + "000000")
                                   .toLatin1()));
    QCOMPARE(form.functionText, expected);
}

// B3 values "01" and "02" set N8 b0 and b1, which per the indicator rows light labdc with its
// shapes and labt with labac; with both set the text is the AC one.
void TstConsoleDisplay::voltageRangesHideBarGraph_data()
{
    QTest::addColumn<QString>("b3");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("lit");

    QTest::newRow("DC") << "01"
                        << "DCV  600V"
                        << QStringList{"labdc", "Shape1", "Shape2", "Shape3", "Shape4"};
    QTest::newRow("AC") << "02"
                        << "ACV  600V" << QStringList{"labt", "labac"};
    QTest::newRow("DC and AC") << "03"
                               << "ACV  600V" << QStringList{"labdc", "Shape1", "labt", "labac"};
}

void TstConsoleDisplay::voltageRangesHideBarGraph()
{
    QFETCH(QString, b3);
    QFETCH(QString, expected);
    QFETCH(QStringList, lit);

    ConsoleTestForm form;
    // The test-voltage digits read "1000": without DC/AC they would set the text.
    form.ShowDataTrv(frameText(("000000" + b3 +
                                "000000000000"
                                "06BFD7B5"
                                "0057D0000000")
                                   .toLatin1()));
    // The text comes from the DC/AC flags, not from the "1000" digits, and KD is hidden.
    QCOMPARE(form.functionText, expected);
    QVERIFY(!form.lit("KD"));
    for (const QString &name : lit)
        QVERIFY2(form.Panel4->state().isLit(name), qPrintable(name));

    // The next frame without the range bits shows the bar graph again.
    form.ShowDataTrv(frameText(k1905));
    QVERIFY(form.lit("KD"));
    QVERIFY(!form.lit("labdc"));
    QVERIFY(!form.lit("labac"));
}

// Rows for the remark text and the control that lights with it; a frame without flags gives
// "Continuous" and has no control to check.
void TstConsoleDisplay::remarkText_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("remark");
    QTest::addColumn<QString>("control");

    QTest::newRow("continuous") << k1905 << "Continuous"
                                << "";
    // Sets N19 b0, which the indicator rows give as power, for a Timed remark.
    QTest::newRow("timed") << "00000000000000000010"
                              "06BFD7B5"
                              "000000000000"
                           << "Timed"
                           << "power";
    // Sets N38 b2, which lights labp1, for a PI remark.
    QTest::newRow("PI") << "00000000000000000000"
                           "06BFD7B5"
                           "000000000400"
                        << "PI"
                        << "labp1";
    // Label7 "0" with its flag: DF, low half in B15, high half in B16.
    QTest::newRow("COMP:NG") << "00000000000000000000"
                                "06BFD7B5"
                                "000FD0000000"
                             << "COMP:NG"
                             << "Labng";
    // Label10 "0" with its flag: low half in B16, high half in B17.
    QTest::newRow("COMP:GOOD") << "00000000000000000000"
                                  "06BFD7B5"
                                  "00000FD00000"
                               << "COMP:GOOD"
                               << "Labgood";
}

void TstConsoleDisplay::remarkText()
{
    QFETCH(QString, data);
    QFETCH(QString, remark);
    QFETCH(QString, control);

    ConsoleTestForm form;
    // Preset to "stale" so every row must overwrite it.
    form.remarkText = QStringLiteral("stale");
    form.ShowDataTrv(frameText(data.toLatin1()));
    QCOMPARE(form.remarkText, remark);
    if (!control.isEmpty())
        QVERIFY(form.Panel4->state().isLit(control));
}

void TstConsoleDisplay::timerAndMemoryDigits()
{
    ConsoleTestForm form;
    // M_Time2 = B4 "3", M_Time1 = B5 "3", H_Time2 = B6 "2" with flag (colon),
    // H_Time1 = B7 "1", stor2 = B8 "7" with flag (FUL); Label9 "8" with flag (V).
    form.ShowDataTrv(frameText("000000007A"
                               "7ABE60F0"
                               "00"
                               "06BFD7B5"
                               "0000000FF000"));
    QCOMPARE(form.caption("M_Time2"), QStringLiteral("3"));
    QCOMPARE(form.caption("M_Time1"), QStringLiteral("3"));
    QCOMPARE(form.caption("H_Time2"), QStringLiteral("2"));
    QCOMPARE(form.caption("H_Time1"), QStringLiteral("1"));
    QCOMPARE(form.caption("stor2"), QStringLiteral("7"));
    QCOMPARE(form.caption("Label9"), QStringLiteral("8"));
    QVERIFY(form.lit("T_dPoint1"));
    QVERIFY(form.lit("Labtime"));
    QVERIFY(form.lit("LabFUL"));
    QVERIFY(form.lit("Label4"));
    QVERIFY(!form.lit("Labclr"));
    QVERIFY(!form.lit("labCOMP"));

    // A blank digit is hidden.
    form.ShowDataTrv(frameText(k1905));
    QVERIFY(!form.lit("H_Time1"));
    QVERIFY(!form.lit("T_dPoint1"));
}

// A frame whose four characters after the 40 data characters are not the line end: only the link
// indicators change, CONok and rsUSB on and CONokN off, with no reading and no signal.
void TstConsoleDisplay::frameWithoutLineEndOnlyLightsLink()
{
    ConsoleTestForm form;
    QSignalSpy readings(&form, &TFrmTest::readingDecoded);
    const LcdState before = form.Panel4->state();
    QString frame = frameText(k1905);
    // Overwrites characters 40 to 43, those that follow the 40 hex characters of data.
    frame.replace(40, 4, QStringLiteral("0D0B"));
    form.ShowDataTrv(frame);

    QVERIFY(form.readingValue.isEmpty());
    QCOMPARE(readings.count(), 0);
    QVERIFY(form.lit("CONok"));
    QVERIFY(!form.lit("CONokN"));
    QVERIFY(form.lit("rsUSB"));
    QVERIFY(!form.lit("LabelA"));
    // The whole state is compared, so any other lit control or caption would fail.
    LcdState expected = before;
    expected.setLit(QStringLiteral("CONok"), true);
    expected.setLit(QStringLiteral("CONokN"), false);
    expected.setLit(QStringLiteral("rsUSB"), true);
    QVERIFY(form.Panel4->state() == expected);
}

// Texts that must give nothing: empty, the line end alone, and a valid frame with a Z at character
// 3.
void TstConsoleDisplay::malformedFrameTextIsRejected_data()
{
    QTest::addColumn<QString>("frame");
    QTest::newRow("empty") << QString();
    QTest::newRow("only line end") << QStringLiteral("0D0A");
    QTest::newRow("not hexadecimal") << QString(frameText(k1905)).replace(3, 1, QLatin1Char('Z'));
}

void TstConsoleDisplay::malformedFrameTextIsRejected()
{
    QFETCH(QString, frame);
    ConsoleTestForm form;
    QSignalSpy readings(&form, &TFrmTest::readingDecoded);
    form.ShowDataTrv(frame);
    QCOMPARE(readings.count(), 0);
    QVERIFY(form.readingValue.isEmpty());
    QVERIFY(!form.lit("LabelA"));
}

// A frame with most indicator bits set, then DispInit(0): each dispInit control goes dark, while
// every digit keeps its lit state and caption.
void TstConsoleDisplay::dispInitLeavesDigits()
{
    ConsoleTestForm form;
    form.ShowDataTrv(frameText("FFFFFFF7800000FFFFFF"
                               "06BFD7B5"
                               "F5B7DFDFFFFF"));
    const LcdState shown = form.Panel4->state();
    form.DispInit(0);
    for (const QString &name : LcdState::dispInitNames())
        QVERIFY2(!form.Panel4->state().isLit(name), qPrintable(name));
    for (const QString &name : LcdState::digitNames()) {
        QCOMPARE(form.Panel4->state().isLit(name), shown.isLit(name));
        QCOMPARE(form.Panel4->state().caption(name), shown.caption(name));
    }
}

// An all-zero frame is decoded, so frameDecoded fires, but with no main digit no reading is
// emitted; k1905 then adds one of each, two frames in all.
void TstConsoleDisplay::recordingHookOnlyWithMainDigit()
{
    ConsoleTestForm form;
    QSignalSpy readings(&form, &TFrmTest::readingDecoded);
    QSignalSpy frames(&form, &TFrmTest::frameDecoded);
    form.ShowDataTrv(frameText("0000000000000000000000000000000000000000"));
    QCOMPARE(readings.count(), 0);
    form.ShowDataTrv(frameText(k1905));
    QCOMPARE(readings.count(), 1);
    QCOMPARE(frames.count(), 2);
}

// The two segment-decoding tables, typed from the tester's display
// description: glyph, table A without and with point, table B without and
// with point.
struct SegmentRow
{
    char glyph;
    int aN, aP, bN, bP;
};

// Eleven glyphs with four bytes each, 44 entries over both tables.
static const SegmentRow kSegmentRows[] = {
    {'0', 0x7D, 0xFD, 0xD7, 0xDF}, {'1', 0x60, 0xE0, 0x50, 0x58}, {'2', 0x3E, 0xBE, 0xE3, 0xEB},
    {'3', 0x7A, 0xFA, 0xF1, 0xF9}, {'4', 0x63, 0xE3, 0xF0, 0xF8}, {'5', 0x5B, 0xDB, 0xB5, 0xBD},
    {'6', 0x5F, 0xDF, 0xB7, 0xBF}, {'7', 0x70, 0xF0, 0xD0, 0xD8}, {'8', 0x7F, 0xFF, 0xF7, 0xFF},
    {'9', 0x7B, 0xFB, 0xF5, 0xFD}, {'@', 0x0D, 0x8D, 0x07, 0x0F},
};

// Every byte of both tables: the 44 listed entries, the blank 00, and every
// other byte as unknown ("G" with the point flag).
void TstConsoleDisplay::segmentTables_data()
{
    QTest::addColumn<int>("table");
    QTest::addColumn<int>("byte");
    QTest::addColumn<QString>("glyph");
    QTest::addColumn<bool>("point");

    for (int table : {int(SegmentTables::TableA), int(SegmentTables::TableB)}) {
        const char name = table == SegmentTables::TableA ? 'A' : 'B';
        for (int byte = 0; byte < 256; ++byte) {
            // Defaults: 00 is the blank "H" without point; any other byte is the unknown "G" with
            // the point set, unless a row matches below.
            QString glyph = byte == 0 ? QStringLiteral("H") : QStringLiteral("G");
            bool point = byte != 0;
            for (const SegmentRow &row : kSegmentRows) {
                const int plain = table == SegmentTables::TableA ? row.aN : row.bN;
                const int pointed = table == SegmentTables::TableA ? row.aP : row.bP;
                // A matching byte takes the row's glyph, with the point only for the pointed
                // entry.
                if (byte == plain || byte == pointed) {
                    glyph = QString(QLatin1Char(row.glyph));
                    point = byte == pointed;
                }
            }
            // Rows are named by table, byte, glyph and P or N.
            QTest::addRow("%c %02X %s%s", name, byte, qPrintable(glyph), point ? "P" : "N")
                << table << byte << glyph << point;
        }
    }
}

void TstConsoleDisplay::segmentTables()
{
    QFETCH(int, table);
    QFETCH(int, byte);
    QFETCH(QString, glyph);
    QFETCH(bool, point);
    // The int column is cast back to the table enum and the byte to unsigned char.
    const SegmentGlyph g =
        SegmentTables::decode(SegmentTables::Table(table), static_cast<unsigned char>(byte));
    QCOMPARE(QString(g.glyph), glyph);
    QCOMPARE(g.point, point);
}

// GBK conversion: ASCII text passes unchanged both ways, while Ω maps to the two bytes shown.
void TstConsoleDisplay::gbkText()
{
    const QString unit = QStringLiteral("M") + kOhm;
    QCOMPARE(AnsiText::toGbkBytes(unit), QByteArray("M\xA6\xB8"));
    QCOMPARE(AnsiText::fromGbkBytes(QByteArray("IR:500V 20G\xA6\xB8")),
             QString("IR:500V 20G" + kOhm));
    QCOMPARE(AnsiText::toGbkBytes(QStringLiteral("DCV  600V")), QByteArray("DCV  600V"));
}

void TstConsoleDisplay::encoderFramesDecodeToTheTesterReading()
{
    // The virtual tester's frames show on the display as the tester shows
    // them: the digits, the points and the unit.
    ConsoleTestForm form;
    form.decimalSeparator = QStringLiteral(".");
    // Virtual tester states sampled at several steps; each is encoded, sent as uppercase hex and
    // decoded by the form.
    for (int step : {0, 13, 45, 90, 130, 170, 210}) {
        const ConsoleDisplayState s = VirtualConsoleTester::stateAt(step);
        form.ShowDataTrv(
            QString::fromLatin1(ConsoleDisplayEncoder::encodeFrame(s).toHex().toUpper()));
        // The expected reading is the four main digits with '.' after any of the first three whose
        // point is set, e.g. "1905" with the second point set gives "19.05"; the fourth point adds
        // nothing here.
        QString expected;
        for (int i = 0; i < 4; ++i) {
            expected += s.mainDigits.at(i);
            if (i < 3 && s.points[i])
                expected += QLatin1Char('.');
        }
        QCOMPARE(form.readingValue, expected);
        // A blank fourth test-voltage character must leave Label9 hidden; otherwise Label9 shows
        // that character.
        if (s.testVoltage.at(3) == QLatin1Char(' '))
            QVERIFY(!form.lit("Label9"));
        else
            QCOMPARE(form.caption("Label9"), QString(s.testVoltage.at(3)));
        // Only the GigaOhm and Volt states have their unit checked.
        if (s.units == ConsoleDisplayState::GigaOhm)
            QCOMPARE(form.readingUnit, QString("G" + kOhm));
        if (s.units == ConsoleDisplayState::Volt)
            QCOMPARE(form.readingUnit, QStringLiteral("V"));
        // KD must light only when neither DC nor AC is set, and bar2, bar3 and bar30 only when the
        // bar count exceeds their number.
        QCOMPARE(form.lit("KD"), !s.dc && !s.ac);
        QCOMPARE(form.lit("bar2"), s.bars > 2);
        QCOMPARE(form.lit("bar3"), s.bars > 3);
        QCOMPARE(form.lit("bar30"), s.bars > 30);
    }
}

// QTEST_MAIN provides main, creating the application and running every private slot.
QTEST_MAIN(TstConsoleDisplay)
#include "tst_consoledisplay.moc"

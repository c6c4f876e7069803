// Frame assembly and frame decoding of the console program without a form:
// input reports in, frames out; frames and the previous display state in,
// the next display state and the reading out. Links Qt Core only.

#include "consoleframeassembler.h"
#include "consoleframedecoder.h"
#include "lcdstate.h"

#include <QtTest>

#include <optional>

namespace {

// Tests the console's frame path without a window. ConsoleFrameAssembler takes raw input reports,
// where the low nibble of the first byte gives the number of serial bytes that follow, and gathers
// those bytes as hex until a report carrying no serial byte closes the burst and may hand back a
// frame. ConsoleFrameDecoder checks such a frame and turns it, together with the previous LcdState
// and function text, into the next state and a reading. The last test chains both as a headless
// program would, passing each decoded state and function into the next decode. kOhm is the Greek
// capital omega used in the expected unit and function texts.
const QString kOhm(QChar(0x03A9));

// "19.05" in MΩ, IR 1000 V, timed: B9 = 0x10 (power), B10..B13 the main
// digits, B14..B16 Label3 "1" and Label7 "0", N29 = 4 (MΩ).
const QString kFrame1905 = QStringLiteral("00000000000000000010"
                                          "06BFD7B5"
                                          "4057D0000000"
                                          "0D0A");

// Turns each hex string into the bytes of one report, so report data can be written as readable
// literals.
QList<QByteArray> reportsFromHex(const QStringList &hex)
{
    QList<QByteArray> out;
    for (const QString &h : hex)
        out << QByteArray::fromHex(h.toLatin1());
    return out;
}

// Each call builds a fresh decoder with "." as the decimal separator. The default function text
// "previous" lets a test see when the decoder keeps the function it was given rather than naming a
// new one.
ConsoleDecodedFrame decodeOn(const QString &frame, const LcdState &previous = LcdState(),
                             const QString &previousFunction = QStringLiteral("previous"))
{
    return ConsoleFrameDecoder(QStringLiteral(".")).decode(frame, previous, previousFunction);
}

} // namespace

// Each slot named with _data supplies rows for the slot of the same name, which QTest runs once
// per row.
class TstConsoleFrames : public QObject
{
    Q_OBJECT
private slots:
    void assembly_data();
    void assembly();
    void overlongBurstIsCut();
    void silentReports();
    void counters_data();
    void counters();
    void reportText();
    void frameCheck_data();
    void frameCheck();
    void decodeReading();
    void decodeSeparatorAndSign();
    void unknownDigitKeepsPreviousState();
    void functionDependsOnPreviousFrame_data();
    void functionDependsOnPreviousFrame();
    void rejectedFrameOnlyLightsLink();
    void noMainDigitShowsNoReading();
    void reportsThroughToReading();
};

// Rows feed a report sequence to a fresh assembler and list the frames it must return and the hex
// still open afterwards.
void TstConsoleFrames::assembly_data()
{
    QTest::addColumn<QList<QByteArray>>("reports");
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<QString>("openHex"); // what stays collected at the end

    // Three reports carry 7 bytes each and the fourth carries 1, making 22 bytes (44 hex chars).
    // These are exactly the bytes of kFrame1905, with CR LF as its last two.
    const QStringList frame1905{"F700000000000000", "F700001006BFD7B5", "F74057D00000000D",
                                "F10A000000000000"};
    QTest::newRow("7,7,7,1 then empty")
        << reportsFromHex(frame1905 + QStringList{"F0"}) << QStringList{kFrame1905} << QString();
    // Without a closing report the whole 44-char frame stays collected, so nothing is returned and
    // the frame remains open.
    QTest::newRow("still open") << reportsFromHex(frame1905) << QStringList{}
                                << QString(kFrame1905).left(44);
    // A count of 0 in a plain "00" report closes the second burst just as "F0" does.
    QTest::newRow("two frames") << reportsFromHex(frame1905 + QStringList{"F0"} + frame1905 +
                                                  QStringList{"00"})
                                << QStringList{kFrame1905, kFrame1905} << QString();
    // Count nibbles A..F and 0 carry no serial byte; the high nibble is not read.
    QTest::newRow("count A closes") << reportsFromHex(frame1905 + QStringList{"0A112233"})
                                    << QStringList{kFrame1905} << QString();
    // The high nibbles 0, 3, A, 5 and F differ from those of the first row, yet the same frame
    // comes out.
    QTest::newRow("high nibble ignored")
        << reportsFromHex({"0700000000000000", "3700001006BFD7B5", "A74057D00000000D",
                           "510A000000000000", "FF"})
        << QStringList{kFrame1905} << QString();
    // The final byte is 0B where CR LF needs 0A, so the burst closes with no frame and nothing
    // stays open.
    QTest::newRow("wrong line end dropped")
        << reportsFromHex({"F700000000000000", "F700001006BFD7B5", "F74057D00000000D",
                           "F10B000000000000", "F0"})
        << QStringList{} << QString();
    // The three bytes 0D 0A 00 end in 00 and fall far short of 22 bytes, so closing gives no
    // frame.
    QTest::newRow("short burst dropped")
        << reportsFromHex({"F30D0A00", "F0"}) << QStringList{} << QString();
    // A report shorter than its count adds only the bytes it carries.
    QTest::newRow("short report") << reportsFromHex({"F9000000", "F3"}) << QStringList{}
                                  << QStringLiteral("000000");
    QTest::newRow("empty report data")
        << reportsFromHex({"", "F0", ""}) << QStringList{} << QString();
}

// Collects every frame addReport returns across the whole sequence, then checks the leftover hex.
// An open frame must show as non-empty frameHex.
void TstConsoleFrames::assembly()
{
    QFETCH(QList<QByteArray>, reports);
    QFETCH(QStringList, frames);
    QFETCH(QString, openHex);

    ConsoleFrameAssembler assembler;
    QStringList got;
    for (const QByteArray &r : reports) {
        if (const std::optional<QString> frame = assembler.addReport(r))
            got << *frame;
    }
    QCOMPARE(got, frames);
    QCOMPARE(assembler.frameHex(), openHex);
    QCOMPARE(assembler.isFrameOpen(), !openHex.isEmpty());
}

// Fills the burst right up to kMaxFrameHexChars, then checks that further data is refused rather
// than truncated part-way through a report.
void TstConsoleFrames::overlongBurstIsCut()
{
    ConsoleFrameAssembler assembler;
    const QByteArray nine = QByteArray::fromHex("F9112233445566778899");
    // Each report adds 9 bytes, which are 18 hex chars. With integer division, any remainder of
    // the limit below 18 chars stays unused.
    const int fitting = ConsoleFrameAssembler::kMaxFrameHexChars / 18; // reports of 18 chars
    for (int i = 0; i < fitting; ++i)
        QVERIFY(!assembler.addReport(nine));
    QCOMPARE(assembler.frameHex().size(), fitting * 18);
    // One more would pass the limit: it is dropped, and so is every later one.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("burst longer than"));
    for (int i = 0; i < 50; ++i)
        QVERIFY(!assembler.addReport(nine));
    QCOMPARE(assembler.frameHex().size(), fitting * 18);
    QVERIFY(assembler.frameHex().size() <= ConsoleFrameAssembler::kMaxFrameHexChars);
    // The closing report ends the burst; it has no line end in its place.
    QVERIFY(!assembler.addReport(QByteArray::fromHex("F0")));
    QVERIFY(!assembler.isFrameOpen());
    QVERIFY(assembler.frameHex().isEmpty());
    // The next burst is collected again, and warns again once it overflows.
    QVERIFY(!assembler.addReport(nine));
    // A fresh burst starts from empty hex, so the earlier overflow leaves nothing behind.
    QCOMPARE(assembler.frameHex(), QStringLiteral("112233445566778899"));
}

// Silence counts consecutive reports without a serial byte. isSilenceTooLong turns true only once
// the count passes kSilentReportLimit, not when it reaches it.
void TstConsoleFrames::silentReports()
{
    ConsoleFrameAssembler assembler;
    for (int i = 0; i < ConsoleFrameAssembler::kSilentReportLimit; ++i)
        QVERIFY(!assembler.addReport(QByteArray::fromHex("F0000000")));
    QCOMPARE(assembler.silentReports(), ConsoleFrameAssembler::kSilentReportLimit);
    QVERIFY(!assembler.isSilenceTooLong());
    // An empty report counts as silent too, taking the count to one past the limit.
    QVERIFY(!assembler.addReport(QByteArray()));
    QVERIFY(assembler.isSilenceTooLong());

    // A report with a serial byte ends the silence; the one that closes the
    // burst counts as silent again.
    QVERIFY(!assembler.addReport(QByteArray::fromHex("F155")));
    QCOMPARE(assembler.silentReports(), 0);
    QVERIFY(!assembler.addReport(QByteArray::fromHex("F0")));
    QCOMPARE(assembler.silentReports(), 1);

    assembler.resetSilentReports();
    QCOMPARE(assembler.silentReports(), 0);

    QVERIFY(!assembler.addReport(QByteArray::fromHex("F155")));
    QVERIFY(!assembler.addReport(QByteArray::fromHex("F0")));
    QVERIFY(!assembler.addReport(QByteArray::fromHex("F155")));
    // reset clears the open burst and the silence count together, here while a burst holding 55 is
    // open.
    assembler.reset();
    QVERIFY(!assembler.isFrameOpen());
    QVERIFY(assembler.frameHex().isEmpty());
    QCOMPARE(assembler.silentReports(), 0);
}

// The counters the logger shows: reports, the serial bytes they really
// hold, frames, bursts that close without CR LF in place, overlong bursts.
void TstConsoleFrames::counters_data()
{
    QTest::addColumn<QStringList>("reports");
    QTest::addColumn<int>("serialBytes");
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("badFrames");
    QTest::addColumn<int>("cutBursts");
    // kFrame1905 (22 bytes) in reports of 7, 7, 7 and 1 bytes, closed by an empty one.
    const QStringList frame{"F7" + kFrame1905.mid(0, 14), "F7" + kFrame1905.mid(14, 14),
                            "F7" + kFrame1905.mid(28, 14), "F1" + kFrame1905.mid(42, 2), "F0"};
    QTest::newRow("one frame") << frame << 22 << 1 << 0 << 0;
    QTest::newRow("quiet line") << QStringList{"F0", "F0", "F0"} << 0 << 0 << 0 << 0;
    // 3 + 2 bytes form a short burst, which counts as one bad frame. Adding the 22 bytes of the
    // good frame gives 27 serial bytes.
    QTest::newRow("joined half-way, then a frame")
        << (QStringList{"F3AABBCC", "F20D0A", "F0"} + frame) << 27 << 1 << 1 << 0;
    // Only AA and BB are present, so 2 bytes count although the nibble says 9. The burst then
    // closes as a bad frame.
    QTest::newRow("count beyond the report's bytes")
        << QStringList{"F9AABB", "F0"} << 2 << 0 << 1 << 0;
    QStringList overlong;
    for (int i = 0; i < 100; ++i)
        overlong << QStringLiteral("F7") + QStringLiteral("11").repeated(7);
    overlong << QStringLiteral("F0");
    // 100 reports of 7 bytes give 700 serial bytes. The cut burst is counted both as cut and as
    // bad when it closes.
    QTest::newRow("overlong burst, cut once") << overlong << 700 << 0 << 1 << 1;
}

// reportCount counts every report, closing and empty ones included. serialByteCount counts only
// bytes actually present, including those dropped from an overlong burst.
void TstConsoleFrames::counters()
{
    QFETCH(QStringList, reports);
    QFETCH(int, serialBytes);
    QFETCH(int, frames);
    QFETCH(int, badFrames);
    QFETCH(int, cutBursts);
    ConsoleFrameAssembler assembler;
    for (const QByteArray &report : reportsFromHex(reports))
        (void)assembler.addReport(report);
    QCOMPARE(assembler.reportCount(), qint64(reports.size()));
    QCOMPARE(assembler.serialByteCount(), qint64(serialBytes));
    QCOMPARE(assembler.frameCount(), qint64(frames));
    QCOMPARE(assembler.badFrameCount(), qint64(badFrames));
    QCOMPARE(assembler.cutBurstCount(), qint64(cutBursts));
}

// The text is "R ", the first argument as two upper-case hex digits, two spaces, then each byte in
// upper-case hex followed by a space. Lower-case hex input such as "0a" comes out upper-case.
void TstConsoleFrames::reportText()
{
    QCOMPARE(ConsoleFrameAssembler::reportText(0, QByteArray::fromHex("F70a00FF")),
             QStringLiteral("R 00  F7 0A 00 FF "));
    QCOMPARE(ConsoleFrameAssembler::reportText(0xAB, QByteArray()), QStringLiteral("R AB  "));
}

// The check needs CR LF at hex chars 40..43 and hex digits throughout. Anything after char 44 does
// not affect validity.
void TstConsoleFrames::frameCheck_data()
{
    QTest::addColumn<QString>("frame");
    QTest::addColumn<int>("check");
    using C = ConsoleFrameDecoder::FrameCheck;
    QTest::newRow("valid") << kFrame1905 << int(C::Valid);
    QTest::newRow("lower-case digits") << kFrame1905.toLower().left(40) + "0D0A" << int(C::Valid);
    QTest::newRow("longer than 44") << kFrame1905 + kFrame1905 << int(C::Valid);
    QTest::newRow("empty") << QString() << int(C::NoLineEnd);
    QTest::newRow("only line end") << QStringLiteral("0D0A") << int(C::NoLineEnd);
    // Dropping the first byte leaves 42 chars, so CR LF ends up at chars 38..41 and the check
    // rejects it, although the frame still ends in CR LF.
    QTest::newRow("line end misplaced") << kFrame1905.mid(2) << int(C::NoLineEnd);
    QTest::newRow("LF CR") << kFrame1905.left(40) + "0A0D" << int(C::NoLineEnd);
    QTest::newRow("not hexadecimal")
        << QString(kFrame1905).replace(3, 1, QLatin1Char('Z')) << int(C::NotHexadecimal);
    // A space counts as a non-hex character, not as a separator to skip.
    QTest::newRow("space in frame")
        << QString(kFrame1905).replace(39, 1, QLatin1Char(' ')) << int(C::NotHexadecimal);
}

void TstConsoleFrames::frameCheck()
{
    QFETCH(QString, frame);
    QFETCH(int, check);
    QCOMPARE(int(ConsoleFrameDecoder::check(frame)), check);
}

// Lights CONokN and labdc beforehand to show that a good frame darkens them and lights CONok
// instead.
void TstConsoleFrames::decodeReading()
{
    LcdState previous;
    previous.setLit(QStringLiteral("CONokN"), true);
    previous.setLit(QStringLiteral("labdc"), true); // darkened by every frame
    const ConsoleDecodedFrame d = decodeOn(kFrame1905, previous);

    QCOMPARE(d.reading.value, QStringLiteral("19.05"));
    QCOMPARE(d.reading.unit, QString("M" + kOhm));
    QCOMPARE(d.reading.function, QString("IR:1000V 40G" + kOhm));
    QCOMPARE(d.reading.remark, QStringLiteral("Timed"));
    QVERIFY(d.showsReading);

    const LcdState &s = d.state;
    // B10..B13 drive LabelA..LabelD, and Label3 and Label7 come from B14..B16. Every one of them
    // must be lit and carry its digit as its caption.
    const char *const digits[] = {"LabelA", "LabelB", "LabelC", "LabelD", "Label3", "Label7"};
    const char *const captions[] = {"1", "9", "0", "5", "1", "0"};
    for (int i = 0; i < 6; ++i) {
        QVERIFY2(s.isLit(QLatin1String(digits[i])), digits[i]);
        QCOMPARE(s.caption(QLatin1String(digits[i])), QLatin1String(captions[i]));
    }
    // The separator lights Point2 and not Point1, matching the decimal point after the second
    // digit of "19.05".
    QVERIFY(s.isLit(QStringLiteral("Point2")));
    QVERIFY(!s.isLit(QStringLiteral("Point1")));
    QVERIFY(s.isLit(QStringLiteral("Labmo1")));
    QVERIFY(s.isLit(QStringLiteral("power")));
    QVERIFY(s.isLit(QStringLiteral("KD")));
    QVERIFY(!s.isLit(QStringLiteral("labdc")));
    QVERIFY(s.isLit(QStringLiteral("CONok")));
    QVERIFY(!s.isLit(QStringLiteral("CONokN")));
    QVERIFY(s.isLit(QStringLiteral("rsUSB")));
}

void TstConsoleFrames::decodeSeparatorAndSign()
{
    // Frame digit 8 (the low half of B3), bit 2: the minus sign.
    QString negative = kFrame1905;
    // Char 7 is the low nibble of B3. Setting it to 4 raises only bit 2, so B3's other bits stay
    // clear.
    negative.replace(7, 1, QStringLiteral("4"));
    const ConsoleDecodedFrame d =
        ConsoleFrameDecoder(QStringLiteral(",")).decode(negative, LcdState(), QString());
    QCOMPARE(d.reading.value, QStringLiteral("-19,05"));
    QVERIFY(d.state.isLit(QStringLiteral("LabelF")));
}

void TstConsoleFrames::unknownDigitKeepsPreviousState()
{
    const ConsoleDecodedFrame first = decodeOn(kFrame1905);
    // 01 on LabelA is in neither segment table: the digit keeps its "1".
    QString unknown = kFrame1905;
    // Chars 20..21 are B10, the byte for LabelA.
    unknown.replace(20, 2, QStringLiteral("10"));
    // A pattern the tables do not know leaves LabelA as the previous state had it, so the reading
    // still starts with its "1".
    const ConsoleDecodedFrame second = decodeOn(unknown, first.state);
    QVERIFY(second.state.isLit(QStringLiteral("LabelA")));
    QCOMPARE(second.state.caption(QStringLiteral("LabelA")), QStringLiteral("1"));
    QCOMPARE(second.reading.value, QStringLiteral("19.05"));

    // On a display that never showed it, the same digit stays dark.
    const ConsoleDecodedFrame fresh = decodeOn(unknown);
    QVERIFY(!fresh.state.isLit(QStringLiteral("LabelA")));
    // The reading is built only from lit digits, so with LabelA dark it loses its leading "1".
    QCOMPARE(fresh.reading.value, QStringLiteral("9.05"));
}

void TstConsoleFrames::functionDependsOnPreviousFrame_data()
{
    // Each row patches char 7 and B14..B16 of kFrame1905, then decodes with "previous" as the
    // prior function.
    QTest::addColumn<QString>("n8"); // frame digit 8: DC in bit 0, AC in bit 1
    QTest::addColumn<QString>("b14to16");
    QTest::addColumn<QString>("function");

    QTest::newRow("IR 1000 V") << "0"
                               << "4057D0" << QString("IR:1000V 40G" + kOhm);
    // With neither DC nor AC bit set and B14..B16 matching no function, the function given by the
    // caller comes back unchanged.
    QTest::newRow("no match keeps previous") << "0"
                                             << "4171F0" << QString("previous");
    QTest::newRow("DC") << "1"
                        << "4057D0" << QString("DCV  600V");
    QTest::newRow("AC") << "2"
                        << "4057D0" << QString("ACV  600V");
    // With both bits set, AC wins over DC.
    QTest::newRow("DC then AC") << "3"
                                << "4057D0" << QString("ACV  600V");
}

void TstConsoleFrames::functionDependsOnPreviousFrame()
{
    QFETCH(QString, n8);
    QFETCH(QString, b14to16);
    QFETCH(QString, function);
    QString frame = kFrame1905;
    frame.replace(7, 1, n8);
    frame.replace(28, 6, b14to16);
    QCOMPARE(decodeOn(frame).reading.function, function);
}

// Starts from a shown state with the link marked lost, then feeds a frame whose non-hex char makes
// it fail the check.
void TstConsoleFrames::rejectedFrameOnlyLightsLink()
{
    const ConsoleDecodedFrame shown = decodeOn(kFrame1905);
    LcdState previous = shown.state;
    previous.setLit(QStringLiteral("CONok"), false);
    previous.setLit(QStringLiteral("CONokN"), true);
    QString broken = kFrame1905;
    broken.replace(5, 1, QLatin1Char('x'));
    const ConsoleDecodedFrame d = decodeOn(broken, previous);
    QVERIFY(!d.showsReading);
    QVERIFY(d.reading.value.isEmpty());
    QVERIFY(d.reading.unit.isEmpty());
    QCOMPARE(d.reading.function, QStringLiteral("previous"));
    // A rejected frame yields "Continuous" where the good frame gave "Timed", while the function
    // keeps the prior text.
    QCOMPARE(d.reading.remark, QStringLiteral("Continuous"));
    LcdState expected = shown.state; // link lit again, nothing else changed
    // State equality shows the decoder only swapped CONokN back to CONok, leaving every digit and
    // mark as shown before.
    QVERIFY(d.state == expected);
}

void TstConsoleFrames::noMainDigitShowsNoReading()
{
    QString blank = kFrame1905;
    // Zeroing B10..B13 blanks all four main digits, so there is no reading even though the Label3
    // and Label7 bytes are untouched.
    blank.replace(20, 8, QStringLiteral("00000000"));
    const ConsoleDecodedFrame d = decodeOn(blank);
    QVERIFY(!d.showsReading);
    QVERIFY(d.reading.value.isEmpty());
    QCOMPARE(d.reading.unit, QString("M" + kOhm)); // the unit control still lights
}

// What a program without a window does: reports in, readings out.
void TstConsoleFrames::reportsThroughToReading()
{
    ConsoleFrameAssembler assembler;
    const ConsoleFrameDecoder decoder(QStringLiteral("."));
    LcdState state;
    // The function text starts from initialFunction and is passed on from each decode to the next,
    // as is the state.
    QString function = ConsoleFrameDecoder::initialFunction();
    QStringList readings;
    const QList<QByteArray> reports =
        reportsFromHex({"F700000000000000", "F700001006BFD7B5", "F74057D00000000D",
                        "F10A000000000000", "F0", "F0"});
    for (const QByteArray &r : reports) {
        if (const std::optional<QString> frame = assembler.addReport(r)) {
            const ConsoleDecodedFrame d = decoder.decode(*frame, state, function);
            state = d.state;
            function = d.reading.function;
            if (d.showsReading)
                readings << d.reading.value + QLatin1Char(' ') + d.reading.unit;
        }
    }
    QCOMPARE(readings, QStringList{QString("19.05 M" + kOhm)});
    QCOMPARE(function, QString("IR:1000V 40G" + kOhm));
    // The serial-carrying reports reset the silence count, and the two closing F0 reports leave it
    // at 2.
    QCOMPARE(assembler.silentReports(), 2);
}

// QTEST_GUILESS_MAIN uses a QCoreApplication, so the test runs without a GUI application object.
QTEST_GUILESS_MAIN(TstConsoleFrames)
#include "tst_consoleframes.moc"

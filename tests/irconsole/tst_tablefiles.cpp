// Saving and loading the reading table: the tab-separated text file and the
// XML data packet, byte for byte, and the messages of the save and open
// actions.

#include "consoledialogs.h"
#include "consolefilename.h"
#include "readinggrid.h"
#include "readingrecorder.h"
#include "readingtable.h"
#include "readingtextfile.h"
#include "readingxmlpacket.h"
#include "recordactions.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

// The Greek capital omega U+03A9, used in units and ranges.
const QString kOhm = QString(QChar(0x03A9));

// hasNo is set only for a number above zero, so rec(0, ...) stands for a record loaded without a
// number, as a NULL in the text file gives.
ReadingRecord rec(int no, QTime time, const QString &value, const QString &unit,
                  const QString &vRange, const QString &iRange)
{
    ReadingRecord r;
    r.hasNo = no > 0;
    r.no = no;
    r.time = time;
    r.value = value;
    r.unit = unit;
    r.vRange = vRange;
    r.iRange = iRange;
    return r;
}

// Three records: an ohm sign in two fields, an empty unit, and a value with
// blanks around it.
void fillFixture(ReadingTable &table)
{
    // The format governs the times the text file writes: with HH:mm:ss, 13:05:09.250 becomes
    // "13:05:09" and the milliseconds are lost there, though the XML packet keeps them.
    table.setTimeFormat(QStringLiteral("HH:mm:ss"));
    table.append(
        rec(1, QTime(13, 5, 9, 250), "19.05", "M" + kOhm, "IR:500V 20G" + kOhm, "Continuous"));
    // The empty unit is written as NULL in the text file and left out of the row in the XML
    // packet.
    table.append(rec(2, QTime(9, 0, 0), "LL", "", "DCV  600V", "Timed"));
    // The blanks survive in the XML packet but are trimmed away in the text file, which writes
    // "0.51".
    table.append(
        rec(3, QTime(23, 59, 59), " 0.51 ", "G" + kOhm, "IR:2500 100G" + kOhm, "COMP:GOOD"));
}

// The two bytes the text file uses for the omega, the same bytes the GBK row of textEncoding_data
// reads as the ohm sign.
const QByteArray kOhmBytes("\xA6\xB8", 2);

QByteArray fixtureText()
{
    // Expected text bytes of the fixture: tab-separated, CR LF line ends, vRange and iRange under
    // the titles Function and Remark, times without milliseconds, NULL for the empty unit and the
    // value trimmed.
    return QByteArray("No\tTime\tValue\tUnit\tFunction\tRemark\r\n") + "1\t13:05:09\t19.05\tM" +
           kOhmBytes + "\tIR:500V 20G" + kOhmBytes + "\tContinuous\r\n" +
           "2\t09:00:00\tLL\tNULL\tDCV  600V\tTimed\r\n" + "3\t23:59:59\t0.51\tG" + kOhmBytes +
           "\tIR:2500 100G" + kOhmBytes + "\tCOMP:GOOD\r\n";
}

// The omega goes in as the character reference &#937; by default, 937 being 0x3A9; callers pass
// raw bytes to test other spellings.
QByteArray fixtureXml(const QByteArray &ohm = "&#937;")
{
    // Two blanks follow the declaration, times carry three millisecond digits straight after the
    // seconds so "13:05:09250" is 250 ms, and a row leaves out attributes whose text is empty.
    return QByteArray("<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\">"
                      "<METADATA><FIELDS>"
                      "<FIELD attrname=\"No\" fieldtype=\"i4\"/>"
                      "<FIELD attrname=\"Time\" fieldtype=\"time\"/>"
                      "<FIELD attrname=\"Value\" fieldtype=\"string\" WIDTH=\"20\"/>"
                      "<FIELD attrname=\"Unit\" fieldtype=\"string\" WIDTH=\"20\"/>"
                      "<FIELD attrname=\"V_Range\" fieldtype=\"string\" WIDTH=\"20\"/>"
                      "<FIELD attrname=\"I_Range\" fieldtype=\"string\" WIDTH=\"20\"/>"
                      "</FIELDS><PARAMS/></METADATA><ROWDATA>") +
           "<ROW No=\"1\" Time=\"13:05:09250\" Value=\"19.05\" Unit=\"M" + ohm +
           "\" V_Range=\"IR:500V 20G" + ohm + "\" I_Range=\"Continuous\"/>" +
           "<ROW No=\"2\" Time=\"09:00:00000\" Value=\"LL\" V_Range=\"DCV  600V\" "
           "I_Range=\"Timed\"/>" +
           "<ROW No=\"3\" Time=\"23:59:59000\" Value=\" 0.51 \" Unit=\"G" + ohm +
           "\" V_Range=\"IR:2500 100G" + ohm + "\" I_Range=\"COMP:GOOD\"/>" +
           "</ROWDATA></DATAPACKET>";
}

// A packet as another program writes it: lowercase width, a change-log
// parameter, row states, times without milliseconds, escaped text, and
// fields left out of a row.
QByteArray foreignXml()
{
    // Its omega is raw GBK bytes with no declared encoding, and CR LF follows the root.
    return QByteArray("<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\">"
                      "<METADATA><FIELDS>"
                      "<FIELD attrname=\"No\" fieldtype=\"i4\"/>"
                      "<FIELD attrname=\"Time\" fieldtype=\"time\"/>"
                      "<FIELD attrname=\"Value\" fieldtype=\"string\" width=\"20\"/>"
                      "<FIELD attrname=\"Unit\" fieldtype=\"string\" width=\"20\"/>"
                      "<FIELD attrname=\"V_Range\" fieldtype=\"string\" width=\"20\"/>"
                      "<FIELD attrname=\"I_Range\" fieldtype=\"string\" width=\"20\"/>"
                      "</FIELDS><PARAMS CHANGE_LOG=\"1 0 4 2 0 4\"/></METADATA><ROWDATA>") +
           "<ROW RowState=\"4\" No=\"7\" Time=\"08:15:30\" Value=\"1.234\" Unit=\"G" + kOhmBytes +
           "\" V_Range=\"IR:1000V 40G" + kOhmBytes + "\" I_Range=\"PI\"/>" +
           "<ROW RowState=\"4\" No=\"8\" Time=\"08:15:31500\" "
           "Value=\"&lt;&amp;&quot;&gt;\" I_Range=\"COMP:NG\"/>" +
           "</ROWDATA></DATAPACKET>\r\n";
}

// One message box as the dialogs were asked to show it.
struct Message
{
    QString title;
    QString text;
    ConsoleDialogs::Icon icon;
};

struct AnsweredDialogs : ConsoleDialogs
{
    // Empty by default, which makes each file dialog answer Cancel.
    QString answerFile;
    // Every file request in order, so a test can check the save flag, filter and default suffix
    // each dialog was opened with.
    QList<FileRequest> requests;
    QList<Message> messages;

    AnsweredDialogs()
    {
        message = [this](const QString &title, const QString &text, Icon icon) {
            messages.append({title, text, icon});
        };
        // Every question is answered OK.
        confirm = [](const QString &, const QString &) { return true; };
        fileName = [this](const FileRequest &r) {
            requests.append(r);
            return answerFile;
        };
        preview = [](DataReport &) {};
    }
};

// Returns empty bytes when the file cannot be opened, so a missing file fails the comparison
// instead of stopping the test.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // True only when the file opened and every byte was written.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

class TestTableFiles : public QObject
{
    Q_OBJECT
private slots:
    void textFileBytes();
    void textFileOfEmptyTable();
    void textLoadAppends();
    void textLoadAsOtherProgramsWrite();
    void textLoadFailureKeepsEarlierRecords_data();
    void textLoadFailureKeepsEarlierRecords();
    void threeSavedAndOpenedGiveSix();
    void saveFailureIsReported();
    void cancelledDialogsDoNothing();
    void savedNameGetsTheTypeSuffix_data();
    void savedNameGetsTheTypeSuffix();
    void saveAsWithoutSuffixWritesXls();

    void xmlBytes();
    void xmlReadsForeignPacket();
    void xmlReadsDeclaredUtf8();
    void xmlRoundTripKeepsAwkwardText();
    void xmlOpenReplacesTable();
    void xmlBadPacketKeepsTable_data();
    void xmlBadPacketKeepsTable();
    void xmlTimeText_data();
    void xmlTimeText();

    void textBreaksInFieldsBecomeBlanks();
    void textOutsideGbkIsWrittenAsUtf8();
    void textTitlesLine_data();
    void textTitlesLine();
    void textEncoding_data();
    void textEncoding();
    void largeTextLoadIsOneBlock();
    void cancelledLoadKeepsTable_data();
    void cancelledLoadKeepsTable();
    void tooLargeFileIsRefused_data();
    void tooLargeFileIsRefused();
    void tooManyRecordsAreRefused();
    void endlessDeviceIsRefused();

    void xmlWrittenPacketIsWellFormedAscii();
    void xmlLoadsEverySpelling_data();
    void xmlLoadsEverySpelling();
    void xmlTooManyAttributesRefused_data();
    void xmlTooManyAttributesRefused();
};

void TestTableFiles::textFileBytes()
{
    ReadingTable table;
    fillFixture(table);
    // The text writer's output must match fixtureText byte for byte.
    QCOMPARE(ReadingTextFile::toBytes(table), fixtureText());
}

void TestTableFiles::textFileOfEmptyTable()
{
    ReadingTable table;
    // An empty table still gets the title line with its CR LF.
    QCOMPARE(ReadingTextFile::toBytes(table),
             QByteArray("No\tTime\tValue\tUnit\tFunction\tRemark\r\n"));
}

void TestTableFiles::textLoadAppends()
{
    ReadingTable table;
    fillFixture(table);
    // Loading appends: the three fixture records plus the three read back give 6, and record 3 is
    // the first loaded one.
    QVERIFY(ReadingTextFile::appendFromBytes(table, fixtureText()).ok());
    QCOMPARE(table.size(), 6);
    const ReadingRecord &r = table.record(3);
    QCOMPARE(r.no, 1);
    // The file has no milliseconds, so 13:05:09.250 comes back as 13:05:09.
    QCOMPARE(r.time, QTime(13, 5, 9));
    QCOMPARE(r.unit, "M" + kOhm);
    QCOMPARE(r.vRange, "IR:500V 20G" + kOhm);
    // "NULL" comes back as text; the trimmed value stays trimmed.
    QCOMPARE(table.record(4).unit, QStringLiteral("NULL"));
    QCOMPARE(table.record(5).value, QStringLiteral("0.51"));
}

void TestTableFiles::textLoadAsOtherProgramsWrite()
{
    // LF line ends, a short line, NULL in the typed fields, a blank line, a
    // time without leading zero and no line end on the last line.
    const QByteArray bytes = "No\tTime\tValue\tUnit\tFunction\tRemark\n"
                             "5\t9:05:03\t1.5\n"
                             "\n"
                             "NULL\tNULL\tNULL\tV\tACV  600V\tContinuous";
    ReadingTable table;
    QVERIFY(ReadingTextFile::appendFromBytes(table, bytes).ok());
    QCOMPARE(table.size(), 2);
    // The short line gives empty unit, vRange and iRange; the blank line adds no record; the hour
    // without leading zero is read.
    QCOMPARE(table.record(0), rec(5, QTime(9, 5, 3), "1.5", "", "", ""));
    // NULL in No and Time gives no number and an invalid time, while NULL in Value is kept as the
    // text "NULL".
    QCOMPARE(table.record(1), rec(0, QTime(), "NULL", "V", "ACV  600V", "Continuous"));

    // Its empty typed fields are written as NULL again.
    table.setTimeFormat(QStringLiteral("HH:mm:ss"));
    // Written again under HH:mm:ss, 9:05:03 gets its leading zero and the missing number and time
    // become NULL.
    QCOMPARE(ReadingTextFile::toBytes(table),
             QByteArray("No\tTime\tValue\tUnit\tFunction\tRemark\r\n"
                        "5\t09:05:03\t1.5\tNULL\tNULL\tNULL\r\n"
                        "NULL\tNULL\tNULL\tV\tACV  600V\tContinuous\r\n"));
}

void TestTableFiles::textLoadFailureKeepsEarlierRecords_data()
{
    QTest::addColumn<QByteArray>("badLine");
    QTest::addColumn<QString>("cause");
    QTest::newRow("seven parts") << QByteArray("3\t10:00:00\t1\tV\tDCV  600V\tTimed\textra")
                                 << "the line has 7 fields, the table has 6";
    QTest::newRow("number is text")
        << QByteArray("x3\t10:00:00\t1\tV\tDCV  600V\tTimed") << "\"x3\" is not a number";
    QTest::newRow("time is text") << QByteArray("3\tnoon\t1\tV\tDCV  600V\tTimed")
                                  << "\"noon\" is not a time of day";
    QTest::newRow("hour out of range")
        << QByteArray("3\t25:00:00\t1") << "\"25:00:00\" is not a time of day";
    // One byte more than MaxLineBytes; the cause shows that limit is 65536.
    QTest::newRow("line too long") << QByteArray(ReadingTextFile::MaxLineBytes + 1, 'x')
                                   << "the line is longer than 65536 bytes";
}

void TestTableFiles::textLoadFailureKeepsEarlierRecords()
{
    QFETCH(QByteArray, badLine);
    QFETCH(QString, cause);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("bad.txt"));
    QVERIFY(writeAll(path, "No\tTime\tValue\tUnit\tFunction\tRemark\r\n"
                           "1\t10:00:00\t1.00\tV\tDCV  600V\tContinuous\r\n" +
                               badLine + "\r\n2\t10:00:01\t2.00\tV\tDCV  600V\tContinuous\r\n"));
    ReadingTable table;
    table.append(rec(1, QTime(8, 0, 0), "0.10", "V", "", ""));
    ReadingRecorder recorder(&table);
    AnsweredDialogs dialogs;
    dialogs.answerFile = path;
    RecordActions actions(&table, &recorder, &dialogs);

    QVERIFY(!actions.open());
    QCOMPARE(table.size(), 2); // the one before plus the good line before the fault
    QCOMPARE(table.record(1).value, QStringLiteral("1.00"));
    QCOMPARE(dialogs.messages.size(), 1);
    QCOMPARE(dialogs.messages.at(0).title, QStringLiteral("Error"));
    // The box names the file, the line, the cause and what was loaded.
    QCOMPARE(dialogs.messages.at(0).text, "Failed to Load File!\n" +
                                              QDir::toNativeSeparators(path) +
                                              "\nLine 3: " + cause + "\nRecords loaded: 1");
    QCOMPARE(dialogs.messages.at(0).icon, ConsoleDialogs::Icon::Error);
}

// forFilter adds the chosen filter's suffix when the typed name has none, the given default xls
// when no filter was chosen, keeps a name's own suffix, completes a trailing dot without doubling
// it, ignores dots in folder names and leaves an empty name empty.
void TestTableFiles::savedNameGetsTheTypeSuffix_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("saved");
    QTest::newRow("text type") << "/d/a"
                               << "Excel File(*.xls)"
                               << "/d/a.xls";
    QTest::newRow("xml type") << "/d/a"
                              << "XML(*.xml)"
                              << "/d/a.xml";
    QTest::newRow("txt type") << "/d/a"
                              << "Txt File(*.txt)"
                              << "/d/a.txt";
    QTest::newRow("no type chosen") << "/d/a"
                                    << ""
                                    << "/d/a.xls";
    QTest::newRow("own suffix kept") << "/d/a.txt"
                                     << "XML(*.xml)"
                                     << "/d/a.txt";
    QTest::newRow("trailing dot") << "/d/a."
                                  << "XML(*.xml)"
                                  << "/d/a.xml";
    QTest::newRow("dot in folder only") << "/d/v1.2/a"
                                        << "Txt File(*.txt)"
                                        << "/d/v1.2/a.txt";
    QTest::newRow("cancelled") << ""
                               << "XML(*.xml)"
                               << "";
}

void TestTableFiles::savedNameGetsTheTypeSuffix()
{
    QFETCH(QString, typed);
    QFETCH(QString, filter);
    QFETCH(QString, saved);
    QCOMPARE(ConsoleFileName::forFilter(typed, filter, QStringLiteral("xls")), saved);
}

void TestTableFiles::saveAsWithoutSuffixWritesXls()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ReadingTable table;
    fillFixture(table);
    ReadingRecorder recorder(&table);
    AnsweredDialogs dialogs;
    RecordActions actions(&table, &recorder, &dialogs);
    // The answered name has no suffix and no filter is chosen.
    dialogs.answerFile = dir.filePath(QStringLiteral("a"));
    QVERIFY(actions.saveAs());
    // Only a.xls is written and it holds the text file, so an .xls name gets the tab-separated
    // text format.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"a.xls"});
    QCOMPARE(readAll(dir.filePath(QStringLiteral("a.xls"))), fixtureText());
    QCOMPARE(dialogs.messages.at(0).text,
             "Save table to specified file: " + QDir::toNativeSeparators(dir.filePath("a.xls")) +
                 " Scuss!");
}

void TestTableFiles::threeSavedAndOpenedGiveSix()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("a.txt"));
    ReadingTable table;
    fillFixture(table);
    ReadingRecorder recorder(&table);
    AnsweredDialogs dialogs;
    RecordActions actions(&table, &recorder, &dialogs);

    dialogs.answerFile = path;
    // Saving asks once, with save set, the three types as filter and xls as default suffix.
    QVERIFY(actions.saveAs());
    QCOMPARE(dialogs.requests.size(), 1);
    QVERIFY(dialogs.requests.at(0).save);
    QCOMPARE(dialogs.requests.at(0).filter,
             QStringLiteral("Excel File(*.xls);;XML(*.xml);;Txt File(*.txt)"));
    QCOMPARE(dialogs.requests.at(0).defaultSuffix, QStringLiteral("xls"));
    QCOMPARE(dialogs.messages.size(), 1);
    QCOMPARE(dialogs.messages.at(0).text,
             "Save table to specified file: " + QDir::toNativeSeparators(path) + " Scuss!");
    QCOMPARE(readAll(path), fixtureText());

    QVERIFY(actions.open());
    QVERIFY(!dialogs.requests.at(1).save);
    // The open dialog's filter differs from the save dialog's by the blank in "XML (*.xml)"; each
    // is compared as it stands.
    QCOMPARE(dialogs.requests.at(1).filter,
             QStringLiteral("Excel File(*.xls);;XML (*.xml);;Txt File(*.txt)"));
    QCOMPARE(table.size(), 6);
    QCOMPARE(dialogs.messages.size(), 1); // a good load says nothing
    // Loading leaves the numbering where it was.
    QCOMPARE(recorder.recordCounter(), 1);

    // ".XLS" and any other name are text files too.
    const QString xls = dir.filePath(QStringLiteral("B.XLS"));
    // saveTo uses the name as given: an upper-case XLS name is written as text.
    QVERIFY(actions.saveTo(xls));
    QVERIFY(readAll(xls).startsWith("No\tTime\t"));
}

void TestTableFiles::saveFailureIsReported()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ReadingTable table;
    fillFixture(table);
    ReadingRecorder recorder(&table);
    AnsweredDialogs dialogs;
    RecordActions actions(&table, &recorder, &dialogs);

    // The folder does not exist, so the file cannot be created.
    const QString txt = dir.filePath(QStringLiteral("missing/a.txt"));
    QVERIFY(!actions.saveTo(txt));
    QCOMPARE(dialogs.messages.size(), 1);
    // The text writer's message is the sentence and the path, nothing more.
    QCOMPARE(dialogs.messages.at(0).text,
             "Could not save table to specified file: " + QDir::toNativeSeparators(txt));

    const QString xml = dir.filePath(QStringLiteral("missing/a.xml"));
    QVERIFY(!actions.saveTo(xml));
    QCOMPARE(dialogs.messages.size(), 2);
    QCOMPARE(dialogs.messages.at(1).title, QStringLiteral("Error"));
    QCOMPARE(dialogs.messages.at(1).icon, ConsoleDialogs::Icon::Error);
    QVERIFY(dialogs.messages.at(1).text.startsWith("Could not save table to specified file: "));
    // The leading sentence "Could not save table to specified file: " is 40 characters, so a text
    // longer than that plus the path holds a cause after the path.
    QVERIFY(dialogs.messages.at(1).text.size() > 40 + xml.size()); // carries the cause
    QCOMPARE(table.size(), 3);
}

void TestTableFiles::cancelledDialogsDoNothing()
{
    ReadingTable table;
    fillFixture(table);
    ReadingRecorder recorder(&table);
    AnsweredDialogs dialogs; // answers every file dialog with Cancel
    RecordActions actions(&table, &recorder, &dialogs);
    // Both dialogs are asked, two requests, but with an empty answer nothing is written, loaded or
    // shown.
    QVERIFY(!actions.saveAs());
    QVERIFY(!actions.open());
    QCOMPARE(dialogs.requests.size(), 2);
    QVERIFY(dialogs.messages.isEmpty());
    QCOMPARE(table.size(), 3);
}

void TestTableFiles::xmlBytes()
{
    ReadingTable table;
    fillFixture(table);
    // The XML writer's output must match fixtureXml byte for byte.
    QCOMPARE(ReadingXmlPacket::toBytes(table), fixtureXml());
}

void TestTableFiles::xmlReadsForeignPacket()
{
    QVector<ReadingRecord> rows;
    QString error;
    // The RowState attributes and CHANGE_LOG parameter are accepted, times without milliseconds
    // read, GBK bytes and entity references decoded, and the left-out Unit and V_Range of row 8
    // read as empty.
    QVERIFY2(ReadingXmlPacket::parse(foreignXml(), &rows, &error), qPrintable(error));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0),
             rec(7, QTime(8, 15, 30), "1.234", "G" + kOhm, "IR:1000V 40G" + kOhm, "PI"));
    QCOMPARE(rows.at(1), rec(8, QTime(8, 15, 31, 500), "<&\">", "", "", "COMP:NG"));
}

void TestTableFiles::xmlReadsDeclaredUtf8()
{
    // A declared UTF-8 packet with line breaks and indentation that declares only No and Unit; the
    // undeclared fields come out empty with an invalid time.
    const QByteArray bytes = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                             "<DATAPACKET Version=\"2.0\">\n <METADATA>\n  <FIELDS>\n"
                             "   <FIELD attrname=\"No\" fieldtype=\"i4\"/>\n"
                             "   <FIELD attrname=\"Unit\" fieldtype=\"string\" WIDTH=\"20\"/>\n"
                             "  </FIELDS>\n  <PARAMS/>\n </METADATA>\n <ROWDATA>\n"
                             "  <ROW No=\"1\" Unit=\"M\xCE\xA9\"/>\n"
                             " </ROWDATA>\n</DATAPACKET>\n";
    QVector<ReadingRecord> rows;
    QString error;
    QVERIFY2(ReadingXmlPacket::parse(bytes, &rows, &error), qPrintable(error));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.at(0), rec(1, QTime(), "", "M" + kOhm, "", ""));
}

void TestTableFiles::xmlRoundTripKeepsAwkwardText()
{
    ReadingTable table;
    // Markup characters, a lone tab, a line break, a leading blank and a time of 1 ms in one
    // record; each must come back unchanged.
    table.append(rec(1, QTime(0, 0, 0, 1), "a<b>&\"c'", "\t", "line\nbreak", " lead"));
    table.append(rec(0, QTime(), "", "", "", "")); // every field empty
    // A negative number, for which rec leaves hasNo unset.
    table.append(rec(-5, QTime(12, 0, 0), "-0.512", "V", "x", "y"));
    QVector<ReadingRecord> rows;
    QString error;
    QVERIFY2(ReadingXmlPacket::parse(ReadingXmlPacket::toBytes(table), &rows, &error),
             qPrintable(error));
    // Records must compare equal after toBytes and parse, so tabs and line breaks inside
    // attributes have to survive an XML reader's attribute normalization.
    QCOMPARE(rows, table.records());
}

void TestTableFiles::xmlOpenReplacesTable()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("a.xml"));
    ReadingTable table;
    fillFixture(table);
    ReadingRecorder recorder(&table);
    AnsweredDialogs dialogs;
    RecordActions actions(&table, &recorder, &dialogs);
    dialogs.answerFile = path;
    QVERIFY(actions.saveAs());
    QCOMPARE(readAll(path), fixtureXml());
    QCOMPARE(dialogs.messages.at(0).text,
             "Save table to specified file: " + QDir::toNativeSeparators(path) + " Scuss!");

    table.append(rec(4, QTime(1, 2, 3), "9", "V", "", ""));
    // Opening XML replaces the table instead of appending: four records before, the three saved
    // ones after, with milliseconds and blanks kept.
    QVERIFY(actions.open());
    QCOMPARE(table.size(), 3);
    QCOMPARE(table.record(0).time, QTime(13, 5, 9, 250));
    QCOMPARE(table.record(2).value, QStringLiteral(" 0.51 "));

    // A packet written by another program, under an upper-case name.
    const QString foreign = dir.filePath(QStringLiteral("OTHER.XML"));
    QVERIFY(writeAll(foreign, foreignXml()));
    dialogs.answerFile = foreign;
    // The upper-case .XML name is read as XML too and again replaces the table, now with the 2
    // foreign rows.
    QVERIFY(actions.open());
    QCOMPARE(table.size(), 2);
    QCOMPARE(table.record(0).no, 7);
}

void TestTableFiles::xmlBadPacketKeepsTable_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray head = "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\">"
                            "<METADATA><FIELDS><FIELD attrname=\"No\" fieldtype=\"i4\"/>"
                            "<FIELD attrname=\"Time\" fieldtype=\"time\"/></FIELDS><PARAMS/>"
                            "</METADATA>";
    // Plain text, an empty file, a different root, a packet cut off inside a row, one whose
    // elements are not closed, and one with no ROWDATA.
    QTest::newRow("not xml") << QByteArray("No\tTime\r\n1\t10:00:00\r\n");
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("other root") << QByteArray("<?xml version=\"1.0\"?><table/>");
    QTest::newRow("cut short") << head + "<ROWDATA><ROW No=\"1\"";
    QTest::newRow("unclosed") << head + "<ROWDATA><ROW No=\"1\"/>";
    QTest::newRow("no rowdata") << head + "</DATAPACKET>";
    // Rows whose No or Time cannot be parsed, and a row using Value, which head does not declare.
    QTest::newRow("bad number") << head + "<ROWDATA><ROW No=\"one\"/></ROWDATA></DATAPACKET>";
    QTest::newRow("bad time") << head + "<ROWDATA><ROW Time=\"25:61:00\"/></ROWDATA></DATAPACKET>";
    QTest::newRow("undeclared field")
        << head + "<ROWDATA><ROW No=\"1\" Value=\"2\"/></ROWDATA></DATAPACKET>";
    // Metadata faults: a field outside the six known ones, one declared twice, and No declared as
    // string instead of i4.
    QTest::newRow("unknown field")
        << QByteArray("<?xml version=\"1.0\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                      "<FIELD attrname=\"Price\" fieldtype=\"r8\"/></FIELDS></METADATA>"
                      "<ROWDATA/></DATAPACKET>");
    QTest::newRow("field listed twice") << QByteArray(
        "<?xml version=\"1.0\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
        "<FIELD attrname=\"No\" fieldtype=\"i4\"/><FIELD attrname=\"No\" fieldtype=\"i4\"/>"
        "</FIELDS></METADATA><ROWDATA/></DATAPACKET>");
    QTest::newRow("wrong type") << QByteArray(
        "<?xml version=\"1.0\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
        "<FIELD attrname=\"No\" fieldtype=\"string\" WIDTH=\"20\"/></FIELDS>"
        "</METADATA><ROWDATA/></DATAPACKET>");
}

void TestTableFiles::xmlBadPacketKeepsTable()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("bad.xml"));
    QVERIFY(writeAll(path, bytes));
    ReadingTable table;
    fillFixture(table);
    ReadingRecorder recorder(&table);
    AnsweredDialogs dialogs;
    RecordActions actions(&table, &recorder, &dialogs);

    // A failed packet leaves the table as it was: even in the unclosed case, whose one row is
    // complete, nothing is added and nothing removed.
    QVERIFY(!actions.openFrom(path));
    QCOMPARE(table.size(), 3);
    QCOMPARE(table.record(0).value, QStringLiteral("19.05"));
    QCOMPARE(dialogs.messages.size(), 1);
    QCOMPARE(dialogs.messages.at(0).title, QStringLiteral("Error"));
    QCOMPARE(dialogs.messages.at(0).icon, ConsoleDialogs::Icon::Error);
    const QString text = dialogs.messages.at(0).text;
    const QStringList lines = text.split(QLatin1Char('\n'));
    // The error box has four lines: the headline, the native path, a cause of more than ten
    // characters and the count of records loaded, 0.
    QVERIFY2(lines.size() == 4 && lines.at(0) == "Failed to Load File!" &&
                 lines.at(1) == QDir::toNativeSeparators(path) && lines.at(2).size() > 10 &&
                 lines.at(3) == "Records loaded: 0",
             qPrintable(text));
}

void TestTableFiles::xmlTimeText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QTime>("time");
    QTest::newRow("with ms") << "13:05:09123" << QTime(13, 5, 9, 123);
    QTest::newRow("without ms") << "13:05:09" << QTime(13, 5, 9);
    QTest::newRow("one-digit hour") << "8:05:09" << QTime(8, 5, 9);
    QTest::newRow("ms after a point") << "13:05:09.120" << QTime(13, 5, 9, 120);
    // Text up to the T is dropped, so a date-time yields its time.
    QTest::newRow("date-time") << "20240131T13:05:09000" << QTime(13, 5, 9);
    QTest::newRow("hour out of range") << "24:00:00" << QTime();
    // Only three millisecond digits are accepted; "13:05:0912" with two is invalid.
    QTest::newRow("two ms digits") << "13:05:0912" << QTime();
    QTest::newRow("empty") << "" << QTime();
}

void TestTableFiles::xmlTimeText()
{
    QFETCH(QString, text);
    QFETCH(QTime, time);
    QCOMPARE(ReadingXmlPacket::timeFromText(text), time);
    // timeToText writes the eleven-character form, as in "13:05:09123", so only rows of that
    // length are turned back into text.
    if (time.isValid() && text.size() == 11)
        QCOMPARE(ReadingXmlPacket::timeToText(time), text);
}

void TestTableFiles::textBreaksInFieldsBecomeBlanks()
{
    // As a packet from another program may bring them in.
    ReadingTable table;
    table.setTimeFormat(QStringLiteral("HH:mm:ss"));
    table.append(rec(1, QTime(10, 0, 0), "1\t2", "M" + kOhm, "a\r\nb", "c\rd\ne"));
    table.append(rec(2, QTime(10, 0, 1), "\t", "V", "x", "\n"));
    const QByteArray bytes = ReadingTextFile::toBytes(table);
    // Each tab, CR or LF becomes one blank, so "a\r\nb" becomes "a  b" with two; a field that is a
    // lone tab or a lone line feed ends up empty and is written as NULL.
    QCOMPARE(bytes, QByteArray("No\tTime\tValue\tUnit\tFunction\tRemark\r\n"
                               "1\t10:00:00\t1 2\tM\xA6\xB8\ta  b\tc d e\r\n"
                               "2\t10:00:01\tNULL\tV\tx\tNULL\r\n"));
    ReadingTable back;
    const ReadingLoad load = ReadingTextFile::appendFromBytes(back, bytes);
    QVERIFY2(load.ok(), qPrintable(load.cause));
    QCOMPARE(load.rows, 2);
    QCOMPARE(back.record(0), rec(1, QTime(10, 0, 0), "1 2", "M" + kOhm, "a  b", "c d e"));
    // The NULLs come back as text, not as empty fields.
    QCOMPARE(back.record(1), rec(2, QTime(10, 0, 1), "NULL", "V", "x", "NULL"));
}

void TestTableFiles::textOutsideGbkIsWrittenAsUtf8()
{
    // GBK has no spelling for these; the file would otherwise say "?".
    const QString face = QString::fromUcs4(U"\U0001F600");
    // GBK spells these as E4 B8 B0 E6 96 87, which reads as UTF-8 too.
    const QString ambiguous = QString::fromUtf8("\xE6\xB6\x93\xE7\x89\x88\xE6\x9E\x83");
    const QString rows[] = {face, "\u0100", ambiguous};
    for (const QString &odd : rows) {
        ReadingTable table;
        table.setTimeFormat(QStringLiteral("HH:mm:ss"));
        table.append(rec(1, QTime(10, 0, 0), "1.0", "V", odd, "x"));
        const QByteArray bytes = ReadingTextFile::toBytes(table);
        // Such text makes the writer switch to UTF-8, marked by the byte-order mark EF BB BF
        // before the title line.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBFNo\tTime\t"));
        ReadingTable back;
        QVERIFY(ReadingTextFile::appendFromBytes(back, bytes).ok());
        // Read back, the mark selects UTF-8 and the records equal the ones written.
        QCOMPARE(back.records(), table.records());
    }
}

void TestTableFiles::textTitlesLine_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("firstNo");
    const QByteArray row1 = "1\t10:00:00\t1.00\tV\tDCV  600V\tContinuous\r\n";
    const QByteArray row2 = "2\t10:00:01\t2.00\tV\tDCV  600V\tContinuous\r\n";
    // firstNo shows whether the first line was taken as titles: where only row2 follows, a first
    // record numbered 2 means the titles line was skipped.
    QTest::newRow("titles") << "No\tTime\tValue\tUnit\tFunction\tRemark\r\n" + row1 + row2 << 2
                            << 1;
    QTest::newRow("no titles") << row1 + row2 << 2 << 1;
    // Titles match regardless of case, and the field names V_Range and I_Range count as well as
    // Function and Remark.
    QTest::newRow("field names, other case")
        << "NO\ttime\tValue\tUnit\tV_Range\tI_Range\r\n" + row2 << 1 << 2;
    QTest::newRow("fewer titles") << "No\tTime\tValue\r\n" + row2 << 1 << 2;
    QTest::newRow("blank first line") << "\r\n" + row1 << 1 << 1;
    QTest::newRow("titles after a byte-order mark")
        << "\xEF\xBB\xBFNo\tTime\tValue\tUnit\tFunction\tRemark\r\n" + row2 << 1 << 2;
}

void TestTableFiles::textTitlesLine()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, rows);
    QFETCH(int, firstNo);
    // At once, and in pieces that cut CR LF pairs and lines apart.
    for (const int piece : {0, 1, 2, 7}) {
        ReadingTable table;
        const ReadingLoad load = ReadingTextFile::appendFromBytes(table, bytes, piece);
        QVERIFY2(load.ok(), qPrintable(load.cause));
        QCOMPARE(table.size(), rows);
        QCOMPARE(table.record(0).no, firstNo);
    }
}

void TestTableFiles::textEncoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("function");
    const QByteArray head = "No\tTime\tValue\tUnit\tFunction\tRemark\r\n1\t10:00:00\t1.0\t";
    const QString cn = QString::fromUtf8("\xE6\xB5\x8B\xE8\xAF\x95"); // two Chinese characters
    // GBK and UTF-8 spellings of the same unit and text must decode to the same strings.
    QTest::newRow("GBK") << head + "M\xA6\xB8\tX\xB2\xE2\xCA\xD4\r\n"
                         << "M" + kOhm << "X" + cn;
    QTest::newRow("UTF-8") << head + "M\xCE\xA9\tX\xE6\xB5\x8B\xE8\xAF\x95\r\n"
                           << "M" + kOhm << "X" + cn;
    // The UTF-8 mark decides UTF-8.
    QTest::newRow("UTF-8 with mark") << "\xEF\xBB\xBF" + head + "M\xCE\xA9\tX\r\n"
                                     << "M" + kOhm << "X";
    // Valid UTF-8 except one byte: the whole file is GBK.
    QTest::newRow("GBK that starts like UTF-8") << head + "M\xCE\xA9\tX\xB2\xE2\xCA\xD4\r\n"
                                                << QString::fromUtf8("M\xE6\x83\x9F") << "X" + cn;
    // A UTF-16 file: the FF FE mark followed by the QString's code units.
    QByteArray utf16 = "\xFF\xFE";
    const QString text = QString::fromLatin1(head) + "M" + kOhm + "\tX" + cn + "\r\n";
    utf16.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    QTest::newRow("UTF-16 with mark") << utf16 << "M" + kOhm << "X" + cn;
    QTest::newRow("ASCII") << head + "V\tX\r\n"
                           << "V"
                           << "X";
}

void TestTableFiles::textEncoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, unit);
    QFETCH(QString, function);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("enc.txt"));
    QVERIFY(writeAll(path, bytes));
    // appendFromBytes and read must choose the encoding the same way.
    for (int pass = 0; pass < 2; ++pass) { // in memory and from the file
        ReadingTable table;
        const ReadingLoad load = pass == 0 ? ReadingTextFile::appendFromBytes(table, bytes)
                                           : ReadingTextFile::read(table, path);
        QVERIFY2(load.ok(), qPrintable(load.cause));
        QCOMPARE(table.size(), 1);
        QCOMPARE(table.record(0).unit, unit);
        QCOMPARE(table.record(0).vRange, function);
    }
}

namespace {

// Records in GBK with CR LF line ends, about 55 bytes each; built without
// temporary objects, as the sanitizer build makes each allocation costly.
QByteArray manyRecords(int count)
{
    QByteArray out = "No\tTime\tValue\tUnit\tFunction\tRemark\r\n";
    // Reserves 64 bytes per record, above the roughly 55 each takes, so the loop does not grow the
    // buffer.
    out.reserve(out.size() + count * 64);
    char line[96];
    for (int i = 1; i <= count; ++i) {
        // Time and value come from i: for i = 25000 the time is 06:56:40 and the value 575.0,
        // since 25000 % 977 = 575 and 25000 % 10 = 0.
        const int n = std::snprintf(line, sizeof line,
                                    "%d\t%02d:%02d:%02d\t%d.%d\tM\xA6\xB8\tIR:500V 20G\xA6\xB8"
                                    "\tContinuous\r\n",
                                    i, i / 3600 % 24, i / 60 % 60, i % 60, i % 977, i % 10);
        // snprintf returns the length written, so the terminating zero is left out.
        out.append(line, n);
    }
    return out;
}

// The same records as an XML data packet.
QByteArray manyRows(int count)
{
    QByteArray out = fixtureXml();
    // "<ROWDATA>" is 9 characters, so the fixture is cut right after it, keeping its declaration
    // and field list but none of its rows.
    out.truncate(out.indexOf("<ROWDATA>") + 9);
    out.reserve(out.size() + count * 128);
    char row[160];
    for (int i = 1; i <= count; ++i) {
        const int n = std::snprintf(row, sizeof row,
                                    "<ROW No=\"%d\" Time=\"%02d:%02d:%02d000\" Value=\"%d.%d\" "
                                    "Unit=\"M&#937;\" I_Range=\"Continuous\"/>",
                                    i, i / 3600 % 24, i / 60 % 60, i % 60, i % 977, i % 10);
        out.append(row, n);
    }
    return out + "</ROWDATA></DATAPACKET>";
}

} // namespace

void TestTableFiles::largeTextLoadIsOneBlock()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("large.txt"));
    // 25000 records of about 55 bytes make about 1,375,000 bytes.
    const int count = 25000;
    const QByteArray bytes = manyRecords(count);
    QVERIFY(bytes.size() > 1024 * 1024); // more than one piece of the reader
    QVERIFY(writeAll(path, bytes));

    ReadingTable table;
    table.append(rec(1, QTime(8, 0, 0), "0.10", "V", "", ""));
    ReadingRecorder recorder(&table);
    AnsweredDialogs dialogs;
    QList<QPair<qint64, qint64>> steps;
    // Records each progress report; returning true lets the load go on.
    dialogs.progress = [&steps](qint64 done, qint64 total) {
        steps.append({done, total});
        return true;
    };
    RecordActions actions(&table, &recorder, &dialogs);
    ReadingGrid grid(&table);
    QSignalSpy inserted(&table, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(&table, &QAbstractItemModel::modelReset);

    QVERIFY(actions.openFrom(path));
    QVERIFY(dialogs.messages.isEmpty());
    QCOMPARE(table.size(), count + 1);
    // All 25000 rows arrive in one rowsInserted, rows 1 to 25000 behind the record already
    // present, with no model reset.
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(inserted.at(0).at(1).toInt(), 1);
    QCOMPARE(inserted.at(0).at(2).toInt(), count);
    QCOMPARE(reset.size(), 0);
    QCOMPARE(grid.currentIndex().row(), count); // moved to the last record once
    // The last loaded record is number 25000 at 06:56:40 with value "575.0", as manyRecords builds
    // it.
    QCOMPARE(table.record(count),
             rec(count, QTime(0, 0).addSecs(count), QString::number(count % 977) + ".0", "M" + kOhm,
                 "IR:500V 20G" + kOhm, "Continuous"));
    // Progress went forward and was closed at the end.
    QVERIFY(steps.size() > 2);
    for (int i = 1; i < steps.size(); ++i)
        QVERIFY(steps.at(i).first >= steps.at(i - 1).first);
    // The last report has done equal to total, which closes the progress.
    QCOMPARE(steps.last().first, steps.last().second);
}

void TestTableFiles::cancelledLoadKeepsTable_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("text") << "large.txt";
    QTest::newRow("xml") << "large.xml";
}

void TestTableFiles::cancelledLoadKeepsTable()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(name);
    // The XML reader reports every 4096 rows.
    QVERIFY(writeAll(path, RecordActions::isXmlName(name) ? manyRows(5000) : manyRecords(5000)));

    ReadingTable table;
    fillFixture(table);
    ReadingRecorder recorder(&table);
    AnsweredDialogs dialogs;
    int calls = 0;
    bool closed = false;
    // closed holds whether the latest report had done equal to total.
    dialogs.progress = [&](qint64 done, qint64 total) {
        ++calls;
        closed = done == total;
        return false; // the user cancels at once
    };
    RecordActions actions(&table, &recorder, &dialogs);
    QSignalSpy inserted(&table, &QAbstractItemModel::rowsInserted);
    // A cancelled load fails quietly: the table keeps its three records, receives no rows and no
    // message is shown.
    QVERIFY(!actions.openFrom(path));
    QCOMPARE(table.size(), 3);
    QCOMPARE(inserted.size(), 0);
    QVERIFY(dialogs.messages.isEmpty());
    QCOMPARE(calls, 2); // the report and the close
    QVERIFY(closed);
}

void TestTableFiles::tooLargeFileIsRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("size");
    // 2 << 30 is 2147483648, so this is 2 GiB and one byte.
    const qint64 overTwoGiB = (qint64(2) << 30) + 1;
    QTest::newRow("text over 2 GiB") << "big.txt" << overTwoGiB;
    QTest::newRow("xml over 2 GiB") << "big.xml" << overTwoGiB;
    // One byte over MaxFileBytes, once under a text name and once under an upper-case XML name.
    QTest::newRow("text just over the limit") << "big.xls" << ReadingTable::MaxFileBytes + 1;
    QTest::newRow("xml just over the limit") << "big.XML" << ReadingTable::MaxFileBytes + 1;
}

void TestTableFiles::tooLargeFileIsRefused()
{
    QFETCH(QString, name);
    QFETCH(qint64, size);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(name);
    {
        // A sparse file: nothing is written but its length.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.write("No\tTime\r\n") == 9);
        // resize sets the length without writing those bytes, so the refusal must come from the
        // size alone.
        QVERIFY2(f.resize(size), qPrintable(f.errorString()));
    }
    ReadingTable table;
    fillFixture(table);
    ReadingRecorder recorder(&table);
    AnsweredDialogs dialogs;
    RecordActions actions(&table, &recorder, &dialogs);
    QVERIFY(!actions.openFrom(path));
    QCOMPARE(table.size(), 3);
    QCOMPARE(dialogs.messages.size(), 1);
    const QString text = dialogs.messages.at(0).text;
    // The size is given in whole MB by integer division: 2147483649 / 1048576 is 2048, so "2048
    // MB".
    QVERIFY2(text.startsWith("Failed to Load File!\n") && text.contains("too large") &&
                 text.contains(QString::number(size / (1024 * 1024)) + " MB") &&
                 text.endsWith("Records loaded: 0"),
             qPrintable(text));
}

void TestTableFiles::tooManyRecordsAreRefused()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("many.txt"));
    QByteArray bytes = "No\tTime\tValue\tUnit\tFunction\tRemark\n";
    QByteArray lines;
    // 2 × MaxRecords bytes with '7' at each even index and '\n' at each odd one: MaxRecords lines
    // "7", each a record numbered 7.
    lines.fill('\n', 2 * ReadingTable::MaxRecords);
    for (int i = 0; i < lines.size(); i += 2)
        lines[i] = '7';
    bytes += lines; // one record more than the table holds with the one in it
    QVERIFY(writeAll(path, bytes));
    ReadingTable table;
    table.append(rec(1, QTime(8, 0, 0), "0.10", "V", "", ""));
    QSignalSpy inserted(&table, &QAbstractItemModel::rowsInserted);
    const ReadingLoad load = ReadingTextFile::read(table, path);
    // With the one record already there that is MaxRecords + 1, so the load fails before any row
    // is inserted.
    QCOMPARE(load.status, ReadingLoad::Status::Failed);
    QCOMPARE(load.cause, QStringLiteral("the file is too large for the reading table, which "
                                        "holds at most 10000000 records"));
    QCOMPARE(table.size(), 1);
    QCOMPARE(inserted.size(), 0);
}

void TestTableFiles::endlessDeviceIsRefused()
{
    // Reports no size and never ends.
    if (!QFile::exists(QStringLiteral("/dev/zero")))
        QSKIP("no /dev/zero here");
    ReadingTable table;
    // /dev/zero gives no size, so the limit has to hold while reading; the load ends as too large
    // with nothing added.
    const ReadingLoad load = ReadingTextFile::read(table, QStringLiteral("/dev/zero"));
    QCOMPARE(load.status, ReadingLoad::Status::Failed);
    QVERIFY2(load.cause.contains("too large"), qPrintable(load.cause));
    QCOMPARE(table.size(), 0);
}

void TestTableFiles::xmlWrittenPacketIsWellFormedAscii()
{
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    // A missing xmllint fails the test rather than skipping it.
    if (xmllint.isEmpty())
        QFAIL("xmllint not found; scripts/setup.sh installs it (libxml2-utils)");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("a.xml"));
    ReadingTable table;
    fillFixture(table);
    const QString cn = QString::fromUtf8("\xE6\xB5\x8B\xE8\xAF\x95");
    const QString face = QString::fromUcs4(U"\U0001F600");
    // Text no XML document can carry (a control character) becomes a blank.
    table.append(rec(4, QTime(1, 2, 3),
                     "a\x01"
                     "b",
                     cn, face + "<&>\"'", "\t\r\n"));
    QVERIFY(ReadingXmlPacket::write(table, path));

    const QByteArray bytes = readAll(path);
    // Every byte is below 0x80, so every other character must be written as a character reference,
    // as the omega's &#937; shows.
    for (const char c : bytes)
        QVERIFY2(static_cast<unsigned char>(c) < 0x80, "the packet is plain ASCII");
    QVERIFY(bytes.contains("Unit=\"M&#937;\""));

    QProcess lint;
    lint.start(xmllint, {QStringLiteral("--noout"), path});
    QVERIFY(lint.waitForFinished(60000));
    // xmllint --noout exits 0 and prints nothing only for a well-formed file.
    QVERIFY2(lint.exitStatus() == QProcess::NormalExit && lint.exitCode() == 0,
             lint.readAllStandardError().constData());
    QVERIFY(lint.readAllStandardError().isEmpty());

    // What the outside reader finds in the attributes.
    const auto xpath = [&](const QString &expr) {
        QProcess p;
        p.start(xmllint, {QStringLiteral("--xpath"), expr, path});
        p.waitForFinished(60000);
        QString out = QString::fromUtf8(p.readAllStandardOutput());
        out.chop(1); // the line end xmllint puts after the result
        return out;
    };
    // XPath counts rows from 1, so ROW[4] is the added record.
    QCOMPARE(xpath(QStringLiteral("string(//ROW[1]/@Unit)")), "M" + kOhm);
    QCOMPARE(xpath(QStringLiteral("string(//ROW[3]/@V_Range)")), "IR:2500 100G" + kOhm);
    QCOMPARE(xpath(QStringLiteral("string(//ROW[4]/@Unit)")), cn);
    QCOMPARE(xpath(QStringLiteral("string(//ROW[4]/@V_Range)")), face + "<&>\"'");
    QCOMPARE(xpath(QStringLiteral("string(//ROW[4]/@Value)")), QStringLiteral("a b"));
    // The tab, CR and LF come back as such, so they were written as references; literal ones would
    // be normalized to blanks by an XML reader.
    QCOMPARE(xpath(QStringLiteral("string(//ROW[4]/@I_Range)")), QStringLiteral("\t\r\n"));

    ReadingTable back;
    const ReadingLoad load = ReadingXmlPacket::read(back, path);
    QVERIFY2(load.ok(), qPrintable(load.cause));
    QCOMPARE(back.size(), 4);
    QCOMPARE(back.record(0), table.record(0));
    // Read back, the added record equals what was written except its control character, now a
    // blank.
    QCOMPARE(back.record(3), rec(4, QTime(1, 2, 3), "a b", cn, face + "<&>\"'", "\t\r\n"));
}

void TestTableFiles::xmlLoadsEverySpelling_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("remark");
    const QByteArray gbkOhm("\xA6\xB8");
    const QByteArray utf8Ohm("\xCE\xA9");
    // E4 B8 B0 E6 96 87 is GBK text that also happens to be valid UTF-8.
    const QByteArray ambiguous("\xE4\xB8\xB0\xE6\x96\x87");
    const QString asGbk = QString::fromUtf8("\xE6\xB6\x93\xE7\x89\x88\xE6\x9E\x83");
    const QString asUtf8 = QString::fromUtf8(ambiguous);
    // Builds the fixture with another declaration, another omega spelling and another remark in
    // row 1, the only row with I_Range "Continuous".
    auto packet = [](const QByteArray &decl, const QByteArray &ohm, const QByteArray &remark) {
        QByteArray p = fixtureXml(ohm);
        p.replace("<?xml version=\"1.0\" standalone=\"yes\"?>", decl);
        p.replace("I_Range=\"Continuous\"", "I_Range=\"" + remark + "\"");
        return p;
    };
    const QByteArray plain = "<?xml version=\"1.0\" standalone=\"yes\"?>";
    // A character reference gives its character whatever the encoding: &#28165; is QChar(28165).
    QTest::newRow("references") << packet(plain, "&#937;", "&#28165;") << QString(QChar(28165));
    // Without a declared encoding, or without any declaration, the raw bytes are read as GBK, so
    // the six bytes give asGbk.
    QTest::newRow("raw GBK, no declared encoding") << packet(plain, gbkOhm, ambiguous) << asGbk;
    QTest::newRow("raw GBK, no declaration at all") << packet("", gbkOhm, ambiguous) << asGbk;
    QTest::newRow("declared GBK") << packet("<?xml version=\"1.0\" encoding=\"GBK\"?>", gbkOhm,
                                            ambiguous)
                                  << asGbk;
    // A declared UTF-8 encoding or a UTF-8 mark reads the same six bytes as UTF-8.
    QTest::newRow("declared UTF-8")
        << packet("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", utf8Ohm, ambiguous) << asUtf8;
    QTest::newRow("UTF-8 byte-order mark")
        << packet("\xEF\xBB\xBF" + plain, utf8Ohm, ambiguous) << asUtf8;
}

void TestTableFiles::xmlLoadsEverySpelling()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, remark);
    QVector<ReadingRecord> rows;
    QString error;
    QVERIFY2(ReadingXmlPacket::parse(bytes, &rows, &error), qPrintable(error));
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(0),
             rec(1, QTime(13, 5, 9, 250), "19.05", "M" + kOhm, "IR:500V 20G" + kOhm, remark));
    // Row 3's omega uses the same spelling as row 1's and must decode alike.
    QCOMPARE(rows.at(2).unit, "G" + kOhm);
}

void TestTableFiles::xmlTooManyAttributesRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("cause");
    QByteArray many;
    // 50000 attributes a0="1" to a49999="1", each at most 11 bytes.
    many.reserve(50000 * 12);
    char attribute[32];
    for (int i = 0; i < 50000; ++i)
        many.append(attribute, std::snprintf(attribute, sizeof attribute, " a%d=\"1\"", i));
    const QByteArray fields = "<?xml version=\"1.0\"?><DATAPACKET Version=\"2.0\"><METADATA>"
                              "<FIELDS><FIELD attrname=\"No\" fieldtype=\"i4\"/>"
                              "<FIELD attrname=\"Value\" fieldtype=\"string\" WIDTH=\"20\"/>"
                              "</FIELDS><PARAMS/></METADATA>\n<ROWDATA>";
    QTest::newRow("row with 50000") << fields + "<ROW" + many + "/></ROWDATA></DATAPACKET>"
                                    << "Line 2: a row carries 50000 values, more than the 2 "
                                       "fields of the packet";
    // RowState, No, Value and x make 4 values against 2 fields; the row with only RowState, No and
    // Value checked below is accepted, so the row state may come on top of the fields.
    QTest::newRow("row with one too many")
        << fields + "<ROW RowState=\"4\" No=\"1\" Value=\"2\" x=\"=>\"/></ROWDATA></DATAPACKET>"
        << "Line 2: a row carries 4 values, more than the 2 fields of the packet";
    QTest::newRow("other element") << "<DATAPACKET" + many + "/>"
                                   << "Line 1: the element <DATAPACKET> carries 50000 "
                                      "attributes, more than a data packet uses";
}

void TestTableFiles::xmlTooManyAttributesRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, cause);
    QVector<ReadingRecord> rows;
    QString error;
    QVERIFY(!ReadingXmlPacket::parse(bytes, &rows, &error));
    QCOMPARE(error, cause);
    // A row with as many values as fields, and its row state, is read.
    QVERIFY(ReadingXmlPacket::parse(
                bytes.left(bytes.indexOf("<ROWDATA>") + 9) +
                    "<ROW RowState=\"4\" No=\"1\" Value=\"a=b\"/></ROWDATA></DATAPACKET>",
                &rows, &error) ||
            !bytes.contains("<FIELDS>"));
}

QTEST_MAIN(TestTableFiles)
#include "tst_tablefiles.moc"

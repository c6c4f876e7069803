// irlog report: the insulation tests of a capture or of a journal session,
// assessed and written as a PDF test report, or listed.

#include "assessment.h"
#include "assessmentrules.h"
#include "assetinfo.h"
#include "assetstore.h"
#include "capturereader.h"
#include "commands.h"
#include "journal.h"
#include "journalstore.h"
#include "meterreportdecoder.h"
#include "readingfields.h"
#include "reporttexts.h"
#include "testrecogniser.h"
#include "testreportwriter.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

#include <cmath>

namespace {

// Reads insulation tests from either a USB capture or one journal session, feeding live and stored
// records to a TestRecogniser in both cases. It then either lists the tests with their assessment
// or writes the chosen ones to a PDF through TestReportWriter. runReport checks every option
// before reading, with numberOption enforcing the asset's number ranges. A read fault that stops a
// capture part way still yields a list or report of the tests read before it, but the exit status
// becomes 1. Source carries the tests, the instrument facts for the report and the name used in
// messages.
void say(const QString &line)
{
    QTextStream(stderr) << "irlog: " << line << '\n';
}

// Where the tests come from, and what the report says of the instrument.
struct Source
{
    QList<InsulationTest> tests;
    InstrumentInfo instrument;
    QString name;        // for messages
    // Set only by readCapture; it stays empty when the whole input was read and decides
    // runReport's status.
    QString readProblem; // a fault after which nothing more could be read
};

// The live and stored records of a capture, decoded as `irlog replay` does:
// each record carries the time its last report was captured.
bool readCapture(const QString &path, Source &source)
{
    CaptureReader reader;
    if (!reader.open(path)) {
        say(reader.errorString());
        return false;
    }
    const CaptureDevice &device = reader.device();
    // Console captures are refused with their USB identifiers as four lowercase hex digits:
    // arg(id, 4, 16, '0') turns 0x1a86 into "1a86".
    if (device.kind != TesterKind::Meter) {
        say(QStringLiteral("%1: the capture holds a %2 tester (USB %3:%4); irlog reports the "
                           "meter's insulation tests only")
                .arg(path, testerKindName(device.kind))
                .arg(device.vendorId, 4, 16, QLatin1Char('0'))
                .arg(device.productId, 4, 16, QLatin1Char('0')));
        return false;
    }
    TestRecogniser recogniser;
    MeterReportDecoder decoder(nullptr);
    // Each decoded record goes to the recogniser as stored (from the tester's memory) or live, by
    // the flag the decoder passes.
    decoder.setRecordSink([&recogniser](const DMMData &record, bool stored) {
        if (stored)
            recogniser.addStored(record);
        else
            recogniser.addLive(record);
    });
    CapturedReport report;
    while (reader.next(report)) {
        // A decode failure ends the read with no tests, unlike a reader fault, which keeps what
        // was decoded.
        if (!decoder.feed(report)) {
            say(decoder.errorString());
            return false;
        }
    }
    // Called once every report is fed and before tests is taken.
    recogniser.finish();
    // next stops on a read fault as well as at the end; the fault is kept as readProblem while the
    // tests read so far are still returned.
    if (reader.hasError())
        source.readProblem = reader.errorString();
    source.tests = recogniser.tests();
    source.name = path;
    // The capture holds the cable's identifiers, not its serial number.
    source.instrument = {QStringLiteral(IRMETER_MODEL_CODE), QCoreApplication::applicationVersion(),
                         QString()};
    return true;
}

// The records of one journal session, rebuilt from its rows as the window's
// restore does, all of them: the test list sees every decoded record.
bool readSession(const QString &journalPath, qint64 id, Source &source)
{
    // Opening would make a new journal where none is; a report only reads.
    if (!QFileInfo(journalPath).isFile()) {
        say(QStringLiteral("%1: no journal there").arg(journalPath));
        return false;
    }
    JournalStore store;
    JournalStore::OpenOptions options;
    // A report only reads; a damaged page then shows up as a failed readings call.
    options.check = false; // a read; a damaged page shows as a failed read
    const JournalStore::OpenResult opened = store.open(journalPath, options);
    // Replaced means the store moved the unusable journal aside, so the message tells where it
    // went.
    if (opened == JournalStore::OpenResult::Replaced) {
        say(QStringLiteral("%1: the journal could not be used (%2); it was moved to %3")
                .arg(journalPath, store.lastError(), store.movedTo()));
        return false;
    }
    if (opened != JournalStore::OpenResult::Opened) {
        say(QStringLiteral("%1: %2").arg(journalPath, store.lastError()));
        return false;
    }
    const QList<JournalSession> sessions = store.sessions();
    // Looked up first, so a missing ID gets its own message and the session's model, version and
    // cable serial are at hand for the instrument.
    const auto found = std::find_if(sessions.cbegin(), sessions.cend(),
                                    [id](const JournalSession &s) { return s.id == id; });
    if (found == sessions.cend()) {
        say(QStringLiteral("%1: no session %2 in the journal").arg(journalPath).arg(id));
        return false;
    }
    TestRecogniser recogniser;
    const bool ok = store.readings(id, [&recogniser](const JournalReading &reading) {
        const QSharedPointer<DMMData> record = ReadingFields::record(reading);
        // A row that ReadingFields cannot rebuild into a record is skipped, not counted as a
        // failure.
        if (!record)
            return;
        if (reading.stored)
            recogniser.addStored(*record);
        else
            recogniser.addLive(*record);
    });
    // A failed read of the rows gives no tests at all, unlike a capture's read fault.
    if (!ok) {
        say(QStringLiteral("%1: session %2: %3").arg(journalPath).arg(id).arg(store.lastError()));
        return false;
    }
    recogniser.finish();
    source.tests = recogniser.tests();
    source.name = QStringLiteral("session %1").arg(id);
    source.instrument = {found->model, found->version, found->cableSerial};
    return true;
}

// Prints one tab-separated row per test, numbered from 1 as --test counts them, each assessed
// against the asset's details. A test taken from the tester's memory gets "(memory)" after its
// mode. DAR and PI show the tester's ratio, the computed one and whether they disagree.
void printList(const QList<InsulationTest> &tests, const AssetInfo &asset)
{
    QTextStream out(stdout);
    // The text goes out as UTF-8 whatever the locale's encoding is.
    out.setCodec("UTF-8");
    out << "test\tstart\tmode\tvoltage\tduration\tfinal resistance\tDAR\tPI\tassessment\n";
    for (int i = 0; i < tests.size(); ++i) {
        const InsulationTest &t = tests.at(i);
        const Assessment a = Assessment::of(t, asset);
        const QString mode = t.source == InsulationTest::Source::Stored
                                 ? QStringLiteral("%1 (memory)").arg(ReportTexts::mode(t.mode))
                                 : ReportTexts::mode(t.mode);
        out << (i + 1) << '\t' << t.start.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) << '\t'
            << mode << '\t' << t.setVoltage << " V\t" << ReportTexts::duration(t.durationSeconds)
            << '\t' << ReportTexts::resistance(t.finalResistance) << '\t'
            << ReportTexts::ratioChecked(a.testerDar, a.dar, a.darDisagrees) << '\t'
            << ReportTexts::ratioChecked(a.testerPi, a.pi, a.piDisagrees) << '\t'
            << Assessment::outcomeText(a.verdict) << '\n';
    }
}

// A number option within [low, high]; false with a usage error's text.
bool numberOption(const QCommandLineParser &parser, const QCommandLineOption &option, double low,
                  double high, std::optional<double> &value, QString &error)
{
    // An option not given is no error and leaves value as it was.
    if (!parser.isSet(option))
        return true;
    bool ok = false;
    const double number = parser.value(option).toDouble(&ok);
    // isfinite refuses NaN and infinity; --humidity 120, for example, gives "--humidity needs a
    // number from 0 to 100".
    if (!ok || !std::isfinite(number) || number < low || number > high) {
        error = QStringLiteral("--%1 needs a number from %2 to %3")
                    .arg(option.names().constFirst())
                    .arg(low)
                    .arg(high);
        return false;
    }
    // The value is assigned only after every check passes.
    value = number;
    return true;
}

} // namespace

int runReport(QCoreApplication &, QCommandLineParser &parser, const QStringList &args)
{
    const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")},
                                    QStringLiteral("Write the PDF report to FILE."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption session(QStringLiteral("session"),
                                     QStringLiteral("Report session ID of the journal instead "
                                                    "of a capture."),
                                     QStringLiteral("ID"));
    const QCommandLineOption journalFile(
        QStringLiteral("journal-file"),
        QStringLiteral("The journal to read (default: $IRM_JOURNAL or the user's journal)."),
        QStringLiteral("FILE"));
    const QCommandLineOption test(QStringLiteral("test"),
                                  QStringLiteral("Report test N of --list (repeatable)."),
                                  QStringLiteral("N"));
    const QCommandLineOption all(QStringLiteral("all"),
                                 QStringLiteral("Report every test found (the default)."));
    const QCommandLineOption list(QStringLiteral("list"),
                                  QStringLiteral("List the tests found instead of writing a "
                                                 "report."));
    const QCommandLineOption assetId(QStringLiteral("asset-id"), QStringLiteral("Asset ID."),
                                     QStringLiteral("TEXT"));
    const QCommandLineOption description(QStringLiteral("description"),
                                         QStringLiteral("Asset description."),
                                         QStringLiteral("TEXT"));
    const QCommandLineOption location(QStringLiteral("location"), QStringLiteral("Asset location."),
                                      QStringLiteral("TEXT"));
    const QCommandLineOption operatorName(
        QStringLiteral("operator"), QStringLiteral("Who ran the tests."), QStringLiteral("NAME"));
    const QCommandLineOption ambient(QStringLiteral("ambient"),
                                     QStringLiteral("Ambient temperature in °C."),
                                     QStringLiteral("C"));
    const QCommandLineOption humidity(QStringLiteral("humidity"),
                                      QStringLiteral("Relative humidity in percent."),
                                      QStringLiteral("PERCENT"));
    const QCommandLineOption winding(QStringLiteral("winding"),
                                     QStringLiteral("Winding temperature in °C: the resistance "
                                                    "is corrected to 40 °C."),
                                     QStringLiteral("C"));
    const QStringList typeKeys = AssetStore::typeKeys();
    const QStringList classKeys = AssetStore::classKeys();
    const QCommandLineOption assetType(
        QStringLiteral("asset-type"),
        QStringLiteral("Asset type: %1.").arg(typeKeys.join(QStringLiteral(", "))),
        QStringLiteral("TYPE"));
    const QCommandLineOption thermalClass(
        QStringLiteral("class"),
        QStringLiteral("Thermal class: %1.").arg(classKeys.join(QStringLiteral(", "))),
        QStringLiteral("CLASS"));
    const QCommandLineOption ratedKv(QStringLiteral("rated-kv"),
                                     QStringLiteral("Rated voltage in kV (for the kV + 1 MΩ "
                                                    "minimum of older windings)."),
                                     QStringLiteral("KV"));
    const QCommandLineOption minResistance(
        QStringLiteral("min-resistance"),
        QStringLiteral("Minimum resistance in MΩ for assets no rule covers."),
        QStringLiteral("MOHM"));
    parser.addPositionalArgument(QStringLiteral("CAPTURE"),
                                 QStringLiteral("A USB capture, as 'record --capture' writes it "
                                                "(or --session)."),
                                 QStringLiteral("[CAPTURE]"));
    parser.addOptions({output, session, journalFile, test, all, list, assetId, description,
                       location, operatorName, ambient, humidity, winding, assetType, thermalClass,
                       ratedKv, minResistance});
    parser.process(args);

    const QStringList positional = parser.positionalArguments();
    const bool fromSession = parser.isSet(session);
    // With --session, the command word must be the only positional argument.
    if (fromSession && positional.size() != 1)
        return usageError(QStringLiteral("report takes a capture file or --session, not both"));
    // Without --session, the command word plus exactly one capture.
    if (!fromSession && positional.size() != 2)
        return usageError(QStringLiteral("report takes one capture file or --session ID"));
    if (!fromSession && parser.isSet(journalFile))
        return usageError(QStringLiteral("--journal-file goes with --session"));
    qint64 sessionId = 0;
    if (fromSession) {
        bool ok = false;
        sessionId = parser.value(session).toLongLong(&ok);
        // Session IDs are positive, so 0 or a negative number is refused before the journal is
        // opened.
        if (!ok || sessionId <= 0)
            return usageError(QStringLiteral("--session needs a session number"));
    }
    const bool listing = parser.isSet(list);
    // -o is needed only for the PDF; with --list it is ignored.
    if (!listing && parser.value(output).isEmpty())
        return usageError(QStringLiteral("report needs -o REPORT.pdf (or --list)"));
    // --all is the default anyway, so it only conflicts with --test.
    if (parser.isSet(all) && parser.isSet(test))
        return usageError(QStringLiteral("--test and --all exclude each other"));
    QList<int> chosen;
    for (const QString &value : parser.values(test)) {
        bool ok = false;
        const int n = value.toInt(&ok);
        if (!ok || n < 1)
            return usageError(QStringLiteral("--test needs a test number from --list"));
        // Duplicates are dropped, keeping first order: "--test 3 --test 1 --test 3" gives 3, 1,
        // and the report follows that order.
        if (!chosen.contains(n))
            chosen << n;
    }

    AssetInfo asset;
    asset.id = parser.value(assetId);
    asset.description = parser.value(description);
    asset.location = parser.value(location);
    asset.operatorName = parser.value(operatorName);
    QString error;
    // The || chain stops at the first out-of-range option, so only its error is shown.
    if (!numberOption(parser, ambient, -60, 100, asset.ambientTemperature, error) ||
        !numberOption(parser, humidity, 0, 100, asset.humidity, error) ||
        !numberOption(parser, winding, -60, 250, asset.windingTemperature, error) ||
        !numberOption(parser, ratedKv, 0.001, 1000, asset.ratedKilovolts, error) ||
        !numberOption(parser, minResistance, 0.001, 1e9, asset.minimumMegohms, error))
        return usageError(error);
    if (parser.isSet(assetType)) {
        // An unknown key is refused with the list of valid keys; a known one sets the asset's
        // type.
        const auto type = AssetStore::typeOfKey(parser.value(assetType));
        if (!type)
            return usageError(
                QStringLiteral("unknown asset type '%1'; the types are: %2")
                    .arg(parser.value(assetType), typeKeys.join(QStringLiteral(", "))));
        asset.type = *type;
    }
    if (parser.isSet(thermalClass)) {
        const auto cls = AssetStore::classOfKey(parser.value(thermalClass));
        if (!cls)
            return usageError(
                QStringLiteral("unknown thermal class '%1'; the classes are: %2")
                    .arg(parser.value(thermalClass), classKeys.join(QStringLiteral(", "))));
        asset.thermalClass = *cls;
    }

    Source source;
    // Without --journal-file, the session comes from Journal::defaultPath.
    const bool read = fromSession
                          ? readSession(parser.isSet(journalFile) ? parser.value(journalFile)
                                                                  : Journal::defaultPath(),
                                        sessionId, source)
                          : readCapture(positional.at(1), source);
    if (!read)
        return 1;
    // A read fault is only a warning here; reading stops at it, and the tests before it are still
    // used.
    if (!source.readProblem.isEmpty())
        say(QStringLiteral("%1; only the tests before it are reported").arg(source.readProblem));
    // No tests is a failure even after a whole, clean read.
    if (source.tests.isEmpty()) {
        say(QStringLiteral("%1: no insulation test found").arg(source.name));
        return 1;
    }
    // A damaged input still gets its report, but the status says it was not whole.
    const int status = source.readProblem.isEmpty() ? 0 : 1;
    // The listing ignores --test and -o and keeps the same status.
    if (listing) {
        printList(source.tests, asset);
        return status;
    }

    QList<InsulationTest> tests;
    if (chosen.isEmpty()) {
        tests = source.tests;
    } else {
        for (const int n : qAsConst(chosen)) {
            // Test numbers can be checked only now, when the count is known; with 3 tests, --test
            // 4 is refused here.
            if (n > source.tests.size())
                return usageError(QStringLiteral("there is no test %1: %2 has %3 test(s)")
                                      .arg(n)
                                      .arg(source.name)
                                      .arg(source.tests.size()));
            // Test numbers count from 1, so test n is at index n - 1.
            tests << source.tests.at(n - 1);
        }
    }
    TestReportWriter writer;
    if (!writer.write(parser.value(output), tests, asset, source.instrument)) {
        say(writer.errorString());
        return 1;
    }
    // With a read problem, the earlier warning stands in for this message and the status stays 1.
    if (status == 0)
        say(QStringLiteral("done: %1 test(s) written to %2")
                .arg(tests.size())
                .arg(parser.value(output)));
    return status;
}

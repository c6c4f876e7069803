// irlog doctor: finds every tester cable, checks that it can be opened and
// that the project's udev rule is installed, reads it for a few seconds and
// ends with one verdict line per problem and its fix.

#include "commands.h"
#include "consolerecorder.h"
#include "hidlayer.h"
#include "hidrawprobe.h"
#include "hidreportreader.h"
#include "recorder.h"
#include "testercables.h"
#include "virtualconsolecable.h"
#include "virtualconsoletester.h"
#include "virtualhidbus.h"
#include "virtualmetercable.h"
#include "virtualtester.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QEventLoop>
#include <QProcessEnvironment>
#include <QTextStream>
#include <QTimer>

#include <memory>

namespace {

using TesterCables::Kind;

// One cable as the doctor examines it.
struct Patient
{
    // Kind starts as Meter but is always set from the node or cable before use.
    Kind kind = Kind::Meter;
    QByteArray path;
    QString description; // "USB 1a86:e429 \"...\" serial ..."
    bool isVirtual = false;
    bool present = true;
    // Filled by canOpen or by the missing-node text; the cable is read only while this stays
    // empty.
    QString unreadable; // why it cannot be opened; empty when it can
    QString rule;       // the installed rule file, empty when none
    // The reader and the counter are owned by the patient and created only for a cable that is
    // read; a null counter later means there are no read results to show.
    std::unique_ptr<HidReportReader> reader;
    std::unique_ptr<Recording> counter;
    // Set when the reader will not open or the console's serial line settings are refused; either
    // case hides the read counts in the report.
    QString openError;
    // Set from the reader's lost signal while the cable is being read.
    QString lostError;
};

// Pads the lowercase hex to four digits, so 0x0a becomes "000a".
QString hex4(ushort id)
{
    return QString::number(id, 16).rightJustified(4, QLatin1Char('0'));
}

// Product and serial are added only when they are not empty; with both empty, vendor 0x1a86 and
// product 0xe429 give "USB 1a86:e429".
QString describe(ushort vendorId, ushort productId, const QString &product, const QString &serial)
{
    QString text = QStringLiteral("USB %1:%2").arg(hex4(vendorId), hex4(productId));
    if (!product.isEmpty())
        text += QStringLiteral(" \"%1\"").arg(product);
    if (!serial.isEmpty())
        text += QStringLiteral(" serial %1").arg(serial);
    return text;
}

// The console cable's product string ends its HID name ("<manufacturer> USB to Serial").
bool namesConsole(const QString &hidName)
{
    // Matches the whole name, or the product string preceded by a space, so a name that merely
    // ends in the same letters with no space before them does not count.
    const QString product = TesterCables::consoleProduct();
    return hidName == product || hidName.endsWith(QLatin1Char(' ') + product);
}

// A root given by option, else by the environment, else the system's.
QString root(const QCommandLineParser &parser, const QCommandLineOption &option, const char *env,
             const QString &fallback)
{
    // The option wins over the environment; an environment variable that is set but empty counts
    // as unset and gives the fallback.
    if (parser.isSet(option))
        return parser.value(option);
    const QString fromEnv = QProcessEnvironment::systemEnvironment().value(QLatin1String(env));
    return fromEnv.isEmpty() ? fallback : fromEnv;
}

// The virtual testers of --demo: each cable with its tester sending.
class DemoRig
{
public:
    // The meter tester is stepped by m_steps, while the console tester runs on the interval it is
    // given.
    explicit DemoRig(int intervalMs)
    {
        m_meter = VirtualMeterCable::plugIn(QStringLiteral("DEMO"));
        m_meterTester = std::make_unique<VirtualTester>(m_meter);
        QObject::connect(&m_steps, &QTimer::timeout, [this] { m_meterTester->step(); });
        m_steps.start(intervalMs);
        m_console = VirtualConsoleCable::plugIn();
        m_console->setIdleInterval(4);
        m_consoleTester = std::make_unique<VirtualConsoleTester>(m_console);
        m_consoleTester->start(intervalMs);
    }
    // The sending stops before both cables are detached from the virtual bus.
    ~DemoRig()
    {
        m_steps.stop();
        m_consoleTester->stop();
        VirtualHidBus::instance().detach(m_meter->path());
        VirtualHidBus::instance().detach(m_console->path());
    }

private:
    std::shared_ptr<VirtualMeterCable> m_meter;
    std::shared_ptr<VirtualConsoleCable> m_console;
    std::unique_ptr<VirtualTester> m_meterTester;
    std::unique_ptr<VirtualConsoleTester> m_consoleTester;
    QTimer m_steps;
};

} // namespace

int runDoctor(QCoreApplication &, QCommandLineParser &parser, const QStringList &args)
{
    const QCommandLineOption demo(QStringLiteral("demo"),
                                  QStringLiteral("Examine the virtual testers' cables too."));
    const QCommandLineOption seconds(
        QStringLiteral("seconds"),
        QStringLiteral("Read each cable for S seconds (default 3; 0 does not read)."),
        QStringLiteral("S"), QStringLiteral("3"));
    const QCommandLineOption sysfs(
        QStringLiteral("sysfs"),
        QStringLiteral("Where the hidraw nodes are described (default /sys/class/hidraw, or "
                       "$IRLOG_SYSFS)."),
        QStringLiteral("DIR"));
    const QCommandLineOption dev(
        QStringLiteral("dev"),
        QStringLiteral("Where the device nodes are (default /dev, or $IRLOG_DEV)."),
        QStringLiteral("DIR"));
    const QCommandLineOption rules(
        QStringLiteral("udev-rules"),
        QStringLiteral("A folder of udev rules to look in, instead of the system's (repeatable; "
                       "or $IRLOG_UDEV_RULES, folders separated by ':')."),
        QStringLiteral("DIR"));
    parser.addOptions({demo, seconds, sysfs, dev, rules});
    parser.process(args);
    // The command's name is already a positional argument, so any second one is an extra argument.
    if (parser.positionalArguments().size() > 1)
        return usageError(QStringLiteral("doctor takes no arguments"));
    bool ok = false;
    const double readSeconds = parser.value(seconds).toDouble(&ok);
    // `!(readSeconds >= 0)` also rejects NaN. "-1", "nan" and "4000" are refused; "0" and "0.5"
    // are accepted.
    if (!ok || !(readSeconds >= 0) || readSeconds > 3600)
        return usageError(QStringLiteral("--seconds needs 0 to 3600 seconds"));

    const HidrawProbe probe(root(parser, sysfs, "IRLOG_SYSFS", QStringLiteral("/sys/class/hidraw")),
                            root(parser, dev, "IRLOG_DEV", QStringLiteral("/dev")));
    // Rule folders come from the repeated option, else from $IRLOG_UDEV_RULES split on ':' with
    // empty parts dropped, else from the defaults.
    QStringList ruleFolders = parser.values(rules);
    if (ruleFolders.isEmpty()) {
        const QString fromEnv =
            QProcessEnvironment::systemEnvironment().value(QStringLiteral("IRLOG_UDEV_RULES"));
        ruleFolders = fromEnv.isEmpty() ? TesterCables::defaultRuleFolders()
                                        : fromEnv.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    }

    std::unique_ptr<DemoRig> rig;
    // The rig is built before the search so that TesterCables::find lists its virtual cables; they
    // send every 100 ms.
    if (parser.isSet(demo))
        rig = std::make_unique<DemoRig>(100);

    // The cables: the kernel's hidraw nodes, then the virtual ones.
    std::vector<std::unique_ptr<Patient>> patients;
    // A node whose ids and name fit no tester kind is skipped. A console name is first narrowed to
    // the bare product string, because kindOf is given that string rather than the full HID name.
    for (const HidrawProbe::Node &node : probe.findAll()) {
        Kind kind;
        if (!TesterCables::kindOf(
                node.vendorId, node.productId,
                namesConsole(node.hidName) ? TesterCables::consoleProduct() : node.hidName, &kind))
            continue;
        auto p = std::make_unique<Patient>();
        p->kind = kind;
        p->path = node.devicePath.toUtf8();
        p->description = describe(node.vendorId, node.productId, node.hidName, node.serial);
        p->present = node.present;
        // Only the reason canOpen writes is used; its return value is dropped, and an empty reason
        // means the cable can be opened.
        if (!node.present)
            p->unreadable = QStringLiteral("%1 does not exist").arg(node.devicePath);
        else
            (void)TesterCables::canOpen(p->path, &p->unreadable);
        p->rule = TesterCables::installedRule(kind, ruleFolders);
        patients.push_back(std::move(p));
    }
    // Real cables are taken only from the hidraw nodes, so each one is listed once. Virtual cables
    // get no rule lookup, since none is needed.
    for (const TesterCables::Cable &cable : TesterCables::find()) {
        if (!cable.path.startsWith(HidLayer::virtualPathPrefix()))
            continue; // real cables come from the nodes above
        auto p = std::make_unique<Patient>();
        p->kind = cable.kind;
        p->path = cable.path;
        p->description =
            describe(cable.vendorId, cable.productId, cable.product, cable.serialNumber);
        p->isVirtual = true;
        (void)TesterCables::canOpen(p->path, &p->unreadable);
        patients.push_back(std::move(p));
    }

    // Read every cable that opens, all at once, through the recordings' own decoding.
    for (auto &p : patients) {
        // Cables are not read at all with --seconds 0 or when they cannot be opened.
        if (readSeconds <= 0 || !p->unreadable.isEmpty())
            continue;
        p->reader = std::make_unique<HidReportReader>();
        if (!p->reader->open(p->path)) {
            p->openError = p->reader->errorString();
            p->reader.reset();
            continue;
        }
        Recording::Options none;
        // A refused serial set-up is recorded as an open error, but the reader is still started.
        if (p->kind == Kind::Console) {
            p->counter = std::make_unique<ConsoleRecorder>(none, nullptr);
            if (!p->reader->sendFeature(ConsoleRecorder::lineSettings()))
                p->openError = QStringLiteral("the serial line settings were refused: ") +
                               p->reader->errorString();
        } else {
            p->counter = std::make_unique<Recorder>(none, nullptr);
        }
        Recording *counter = p->counter.get();
        Patient *patient = p.get();
        // Each patient sits in its own heap block, so `patient` stays valid while the vector
        // grows; the lost handler runs in the counter's context.
        QObject::connect(p->reader.get(), &HidReportReader::report, counter,
                         &Recording::feedReport);
        QObject::connect(p->reader.get(), &HidReportReader::lost, counter,
                         [patient](const QString &why) { patient->lostError = why; });
        p->reader->start();
    }
    // Any cable with a reader left means there is something to wait for.
    bool reading = false;
    for (const auto &p : patients)
        reading = reading || p->reader;
    if (reading) {
        QEventLoop loop;
        // A single wait serves every reader at once, so 3 seconds give a 3000 ms loop however many
        // cables there are.
        QTimer::singleShot(qRound64(readSeconds * 1000), &loop, &QEventLoop::quit);
        loop.exec();
        // The readers are closed first, then pending events are processed so reports already
        // queued still reach the counters before they are counted.
        for (auto &p : patients) {
            if (p->reader)
                p->reader->close();
        }
        // Reports the readers handed over before they stopped.
        QCoreApplication::processEvents();
    }

    QTextStream out(stdout);
    QStringList verdicts;
    // Every verdict starts with the cable's path.
    auto problem = [&verdicts](const Patient &p, const QString &text) {
        verdicts << QStringLiteral("%1: %2").arg(QString::fromUtf8(p.path), text);
    };
    for (const auto &p : patients) {
        const Kind kind = p->kind;
        out << TesterCables::info(kind).name << " cable " << QString::fromUtf8(p->path) << " ("
            << p->description << ")\n";
        out << "  open: "
            << (p->unreadable.isEmpty() ? QStringLiteral("yes")
                                        : QStringLiteral("no (%1)").arg(p->unreadable))
            << '\n';
        if (p->isVirtual)
            out << "  udev rule: none needed (virtual cable)\n";
        else
            out << "  udev rule: "
                << (p->rule.isEmpty()
                        ? QStringLiteral("%1 not installed")
                              .arg(QString::fromLatin1(TesterCables::info(kind).ruleFile))
                        : p->rule)
                << '\n';
        // At most one of these three verdicts is given per cable: a missing node is reported
        // first, then a cable that cannot be opened, then a missing rule, which applies only to
        // real cables.
        if (!p->present) {
            problem(*p, QStringLiteral("the kernel knows the cable but its node does not exist: "
                                       "check that udev runs, then unplug and plug in the cable"));
        } else if (!p->unreadable.isEmpty()) {
            problem(*p, QStringLiteral("cable found but not readable by you (%1): %2")
                            .arg(p->unreadable, TesterCables::ruleFix(kind)));
        } else if (!p->isVirtual && p->rule.isEmpty()) {
            problem(*p, QStringLiteral("the udev rule is not installed, so other users cannot "
                                       "open the cable: %1")
                            .arg(TesterCables::ruleFix(kind)));
        }
        // A cable whose reader failed gets no counts line and no further checks.
        if (!p->openError.isEmpty()) {
            out << "  read: cannot open: " << p->openError << '\n';
            problem(*p, QStringLiteral("cable cannot be opened for reading (%1): unplug it, plug "
                                       "it in again and close other programs that read it")
                            .arg(p->openError));
            continue;
        }
        // A null counter means the cable was not read, because it could not be opened or --seconds
        // was 0.
        if (!p->counter)
            continue;
        const LinkCounts c = p->counter->counts();
        // A counter exists only when readSeconds > 0, so the rate never divides by zero; 30
        // reports in 3.0 s print "10.0/s".
        out << "  read " << QString::number(readSeconds, 'f', 1) << " s: " << c.reports
            << " reports (" << QString::number(c.reports / readSeconds, 'f', 1) << "/s), "
            << c.serialBytes << " serial bytes, " << c.frames << " frames, " << c.checksumErrors
            << " checksum errors, " << c.resyncs << " resyncs, " << c.readings << " readings\n";
        // Only the first fitting cause is named: a lost cable, then silence, then bytes that never
        // form a frame or fail a checksum.
        if (!p->lostError.isEmpty())
            problem(*p, QStringLiteral("the cable stopped answering while being read (%1): check "
                                       "its USB plug, try another port")
                            .arg(p->lostError));
        else if (c.serialBytes == 0)
            problem(*p, QStringLiteral("cable open but the tester sends nothing: switch it on / "
                                       "press its send key, and check the cable's plug on the "
                                       "tester"));
        else if (c.frames == 0 && c.checksumErrors == 0)
            problem(*p, QStringLiteral("bytes arrive but no frame: check that this is the %1 "
                                       "tester's cable (irlog record --tester %2)")
                            .arg(QString::fromLatin1(TesterCables::info(kind).name),
                                 QString::fromLatin1(TesterCables::info(kind).name)));
        // A console reading may join a burst half-way; that first burst fails its check.
        const qint64 tolerated = kind == Kind::Console ? 1 : 0;
        // One failed console burst is tolerated and none on a meter; 2 errors beside 10 good
        // frames report "2 of 12".
        if (c.checksumErrors > tolerated)
            problem(*p, QStringLiteral("frames fail their checksum (%1 of %2): the serial line "
                                       "is disturbed; check the plug on the tester, keep the "
                                       "cable away from motor leads and inverters, try another "
                                       "USB port")
                            .arg(c.checksumErrors)
                            .arg(c.checksumErrors + c.frames));
    }
    // With no cable at all, the probe explains why the meter's ids were not found.
    if (patients.empty()) {
        out << "no tester cable found\n";
        for (const QString &line :
             probe.explainMissing(TesterCables::MeterVendorId, TesterCables::MeterProductId))
            out << "  " << line << '\n';
        verdicts << QStringLiteral("no tester cable found: plug in the meter cable (USB "
                                   "1a86:e429) or the console cable (\"%1\"); if it is plugged "
                                   "in, 'dmesg' shows whether the kernel saw it")
                        .arg(TesterCables::consoleProduct());
    }
    for (const QString &verdict : qAsConst(verdicts))
        out << "verdict: " << verdict << '\n';
    if (verdicts.isEmpty())
        out << "verdict: no problems found\n";
    out.flush();
    // Any verdict gives exit status 1, which stays distinct from UsageError's 2.
    return verdicts.isEmpty() ? 0 : 1;
}

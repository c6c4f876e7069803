// irlog: the testers' readings without a window, for benches, rigs and scripts.

#include "hiddevice.h"
#include "hidlayer.h"
#include "hidrawprobe.h"
#include "recorder.h"
#include "signalnotifier.h"
#include "virtualhidbus.h"
#include "virtualmetercable.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTextStream>

#include <cstdio>

namespace {

constexpr ushort CableVendorId = 0x1A86;
constexpr ushort CableProductId = 0xE429;
// Exit status of a command line that cannot be carried out.
constexpr int UsageError = 2;

int usageError(const QString &message)
{
    QTextStream(stderr) << "irlog: " << message << "\nTry 'irlog --help'.\n";
    return UsageError;
}

const char *const Summary =
    "Reads insulation-resistance testers without a window.\n"
    "\n"
    "Commands:\n"
    "  list      list the tester cables plugged in\n"
    "  record    write each reading as it is decoded, as CSV or JSON Lines\n"
    "\n"
    "'irlog <command> --help' describes a command.";

int runList(QCommandLineParser &parser, const QStringList &args)
{
    const QCommandLineOption demo(QStringLiteral("demo"),
                                  QStringLiteral("Plug in the virtual tester's cable first."));
    parser.addOption(demo);
    parser.process(args);
    if (parser.positionalArguments().size() > 1)
        return usageError(QStringLiteral("list takes no arguments"));

    std::shared_ptr<VirtualMeterCable> cable;
    if (parser.isSet(demo))
        cable = VirtualMeterCable::plugIn(QStringLiteral("DEMO"));
    const QList<HIDDevInfo> devices = HIDDevice::enumerate(CableVendorId, CableProductId);
    QTextStream out(stdout);
    for (const HIDDevInfo &info : devices) {
        QString access = QStringLiteral("yes");
        HidHandle *handle = HidLayer::openPath(info.path.toUtf8());
        if (handle)
            HidLayer::close(handle);
        else
            access = QStringLiteral("no: ") + HidLayer::error(nullptr);
        out << info.path << '\t' << info.product << '\t' << info.serialNumber << '\t'
            << QStringLiteral("meter") << '\t' << QStringLiteral("readable: ") << access << '\n';
    }
    out.flush();
    if (devices.isEmpty()) {
        QTextStream err(stderr);
        err << "irlog: no meter cable (USB 1a86:e429) found\n";
        for (const QString &line : HidrawProbe().explainMissing(CableVendorId, CableProductId))
            err << "irlog: " << line << '\n';
    }
    if (cable)
        VirtualHidBus::instance().detach(cable->path());
    return 0;
}

int runRecord(QCoreApplication &app, QCommandLineParser &parser, const QStringList &args)
{
    const QCommandLineOption demo(QStringLiteral("demo"),
                                  QStringLiteral("Record the virtual tester."));
    const QCommandLineOption tester(QStringLiteral("tester"),
                                    QStringLiteral("Kind of tester: meter."),
                                    QStringLiteral("meter|console"), QStringLiteral("meter"));
    const QCommandLineOption device(QStringLiteral("device"),
                                    QStringLiteral("Open this cable (see 'irlog list')."),
                                    QStringLiteral("PATH"));
    const QCommandLineOption count(QStringLiteral("count"),
                                   QStringLiteral("Stop after N readings."), QStringLiteral("N"));
    const QCommandLineOption duration(QStringLiteral("duration"),
                                      QStringLiteral("Stop after S seconds."), QStringLiteral("S"));
    const QCommandLineOption format(QStringLiteral("format"),
                                    QStringLiteral("Output format: csv (default) or jsonl."),
                                    QStringLiteral("csv|jsonl"), QStringLiteral("csv"));
    const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")},
                                    QStringLiteral("Write to FILE instead of standard output."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption interval(
        QStringLiteral("demo-interval"),
        QStringLiteral("Milliseconds between two readings of the virtual tester (default 100)."),
        QStringLiteral("MS"), QStringLiteral("100"));
    parser.addOptions({demo, tester, device, count, duration, format, output, interval});
    parser.process(args);
    if (parser.positionalArguments().size() > 1)
        return usageError(QStringLiteral("record takes no arguments"));

    Recorder::Options options;
    options.demo = parser.isSet(demo);
    options.device = parser.value(device);
    if (parser.value(tester) == QLatin1String("console"))
        return usageError(QStringLiteral("--tester console is not supported yet"));
    if (parser.value(tester) != QLatin1String("meter"))
        return usageError(QStringLiteral("unknown tester '%1'").arg(parser.value(tester)));
    if (options.demo && !options.device.isEmpty())
        return usageError(QStringLiteral("--demo and --device exclude each other"));
    bool ok = true;
    if (parser.isSet(count)) {
        options.count = parser.value(count).toLongLong(&ok);
        if (!ok || options.count <= 0)
            return usageError(QStringLiteral("--count needs a positive whole number"));
    }
    if (parser.isSet(duration)) {
        options.duration = parser.value(duration).toDouble(&ok);
        if (!ok || !(options.duration > 0) || options.duration > 1e9)
            return usageError(QStringLiteral("--duration needs a positive number of seconds"));
    }
    options.demoIntervalMs = parser.value(interval).toInt(&ok);
    if (!ok || options.demoIntervalMs < 1 || options.demoIntervalMs > 60000)
        return usageError(QStringLiteral("--demo-interval needs 1 to 60000 milliseconds"));
    ReadingWriter::Format fmt;
    if (parser.value(format) == QLatin1String("csv"))
        fmt = ReadingWriter::Format::Csv;
    else if (parser.value(format) == QLatin1String("jsonl"))
        fmt = ReadingWriter::Format::Jsonl;
    else
        return usageError(QStringLiteral("unknown format '%1'").arg(parser.value(format)));

    ReadingWriter writer(fmt);
    SignalNotifier terminations;
    Recorder recorder(options, &writer);
    QObject::connect(&terminations, &SignalNotifier::terminationRequested, &recorder,
                     [&recorder] { recorder.finish(0); });
    QObject::connect(&recorder, &Recorder::finished, &app, &QCoreApplication::exit,
                     Qt::QueuedConnection);
    // The cable first: an existing output file is not emptied for a cable
    // that cannot be opened. Nothing is read before the event loop runs.
    if (!recorder.start())
        return 1;
    if (!writer.open(parser.value(output))) {
        QTextStream(stderr) << "irlog: " << writer.errorString() << '\n';
        return 1;
    }
    return app.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("irlog"));
    QCoreApplication::setApplicationVersion(QStringLiteral(IRLOG_VERSION));
    // Standard error carries irlog's own messages; the link's traces only
    // when QT_LOGGING_RULES asks for them.
    QLoggingCategory::setFilterRules(QStringLiteral("irm.*.debug=false\nirm.*.info=false"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(Summary));
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("list or record"),
                                 QStringLiteral("<command> [options]"));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();

    // First pass: only the command; each command then adds its own options.
    const QStringList args = QCoreApplication::arguments();
    (void)parser.parse(args);
    const QStringList positional = parser.positionalArguments();
    const QString command = positional.value(0);
    if (command.isEmpty()) {
        if (parser.isSet(version))
            parser.showVersion();
        if (parser.isSet(help))
            parser.showHelp(0);
        return usageError(QStringLiteral("a command is needed: list or record"));
    }

    parser.clearPositionalArguments();
    parser.addPositionalArgument(command, QString(), command);
    if (command == QLatin1String("list"))
        return runList(parser, args);
    if (command == QLatin1String("record"))
        return runRecord(app, parser, args);
    return usageError(QStringLiteral("unknown command '%1'").arg(command));
}

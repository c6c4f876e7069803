// irlog record: readings of a cable (or the virtual tester) as CSV or JSON Lines.

#include "commands.h"
#include "recorder.h"
#include "signalnotifier.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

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
    const QCommandLineOption journal(
        QStringLiteral("journal"),
        QStringLiteral("Also keep the readings in the session journal that irmeter uses."));
    parser.addOptions({demo, tester, device, count, duration, format, output, interval, journal});
    parser.process(args);
    if (parser.positionalArguments().size() > 1)
        return usageError(QStringLiteral("record takes no arguments"));

    Recorder::Options options;
    options.demo = parser.isSet(demo);
    options.device = parser.value(device);
    options.journal = parser.isSet(journal);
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

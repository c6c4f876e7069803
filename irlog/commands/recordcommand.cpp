// irlog record: readings of a cable (or the virtual tester) as CSV or JSON Lines.

#include "commands.h"
#include "consolerecorder.h"
#include "readingwriter.h"
#include "recorder.h"
#include "recordpublishing.h"
#include "signalnotifier.h"
#include "statusline.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <memory>

// Turns the record options into Recorder::Options, checking each and returning a usage error at
// the first bad one. It then builds a ReadingWriter and either a meter Recorder or a
// ConsoleRecorder behind the Recording interface. A termination signal finishes the recording with
// 0, and the recording's finished signal queues RecordPublishing::end. Its ended signal then
// queues the application's exit. The recording and publishing start before the output file is
// opened, and readings flow only once app.exec runs the event loop.
int runRecord(QCoreApplication &app, QCommandLineParser &parser, const QStringList &args)
{
    const QCommandLineOption demo(QStringLiteral("demo"),
                                  QStringLiteral("Record the virtual tester."));
    const QCommandLineOption tester(QStringLiteral("tester"),
                                    QStringLiteral("Kind of tester: meter (default) or console."),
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
    const QCommandLineOption capture(
        QStringLiteral("capture"),
        QStringLiteral("Also write every input report of the cable to FILE, a USB capture (pcap) "
                       "that Wireshark opens and 'irlog replay' decodes."),
        QStringLiteral("FILE"));
    const QCommandLineOption journal(
        QStringLiteral("journal"),
        QStringLiteral("Also keep the readings in the session journal that irmeter uses."));
    QCommandLineOption unplug(
        QStringLiteral("demo-unplug-after"),
        QStringLiteral("Pull the virtual tester's cable after N steps (tries the lost-cable end)."),
        QStringLiteral("N"), QStringLiteral("0"));
    // Hidden from help, it defaults to "0"; only a negative or non-numeric value is rejected
    // below.
    unplug.setFlags(QCommandLineOption::HiddenFromHelp);
    const QCommandLineOption noStatus(
        QStringLiteral("no-status"),
        QStringLiteral("No status line on standard error, even on a terminal."));
    parser.addOptions({demo, tester, device, count, duration, format, output, interval, unplug,
                       noStatus, capture, journal});
    // RecordPublishing adds its own options before process, so they are parsed with the rest and
    // checked later by configure.
    RecordPublishing publishing;
    publishing.addOptions(parser);
    parser.process(args);
    if (parser.positionalArguments().size() > 1)
        return usageError(QStringLiteral("record takes no arguments"));

    Recorder::Options options;
    options.demo = parser.isSet(demo);
    options.device = parser.value(device);
    options.journal = parser.isSet(journal);
    options.capture = parser.value(capture);
    // Catches the option given with empty text, such as "--capture=", which isSet reports but
    // which leaves no file name.
    if (parser.isSet(capture) && options.capture.isEmpty())
        return usageError(QStringLiteral("--capture needs a file name"));
    // Only "meter" (the default) and "console" are accepted; "console" selects ConsoleRecorder and
    // its field list below.
    const bool console = parser.value(tester) == QLatin1String("console");
    if (!console && parser.value(tester) != QLatin1String("meter"))
        return usageError(QStringLiteral("unknown tester '%1'").arg(parser.value(tester)));
    if (options.demo && !options.device.isEmpty())
        return usageError(QStringLiteral("--demo and --device exclude each other"));
    // The journal option is refused for the console tester, so only the meter's Recorder ever gets
    // journal set.
    if (console && options.journal)
        return usageError(QStringLiteral("--journal keeps the meter's readings; irconsole "
                                         "journals the console tester's"));
    bool ok = true;
    if (parser.isSet(count)) {
        // A value that is not a whole number, such as "2.5", fails toLongLong; zero and negative
        // counts are refused too.
        options.count = parser.value(count).toLongLong(&ok);
        if (!ok || options.count <= 0)
            return usageError(QStringLiteral("--count needs a positive whole number"));
    }
    if (parser.isSet(duration)) {
        options.duration = parser.value(duration).toDouble(&ok);
        // Written as !(duration > 0) so that a NaN, for which every comparison is false, is
        // refused as well; an infinite value fails the 1e9 bound.
        if (!ok || !(options.duration > 0) || options.duration > 1e9)
            return usageError(QStringLiteral("--duration needs a positive number of seconds"));
    }
    // Parsed even without --demo, from the default "100" when not given, so a bad value is refused
    // in any mode.
    options.demoIntervalMs = parser.value(interval).toInt(&ok);
    if (!ok || options.demoIntervalMs < 1 || options.demoIntervalMs > 60000)
        return usageError(QStringLiteral("--demo-interval needs 1 to 60000 milliseconds"));
    options.demoUnplugAfter = parser.value(unplug).toInt(&ok);
    if (!ok || options.demoUnplugAfter < 0)
        return usageError(QStringLiteral("--demo-unplug-after needs a whole number of steps"));
    const QString outputPath = parser.value(output);
    // The status line needs both the absence of --no-status and StatusLine::shouldShow, which is
    // told whether readings go to standard output (an empty path or "-").
    options.status =
        !parser.isSet(noStatus) &&
        StatusLine::shouldShow(outputPath.isEmpty() || outputPath == QLatin1String("-"));
    ReadingWriter::Format fmt;
    if (!ReadingWriter::formatNamed(parser.value(format), &fmt))
        return usageError(QStringLiteral("unknown format '%1'").arg(parser.value(format)));
    QString why;
    if (!publishing.configure(parser, &why))
        return usageError(why);

    std::unique_ptr<ReadingWriter> writer;
    std::unique_ptr<Recording> recording;
    if (console) {
        // Console readings use the console recorder's full field list; the meter writer takes only
        // the format.
        writer.reset(new ReadingWriter(fmt, ConsoleRecorder::allFields(), QStringList()));
        recording.reset(new ConsoleRecorder(options, writer.get()));
    } else {
        writer.reset(new ReadingWriter(fmt));
        recording.reset(new Recorder(options, writer.get()));
    }
    // The raw pointer is safe to capture only because recording lives until this function returns,
    // after app.exec.
    Recording *recorder = recording.get();
    SignalNotifier terminations;
    // The recorder is the connection's context object, so the lambda is dropped if the recorder is
    // destroyed first.
    QObject::connect(&terminations, &SignalNotifier::terminationRequested, recorder,
                     [recorder] { recorder->finish(0); });
    // The end of a recording may first send what is queued for the broker.
    QObject::connect(recorder, &Recording::finished, &publishing, &RecordPublishing::end,
                     Qt::QueuedConnection);
    // Queued, so the application leaves the event loop only after the slot that emitted ended has
    // returned.
    QObject::connect(&publishing, &RecordPublishing::ended, &app, &QCoreApplication::exit,
                     Qt::QueuedConnection);
    // The cable first: an existing output file is not emptied for a cable
    // that cannot be opened. Nothing is read before the event loop runs.
    if (!recorder->start() || !publishing.start(recorder))
        return 1;
    // An empty path here means standard output, per the option's help; a failed open ends with
    // status 1 and the writer's message.
    if (!writer->open(outputPath)) {
        QTextStream(stderr) << "irlog: " << writer->errorString() << '\n';
        return 1;
    }
    // The exit code is the value passed to exit by ended.
    return app.exec();
}

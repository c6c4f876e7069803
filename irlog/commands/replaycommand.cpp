// irlog replay: the readings of a USB capture, decoded as if the cable were attached.

#include "commands.h"
#include "readingwriter.h"
#include "replayer.h"
#include "signalnotifier.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <unistd.h>

// Decodes one capture file through a Replayer into a ReadingWriter, in CSV or JSON Lines, at the
// pace options.speed sets. The Replayer's finished signal queues the application's exit, and a
// termination signal finishes the replay with 0. The replayer starts before the output file opens,
// and decoding runs in the event loop that app.exec starts.
int runReplay(QCoreApplication &app, QCommandLineParser &parser, const QStringList &args)
{
    const QCommandLineOption format(QStringLiteral("format"),
                                    QStringLiteral("Output format: csv (default) or jsonl."),
                                    QStringLiteral("csv|jsonl"), QStringLiteral("csv"));
    const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")},
                                    QStringLiteral("Write to FILE instead of standard output."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption realtime(QStringLiteral("realtime"),
                                      QStringLiteral("Decode at the recorded speed."));
    const QCommandLineOption speed(
        QStringLiteral("speed"),
        QStringLiteral("Decode at N times the recorded speed (0.01 to 1000)."),
        QStringLiteral("N"));
    const QCommandLineOption noProgress(QStringLiteral("no-progress"),
                                        QStringLiteral("No progress line on a terminal."));
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("A USB capture: pcap or pcapng, Linux usbmon or "
                                                "USBPcap, as 'record --capture' or Wireshark "
                                                "writes it."));
    parser.addOptions({format, output, realtime, speed, noProgress});
    parser.process(args);
    const QStringList positional = parser.positionalArguments();
    // The command word is the first positional argument, so exactly two means one capture file.
    if (positional.size() != 2)
        return usageError(QStringLiteral("replay takes one capture file"));

    Replayer::Options options;
    options.capture = positional.at(1);
    // --realtime sets the speed to 1.0, but a --speed given as well overrides it because it is
    // read afterwards; with neither, the Options default stands.
    if (parser.isSet(realtime))
        options.speed = 1.0;
    if (parser.isSet(speed)) {
        bool ok = false;
        options.speed = parser.value(speed).toDouble(&ok);
        // The negated range test also refuses NaN; 0.005 or 2000, for example, are out of range.
        if (!ok || !(options.speed >= 0.01 && options.speed <= 1000))
            return usageError(QStringLiteral("--speed needs a number from 0.01 to 1000"));
    }
    // The progress line appears only when standard error is a terminal and --no-progress is
    // absent.
    options.progress = !parser.isSet(noProgress) && isatty(STDERR_FILENO);
    ReadingWriter::Format fmt;
    if (!ReadingWriter::formatNamed(parser.value(format), &fmt))
        return usageError(QStringLiteral("unknown format '%1'").arg(parser.value(format)));

    ReadingWriter writer(fmt);
    SignalNotifier terminations;
    // Declared after the writer, so it is destroyed before the writer whose address it holds.
    Replayer replayer(options, &writer);
    QObject::connect(&terminations, &SignalNotifier::terminationRequested, &replayer,
                     [&replayer] { replayer.finish(0); });
    QObject::connect(&replayer, &Replayer::finished, &app, &QCoreApplication::exit,
                     Qt::QueuedConnection);
    // The capture first: an existing output file is not emptied for a
    // capture that cannot be read.
    if (!replayer.start())
        return 1;
    // An empty value writes to standard output, per the option's help text.
    if (!writer.open(parser.value(output))) {
        QTextStream(stderr) << "irlog: " << writer.errorString() << '\n';
        return 1;
    }
    return app.exec();
}

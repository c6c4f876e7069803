// irlog: the testers' readings without a window, for benches, rigs and scripts.

#include "commands.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTextStream>

#include <functional>

namespace {

const char *const Summary =
    "Reads insulation-resistance testers without a window.\n"
    "\n"
    "Commands:\n"
    "  list      list the tester cables plugged in\n"
    "  record    write each reading as it is decoded, as CSV or JSON Lines\n"
    "  replay    decode a USB capture as if the cable were attached\n"
    "  doctor    check each tester cable, read it a few seconds and say what is wrong\n"
    "\n"
    "'irlog <command> --help' describes a command.";

using Command = std::function<int(QCoreApplication &, QCommandLineParser &, const QStringList &)>;

// The commands by name: one line each.
const QList<QPair<QString, Command>> &commandTable()
{
    static const QList<QPair<QString, Command>> table = {
        {QStringLiteral("list"), runList},
        {QStringLiteral("record"), runRecord},
        {QStringLiteral("replay"), runReplay},
        {QStringLiteral("doctor"), runDoctor},
    };
    return table;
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
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QStringLiteral("list, record, replay or doctor"),
                                 QStringLiteral("<command> [options]"));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();

    // First pass: only the command; each command then adds its own options.
    const QStringList args = QCoreApplication::arguments();
    const bool parsed = parser.parse(args);
    const QStringList positional = parser.positionalArguments();
    const QString command = positional.value(0);
    if (command.isEmpty()) {
        if (parser.isSet(version))
            parser.showVersion();
        if (parser.isSet(help))
            parser.showHelp(0);
        if (!parsed)
            return usageError(parser.errorText());
        return usageError(QStringLiteral("a command is needed: list, record, replay or doctor"));
    }

    parser.clearPositionalArguments();
    parser.addPositionalArgument(command, QString(), command);
    for (const auto &entry : commandTable()) {
        if (entry.first == command)
            return entry.second(app, parser, args);
    }
    return usageError(QStringLiteral("unknown command '%1'").arg(command));
}

// irlog: the testers' readings without a window, for benches, rigs and scripts.

#include "commands.h"
#include "localtimezone.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTextStream>

#include <functional>
#include <memory>

namespace {

const char *const Summary =
    "Reads insulation-resistance testers without a window.\n"
    "\n"
    "Commands:\n"
    "  list      list the tester cables plugged in\n"
    "  record    write each reading as it is decoded, as CSV or JSON Lines\n"
    "  replay    decode a USB capture as if the cable were attached\n"
    "  doctor    check each tester cable, read it a few seconds and say what is wrong\n"
    "  report    the insulation tests of a capture or a journal session as a PDF report\n"
    "\n"
    "'irlog <command> --help' describes a command.";

using Command = std::function<int(QCoreApplication &, QCommandLineParser &, const QStringList &)>;

// The commands by name: one line each.
const QList<QPair<QString, Command>> &commandTable()
{
    static const QList<QPair<QString, Command>> table = {
        {QStringLiteral("list"), runList},     {QStringLiteral("record"), runRecord},
        {QStringLiteral("replay"), runReplay}, {QStringLiteral("doctor"), runDoctor},
        {QStringLiteral("report"), runReport},
    };
    return table;
}

// The commands that draw (through widgets) and so need a QApplication.
bool needsWidgets(const char *command)
{
    return qstrcmp(command, "report") == 0;
}

// The command is the first argument that is not an option.
const char *commandArgument(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] != '-')
            return argv[i];
    }
    return "";
}

} // namespace

int main(int argc, char *argv[])
{
    LocalTimeZone::pinSystemZone();
    std::unique_ptr<QCoreApplication> application;
    // The QApplication gets only the program's name: it would take options
    // such as --session (X11 session management) out of the command line.
    int widgetArgc = 1;
    QStringList widgetArgs;
    if (needsWidgets(commandArgument(argc, argv))) {
        for (int i = 0; i < argc; ++i)
            widgetArgs << QString::fromLocal8Bit(argv[i]);
        // Without a display the widgets draw off screen; they are never shown.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
            qEnvironmentVariableIsEmpty("DISPLAY") &&
            qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        application = std::make_unique<QApplication>(widgetArgc, argv);
    } else {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication &app = *application;
    QCoreApplication::setApplicationName(QStringLiteral("irlog"));
    QCoreApplication::setApplicationVersion(QStringLiteral(IRLOG_VERSION));
    // Standard error carries irlog's own messages; the link's traces only
    // when QT_LOGGING_RULES asks for them.
    QLoggingCategory::setFilterRules(QStringLiteral("irm.*.debug=false\nirm.*.info=false"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(Summary));
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QStringLiteral("list, record, replay, doctor or report"),
                                 QStringLiteral("<command> [options]"));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();

    // First pass: only the command; each command then adds its own options.
    const QStringList args = widgetArgs.isEmpty() ? QCoreApplication::arguments() : widgetArgs;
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
        return usageError(
            QStringLiteral("a command is needed: list, record, replay, doctor or report"));
    }

    parser.clearPositionalArguments();
    parser.addPositionalArgument(command, QString(), command);
    for (const auto &entry : commandTable()) {
        if (entry.first == command)
            return entry.second(app, parser, args);
    }
    return usageError(QStringLiteral("unknown command '%1'").arg(command));
}

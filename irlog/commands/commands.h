#ifndef COMMANDS_H
#define COMMANDS_H

#include <QString>
#include <QStringList>

class QCommandLineParser;
class QCoreApplication;

// The sub-commands of irlog. Each adds its own options to the parser, which
// already holds --help, --version and the command's name, processes the
// arguments and returns the process exit status. All run on the main thread.

// Exit status of a command line that cannot be carried out.
constexpr int UsageError = 2;

// Prints "irlog: <message>" and the hint to --help; returns UsageError.
int usageError(const QString &message);

int runList(QCoreApplication &, QCommandLineParser &parser, const QStringList &args);
int runRecord(QCoreApplication &app, QCommandLineParser &parser, const QStringList &args);
int runReplay(QCoreApplication &app, QCommandLineParser &parser, const QStringList &args);
int runDoctor(QCoreApplication &app, QCommandLineParser &parser, const QStringList &args);
// Needs a QApplication: the report's plot is a widget.
int runReport(QCoreApplication &app, QCommandLineParser &parser, const QStringList &args);

#endif // COMMANDS_H

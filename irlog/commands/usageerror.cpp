/*
 * Prints `message` and a pointer to the help to standard error, then returns UsageError.
 */
#include "commands.h"

#include <QTextStream>

int usageError(const QString &message)
{
    QTextStream(stderr) << "irlog: " << message << "\nTry 'irlog --help'.\n";
    return UsageError;
}

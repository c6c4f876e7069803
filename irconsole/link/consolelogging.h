#ifndef CONSOLELOGGING_H
#define CONSOLELOGGING_H

// The log category of irconsole, "irm.console": warnings about frames,
// files and the HID link. main() switches debug lines off
// ("irm.*.debug=false"); QT_LOGGING_RULES overrides that.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(irmConsole)

#endif // CONSOLELOGGING_H

/*
 * Defines the irmConsole category that the header declares, named irm.console.
 */
#include "consolelogging.h"

Q_LOGGING_CATEGORY(irmConsole, "irm.console")

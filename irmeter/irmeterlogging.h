#ifndef IRMETERLOGGING_H
#define IRMETERLOGGING_H

// The log categories of irmeter, one per subsystem. main() switches their
// debug lines off ("irm.*.debug=false"); QT_LOGGING_RULES overrides that,
// for example QT_LOGGING_RULES="irm.*.debug=true" shows every frame.
// Warnings stay on.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(irmHid)      // "irm.hid": the HID transport and its reader thread
Q_DECLARE_LOGGING_CATEGORY(irmLink)     // "irm.link": frames and their decoding
Q_DECLARE_LOGGING_CATEGORY(irmExport)   // "irm.export": CSV export
Q_DECLARE_LOGGING_CATEGORY(irmSettings) // "irm.settings": the settings file
Q_DECLARE_LOGGING_CATEGORY(irmUi)       // "irm.ui": the window and the demo

// The rule main() installs before anything is logged.
inline const char *irmDefaultLogRules()
{
    return "irm.*.debug=false";
}

#endif // IRMETERLOGGING_H

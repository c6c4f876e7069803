#ifndef CONSOLEFILENAME_H
#define CONSOLEFILENAME_H

#include <QString>

// The name a file is saved under: the name typed in the save dialog, with
// the file type's suffix added when the typed name has none (what the
// dialog's default suffix does where the platform dialog does not).
// Pure function, any thread.
class ConsoleFileName
{
public:
    // "readings" gives "readings.xls"; "readings.txt", "readings.XML" and ""
    // stay as they are; "readings." gives "readings.xls"; a dot in a folder
    // name does not count.
    static QString withSuffix(const QString &typed, const QString &suffix);
    // The same with the suffix of the file type chosen in the dialog
    // ("XML(*.xml)" gives "xml"), or the fallback when it names none.
    static QString forFilter(const QString &typed, const QString &selectedFilter,
                             const QString &fallback);
};

#endif // CONSOLEFILENAME_H

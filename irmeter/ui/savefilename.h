#ifndef SAVEFILENAME_H
#define SAVEFILENAME_H

#include <QString>

// The name a file is saved under: the name typed in the save dialog, with
// the file type's suffix added when the typed name has none (what the
// dialog's default suffix does where the platform dialog does not).
// Pure function, any thread.
class SaveFileName
{
public:
    // "table" gives "table.csv"; "table.txt", "table.CSV" and "" stay as they
    // are; "table." gives "table.csv"; a dot in a folder name does not count.
    static QString withSuffix(const QString &typed, const QString &suffix);
};

#endif // SAVEFILENAME_H

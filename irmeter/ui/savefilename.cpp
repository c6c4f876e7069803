/*
 * Adds the file type's suffix to a typed save name that has none.
 */
#include "savefilename.h"

#include <QFileInfo>

QString SaveFileName::withSuffix(const QString &typed, const QString &suffix)
{
    if (typed.isEmpty() || suffix.isEmpty())
        return typed;
    // Only the last path part is looked at, so "a.b/table" still gets the suffix, while "dir/" has
    // no file name and is returned as typed.
    const QString file = QFileInfo(typed).fileName();
    if (file.isEmpty())
        return typed; // a folder, left to the writer to refuse
    // "table." with "csv" gives "table.csv" without a second dot.
    if (file.endsWith(QLatin1Char('.')))
        return typed + suffix;
    if (!QFileInfo(file).suffix().isEmpty())
        return typed;
    return typed + QLatin1Char('.') + suffix;
}

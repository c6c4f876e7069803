/*
 * Builds the name a file is saved under: withSuffix adds a suffix only when the last path part
 * lacks one, and forFilter takes that suffix from the filter chosen in the dialog.
 */
#include "consolefilename.h"

#include <QFileInfo>
#include <QRegularExpression>

QString ConsoleFileName::withSuffix(const QString &typed, const QString &suffix)
{
    if (typed.isEmpty() || suffix.isEmpty())
        return typed;
    const QString file = QFileInfo(typed).fileName();
    if (file.isEmpty())
        return typed; // a folder, left to the writer to refuse
    if (file.endsWith(QLatin1Char('.')))
        return typed + suffix;
    if (!QFileInfo(file).suffix().isEmpty())
        return typed;
    return typed + QLatin1Char('.') + suffix;
}

QString ConsoleFileName::forFilter(const QString &typed, const QString &selectedFilter,
                                   const QString &fallback)
{
    // The first "*.ext" wins: "Excel (*.xls *.xlsx)" gives "xls"; "All (*)" matches nothing, so
    // the fallback is used.
    static const QRegularExpression re(QStringLiteral("\\*\\.([A-Za-z0-9]+)"));
    const QRegularExpressionMatch m = re.match(selectedFilter);
    return withSuffix(typed, m.hasMatch() ? m.captured(1) : fallback);
}

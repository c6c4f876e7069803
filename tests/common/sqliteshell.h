#ifndef SQLITESHELL_H
#define SQLITESHELL_H

// Reads a database file with the sqlite3 program, a reader that is not ours,
// so that what a test checks is what any other reader of the file sees.

#include <QProcess>
#include <QString>
#include <QStringList>

class SqliteShell
{
public:
    // The program's output for `sql` on `file`, trimmed; a text starting
    // "sqlite3 failed: " with its error output when it fails or takes longer
    // than `timeoutMs`.
    static QString query(const QString &file, const QString &sql, int timeoutMs = 30000)
    {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), file, sql});
        if (!p.waitForFinished(timeoutMs) || p.exitCode() != 0)
            return QStringLiteral("sqlite3 failed: ") + QString::fromUtf8(p.readAllStandardError());
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
};

#endif // SQLITESHELL_H

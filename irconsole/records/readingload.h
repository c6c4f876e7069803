#ifndef READINGLOAD_H
#define READINGLOAD_H

#include <QString>
#include <QtGlobal>
#include <functional>

// What loading a reading file came to, for the message the user sees.
struct ReadingLoad
{
    enum class Status { Loaded, Failed, Cancelled };

    Status status = Status::Loaded;
    int rows = 0;    // records the load put into the table
    qint64 line = 0; // line of the failure; 0 when it concerns the whole file
    QString cause;   // why the load failed

    bool ok() const { return status == Status::Loaded; }

    static ReadingLoad failed(const QString &cause, qint64 line = 0, int rows = 0)
    {
        ReadingLoad r;
        r.status = Status::Failed;
        r.cause = cause;
        r.line = line;
        r.rows = rows;
        return r;
    }

    // A file over the size the table loads (limit bytes).
    static ReadingLoad tooLarge(qint64 size, qint64 limit)
    {
        return failed(QStringLiteral("the file is too large (%1 MB); the reading table loads "
                                     "files of at most %2 MB")
                          .arg(size / (1024 * 1024))
                          .arg(limit / (1024 * 1024)));
    }
};

// Told now and then during a load how many of the total bytes are done;
// returns false when the user cancels. A call with done == total ends it.
using ReadingLoadProgress = std::function<bool(qint64 done, qint64 total)>;

#endif // READINGLOAD_H

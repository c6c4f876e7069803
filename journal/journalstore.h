#ifndef JOURNALSTORE_H
#define JOURNALSTORE_H

#include "journalsession.h"
#include "outboxmessage.h"
#include "readingfield.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>

class QSqlQuery;

// One connection to a journal file: opening with its checks and repairs,
// the schema and its migrations, and the reads and writes of sessions,
// events and readings. A store is used by the thread that opened it only
// (Qt SQL connections are bound to their thread); the writer thread and the
// GUI thread each have their own. SQLite in WAL mode lets several
// connections and processes read while one writes.
class JournalStore
{
public:
    // The version this build writes; PRAGMA user_version holds the file's.
    static constexpr int SchemaVersion = 2;

    enum class OpenResult {
        Opened,
        Replaced,    // the file was damaged or locked, moved aside, a new one made
        Unavailable, // neither the file nor a new one could be used
    };
    enum class Problem { None, Damaged, Locked, Newer, Unusable, DiskFull, WriteFailed };

    struct OpenOptions
    {
        int busyTimeoutMs = 10000; // wait this long for another writer
        bool check = true;         // run the integrity check
        qint64 maxPageCount = 0;   // limit the file (0: SQLite's own limit)
    };

    JournalStore();
    ~JournalStore();
    JournalStore(const JournalStore &) = delete;
    JournalStore &operator=(const JournalStore &) = delete;

    [[nodiscard]] OpenResult open(const QString &path, const OpenOptions &options);
    void close();
    bool isOpen() const;
    QString path() const { return m_path; }
    // What went wrong at the last open or write, in words and as a kind,
    // and where a damaged file was moved.
    QString lastError() const { return m_error; }
    Problem problem() const { return m_problem; }
    QString movedTo() const { return m_movedTo; }

    // Writes. Each returns false (lastError/problem tell why) and leaves
    // the file as it was.
    [[nodiscard]] bool begin();
    [[nodiscard]] bool commit();
    void rollback();
    // Inside begin/commit: the new session's id, or 0.
    [[nodiscard]] qint64 insertSession(const JournalSession &session);
    [[nodiscard]] bool insertReading(qint64 session, const JournalReading &reading);
    [[nodiscard]] bool insertEvent(qint64 session, const JournalEventRow &event);
    [[nodiscard]] bool endSession(qint64 session, qint64 ended, bool crashed);
    [[nodiscard]] bool deleteSession(qint64 session);
    // The outbox: a message kept until its broker acknowledges it, and its
    // removal then.
    [[nodiscard]] bool keepOutbox(const OutboxMessage &message);
    [[nodiscard]] bool removeOutbox(const QString &run, qint64 sequence);
    // Deletes ended sessions that ended before `endedBefore` (ms since the
    // epoch; 0: none by age), then the oldest ended ones while the readings
    // take more than `maxBytes` (0: no limit). Open and orphaned sessions
    // are never touched. Returns the number deleted, or -1 on a failure.
    qint64 prune(qint64 endedBefore, qint64 maxBytes);
    // Bytes the journal's pages in use take.
    qint64 usedBytes();

    // Reads.
    QList<JournalSession> sessions();
    // Sessions never ended whose program is gone (no living lock).
    QList<JournalSession> orphans();
    QList<JournalEventRow> events(qint64 session);
    // The readings of `session` in the order they were written, handed one
    // by one to `sink`; false when the read failed.
    [[nodiscard]] bool readings(qint64 session,
                                const std::function<void(const JournalReading &)> &sink);
    // Readings of `session` by mode and source: key mode * 2 + stored.
    QList<QPair<int, qint64>> readingCounts(qint64 session);
    // The outbox messages `query` asks for, appended to `out` oldest first;
    // false when the read failed.
    [[nodiscard]] bool outbox(const OutboxQuery &query, QVector<OutboxMessage> *out);

    // The typed fields of a reading as the journal stores them (JSON), and back.
    static QByteArray encodeFields(const QList<ReadingField> &fields);
    static QList<ReadingField> decodeFields(const QByteArray &json);

private:
    bool openFile(const QString &path, const OpenOptions &options);
    bool migrate();
    bool prepareOnce(std::unique_ptr<QSqlQuery> *query, const char *sql, const char *what);
    bool exec(const QString &sql);
    void fail(const QString &what, const class QSqlError &error);
    bool moveAside(const QString &path);

    QString m_connection;
    // The reading insert, prepared once per connection: it runs per reading.
    std::unique_ptr<QSqlQuery> m_insertReading;
    std::unique_ptr<QSqlQuery> m_insertOutbox;
    std::unique_ptr<QSqlQuery> m_deleteOutbox;
    QString m_path;
    QString m_error;
    QString m_movedTo;
    Problem m_problem = Problem::None;
};

Q_DECLARE_METATYPE(JournalStore::Problem)

#endif // JOURNALSTORE_H

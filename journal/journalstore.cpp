#include "journalstore.h"

#include "journalevent.h"
#include "journallogging.h"
#include "sessionlock.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

namespace {

// SQLite's primary result codes that the journal tells apart.
constexpr int SqliteBusy = 5;
// Primary codes only: sqliteCode() masks off the extended bits before they are compared with
// these.
constexpr int SqliteLocked = 6;
constexpr int SqliteCorrupt = 11;
constexpr int SqliteFull = 13;
constexpr int SqliteNotADb = 26;

// The schema, one step per version. A file of version n gets the steps
// n+1 ... SchemaVersion, each in its own transaction with its version.
// Times are milliseconds since the epoch (UTC); a reading's fields are a
// JSON object: a quantity as [number or null, unit, shown text], a plain
// field as its value.
const char *const kVersion1[] = {
    "CREATE TABLE sessions(id INTEGER PRIMARY KEY, program TEXT NOT NULL, model TEXT,"
    " version TEXT, cable_path TEXT, cable_serial TEXT, started INTEGER NOT NULL,"
    " ended INTEGER, crashed INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE events(id INTEGER PRIMARY KEY,"
    " session INTEGER NOT NULL REFERENCES sessions(id) ON DELETE CASCADE,"
    " time INTEGER NOT NULL, kind TEXT NOT NULL, detail TEXT)",
    "CREATE TABLE readings(id INTEGER PRIMARY KEY,"
    " session INTEGER NOT NULL REFERENCES sessions(id) ON DELETE CASCADE,"
    " time INTEGER NOT NULL, utc_offset INTEGER NOT NULL, mode INTEGER NOT NULL,"
    " stored INTEGER NOT NULL, recorded INTEGER NOT NULL, fields TEXT NOT NULL)",
    "CREATE INDEX readings_session ON readings(session, id)",
    "CREATE INDEX events_session ON events(session, id)",
    nullptr,
};

// The outbox: messages a publisher keeps until its broker acknowledges them.
// `run` and `sequence` name a message; `target` is where it goes (the broker,
// topic prefix and tester), so that a later run to the same place sends
// what an earlier one left.
const char *const kVersion2[] = {
    "CREATE TABLE outbox(id INTEGER PRIMARY KEY, target TEXT NOT NULL, run TEXT NOT NULL,"
    " sequence INTEGER NOT NULL, payload BLOB NOT NULL)",
    "CREATE INDEX outbox_run ON outbox(run, sequence)",
    "CREATE INDEX outbox_target ON outbox(target, id)",
    nullptr,
};

// One schema step: the version it brings the file to and its statements, ended by a null pointer.
struct Migration
{
    int version;
    const char *const *statements;
};

// Kept in ascending version order: migrate() walks the array in order and commits each step with
// its own version, so a file at version 0 gets step 1 committed before step 2 starts.
const Migration kMigrations[] = {
    {1, kVersion1},
    {2, kVersion2},
};

// Qt reports SQLite's extended result code as text; the low byte is the primary code, so 517 (5 +
// 2 * 256) gives 517 & 0xff = 5, busy. A code that is not a number gives -1, which fail() treats
// as a failed write.
int sqliteCode(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? (code & 0xff) : -1;
}

// Qt keys connections by name, and one store per thread needs one connection each; the atomic
// counter gives "irm-journal-0", "irm-journal-1", ... even when stores are made on different
// threads at once.
QString newConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("irm-journal-%1").arg(counter.fetchAndAddRelaxed(1));
}

} // namespace

// The name stays with the store for its life, so a close and reopen reuse it.
JournalStore::JournalStore() : m_connection(newConnectionName()) {}

JournalStore::~JournalStore()
{
    close();
}

// contains() is asked first, so a store never opened, or already closed, answers false without
// asking for a connection by a name Qt does not know.
bool JournalStore::isOpen() const
{
    return QSqlDatabase::contains(m_connection) &&
           QSqlDatabase::database(m_connection, false).isOpen();
}

// The kept queries are dropped first because they hold the connection; the scoped handle is
// released before removeDatabase() so that no QSqlDatabase copy is still alive when the name is
// removed.
void JournalStore::close()
{
    m_insertReading.reset();
    m_insertOutbox.reset();
    m_deleteOutbox.reset();
    if (!QSqlDatabase::contains(m_connection))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

// Keeps the last failure only: a later failure overwrites both the text and the kind. Codes other
// than full, busy, locked, corrupt and not-a-database all become WriteFailed.
void JournalStore::fail(const QString &what, const QSqlError &error)
{
    const int code = sqliteCode(error);
    m_error = QStringLiteral("%1: %2").arg(what, error.text());
    if (code == SqliteFull)
        m_problem = Problem::DiskFull;
    else if (code == SqliteBusy || code == SqliteLocked)
        m_problem = Problem::Locked;
    else if (code == SqliteCorrupt || code == SqliteNotADb)
        m_problem = Problem::Damaged;
    else
        m_problem = Problem::WriteFailed;
}

// The first two words of the SQL name the step in the error, for example "CREATE TABLE" or "BEGIN
// IMMEDIATE".
bool JournalStore::exec(const QString &sql)
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    if (query.exec(sql))
        return true;
    fail(sql.section(QLatin1Char(' '), 0, 1), query.lastError());
    return false;
}

// Each open starts from a clear problem, error and moved-to path, so they describe this open only.
JournalStore::OpenResult JournalStore::open(const QString &path, const OpenOptions &options)
{
    m_problem = Problem::None;
    m_error.clear();
    m_movedTo.clear();
    if (openFile(path, options))
        return OpenResult::Opened;
    // A file written by a newer program is left as it is: it is not damaged.
    if (m_problem == Problem::Newer || !QFileInfo::exists(path))
        return OpenResult::Unavailable;
    // Only a lock is reported as such; any other failure on an existing file, including an open
    // error turned Unusable, is reported as Damaged once the file has been moved aside.
    const Problem first = m_problem == Problem::Locked ? Problem::Locked : Problem::Damaged;
    const QString firstError = m_error;
    // The failed connection must be gone before the file is renamed and a new one is opened under
    // the same connection name.
    close();
    if (!moveAside(path))
        return OpenResult::Unavailable;
    qCWarning(irmJournal).noquote()
        << "journal" << path << "could not be used (" << firstError << "); moved to" << m_movedTo;
    if (!openFile(path, options))
        return OpenResult::Unavailable;
    // openFile() on the new file leaves its own state; the first problem and error are put back so
    // the caller reports why the old file was moved, with movedTo() saying where.
    m_problem = first;
    m_error = firstError;
    return OpenResult::Replaced;
}

// Closing first drops any earlier connection under this store's name, so addDatabase() below gets
// a fresh one; mkpath creates a missing folder so a first run can make the file.
bool JournalStore::openFile(const QString &path, const OpenOptions &options)
{
    close();
    m_path = path;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(path);
    // The busy timeout makes SQLite wait for another connection's write lock instead of failing at
    // once with busy.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(options.busyTimeoutMs));
    if (!db.open()) {
        fail(QStringLiteral("open"), db.lastError());
        // Failures at open that fail() cannot name more closely mean the file cannot be used at
        // all, not that a write went wrong.
        if (m_problem == Problem::WriteFailed)
            m_problem = Problem::Unusable;
        return false;
    }
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !query.next()) {
        fail(QStringLiteral("journal_mode"), query.lastError());
        return false;
    }
    if (query.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0) {
        m_error = QStringLiteral("journal_mode: WAL refused");
        m_problem = Problem::Unusable;
        return false;
    }
    // foreign_keys is per connection and off by default in SQLite; without it the ON DELETE
    // CASCADE in the schema would leave a deleted session's readings and events behind.
    if (!exec(QStringLiteral("PRAGMA foreign_keys=ON")) ||
        !exec(QStringLiteral("PRAGMA synchronous=NORMAL")))
        return false;
    // Once the file reaches this many pages, writes fail with SQLite's full code, which fail()
    // reports as DiskFull.
    if (options.maxPageCount > 0 &&
        !exec(QStringLiteral("PRAGMA max_page_count=%1").arg(options.maxPageCount)))
        return false;
    if (options.check) {
        // The quick check reads every page and its structure but skips
        // matching each index against its table: it runs at start on the
        // GUI thread, and on a journal of a million readings the full check
        // takes half as long again. A damaged page is what a crash or a full
        // disk leaves, and the quick check finds it.
        if (!query.exec(QStringLiteral("PRAGMA quick_check")) || !query.next()) {
            fail(QStringLiteral("quick_check"), query.lastError());
            return false;
        }
        const QString verdict = query.value(0).toString();
        // The quick check returns the single row "ok" when it finds nothing; anything else is a
        // description of damage and is kept as the error.
        if (verdict != QLatin1String("ok")) {
            m_error = QStringLiteral("quick_check: %1").arg(verdict);
            m_problem = Problem::Damaged;
            return false;
        }
    }
    // The check's statement is finished so that it holds nothing open while migrate() takes a
    // write lock.
    query.finish();
    return migrate();
}

bool JournalStore::migrate()
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next()) {
        fail(QStringLiteral("user_version"), query.lastError());
        return false;
    }
    const int version = query.value(0).toInt();
    query.finish();
    // A file from a newer schema is refused without a change; open() then leaves it where it is
    // rather than moving it aside.
    if (version > SchemaVersion) {
        m_error =
            QStringLiteral("schema version %1 is newer than %2").arg(version).arg(SchemaVersion);
        m_problem = Problem::Newer;
        return false;
    }
    for (const Migration &step : kMigrations) {
        if (step.version <= version)
            continue;
        // IMMEDIATE: two programs starting at once do not both migrate.
        if (!exec(QStringLiteral("BEGIN IMMEDIATE")))
            return false;
        // Read again inside the write lock: another program may have migrated between the first
        // read and BEGIN IMMEDIATE, and applying the step twice would fail on the existing tables.
        if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next()) {
            fail(QStringLiteral("user_version"), query.lastError());
            rollback();
            return false;
        }
        const int now = query.value(0).toInt();
        query.finish();
        if (now >= step.version) { // another program got there first
            rollback();
            continue;
        }
        // Runs the step's statements up to the null entry; any failure rolls the whole step back,
        // so the file keeps its last committed version.
        for (const char *const *sql = step.statements; *sql; ++sql) {
            if (!exec(QString::fromLatin1(*sql))) {
                rollback();
                return false;
            }
        }
        // The version is set in the same transaction as the step's tables, so a file never records
        // a step it does not hold.
        if (!exec(QStringLiteral("PRAGMA user_version=%1").arg(step.version)) || !commit()) {
            rollback();
            return false;
        }
    }
    return true;
}

// The new name is the path plus ".damaged-" and the local time to the millisecond, so moves at
// different milliseconds get different names.
bool JournalStore::moveAside(const QString &path)
{
    const QString target =
        QStringLiteral("%1.damaged-%2")
            .arg(path,
                 QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")));
    if (!QFile::rename(path, target)) {
        m_error += QStringLiteral("; could not move it to %1").arg(target);
        m_problem = Problem::Unusable;
        return false;
    }
    // The write-ahead log goes with its file; the shared-memory index is
    // rebuilt from it by whoever opens the moved file.
    QFile::rename(path + QStringLiteral("-wal"), target + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
    m_movedTo = target;
    return true;
}

// IMMEDIATE takes the write lock at once, so a busy file fails here, after the busy timeout,
// rather than partway through a batch of inserts.
bool JournalStore::begin()
{
    return exec(QStringLiteral("BEGIN IMMEDIATE"));
}

bool JournalStore::commit()
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery query(db);
    if (query.exec(QStringLiteral("COMMIT")))
        return true;
    fail(QStringLiteral("commit"), query.lastError());
    return false;
}

// The result is not checked: it runs after failures where a transaction may already have ended.
void JournalStore::rollback()
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.exec(QStringLiteral("ROLLBACK"));
}

// ended and crashed are left to the column defaults, NULL and 0, which is how an open session is
// stored. Auto-assigned ids are positive, so the 0 returned on failure is never a real id.
qint64 JournalStore::insertSession(const JournalSession &s)
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(QStringLiteral(
        "INSERT INTO sessions(program, model, version, cable_path, cable_serial, started)"
        " VALUES(?, ?, ?, ?, ?, ?)"));
    // A null text would be SQL NULL, which the program column refuses.
    query.addBindValue(s.program.isNull() ? QStringLiteral("") : s.program);
    query.addBindValue(s.model);
    query.addBindValue(s.version);
    query.addBindValue(s.cablePath);
    query.addBindValue(s.cableSerial);
    query.addBindValue(s.started);
    if (!query.exec()) {
        fail(QStringLiteral("insert session"), query.lastError());
        return 0;
    }
    return query.lastInsertId().toLongLong();
}

bool JournalStore::insertReading(qint64 session, const JournalReading &r)
{
    // Prepared on first use after each open, since close() drops it; a failed prepare clears it so
    // that the next call tries again.
    if (!m_insertReading) {
        m_insertReading = std::make_unique<QSqlQuery>(QSqlDatabase::database(m_connection, false));
        if (!m_insertReading->prepare(QStringLiteral(
                "INSERT INTO readings(session, time, utc_offset, mode, stored, recorded, fields)"
                " VALUES(?, ?, ?, ?, ?, ?, ?)"))) {
            fail(QStringLiteral("insert reading"), m_insertReading->lastError());
            m_insertReading.reset();
            return false;
        }
    }
    QSqlQuery &query = *m_insertReading;
    // Positions 0 to 6 follow the column list of the INSERT; the flags are stored as 0 or 1.
    query.bindValue(0, session);
    query.bindValue(1, r.msecs);
    query.bindValue(2, r.utcOffset);
    query.bindValue(3, r.mode);
    query.bindValue(4, int(r.stored));
    query.bindValue(5, int(r.recorded));
    query.bindValue(6, QString::fromUtf8(encodeFields(r.fields)));
    const bool ok = query.exec();
    if (!ok)
        fail(QStringLiteral("insert reading"), query.lastError());
    // Done with the statement, so that it holds no read lock between batches.
    query.finish();
    return ok;
}

// Takes the address of a member so that one routine serves each kept statement: prepared on first
// use, and cleared again when the prepare fails, so the next call retries.
bool JournalStore::prepareOnce(std::unique_ptr<QSqlQuery> *query, const char *sql, const char *what)
{
    if (*query)
        return true;
    *query = std::make_unique<QSqlQuery>(QSqlDatabase::database(m_connection, false));
    if ((*query)->prepare(QString::fromLatin1(sql)))
        return true;
    fail(QString::fromLatin1(what), (*query)->lastError());
    query->reset();
    return false;
}

bool JournalStore::keepOutbox(const OutboxMessage &m)
{
    if (!prepareOnce(&m_insertOutbox,
                     "INSERT INTO outbox(target, run, sequence, payload) VALUES(?, ?, ?, ?)",
                     "keep outbox message"))
        return false;
    QSqlQuery &query = *m_insertOutbox;
    query.bindValue(0, m.target);
    query.bindValue(1, m.run);
    query.bindValue(2, m.sequence);
    query.bindValue(3, m.payload);
    const bool ok = query.exec();
    if (!ok)
        fail(QStringLiteral("keep outbox message"), query.lastError());
    query.finish();
    return ok;
}

// Deleting a message that is not in the outbox is not a failure: the statement succeeds and
// changes no row.
bool JournalStore::removeOutbox(const QString &run, qint64 sequence)
{
    if (!prepareOnce(&m_deleteOutbox, "DELETE FROM outbox WHERE run = ? AND sequence = ?",
                     "remove outbox message"))
        return false;
    QSqlQuery &query = *m_deleteOutbox;
    query.bindValue(0, run);
    query.bindValue(1, sequence);
    const bool ok = query.exec();
    if (!ok)
        fail(QStringLiteral("remove outbox message"), query.lastError());
    query.finish();
    return ok;
}

bool JournalStore::outbox(const OutboxQuery &q, QVector<OutboxMessage> *out)
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.setForwardOnly(true);
    // Earlier pages through messages for the same target left by other runs: `after` is the last
    // id the caller has seen, so each page starts past it in id order. Otherwise one run's
    // messages with sequences from..to inclusive are read, in sequence order.
    if (q.kind == OutboxQuery::Earlier) {
        query.prepare(QStringLiteral("SELECT id, target, run, sequence, payload FROM outbox"
                                     " WHERE target = ? AND run <> ? AND id > ?"
                                     " ORDER BY id LIMIT ?"));
        query.addBindValue(q.target);
        query.addBindValue(q.run);
        query.addBindValue(q.after);
    } else {
        query.prepare(QStringLiteral("SELECT id, target, run, sequence, payload FROM outbox"
                                     " WHERE run = ? AND sequence >= ? AND sequence <= ?"
                                     " ORDER BY sequence LIMIT ?"));
        query.addBindValue(q.run);
        query.addBindValue(q.from);
        query.addBindValue(q.to);
    }
    // Raised to at least 1: a limit of 0 returns one message, and a negative value is not passed
    // on, since SQLite reads a negative LIMIT as no limit.
    query.addBindValue(qMax(1, q.limit));
    if (!query.exec()) {
        fail(QStringLiteral("outbox"), query.lastError());
        return false;
    }
    while (query.next()) {
        OutboxMessage m;
        m.id = query.value(0).toLongLong();
        m.target = query.value(1).toString();
        m.run = query.value(2).toString();
        m.sequence = query.value(3).toLongLong();
        m.payload = query.value(4).toByteArray();
        out->append(std::move(m));
    }
    // next() also returns false on an error, so the error is checked after the loop to tell a
    // failed read from the end of the rows.
    if (query.lastError().isValid()) {
        fail(QStringLiteral("outbox"), query.lastError());
        return false;
    }
    return true;
}

bool JournalStore::insertEvent(qint64 session, const JournalEventRow &e)
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(
        QStringLiteral("INSERT INTO events(session, time, kind, detail) VALUES(?, ?, ?, ?)"));
    query.addBindValue(session);
    query.addBindValue(e.msecs);
    // The kind is stored as its name, and events() maps it back with fromName().
    query.addBindValue(JournalEvent::name(e.kind));
    // A null detail goes in as SQL NULL; an empty but non-null one as an empty text.
    query.addBindValue(e.detail.isNull() ? QVariant(QVariant::String) : QVariant(e.detail));
    if (query.exec())
        return true;
    fail(QStringLiteral("insert event"), query.lastError());
    return false;
}

bool JournalStore::endSession(qint64 session, qint64 ended, bool crashed)
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(QStringLiteral("UPDATE sessions SET ended = ?, crashed = ? WHERE id = ?"));
    query.addBindValue(ended);
    query.addBindValue(int(crashed));
    query.addBindValue(session);
    if (query.exec())
        return true;
    fail(QStringLiteral("end session"), query.lastError());
    return false;
}

// Its readings and events go with it through the cascade that foreign_keys enables in openFile().
bool JournalStore::deleteSession(qint64 session)
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(QStringLiteral("DELETE FROM sessions WHERE id = ?"));
    query.addBindValue(session);
    if (query.exec())
        return true;
    fail(QStringLiteral("delete session"), query.lastError());
    return false;
}

// Counts only pages in use, as (page_count - freelist_count) * page_size; 1000 pages with 200 free
// at 4096 bytes give 800 * 4096 = 3276800. Pages freed by a delete join the free list, so this
// drops after a delete even though the file does not shrink.
qint64 JournalStore::usedBytes()
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    if (!query.exec(QStringLiteral("SELECT (SELECT page_count FROM pragma_page_count())"
                                   " - (SELECT freelist_count FROM pragma_freelist_count()),"
                                   " (SELECT page_size FROM pragma_page_size())")) ||
        !query.next())
        return -1;
    return query.value(0).toLongLong() * query.value(1).toLongLong();
}

qint64 JournalStore::prune(qint64 endedBefore, qint64 maxBytes)
{
    qint64 deleted = 0;
    // The age limit goes first, in one statement; open sessions have a NULL end and are not
    // matched.
    if (endedBefore > 0) {
        QSqlQuery query(QSqlDatabase::database(m_connection, false));
        query.prepare(QStringLiteral("DELETE FROM sessions WHERE ended IS NOT NULL AND ended < ?"));
        query.addBindValue(endedBefore);
        if (!query.exec()) {
            fail(QStringLiteral("prune"), query.lastError());
            return -1;
        }
        deleted += query.numRowsAffected();
    }
    if (maxBytes <= 0)
        return deleted;
    // Then one ended session at a time, the earliest ended first, with the size measured again
    // after each delete, until the pages in use fit maxBytes.
    while (true) {
        const qint64 used = usedBytes();
        if (used < 0)
            return -1;
        if (used <= maxBytes)
            break;
        QSqlQuery oldest(QSqlDatabase::database(m_connection, false));
        if (!oldest.exec(QStringLiteral("SELECT id FROM sessions WHERE ended IS NOT NULL"
                                        " ORDER BY ended, id LIMIT 1"))) {
            fail(QStringLiteral("prune"), oldest.lastError());
            return -1;
        }
        if (!oldest.next())
            break; // only open sessions left: they are kept whatever they take
        const qint64 id = oldest.value(0).toLongLong();
        // The select is finished before its session is deleted, so the read does not stay open
        // across the write.
        oldest.finish();
        if (!deleteSession(id))
            return -1;
        ++deleted;
    }
    // On a failure after some deletes, -1 is returned, not the count of sessions already deleted.
    return deleted;
}

QList<JournalSession> JournalStore::sessions()
{
    QList<JournalSession> out;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.setForwardOnly(true);
    // The counts come from subqueries per session row; a NULL end is read back as 0, which marks a
    // session that was never ended.
    if (!query.exec(
            QStringLiteral("SELECT id, program, model, version, cable_path, cable_serial, started,"
                           " ended, crashed,"
                           " (SELECT COUNT(*) FROM readings r WHERE r.session = s.id),"
                           " (SELECT COUNT(*) FROM events e WHERE e.session = s.id)"
                           " FROM sessions s ORDER BY started, id"))) {
        fail(QStringLiteral("sessions"), query.lastError());
        return out;
    }
    while (query.next()) {
        JournalSession s;
        s.id = query.value(0).toLongLong();
        s.program = query.value(1).toString();
        s.model = query.value(2).toString();
        s.version = query.value(3).toString();
        s.cablePath = query.value(4).toString();
        s.cableSerial = query.value(5).toString();
        s.started = query.value(6).toLongLong();
        s.ended = query.value(7).isNull() ? 0 : query.value(7).toLongLong();
        s.crashed = query.value(8).toBool();
        s.readings = query.value(9).toLongLong();
        s.events = query.value(10).toLongLong();
        out << s;
    }
    return out;
}

QList<JournalSession> JournalStore::orphans()
{
    QList<JournalSession> out;
    const QList<JournalSession> all = sessions();
    for (const JournalSession &s : all) {
        // A session is an orphan when it never ended and SessionLock::heldElsewhere() reports no
        // holder of the lock file made from the journal's path and the session's id.
        if (s.ended == 0 && !SessionLock::heldElsewhere(SessionLock::fileName(m_path, s.id)))
            out << s;
    }
    return out;
}

QList<JournalEventRow> JournalStore::events(qint64 session)
{
    QList<JournalEventRow> out;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.setForwardOnly(true);
    query.prepare(
        QStringLiteral("SELECT time, kind, detail FROM events WHERE session = ? ORDER BY id"));
    query.addBindValue(session);
    if (!query.exec()) {
        fail(QStringLiteral("events"), query.lastError());
        return out;
    }
    // A stored kind name this build does not know becomes -1.
    while (query.next())
        out << JournalEventRow{query.value(0).toLongLong(),
                               JournalEvent::fromName(query.value(1).toString()),
                               query.value(2).toString()};
    return out;
}

bool JournalStore::readings(qint64 session, const std::function<void(const JournalReading &)> &sink)
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT time, utc_offset, mode, stored, recorded, fields"
                                 " FROM readings WHERE session = ? ORDER BY id"));
    query.addBindValue(session);
    if (!query.exec()) {
        fail(QStringLiteral("readings"), query.lastError());
        return false;
    }
    // One reading is reused for every row and overwritten by the next, so the sink gets a
    // reference that is only valid during its call and must copy what it keeps.
    JournalReading r;
    while (query.next()) {
        r.msecs = query.value(0).toLongLong();
        r.utcOffset = query.value(1).toInt();
        r.mode = query.value(2).toInt();
        r.stored = query.value(3).toBool();
        r.recorded = query.value(4).toBool();
        r.fields = decodeFields(query.value(5).toString().toUtf8());
        sink(r);
    }
    if (query.lastError().isValid()) {
        fail(QStringLiteral("readings"), query.lastError());
        return false;
    }
    return true;
}

QList<QPair<int, qint64>> JournalStore::readingCounts(qint64 session)
{
    QList<QPair<int, qint64>> out;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.setForwardOnly(true);
    // The key packs two columns into one number: mode 3 gives 6 for live readings and 7 for stored
    // ones; key / 2 is the mode and key % 2 the source.
    query.prepare(QStringLiteral("SELECT mode * 2 + stored, COUNT(*) FROM readings"
                                 " WHERE session = ? GROUP BY mode, stored ORDER BY 1"));
    query.addBindValue(session);
    if (!query.exec()) {
        fail(QStringLiteral("reading counts"), query.lastError());
        return out;
    }
    while (query.next())
        out << qMakePair(query.value(0).toInt(), query.value(1).toLongLong());
    return out;
}

// A quantity becomes [number, unit, text]; the number is null when the value is invalid, not
// numeric or not finite, as JSON has no NaN or infinity. Two fields of the same name keep only the
// last.
QByteArray JournalStore::encodeFields(const QList<ReadingField> &fields)
{
    QJsonObject object;
    for (const ReadingField &field : fields) {
        if (field.quantity) {
            bool ok = false;
            const double number = field.value.toDouble(&ok);
            const QJsonValue n = ok && field.value.isValid() && std::isfinite(number)
                                     ? QJsonValue(number)
                                     : QJsonValue(QJsonValue::Null);
            object.insert(field.name, QJsonArray{n, field.unit, field.text});
        } else {
            object.insert(field.name, QJsonValue::fromVariant(field.value));
        }
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// A text that is not a JSON object gives an empty list. Fields come back in QJsonObject's key
// order, sorted by name, not in the order they were written; missing array items give empty texts.
QList<ReadingField> JournalStore::decodeFields(const QByteArray &json)
{
    QList<ReadingField> out;
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        ReadingField field;
        field.name = it.key();
        if (it.value().isArray()) {
            const QJsonArray a = it.value().toArray();
            field.quantity = true;
            field.value = a.at(0).isDouble() ? QVariant(a.at(0).toDouble()) : QVariant();
            field.unit = a.at(1).toString();
            field.text = a.at(2).toString();
        } else {
            field.value = it.value().toVariant();
        }
        out << field;
    }
    return out;
}

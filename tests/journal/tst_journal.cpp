/*
 * Tests the journal by writing through Journal and reading the SQLite file back two ways: with
 * SqliteShell queries, as any other reader would see it, and with JournalStore, the program's own
 * reader. Journal hands its work to a writer that commits on its own clock and reports problems as
 * queued signals, so the tests call flush() or wait on the event loop before they look at the file
 * or read saved(). The usual order is open, beginSession, append or record, endSession, then
 * flush. Each test makes its own temporary folder and file, so no test depends on another.
 */
#include "journal.h"
#include "journalstore.h"
#include "sessionlock.h"
#include "sqliteshell.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

// A reading whose neighbouring fields all differ, so a field written into
// the wrong place shows.
JournalReading makeReading(int i, qint64 msecs = 1765555200000)
{
    JournalReading r;
    // Readings lie 250 ms apart: reading 2 has time msecs + 500, as the third row of
    // writesWhatAnotherReaderSees shows.
    r.msecs = msecs + i * 250;
    r.utcOffset = 3600;
    // Mode cycles through 0..7, stored is set on every third reading and recorded on the odd ones,
    // so neighbouring readings differ in each flag.
    r.mode = i % 8;
    r.stored = i % 3 == 0;
    r.recorded = i % 2 == 1;
    // A quantity with value, unit and text; the text is "%1.3" of 100 + i, so reading 1 gives
    // "101.3" next to the value 101.25. The file keeps the three as a JSON array.
    r.fields << ReadingField{QStringLiteral("res"), 100.25 + i, true, QStringLiteral("MΩ"),
                             QStringLiteral("%1.3").arg(100 + i)};
    // A quantity with no value: the file holds JSON null at $.current[0], and the reader gives
    // back an invalid QVariant.
    r.fields << ReadingField{QStringLiteral("current"), QVariant(), true, QStringLiteral("nA"),
                             QStringLiteral("-")};
    // A bool that is no quantity, so it has no unit or text; true on even readings.
    r.fields << ReadingField{QStringLiteral("testing"), i % 2 == 0, false, QString(), QString()};
    r.fields << ReadingField{QStringLiteral("coupling"), QStringLiteral("AC"), false, QString(),
                             QString()};
    // An integer that follows i (7000 + i), so a field taken from the wrong reading shows.
    r.fields << ReadingField{QStringLiteral("aux_word"), 7000 + i, false, QString(), QString()};
    return r;
}

// The cable serial is what later queries tell sessions apart by; tests that hold a single session
// leave it empty.
JournalSession makeSession(const QString &program, const QString &serial)
{
    JournalSession s;
    s.program = program;
    s.model = QStringLiteral("NORWEN2");
    s.version = QStringLiteral("1.0.0");
    s.cablePath = QStringLiteral("/dev/hidraw7");
    s.cableSerial = serial;
    return s;
}

// An empty array when the file can't be opened, so a moved copy that is missing cannot equal a
// non-empty original.
QByteArray readAll(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Only the path and the busy timeout are set, and every other option keeps its default. 2000 ms is
// how long a locked file is waited for; lockedFileIsMovedAside lowers it to give up quickly.
Journal::Options options(const QString &path)
{
    Journal::Options o;
    o.path = path;
    o.busyTimeoutMs = 2000;
    return o;
}

} // namespace

// Each slot builds its own journal in a fresh temporary folder.
class TestJournal : public QObject
{
    Q_OBJECT
private slots:
    void writesWhatAnotherReaderSees();
    void writerCommitsWithoutBeingAsked();
    void damagedFileIsMovedAside_data();
    void damagedFileIsMovedAside();
    void lockedFileIsMovedAside();
    void unusableFolderLeavesTheJournalOff();
    void newerFileIsLeftAlone();
    void fullDiskIsReportedOnceAndNothingUnsavedCounts();
    void twoJournalsOnOneFileKeepTheirSessions();
    void orphanIsASessionWithoutLivingOwner();
    void oldSessionsGoAtOpen_data();
    void oldSessionsGoAtOpen();
    void oldSessionsGoWhenLimitsChange_data();
    void oldSessionsGoWhenLimitsChange();
    void waitingReadingsAreBoundedWhileTheDiskStaysFull();
    void earlierVersionIsMigratedKeepingItsSessions();
    void outboxKeepsMessagesUntilAcknowledged();
};

void TestJournal::writesWhatAnotherReaderSees()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("j.sqlite"));
    {
        // The inner scope destroys this Journal before JournalStore opens the same file below.
        Journal journal;
        QSignalSpy problems(&journal, &Journal::problem);
        QVERIFY(journal.open(options(path)));
        journal.beginSession(makeSession(QStringLiteral("irmeter"), QStringLiteral("SN42")));
        for (int i = 0; i < 3; ++i)
            journal.append(makeReading(i));
        journal.record(JournalEvent::Exported, QStringLiteral("/tmp/a b.csv"));
        journal.record(JournalEvent::Cleared);
        journal.endSession();
        // saved() counts only committed readings, so it is read after flush().
        journal.flush();
        QCOMPARE(journal.saved(), 3);
        QCOMPARE(problems.count(), 0);

        // The file is in WAL mode and carries the schema version the reader expects.
        QCOMPARE(SqliteShell::query(path, QStringLiteral("PRAGMA journal_mode")),
                 QStringLiteral("wal"));
        QCOMPARE(SqliteShell::query(path, QStringLiteral("PRAGMA user_version")),
                 QString::number(JournalStore::SchemaVersion));
        // After a proper endSession the session has an end time no earlier than its start and is
        // not marked crashed.
        QCOMPARE(
            SqliteShell::query(path, QStringLiteral("SELECT program, model, version, cable_path,"
                                                    " cable_serial, ended >= started, crashed"
                                                    " FROM sessions")),
            QStringLiteral("irmeter|NORWEN2|1.0.0|/dev/hidraw7|SN42|1|0"));
        // Reading 0 gives mode 0, stored 1 (0 % 3 == 0), recorded 0 and testing 1; reading 1 flips
        // all three flags. The res array yields value, unit and text in that order.
        QCOMPARE(SqliteShell::query(
                     path, QStringLiteral(
                               "SELECT time, utc_offset, mode, stored, recorded,"
                               " json_extract(fields, '$.res[0]'),"
                               " json_extract(fields, '$.res[1]'),"
                               " json_extract(fields, '$.res[2]'),"
                               " json_type(fields, '$.current[0]'),"
                               " json_extract(fields, '$.testing'),"
                               " json_extract(fields, '$.coupling'),"
                               " json_extract(fields, '$.aux_word') FROM readings ORDER BY id")),
                 QStringLiteral("1765555200000|3600|0|1|0|100.25|MΩ|100.3|null|1|AC|7000\n"
                                "1765555200250|3600|1|0|1|101.25|MΩ|101.3|null|0|AC|7001\n"
                                "1765555200500|3600|2|0|0|102.25|MΩ|102.3|null|1|AC|7002"));
        // An event recorded without a detail leaves the detail empty, hence the bare "cleared|".
        QCOMPARE(
            SqliteShell::query(path, QStringLiteral("SELECT kind, detail FROM events ORDER BY id")),
            QStringLiteral("exported|/tmp/a b.csv\ncleared|"));
    }
    // And our own reader gives back every field with its type.
    JournalStore store;
    QCOMPARE(store.open(path, {}), JournalStore::OpenResult::Opened);
    const QList<JournalSession> sessions = store.sessions();
    QCOMPARE(sessions.size(), 1);
    QCOMPARE(sessions.first().readings, 3);
    QCOMPARE(sessions.first().events, 2);
    QList<JournalReading> back;
    // The callback is called once for each reading of the session, in order.
    QVERIFY(store.readings(sessions.first().id, [&back](const JournalReading &r) { back << r; }));
    QCOMPARE(back.size(), 3);
    // Reading 1 is checked because its flags are the opposite of reading 0's: not stored,
    // recorded.
    const JournalReading &r = back.at(1);
    QCOMPARE(r.msecs, makeReading(1).msecs);
    QCOMPARE(r.mode, 1);
    QVERIFY(!r.stored);
    QVERIFY(r.recorded);
    QHash<QString, ReadingField> byName;
    for (const ReadingField &f : r.fields)
        byName.insert(f.name, f);
    QCOMPARE(byName.value(QStringLiteral("res")).value.toDouble(), 101.25);
    QVERIFY(byName.value(QStringLiteral("res")).quantity);
    QCOMPARE(byName.value(QStringLiteral("res")).text, QStringLiteral("101.3"));
    QVERIFY(!byName.value(QStringLiteral("current")).value.isValid());
    QCOMPARE(byName.value(QStringLiteral("current")).text, QStringLiteral("-"));
    // The flag comes back as a Bool, not as the integer SQLite stores it as.
    QCOMPARE(byName.value(QStringLiteral("testing")).value.type(), QVariant::Bool);
    QCOMPARE(byName.value(QStringLiteral("aux_word")).value.toInt(), 7001);
}

// There is no flush here: the writer must commit on its own. QTRY keeps the event loop running
// while it polls, for up to 20 s.
void TestJournal::writerCommitsWithoutBeingAsked()
{
    QTemporaryDir dir;
    Journal journal;
    QVERIFY(journal.open(options(dir.filePath(QStringLiteral("j.sqlite")))));
    journal.beginSession(makeSession(QStringLiteral("irconsole"), QString()));
    journal.append(makeReading(0));
    journal.append(makeReading(1));
    // The writer's own clock commits them; generous limit for a loaded machine.
    QTRY_COMPARE_WITH_TIMEOUT(journal.saved(), 2, 20000);
}

// Two kinds of damage: a file that is not SQLite at all, and a real journal with pages
// overwritten.
void TestJournal::damagedFileIsMovedAside_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("not a database") << "garbage";
    QTest::newRow("torn pages") << "torn";
}

void TestJournal::damagedFileIsMovedAside()
{
    QFETCH(QString, damage);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("j.sqlite"));
    // 300 copies of a 22-byte line, 6600 bytes of text with no database header.
    if (damage == QLatin1String("garbage")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("this is not a journal\n").repeated(300));
    } else {
        {
            Journal journal;
            QVERIFY(journal.open(options(path)));
            journal.beginSession(makeSession(QStringLiteral("irmeter"), QString()));
            for (int i = 0; i < 600; ++i)
                journal.append(makeReading(i));
            journal.endSession();
        }
        QFile f(path);
        // More than 8 pages, so the 3 pages written from offset 8192 (bytes 8192 to 20479) lie
        // inside the file.
        QVERIFY(f.size() > 8 * 4096);
        QVERIFY(f.open(QIODevice::ReadWrite));
        f.seek(2 * 4096);
        f.write(QByteArray(3 * 4096, '\x55'));
    }
    // Kept so the moved copy can be compared byte for byte.
    const QByteArray before = readAll(path);

    Journal journal;
    QSignalSpy problems(&journal, &Journal::problem);
    // open() still succeeds, on a new file at the same path. The one problem signal carries the
    // kind and where the old file went.
    QVERIFY(journal.open(options(path)));
    QCOMPARE(problems.count(), 1);
    QCOMPARE(problems.first().at(0).value<JournalStore::Problem>(), JournalStore::Problem::Damaged);
    const QString movedTo = problems.first().at(1).toString();
    QVERIFY(movedTo.startsWith(path + QStringLiteral(".damaged-")));
    QCOMPARE(readAll(movedTo), before);

    // The new journal takes a session at once.
    journal.beginSession(makeSession(QStringLiteral("irmeter"), QString()));
    journal.append(makeReading(5));
    journal.flush();
    QCOMPARE(journal.saved(), 1);
    // The new file is whole and holds only the one reading written after the move.
    QCOMPARE(SqliteShell::query(path, QStringLiteral("PRAGMA integrity_check")),
             QStringLiteral("ok"));
    QCOMPARE(SqliteShell::query(path, QStringLiteral("SELECT COUNT(*) FROM readings")),
             QStringLiteral("1"));
}

void TestJournal::lockedFileIsMovedAside()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("j.sqlite"));
    // Another connection holds the file with an exclusive lock and never lets go.
    {
        // The connection is named so it cannot collide with another one. The handle is scoped, yet
        // the connection stays open and keeps its lock until it is closed and removed at the end.
        QSqlDatabase holder =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
        holder.setDatabaseName(path);
        QVERIFY(holder.open());
        QSqlQuery q(holder);
        // Exclusive locking mode plus a transaction that is never committed keep the lock held.
        for (const char *sql : {"PRAGMA locking_mode=EXCLUSIVE", "BEGIN EXCLUSIVE",
                                "CREATE TABLE other(x)", "INSERT INTO other VALUES(1)"})
            QVERIFY2(q.exec(QString::fromLatin1(sql)), sql);
    }

    Journal journal;
    QSignalSpy problems(&journal, &Journal::problem);
    Journal::Options o = options(path);
    // A short wait, so the open gives up on the lock quickly.
    o.busyTimeoutMs = 100;
    QVERIFY(journal.open(o));
    QCOMPARE(problems.count(), 1);
    QCOMPARE(problems.first().at(0).value<JournalStore::Problem>(), JournalStore::Problem::Locked);
    // A locked file is moved aside as well, and the path in the signal names a file that exists.
    QVERIFY(QFile::exists(problems.first().at(1).toString()));
    journal.beginSession(makeSession(QStringLiteral("irmeter"), QString()));
    journal.append(makeReading(1));
    journal.flush();
    QCOMPARE(journal.saved(), 1);
    // Closed and removed only now, so the lock is held for the whole test.
    QSqlDatabase::database(QStringLiteral("holder"), false).close();
    QSqlDatabase::removeDatabase(QStringLiteral("holder"));
}

void TestJournal::unusableFolderLeavesTheJournalOff()
{
    QTemporaryDir dir;
    // A plain file named "file", so "file/j.sqlite" has a parent that is not a folder.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Journal journal;
    QSignalSpy problems(&journal, &Journal::problem);
    // open() fails and leaves the journal off, with one Unusable problem.
    QVERIFY(!journal.open(options(dir.filePath(QStringLiteral("file/j.sqlite")))));
    QVERIFY(!journal.isOn());
    QCOMPARE(problems.count(), 1);
    QCOMPARE(problems.first().at(0).value<JournalStore::Problem>(),
             JournalStore::Problem::Unusable);
    // The program goes on; nothing is saved and nothing claims to be.
    journal.beginSession(makeSession(QStringLiteral("irmeter"), QString()));
    journal.append(makeReading(0));
    journal.record(JournalEvent::Connected);
    journal.flush();
    journal.endSession();
    QCOMPARE(journal.saved(), 0);
}

void TestJournal::newerFileIsLeftAlone()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("j.sqlite"));
    QCOMPARE(
        SqliteShell::query(path, QStringLiteral("PRAGMA journal_mode=WAL; CREATE TABLE future(x);"
                                                " PRAGMA user_version=99;")),
        QStringLiteral("wal"));
    Journal journal;
    QSignalSpy problems(&journal, &Journal::problem);
    QVERIFY(!journal.open(options(path)));
    QCOMPARE(problems.count(), 1);
    QCOMPARE(problems.first().at(0).value<JournalStore::Problem>(), JournalStore::Problem::Newer);
    // Left untouched: the version is unchanged and no damaged copy was made.
    QCOMPARE(SqliteShell::query(path, QStringLiteral("PRAGMA user_version")), QStringLiteral("99"));
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*damaged*")}, QDir::Files).size(), 0);
}

void TestJournal::fullDiskIsReportedOnceAndNothingUnsavedCounts()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("j.sqlite"));
    qint64 saved = 0;
    {
        Journal journal;
        QSignalSpy problems(&journal, &Journal::problem);
        Journal::Options o = options(path);
        // 40 pages caps the file, so it fills long before all readings are in.
        o.maxPageCount = 40; // 160 KiB with SQLite's 4 KiB pages
        QVERIFY(journal.open(o));
        journal.beginSession(makeSession(QStringLiteral("irmeter"), QString()));
        // The first 50 fit and are committed.
        for (int i = 0; i < 50; ++i)
            journal.append(makeReading(i));
        journal.flush();
        QCOMPARE(journal.saved(), 50);
        // Another 20 batches of 200, 4000 readings, far more than the cap leaves room for.
        for (int batch = 0; batch < 20; ++batch) {
            for (int i = 0; i < 200; ++i)
                journal.append(makeReading(50 + batch * 200 + i));
            journal.flush();
        }
        // The writer's report crosses threads as a queued signal.
        QTRY_VERIFY_WITH_TIMEOUT(problems.count() > 0, 20000);
        // Delivers any further queued signals, so a count of 1 shows the problem was reported only
        // once.
        QCoreApplication::processEvents();
        QCOMPARE(problems.count(), 1);
        QCOMPARE(problems.first().at(0).value<JournalStore::Problem>(),
                 JournalStore::Problem::DiskFull);
        saved = journal.saved();
        // Some but not all of the 4050 readings were saved.
        QVERIFY2(saved >= 50 && saved < 4050, QByteArray::number(saved));
        // The file holds exactly what saved() counts: nothing unsaved is counted.
        QCOMPARE(SqliteShell::query(path, QStringLiteral("SELECT COUNT(*) FROM readings")),
                 QString::number(saved));
    }
    // After the program ends the file is whole and holds what was counted.
    QCOMPARE(SqliteShell::query(path, QStringLiteral("PRAGMA integrity_check")),
             QStringLiteral("ok"));
    QCOMPARE(SqliteShell::query(path, QStringLiteral("SELECT COUNT(*) FROM readings")),
             QString::number(saved));
}

void TestJournal::twoJournalsOnOneFileKeepTheirSessions()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("j.sqlite"));
    Journal a;
    Journal b;
    QVERIFY(a.open(options(path)));
    QVERIFY(b.open(options(path)));
    a.beginSession(makeSession(QStringLiteral("irmeter"), QStringLiteral("A")));
    b.beginSession(makeSession(QStringLiteral("irconsole"), QStringLiteral("B")));
    for (int i = 0; i < 400; ++i) {
        // Base times 1000000 and 9000000 keep the sessions apart. The last of 400 readings is base
        // + 399 × 250, so 1099750 and 9099750.
        a.append(makeReading(i, 1000000));
        b.append(makeReading(i, 9000000));
        // A flush every 100 readings interleaves the two writers' commits on the same file.
        if (i % 100 == 0) {
            a.flush();
            b.flush();
        }
    }
    a.endSession();
    b.endSession();
    a.flush();
    b.flush();
    QCOMPARE(a.saved(), 400);
    QCOMPARE(b.saved(), 400);
    // Each session keeps all its 400 readings and its own time range, with none mixed into the
    // other.
    QCOMPARE(SqliteShell::query(
                 path, QStringLiteral("SELECT s.cable_serial, COUNT(*), MIN(r.time), MAX(r.time)"
                                      " FROM readings r JOIN sessions s ON s.id = r.session"
                                      " GROUP BY s.id ORDER BY s.cable_serial")),
             QStringLiteral("A|400|1000000|1099750\nB|400|9000000|9099750"));
    QCOMPARE(SqliteShell::query(path, QStringLiteral("PRAGMA integrity_check")),
             QStringLiteral("ok"));
}

void TestJournal::orphanIsASessionWithoutLivingOwner()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("j.sqlite"));
    Journal live;
    QVERIFY(live.open(options(path)));
    live.beginSession(makeSession(QStringLiteral("irmeter"), QStringLiteral("live")));
    live.append(makeReading(0));
    live.flush();

    // A session written by a program that is gone: no one holds its lock.
    JournalStore store;
    QCOMPARE(store.open(path, {}), JournalStore::OpenResult::Opened);
    // The store writes the session directly, so no lock for it is held by anyone.
    QVERIFY(store.begin());
    // insertSession returns 0 when it fails.
    const qint64 dead =
        store.insertSession(makeSession(QStringLiteral("irmeter"), QStringLiteral("dead")));
    QVERIFY(dead != 0);
    QVERIFY(store.commit());

    // Only the dead session is an orphan; the live one is still held by its Journal.
    QList<JournalSession> orphans = store.orphans();
    QCOMPARE(orphans.size(), 1);
    QCOMPARE(orphans.first().id, dead);
    QCOMPARE(orphans.first().cableSerial, QStringLiteral("dead"));

    // Once ended it is no orphan any more, and neither is the live one.
    QVERIFY(store.begin());
    QVERIFY(store.endSession(dead, 1, true));
    QVERIFY(store.commit());
    QCOMPARE(store.orphans().size(), 0);

    // The live session becomes an orphan only when its owner lets go of it
    // without ending it; its lock file is gone with the lock.
    live.endSession();
    live.flush();
    QCOMPARE(store.orphans().size(), 0);
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*.lock")}, QDir::Files).size(), 0);
}

// Each row gives keepDays and maxBytes (0 means no limit) and the serials expected to survive. A
// year drops the session that ended 400 days ago, and a 1-byte limit drops every ended session;
// the session that never ended stays in every row.
void TestJournal::oldSessionsGoAtOpen_data()
{
    QTest::addColumn<int>("keepDays");
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<QString>("kept");
    QTest::newRow("no limits") << 0 << qint64(0) << "old|recent|open";
    QTest::newRow("a year") << 365 << qint64(0) << "recent|open";
    QTest::newRow("room to spare") << 0 << (qint64(1) << 30) << "old|recent|open";
    QTest::newRow("over the size") << 0 << qint64(1) << "open";
}

namespace {
// A journal with sessions that ended 400 and 10 days ago, and one never
// ended (its program may still run, or a restore is still to be offered),
// 200 readings each.
bool makeAgedJournal(const QString &path)
{
    // One day in milliseconds, 86,400,000.
    const qint64 day = 24 * 3600 * 1000;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    JournalStore store;
    if (store.open(path, {}) != JournalStore::OpenResult::Opened || !store.begin())
        return false;
    const struct
    {
        const char *serial;
        qint64 ended;
    } sessions[] = {{"old", now - 400 * day}, {"recent", now - 10 * day}, {"open", 0}};
    for (const auto &s : sessions) {
        JournalSession session =
            makeSession(QStringLiteral("irmeter"), QString::fromLatin1(s.serial));
        // Every session started at the same moment, so only its end time sets it apart.
        session.started = now - 500 * day;
        const qint64 id = store.insertSession(session);
        if (id == 0)
            return false;
        for (int i = 0; i < 200; ++i) {
            if (!store.insertReading(id, makeReading(i)))
                return false;
        }
        if (s.ended && !store.endSession(id, s.ended, false))
            return false;
    }
    // Everything goes in one transaction; any failure before this returns false without
    // committing.
    return store.commit();
}

// The sessions of the file by serial, "a|b|c", and whether their readings
// went with the deleted ones.
void verifyKept(const QString &path, const QString &kept)
{
    // Serials in id order, joined with '|', e.g. "recent|open".
    QCOMPARE(
        SqliteShell::query(path, QStringLiteral("SELECT cable_serial FROM sessions ORDER BY id"))
            .replace(QLatin1Char('\n'), QLatin1Char('|')),
        kept);
    // 200 readings for each kept session and none for the others: "recent|open" has one pipe, so
    // 400.
    QCOMPARE(SqliteShell::query(path, QStringLiteral("SELECT COUNT(*) FROM readings")),
             QString::number(200 * (kept.count(QLatin1Char('|')) + 1)));
}
} // namespace

void TestJournal::oldSessionsGoAtOpen()
{
    QFETCH(int, keepDays);
    QFETCH(qint64, maxBytes);
    QFETCH(QString, kept);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("j.sqlite"));
    QVERIFY(makeAgedJournal(path));
    Journal journal;
    Journal::Options o = options(path);
    o.keepDays = keepDays;
    o.maxBytes = maxBytes;
    QVERIFY(journal.open(o));
    // The file is read only after flush() returns.
    journal.flush();
    verifyKept(path, kept);
}

void TestJournal::oldSessionsGoWhenLimitsChange_data()
{
    // The same limits and expectations as the pruning done at open.
    oldSessionsGoAtOpen_data();
}

void TestJournal::oldSessionsGoWhenLimitsChange()
{
    QFETCH(int, keepDays);
    QFETCH(qint64, maxBytes);
    QFETCH(QString, kept);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("j.sqlite"));
    QVERIFY(makeAgedJournal(path));
    Journal journal;
    Journal::Options o = options(path);
    // No limits at open, so all three aged sessions are still there when the limits change.
    o.keepDays = 0;
    o.maxBytes = 0;
    QVERIFY(journal.open(o));
    // A session of this program is recording while the limits change: it
    // is not touched, whatever the limits.
    journal.beginSession(makeSession(QStringLiteral("irmeter"), QStringLiteral("mine")));
    for (int i = 0; i < 200; ++i)
        journal.append(makeReading(i));
    journal.flush();
    // The spy is made before setLimits so the signal can't be missed; wait() runs the event loop
    // for up to 20 s.
    QSignalSpy applied(&journal, &Journal::limitsApplied);
    journal.setLimits(keepDays, maxBytes);
    QVERIFY2(applied.wait(20000), "the new limits were never applied");
    verifyKept(path, kept + QStringLiteral("|mine"));
}

void TestJournal::waitingReadingsAreBoundedWhileTheDiskStaysFull()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("j.sqlite"));
    const int maxPending = 100;
    const int batch = 200;
    Journal journal;
    QSignalSpy problems(&journal, &Journal::problem);
    QSignalSpy dropping(&journal, &Journal::droppedReadings);
    Journal::Options o = options(path);
    o.maxPageCount = 40; // 160 KiB with SQLite's 4 KiB pages
    // At most 100 readings wait in memory while the writer can't save them.
    o.maxPending = maxPending;
    QVERIFY(journal.open(o));
    journal.beginSession(makeSession(QStringLiteral("irmeter"), QString()));
    qint64 total = 0;
    // Until the file is full, then on for many batches more than the bound.
    for (int round = 0; round < 60; ++round) {
        for (int i = 0; i < batch; ++i)
            journal.append(makeReading(int(total++)));
        journal.flush();
    }
    QTRY_VERIFY_WITH_TIMEOUT(problems.count() > 0 && dropping.count() > 0, 20000);
    QCoreApplication::processEvents();
    QCOMPARE(problems.first().at(0).value<JournalStore::Problem>(),
             JournalStore::Problem::DiskFull);
    // Said once, however many were dropped after.
    QCOMPARE(dropping.count(), 1);
    const qint64 saved = journal.saved();
    const qint64 dropped = journal.dropped();
    // What still waits in memory: the bound, or the one batch that was
    // taken whole when the file first refused it.
    const qint64 waiting = total - saved - dropped;
    QVERIFY2(
        waiting >= 0 && waiting <= qMax(maxPending, batch),
        qPrintable(QStringLiteral("saved %1 dropped %2 of %3").arg(saved).arg(dropped).arg(total)));
    QCOMPARE(SqliteShell::query(path, QStringLiteral("SELECT COUNT(*) FROM readings")),
             QString::number(saved));
}

void TestJournal::earlierVersionIsMigratedKeepingItsSessions()
{
    // A journal as the first version wrote it, with one ended session.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("j.sqlite"));
    // The version-1 schema with one ended session, id 7, and two readings.
    const QString version1 = QStringLiteral(
        "PRAGMA journal_mode=WAL;"
        "CREATE TABLE sessions(id INTEGER PRIMARY KEY, program TEXT NOT NULL, model TEXT,"
        " version TEXT, cable_path TEXT, cable_serial TEXT, started INTEGER NOT NULL,"
        " ended INTEGER, crashed INTEGER NOT NULL DEFAULT 0);"
        "CREATE TABLE events(id INTEGER PRIMARY KEY,"
        " session INTEGER NOT NULL REFERENCES sessions(id) ON DELETE CASCADE,"
        " time INTEGER NOT NULL, kind TEXT NOT NULL, detail TEXT);"
        "CREATE TABLE readings(id INTEGER PRIMARY KEY,"
        " session INTEGER NOT NULL REFERENCES sessions(id) ON DELETE CASCADE,"
        " time INTEGER NOT NULL, utc_offset INTEGER NOT NULL, mode INTEGER NOT NULL,"
        " stored INTEGER NOT NULL, recorded INTEGER NOT NULL, fields TEXT NOT NULL);"
        "CREATE INDEX readings_session ON readings(session, id);"
        "CREATE INDEX events_session ON events(session, id);"
        "INSERT INTO sessions VALUES(7, 'irlog', 'NORWEN2', '0.9', '/dev/hidraw3', 'SN9',"
        " 1765555200000, 1765555260000, 0);"
        "INSERT INTO readings VALUES(1, 7, 1765555201000, 0, 3, 0, 1,"
        " '{\"res\":[12.5,\"GΩ\",\"12.5\"]}');"
        "INSERT INTO readings VALUES(2, 7, 1765555202000, 0, 4, 1, 0, '{\"testing\":true}');"
        "PRAGMA user_version=1;");
    QCOMPARE(SqliteShell::query(path, version1), QStringLiteral("wal"));

    JournalStore store;
    // Opening migrates the file: user_version becomes the current schema version.
    QCOMPARE(store.open(path, {}), JournalStore::OpenResult::Opened);
    QCOMPARE(SqliteShell::query(path, QStringLiteral("PRAGMA user_version")),
             QString::number(JournalStore::SchemaVersion));
    const QList<JournalSession> sessions = store.sessions();
    QCOMPARE(sessions.size(), 1);
    // The session keeps its id, serial and reading count through the migration.
    QCOMPARE(sessions.first().id, 7);
    QCOMPARE(sessions.first().cableSerial, QStringLiteral("SN9"));
    QCOMPARE(sessions.first().readings, 2);
    QList<JournalReading> back;
    QVERIFY(store.readings(7, [&back](const JournalReading &r) { back << r; }));
    QCOMPARE(back.size(), 2);
    QCOMPARE(back.at(0).mode, 3);
    // The field array is read back into its parts: the first field's unit is the one stored in the
    // JSON.
    QCOMPARE(back.at(0).fields.value(0).unit, QStringLiteral("GΩ"));
    QVERIFY(back.at(1).stored);
    // And the new table works in the migrated file.
    OutboxMessage m;
    m.target = QStringLiteral("mqtt://127.0.0.1:1883/irm/SN9/reading");
    m.run = QStringLiteral("r1");
    m.sequence = 1;
    m.payload = "{}";
    QVERIFY(store.begin());
    QVERIFY(store.keepOutbox(m));
    QVERIFY(store.commit());
    QCOMPARE(SqliteShell::query(path, QStringLiteral("SELECT target, run, sequence FROM outbox")),
             QStringLiteral("mqtt://127.0.0.1:1883/irm/SN9/reading|r1|1"));
}

void TestJournal::outboxKeepsMessagesUntilAcknowledged()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("j.sqlite"));
    const QString target = QStringLiteral("mqtt://127.0.0.1:1883/irm/bench7/reading");
    const QString other = QStringLiteral("mqtt://127.0.0.1:1883/irm/bench8/reading");
    // The payload repeats the run and sequence, so read() can check that each message came back
    // with its own payload.
    auto message = [](const QString &target, const QString &run, qint64 sequence) {
        OutboxMessage m;
        m.target = target;
        m.run = run;
        m.sequence = sequence;
        m.payload =
            QStringLiteral("{\"sequence\":%1,\"run\":\"%2\"}").arg(sequence).arg(run).toUtf8();
        return m;
    };
    // The answer of one read, as "run:sequence" words, checked against the payloads.
    auto read = [](Journal &journal, const OutboxQuery &query) {
        QStringList out;
        bool answered = false;
        QObject context;
        journal.readOutbox(query, &context, [&](bool ok, const QVector<OutboxMessage> &messages) {
            answered = true;
            if (!ok)
                out << QStringLiteral("failed");
            for (const OutboxMessage &m : messages) {
                const QByteArray expected = QStringLiteral("{\"sequence\":%1,\"run\":\"%2\"}")
                                                .arg(m.sequence)
                                                .arg(m.run)
                                                .toUtf8();
                out << QStringLiteral("%1:%2%3")
                           .arg(m.run)
                           .arg(m.sequence)
                           .arg(m.payload == expected ? QString() : QStringLiteral("!"));
            }
        });
        QDeadlineTimer deadline(20000);
        while (!answered && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return answered ? out.join(QLatin1Char(' ')) : QStringLiteral("no answer");
    };

    Journal journal;
    QVERIFY(journal.open(options(path)));
    // Run "a" keeps 1..6; 2 is acknowledged in the same batch, 4 and 5 after
    // they were written.
    for (int i = 1; i <= 6; ++i)
        journal.keep(message(target, QStringLiteral("a"), i));
    journal.keep(message(other, QStringLiteral("o"), 1));
    // Acknowledged before the flush, so 2 never reaches the file, as the next query shows.
    journal.acknowledge(QStringLiteral("a"), 2);
    journal.flush();
    QCOMPARE(SqliteShell::query(
                 path, QStringLiteral("SELECT group_concat(sequence) FROM outbox WHERE run = 'a'")),
             QStringLiteral("1,3,4,5,6"));
    // 4 and 5 are acknowledged after they were written, with no flush, and the reads below no
    // longer return them.
    journal.acknowledge(QStringLiteral("a"), 4);
    journal.acknowledge(QStringLiteral("a"), 5);
    // Kept by run "b" after those: an earlier run's messages come first.
    journal.keep(message(target, QStringLiteral("b"), 1));

    // Asked with run "b", this returns the target's messages of run "a"; asked with run "a", it
    // returns "b:1".
    OutboxQuery earlier;
    earlier.kind = OutboxQuery::Earlier;
    earlier.target = target;
    earlier.run = QStringLiteral("b");
    QCOMPARE(read(journal, earlier), QStringLiteral("a:1 a:3 a:6"));
    // The limit keeps the first two in row order.
    earlier.limit = 2;
    QCOMPARE(read(journal, earlier), QStringLiteral("a:1 a:3"));
    // Read on from the last one's row.
    earlier.after =
        SqliteShell::query(path,
                           QStringLiteral("SELECT id FROM outbox WHERE run = 'a' AND sequence = 3"))
            .toLongLong();
    QCOMPARE(read(journal, earlier), QStringLiteral("a:6"));
    earlier.run = QStringLiteral("a");
    earlier.after = 0;
    earlier.limit = 10;
    QCOMPARE(read(journal, earlier), QStringLiteral("b:1"));

    // Run "a" between sequences from and to, both ends included. With 2, 4 and 5 acknowledged,
    // 2..6 gives 3 and 6, and 2..5 gives 3 alone.
    OutboxQuery spilled;
    spilled.kind = OutboxQuery::Spilled;
    spilled.target = target;
    spilled.run = QStringLiteral("a");
    spilled.from = 2;
    spilled.to = 6;
    QCOMPARE(read(journal, spilled), QStringLiteral("a:3 a:6"));
    spilled.to = 5;
    QCOMPARE(read(journal, spilled), QStringLiteral("a:3"));
    spilled.from = 1;
    spilled.to = 6;
    // With 1..6 and a limit of 2, the first two left are returned: 1 and 3.
    spilled.limit = 2;
    QCOMPARE(read(journal, spilled), QStringLiteral("a:1 a:3"));
}

// A QCoreApplication without GUI still runs the event loop that the queued signals and readOutbox
// answers need.
QTEST_GUILESS_MAIN(TestJournal)
#include "tst_journal.moc"

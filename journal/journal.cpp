/*
 * Takes readings, events, session marks and outbox messages on the calling thread, pushes each as
 * a JournalEntry onto the shared JournalQueue, and leaves the writing to a JournalWriter on a
 * thread of its own. open() first tries the file with a JournalStore on the calling thread, then
 * makes the thread and writer; stopWriter() finishes and tears them down, and runs before the
 * queue is deleted. Readings and events are queued only between beginSession() and endSession()
 * and only while a writer exists. Problems from the check and from the writer are reported at most
 * once per kind.
 */
#include "journal.h"

#include "journallogging.h"
#include "journalwriter.h"

#include <QDateTime>
#include <QDir>
#include <QStandardPaths>
#include <QThread>

Journal::Journal(QObject *parent) : QObject(parent), m_queue(new JournalQueue)
{
    // Registered so that a Problem can travel through queued connections, which need the type
    // known to the meta-object system.
    qRegisterMetaType<JournalStore::Problem>();
}

Journal::~Journal()
{
    // The End entry is pushed while the writer still exists; once m_writer is null, endSession()
    // pushes nothing.
    if (m_sessionOpen)
        endSession();
    stopWriter();
    delete m_queue;
}

QString Journal::defaultPath()
{
    // IRM_JOURNAL, when set and not empty, takes the place of the standard location.
    const QString fromEnvironment = qEnvironmentVariable("IRM_JOURNAL");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    // irmeter's application-data folder, whichever program asks: irconsole
    // and irlog write into the same journal.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("Brasko/irmeter/journal.sqlite"));
}

bool Journal::open(const Options &options)
{
    // A second open() ends the running writer first, so a single writer thread works on the file.
    stopWriter();
    m_path = options.path.isEmpty() ? defaultPath() : options.path;
    JournalStore::OpenOptions storeOptions;
    storeOptions.busyTimeoutMs = options.busyTimeoutMs;
    storeOptions.maxPageCount = options.maxPageCount;
    {
        // The trial store lives only in this block, so it is closed before the writer opens the
        // same path. Replaced is reported with where the old file went, and opening goes on;
        // Unavailable leaves no writer, so every later push is ignored.
        JournalStore check;
        const JournalStore::OpenResult result = check.open(m_path, storeOptions);
        if (result != JournalStore::OpenResult::Opened) {
            const QString detail =
                result == JournalStore::OpenResult::Replaced ? check.movedTo() : check.lastError();
            onWriterProblem(int(check.problem()), detail);
            if (result == JournalStore::OpenResult::Unavailable) {
                qCWarning(irmJournal).noquote()
                    << "journal off, readings stay in memory:" << check.lastError();
                return false;
            }
        }
    }
    m_thread = new QThread(this);
    m_thread->setObjectName(QStringLiteral("journal"));
    m_writer = new JournalWriter(m_queue, m_path, storeOptions, options.flushIntervalMs,
                                 options.keepDays, options.maxBytes, options.maxPending);
    m_writer->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_writer, &QObject::deleteLater);
    connect(m_writer, &JournalWriter::problem, this, &Journal::onWriterProblem);
    connect(m_writer, &JournalWriter::savedChanged, this, &Journal::savedChanged);
    connect(m_writer, &JournalWriter::droppedReadings, this, &Journal::droppedReadings);
    connect(m_writer, &JournalWriter::limitsApplied, this, &Journal::limitsApplied);
    m_thread->start();
    // Queued, so start() runs on the writer's thread once its event loop is going.
    QMetaObject::invokeMethod(m_writer, &JournalWriter::start, Qt::QueuedConnection);
    return true;
}

void Journal::stopWriter()
{
    if (!m_thread)
        return;
    // Waits until finish() has run on the writer's thread; called from that thread itself it would
    // deadlock.
    QMetaObject::invokeMethod(m_writer, &JournalWriter::finish, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    // The writer was deleted with its thread's last events.
    delete m_thread;
    m_thread = nullptr;
    m_writer = nullptr;
}

void Journal::onWriterProblem(int kind, const QString &detail)
{
    // Each kind is one bit of m_reported, so kind must stay below 32: kind 3 sets bit value 8, and
    // a later problem of kind 3 is dropped.
    const quint32 bit = 1u << quint32(kind);
    if (m_reported & bit)
        return;
    m_reported |= bit;
    emit problem(JournalStore::Problem(kind), detail);
}

void Journal::beginSession(const JournalSession &session)
{
    // Beginning anew ends an open session first, so each Begin follows the previous End. The
    // session counts as open even with no writer.
    if (m_sessionOpen)
        endSession();
    m_sessionOpen = true;
    if (!m_writer)
        return;
    JournalEntry entry;
    entry.type = JournalEntry::Begin;
    entry.session = session;
    // A start of 0 counts as unset and becomes the current time.
    if (entry.session.started == 0)
        entry.session.started = QDateTime::currentMSecsSinceEpoch();
    m_queue->push(std::move(entry));
}

void Journal::endSession()
{
    if (!m_sessionOpen)
        return;
    m_sessionOpen = false;
    if (!m_writer)
        return;
    JournalEntry entry;
    entry.type = JournalEntry::End;
    entry.event.msecs = QDateTime::currentMSecsSinceEpoch();
    m_queue->push(std::move(entry));
}

void Journal::append(const JournalReading &reading)
{
    append(JournalReading(reading));
}

void Journal::append(JournalReading &&reading)
{
    // Readings outside a session are dropped without a word.
    if (!m_writer || !m_sessionOpen)
        return;
    JournalEntry entry;
    entry.reading = std::move(reading);
    m_queue->push(std::move(entry));
}

void Journal::record(JournalEvent::Kind kind, const QString &detail)
{
    if (!m_writer || !m_sessionOpen)
        return;
    JournalEntry entry;
    entry.type = JournalEntry::Event;
    entry.event = JournalEventRow{QDateTime::currentMSecsSinceEpoch(), int(kind), detail};
    m_queue->push(std::move(entry));
}

void Journal::keep(OutboxMessage &&message)
{
    // Outbox entries need a writer but no open session.
    if (!m_writer)
        return;
    JournalEntry entry;
    entry.type = JournalEntry::OutboxKeep;
    entry.outbox = std::move(message);
    m_queue->push(std::move(entry));
}

void Journal::acknowledge(const QString &run, qint64 sequence)
{
    if (!m_writer)
        return;
    JournalEntry entry;
    entry.type = JournalEntry::OutboxDone;
    entry.outbox.run = run;
    entry.outbox.sequence = sequence;
    m_queue->push(std::move(entry));
}

void Journal::readOutbox(const OutboxQuery &query, QObject *context, OutboxReply reply)
{
    // Even with no writer the caller gets its one answer, queued to `context`, with false and no
    // messages.
    if (!m_writer) {
        QMetaObject::invokeMethod(
            context, [reply] { reply(false, {}); }, Qt::QueuedConnection);
        return;
    }
    JournalWriter *writer = m_writer;
    // The read runs on the writer's thread, which holds the connection; the reply is queued back
    // to the thread of `context`.
    QMetaObject::invokeMethod(writer, [writer, query, context, reply] {
        QVector<OutboxMessage> messages;
        const bool ok = writer->readOutbox(query, &messages);
        QMetaObject::invokeMethod(
            context, [reply, ok, messages] { reply(ok, messages); }, Qt::QueuedConnection);
    });
}

qint64 Journal::saved() const
{
    // 0 while no writer runs, including after an open() that failed.
    return m_writer ? m_writer->saved() : 0;
}

qint64 Journal::dropped() const
{
    return m_writer ? m_writer->dropped() : 0;
}

void Journal::setLimits(int keepDays, qint64 maxBytes)
{
    if (!m_writer)
        return;
    // The writer owns the file's connection: the deleting runs there, and
    // its limitsApplied signal comes back queued.
    JournalWriter *writer = m_writer;
    QMetaObject::invokeMethod(
        writer, [writer, keepDays, maxBytes] { writer->changeLimits(keepDays, maxBytes); });
}

void Journal::flush()
{
    // Returns only once the writer's flush() has run on its thread.
    if (m_writer)
        QMetaObject::invokeMethod(m_writer, &JournalWriter::flush, Qt::BlockingQueuedConnection);
}

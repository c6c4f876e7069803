#include "journalwriter.h"

#include "journalevent.h"
#include "journallogging.h"

#include <QDateTime>
#include <QSet>
#include <QTimer>

namespace {

// A kept message as the acknowledgements name it.
using OutboxKey = QPair<QString, qint64>;

OutboxKey outboxKey(const JournalEntry &entry)
{
    return qMakePair(entry.outbox.run, entry.outbox.sequence);
}

bool isBounded(const JournalEntry &entry)
{
    return entry.type == JournalEntry::Reading || entry.type == JournalEntry::OutboxKeep;
}

} // namespace

JournalWriter::JournalWriter(JournalQueue *queue, QString path, JournalStore::OpenOptions options,
                             int flushIntervalMs, int keepDays, qint64 maxBytes, int maxPending)
    : m_queue(queue), m_path(std::move(path)), m_options(options),
      m_flushIntervalMs(flushIntervalMs), m_keepDays(keepDays), m_maxBytes(maxBytes),
      m_maxPending(qMax(1, maxPending))
{}

JournalWriter::~JournalWriter() = default;

void JournalWriter::start()
{
    m_store = std::make_unique<JournalStore>();
    JournalStore::OpenOptions options = m_options;
    options.check = false; // the owner checked the file a moment ago
    if (m_store->open(m_path, options) != JournalStore::OpenResult::Opened) {
        qCWarning(irmJournal).noquote() << "journal writer:" << m_store->lastError();
        emit problem(int(m_store->problem()), m_store->lastError());
        m_store.reset();
        return;
    }
    // Old sessions go before the first write.
    static_cast<void>(applyLimits(m_keepDays, m_maxBytes));
    m_timer = new QTimer(this);
    m_timer->setInterval(m_flushIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &JournalWriter::flush);
    m_timer->start();
}

qint64 JournalWriter::applyLimits(int keepDays, qint64 maxBytes)
{
    m_keepDays = keepDays;
    m_maxBytes = maxBytes;
    if (!m_store || (keepDays <= 0 && maxBytes <= 0))
        return 0;
    const qint64 endedBefore =
        keepDays > 0 ? QDateTime::currentMSecsSinceEpoch() - qint64(keepDays) * 24 * 3600 * 1000
                     : 0;
    if (!m_store->begin()) {
        qCWarning(irmJournal).noquote() << "journal: old sessions kept:" << m_store->lastError();
        return -1;
    }
    const qint64 deleted = m_store->prune(endedBefore, maxBytes);
    if (deleted < 0 || !m_store->commit()) {
        m_store->rollback();
        qCWarning(irmJournal).noquote() << "journal: old sessions kept:" << m_store->lastError();
        return -1;
    }
    if (deleted > 0)
        qCInfo(irmJournal) << "journal: deleted" << deleted << "old sessions";
    return deleted;
}

void JournalWriter::changeLimits(int keepDays, qint64 maxBytes)
{
    emit limitsApplied(applyLimits(keepDays, maxBytes));
}

void JournalWriter::takeQueued()
{
    QVector<JournalEntry> taken = m_queue->takeAll();
    if (!m_store)
        return; // no file: the entries live only in the program's own tables
    if (m_unsaved.isEmpty() && !m_failing) {
        // The usual case: everything is written in a moment.
        m_unsaved.swap(taken);
        m_pendingReadings = 0;
        for (const JournalEntry &entry : qAsConst(m_unsaved))
            m_pendingReadings += isBounded(entry) ? 1 : 0;
        return;
    }
    // The file did not take the last batch. Sessions and events are few and
    // always kept; readings only up to the bound, so that a disk that stays
    // full does not fill the memory too.
    qint64 droppedNow = 0;
    for (JournalEntry &entry : taken) {
        if (isBounded(entry) && m_pendingReadings >= m_maxPending) {
            // A publisher finds its left-out messages missing when it reads
            // them back and counts them itself.
            droppedNow += entry.type == JournalEntry::Reading ? 1 : 0;
            continue;
        }
        if (isBounded(entry))
            ++m_pendingReadings;
        m_unsaved.push_back(std::move(entry));
    }
    if (droppedNow == 0)
        return;
    m_dropped += droppedNow;
    if (!m_dropping) {
        m_dropping = true;
        // Where the journal's readings stop, for whoever reads it later.
        JournalEntry gap;
        gap.type = JournalEntry::Event;
        gap.event = JournalEventRow{QDateTime::currentMSecsSinceEpoch(), int(JournalEvent::Gap),
                                    QStringLiteral("journal not writable, readings dropped")};
        m_unsaved.push_back(std::move(gap));
        qCWarning(irmJournal) << "journal: more than" << m_maxPending
                              << "readings wait to be written; further readings are dropped "
                                 "from the journal until it can be written again";
        emit droppedReadings(m_dropped.load());
    }
}

void JournalWriter::flush()
{
    takeQueued();
    if (!m_store || m_unsaved.isEmpty())
        return;
    if (m_failing && QDateTime::currentMSecsSinceEpoch() < m_retryAt)
        return;
    if (write()) {
        if (m_failing)
            qCInfo(irmJournal) << "journal writes again";
        if (m_dropping)
            qCWarning(irmJournal) << "journal:" << m_dropped.load()
                                  << "readings dropped in all while it could not be written";
        m_failing = false;
        m_dropping = false;
        return;
    }
    m_retryAt = QDateTime::currentMSecsSinceEpoch() + RetryMs;
    if (!m_failing) {
        m_failing = true;
        qCWarning(irmJournal).noquote() << "journal write failed:" << m_store->lastError();
        emit problem(int(m_store->problem()), m_store->lastError());
    }
}

bool JournalWriter::write()
{
    if (!m_store->begin())
        return false;
    qint64 session = m_session;
    std::unique_ptr<SessionLock> lock;
    bool ended = false;
    qint64 readings = 0;
    bool ok = true;
    // Messages acknowledged in this batch; those also kept in it are skipped
    // both ways: while the broker keeps up, the outbox costs no write at all.
    QSet<OutboxKey> done;
    for (const JournalEntry &entry : qAsConst(m_unsaved)) {
        if (entry.type == JournalEntry::OutboxDone)
            done.insert(outboxKey(entry));
    }
    QSet<OutboxKey> skipped;
    for (const JournalEntry &entry : qAsConst(m_unsaved)) {
        switch (entry.type) {
        case JournalEntry::Begin:
            session = m_store->insertSession(entry.session);
            ok = session != 0;
            if (ok) {
                // Held before the session becomes visible, so that no other
                // program ever sees it open and unowned.
                lock = std::make_unique<SessionLock>();
                if (!lock->acquire(SessionLock::fileName(m_path, session)))
                    qCWarning(irmJournal) << "journal: no lock for session" << session;
                ended = false;
            }
            break;
        case JournalEntry::Reading:
            if (session != 0 && !ended) {
                ok = m_store->insertReading(session, entry.reading);
                ++readings;
            }
            break;
        case JournalEntry::Event:
            if (session != 0 && !ended)
                ok = m_store->insertEvent(session, entry.event);
            break;
        case JournalEntry::End:
            if (session != 0 && !ended) {
                ok = m_store->endSession(session, entry.event.msecs, false);
                ended = true;
            }
            break;
        case JournalEntry::OutboxKeep:
            if (done.contains(outboxKey(entry)))
                skipped.insert(outboxKey(entry));
            else
                ok = m_store->keepOutbox(entry.outbox);
            break;
        case JournalEntry::OutboxDone:
            if (!skipped.contains(outboxKey(entry)))
                ok = m_store->removeOutbox(entry.outbox.run, entry.outbox.sequence);
            break;
        }
        if (!ok)
            break;
    }
    if (!ok || !m_store->commit()) {
        m_store->rollback();
        return false;
    }
    m_unsaved.clear();
    m_pendingReadings = 0;
    if (lock)
        m_lock = std::move(lock);
    m_session = ended ? 0 : session;
    if (ended && m_lock)
        m_lock->release();
    if (readings > 0) {
        m_saved += readings;
        emit savedChanged(m_saved.load());
    }
    return true;
}

bool JournalWriter::readOutbox(const OutboxQuery &query, QVector<OutboxMessage> *out)
{
    // What was kept before the question is in the file when it is answered.
    flush();
    if (!m_store)
        return false;
    if (m_store->outbox(query, out))
        return true;
    qCWarning(irmJournal).noquote() << "journal: outbox read failed:" << m_store->lastError();
    return false;
}

void JournalWriter::finish()
{
    if (m_timer)
        m_timer->stop();
    flush();
    m_store.reset();
}

#include "journalwriter.h"

#include "journallogging.h"

#include <QDateTime>
#include <QTimer>

JournalWriter::JournalWriter(JournalQueue *queue, QString path, JournalStore::OpenOptions options,
                             int flushIntervalMs, qint64 endedBefore, qint64 maxBytes)
    : m_queue(queue), m_path(std::move(path)), m_options(options),
      m_flushIntervalMs(flushIntervalMs), m_endedBefore(endedBefore), m_maxBytes(maxBytes)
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
    // Old sessions go before the first write; a failure here only keeps them.
    if (m_endedBefore > 0 || m_maxBytes > 0) {
        if (m_store->begin()) {
            const qint64 deleted = m_store->prune(m_endedBefore, m_maxBytes);
            if (deleted < 0 || !m_store->commit()) {
                m_store->rollback();
                qCWarning(irmJournal).noquote()
                    << "journal: old sessions kept:" << m_store->lastError();
            } else if (deleted > 0) {
                qCInfo(irmJournal) << "journal: deleted" << deleted << "old sessions";
            }
        }
    }
    m_timer = new QTimer(this);
    m_timer->setInterval(m_flushIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &JournalWriter::flush);
    m_timer->start();
}

void JournalWriter::flush()
{
    QVector<JournalEntry> taken = m_queue->takeAll();
    if (!m_store)
        return; // no file: the entries live only in the program's own tables
    if (m_unsaved.isEmpty())
        m_unsaved.swap(taken);
    else
        m_unsaved += taken;
    if (m_unsaved.isEmpty())
        return;
    if (m_failing && QDateTime::currentMSecsSinceEpoch() < m_retryAt)
        return;
    if (write()) {
        if (m_failing)
            qCInfo(irmJournal) << "journal writes again";
        m_failing = false;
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
        }
        if (!ok)
            break;
    }
    if (!ok || !m_store->commit()) {
        m_store->rollback();
        return false;
    }
    m_unsaved.clear();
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

void JournalWriter::finish()
{
    if (m_timer)
        m_timer->stop();
    flush();
    m_store.reset();
}

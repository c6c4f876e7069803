#ifndef JOURNALWRITER_H
#define JOURNALWRITER_H

#include "journalsession.h"
#include "journalstore.h"
#include "readingfield.h"
#include "sessionlock.h"

#include <QMutex>
#include <QObject>
#include <QVector>

#include <atomic>
#include <memory>

class QTimer;

// One thing for the journal to write, in the order it happened.
struct JournalEntry
{
    enum Type { Begin, Reading, Event, End, OutboxKeep, OutboxDone };
    Type type = Reading;
    JournalReading reading; // Reading
    JournalSession session; // Begin
    JournalEventRow event;  // Event; End uses event.msecs as the end time
    OutboxMessage outbox;   // OutboxKeep; OutboxDone uses its run and sequence
};

// The queue between the threads that hand entries over (any thread, under
// a mutex, a push only) and the writer that takes them all at once.
class JournalQueue
{
public:
    void push(JournalEntry &&entry)
    {
        QMutexLocker lock(&m_mutex);
        m_entries.push_back(std::move(entry));
    }
    QVector<JournalEntry> takeAll()
    {
        QVector<JournalEntry> out;
        QMutexLocker lock(&m_mutex);
        out.swap(m_entries);
        return out;
    }

private:
    QMutex m_mutex;
    QVector<JournalEntry> m_entries;
};

// Writes the queue to the journal file. Lives in the journal's own thread
// and runs only there: a timer takes whatever was queued and commits it in
// one transaction. Entries that could not be written (a full disk) stay in
// memory, in order, and are tried again later; only committed readings are
// counted as saved. At most `maxPending` readings wait in memory: while the
// file stays unwritable, further readings are dropped from the journal (the
// program's own tables keep them), counted and reported once. Outbox
// messages are written like readings; a message kept and acknowledged within
// the same batch never touches the file.
class JournalWriter : public QObject
{
    Q_OBJECT
public:
    // `keepDays` and `maxBytes` are the retention limits applied at start
    // (see applyLimits).
    JournalWriter(JournalQueue *queue, QString path, JournalStore::OpenOptions options,
                  int flushIntervalMs, int keepDays = 0, qint64 maxBytes = 0,
                  int maxPending = DefaultMaxPending);
    ~JournalWriter() override;

    // Readings committed so far (any thread).
    qint64 saved() const { return m_saved.load(); }
    // Entries waiting in memory after a failed write (writer thread).
    int unsaved() const { return m_unsaved.size(); }
    // Readings left out of the journal because too many waited (any thread).
    qint64 dropped() const { return m_dropped.load(); }

    // Readings kept waiting for a file that cannot be written, by default.
    static constexpr int DefaultMaxPending = 100000;

    // Time between write attempts after a failed one.
    static constexpr int RetryMs = 2000;

public slots:
    // Opens the file (already checked by the owner) and starts the timer.
    void start();
    // Writes everything queued now.
    void flush();
    // Last write, then the file is closed.
    void finish();
    // Deletes the ended sessions older than `keepDays` (0: any age) and the
    // oldest ones beyond `maxBytes` (0: no limit), in a transaction of its
    // own; a failure only keeps them, with a log line. The number deleted,
    // or -1 when nothing could be deleted.
    qint64 applyLimits(int keepDays, qint64 maxBytes);
    // applyLimits() for limits changed while running; limitsApplied tells
    // the outcome.
    void changeLimits(int keepDays, qint64 maxBytes);
    // Writes what is queued, then reads the outbox messages `query` asks
    // for into `out`; false when there is no file or the read failed.
    [[nodiscard]] bool readOutbox(const OutboxQuery &query, QVector<OutboxMessage> *out);

signals:
    void problem(int kind, const QString &detail);
    void savedChanged(qint64 saved);
    // `count` readings have been dropped so far; sent when dropping starts.
    void droppedReadings(qint64 count);
    void limitsApplied(qint64 deleted);

private:
    bool write();
    void takeQueued();

    JournalQueue *m_queue;
    QString m_path;
    JournalStore::OpenOptions m_options;
    int m_flushIntervalMs;
    int m_keepDays;
    qint64 m_maxBytes;
    int m_maxPending;
    int m_pendingReadings = 0; // readings among m_unsaved
    std::unique_ptr<JournalStore> m_store;
    QTimer *m_timer = nullptr;
    QVector<JournalEntry> m_unsaved;
    qint64 m_session = 0;
    std::unique_ptr<SessionLock> m_lock;
    std::atomic<qint64> m_saved{0};
    std::atomic<qint64> m_dropped{0};
    bool m_dropping = false; // readings are being dropped since the last good write
    qint64 m_retryAt = 0;
    bool m_failing = false;
};

#endif // JOURNALWRITER_H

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
    enum Type { Begin, Reading, Event, End };
    Type type = Reading;
    JournalReading reading; // Reading
    JournalSession session; // Begin
    JournalEventRow event;  // Event; End uses event.msecs as the end time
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
// counted as saved.
class JournalWriter : public QObject
{
    Q_OBJECT
public:
    // `endedBefore` and `maxBytes` are the retention limits applied at start
    // (see JournalStore::prune).
    JournalWriter(JournalQueue *queue, QString path, JournalStore::OpenOptions options,
                  int flushIntervalMs, qint64 endedBefore = 0, qint64 maxBytes = 0);
    ~JournalWriter() override;

    // Readings committed so far (any thread).
    qint64 saved() const { return m_saved.load(); }
    // Entries waiting in memory after a failed write (writer thread).
    int unsaved() const { return m_unsaved.size(); }

    // Time between write attempts after a failed one.
    static constexpr int RetryMs = 2000;

public slots:
    // Opens the file (already checked by the owner) and starts the timer.
    void start();
    // Writes everything queued now.
    void flush();
    // Last write, then the file is closed.
    void finish();

signals:
    void problem(int kind, const QString &detail);
    void savedChanged(qint64 saved);

private:
    bool write();

    JournalQueue *m_queue;
    QString m_path;
    JournalStore::OpenOptions m_options;
    int m_flushIntervalMs;
    qint64 m_endedBefore;
    qint64 m_maxBytes;
    std::unique_ptr<JournalStore> m_store;
    QTimer *m_timer = nullptr;
    QVector<JournalEntry> m_unsaved;
    qint64 m_session = 0;
    std::unique_ptr<SessionLock> m_lock;
    std::atomic<qint64> m_saved{0};
    qint64 m_retryAt = 0;
    bool m_failing = false;
};

#endif // JOURNALWRITER_H

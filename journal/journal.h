#ifndef JOURNAL_H
#define JOURNAL_H

#include "journalevent.h"
#include "journalsession.h"
#include "journalstore.h"
#include "readingfield.h"

#include <QObject>
#include <QString>
#include <QVector>

#include <functional>

class JournalQueue;
class JournalWriter;
class QThread;

// The session journal of one program. The owner's thread (the GUI thread)
// opens it, begins and ends sessions and hands over readings and events;
// handing over only queues the entry (a mutex and a push), a writer on the
// journal's own thread commits the queue at least every flush interval in
// one transaction. When the file cannot be used the journal is off: the
// program keeps working on what it holds in memory, and `problem` has said
// why once.
class Journal : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        QString path;              // empty: defaultPath()
        int flushIntervalMs = 200; // longest wait of a reading in memory
        int busyTimeoutMs = 10000; // wait for another program's write
        qint64 maxPageCount = 0;   // file size limit in pages (0: none)
        // What is kept: ended sessions younger than keepDays (0: any age),
        // and no more than maxBytes of them (0: no limit); applied at open.
        int keepDays = 365;
        qint64 maxBytes = qint64(2) << 30;
        // Readings kept in memory while the file cannot be written; later
        // ones are left out of the journal (see dropped()).
        int maxPending = 100000;
    };

    explicit Journal(QObject *parent = nullptr);
    // Ends an open session and writes everything queued.
    ~Journal() override;

    // The file of this user, one for all the programs: $IRM_JOURNAL when
    // set, else "journal.sqlite" in irmeter's application-data folder.
    static QString defaultPath();

    // Opens (checks, repairs, migrates) and starts the writer. False when the
    // journal is off; `problem` has been emitted then, as it is when a
    // damaged file was moved aside and a new one started.
    [[nodiscard]] bool open(const Options &options);
    bool isOn() const { return m_writer != nullptr; }
    QString path() const { return m_path; }

    void beginSession(const JournalSession &session);
    void endSession();
    bool sessionOpen() const { return m_sessionOpen; }
    // Queues a reading of the open session; cheap enough for every reading.
    void append(const JournalReading &reading);
    void append(JournalReading &&reading);
    // Queues an event of the open session, stamped now.
    void record(JournalEvent::Kind kind, const QString &detail = QString());

    // The outbox, used by a publisher on its own thread: keep() queues a
    // message until acknowledge() names it; both only queue, the writer
    // commits them with everything else. readOutbox() asks the writer for
    // messages (after writing what is queued) and calls `reply` on
    // `context`'s thread with them, or with false when there is no file or
    // the read failed; `context` must outlive the journal's writer.
    using OutboxReply = std::function<void(bool ok, const QVector<OutboxMessage> &messages)>;
    void keep(OutboxMessage &&message);
    void acknowledge(const QString &run, qint64 sequence);
    void readOutbox(const OutboxQuery &query, QObject *context, OutboxReply reply);

    // Readings committed to the file so far.
    qint64 saved() const;
    // Readings left out of the journal because the file could not be
    // written for too long.
    qint64 dropped() const;
    // New retention limits (see Options), applied now on the writer's thread
    // and at every later open.
    void setLimits(int keepDays, qint64 maxBytes);
    // Blocks until the writer has tried to write everything queued.
    void flush();

signals:
    // Something the user should know, once per kind (JournalStore::Problem).
    void problem(JournalStore::Problem kind, const QString &detail);
    void savedChanged(qint64 saved);
    // Readings started to be dropped; `count` so far. Once per episode.
    void droppedReadings(qint64 count);
    // The limits set by setLimits() have been applied; `deleted` sessions
    // went, -1 when none could be deleted.
    void limitsApplied(qint64 deleted);

private:
    void onWriterProblem(int kind, const QString &detail);
    void push(int type, JournalReading &&reading);
    void stopWriter();

    QString m_path;
    JournalQueue *m_queue = nullptr;
    JournalWriter *m_writer = nullptr;
    QThread *m_thread = nullptr;
    bool m_sessionOpen = false;
    quint32 m_reported = 0; // problems already emitted, one bit per kind
};

#endif // JOURNAL_H

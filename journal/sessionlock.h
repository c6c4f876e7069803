#ifndef SESSIONLOCK_H
#define SESSIONLOCK_H

#include <QString>

// Marks a session as alive for other processes: an advisory lock on a small
// file next to the journal, held for as long as the session is open. The
// operating system drops the lock when the process ends in any way (also
// SIGKILL), so a session whose lock nobody holds belongs to a dead program.
// Used by one thread at a time.
class SessionLock
{
public:
    SessionLock() = default;
    ~SessionLock();
    SessionLock(const SessionLock &) = delete;
    SessionLock &operator=(const SessionLock &) = delete;

    // The lock file of session `id` of the journal at `journalPath`.
    static QString fileName(const QString &journalPath, qint64 id);

    // Takes the lock; false when another process holds it or the file
    // cannot be made.
    [[nodiscard]] bool acquire(const QString &fileName);
    // Drops the lock and removes its file.
    void release();
    bool held() const { return m_fd >= 0; }

    // True when a living process holds the lock of `fileName`.
    static bool heldElsewhere(const QString &fileName);

private:
    int m_fd = -1;
    QString m_fileName;
};

#endif // SESSIONLOCK_H

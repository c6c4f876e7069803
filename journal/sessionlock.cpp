#include "sessionlock.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

SessionLock::~SessionLock()
{
    release();
}

QString SessionLock::fileName(const QString &journalPath, qint64 id)
{
    return QStringLiteral("%1.session-%2.lock").arg(journalPath).arg(id);
}

bool SessionLock::acquire(const QString &fileName)
{
    release();
    const QByteArray path = QFile::encodeName(fileName);
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_fileName = fileName;
    return true;
}

void SessionLock::release()
{
    if (m_fd < 0)
        return;
    // Removed while still held, so no other process can take a lock on a
    // file that is about to vanish.
    QFile::remove(m_fileName);
    ::close(m_fd);
    m_fd = -1;
    m_fileName.clear();
}

bool SessionLock::heldElsewhere(const QString &fileName)
{
    const QByteArray path = QFile::encodeName(fileName);
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false; // no file: nobody holds it
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

/*
 * Keeps queued once-commands in first-in order under the pool's mutex. Reading the head never
 * removes it; the pump takes it out after its first attempt.
 */
#include "oncecommandpool.h"

#include <QMutexLocker>

OnceCommandPool::OnceCommandPool(QObject *parent) : CommandPool(parent) {}

QSharedPointer<Command> OnceCommandPool::getNextCommand()
{
    QMutexLocker locker(&m_mutex);
    if (m_commands.isEmpty())
        return {};
    return m_commands.first();
}

QSharedPointer<Command> OnceCommandPool::getCurrentCommand()
{
    // Returns the same head as getNextCommand(), or null when the pool is empty.
    return getNextCommand();
}

void OnceCommandPool::removeFirstCommand()
{
    QMutexLocker locker(&m_mutex);
    if (!m_commands.isEmpty())
        m_commands.removeFirst();
}

bool OnceCommandPool::removeFirstCommand(const QSharedPointer<Command> &command)
{
    QMutexLocker locker(&m_mutex);
    // A head that is not `command` is left in place and false returned.
    if (m_commands.isEmpty() || m_commands.first() != command)
        return false;
    m_commands.removeFirst();
    return true;
}

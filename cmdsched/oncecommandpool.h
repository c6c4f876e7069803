#ifndef ONCECOMMANDPOOL_H
#define ONCECOMMANDPOOL_H

#include "commandpool.h"

// First-in first-out pool: the head stays in place until the pump removes it
// after the first attempt to send it.
class OnceCommandPool : public CommandPool
{
public:
    explicit OnceCommandPool(QObject *parent = nullptr);

    QSharedPointer<Command> getNextCommand() override;
    QSharedPointer<Command> getCurrentCommand() override;
    void removeFirstCommand();
    // Removes the first command only if it is `command`: a reset() followed by
    // new adds while the pump waited has put another command at the head,
    // which must not be taken for the one the pump issued. True when removed.
    bool removeFirstCommand(const QSharedPointer<Command> &command);
};

#endif // ONCECOMMANDPOOL_H

#ifndef SCHEDLOGGING_H
#define SCHEDLOGGING_H

// The scheduler's log category "irm.sched": its debug lines (pump resets,
// refused commands) are for developers; a program may switch them off with
// its filter rules and QT_LOGGING_RULES brings them back.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(irmSched)

#endif // SCHEDLOGGING_H

#ifndef JOURNALLOGGING_H
#define JOURNALLOGGING_H

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(irmJournal) // "irm.journal": the session journal and its writer

#endif // JOURNALLOGGING_H

/*
 * Defines the "irm.journal" logging category declared in the header.
 */
#include "journallogging.h"

Q_LOGGING_CATEGORY(irmJournal, "irm.journal")

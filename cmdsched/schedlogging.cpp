/*
 * Defines the irmSched logging category named "irm.sched".
 */
#include "schedlogging.h"

Q_LOGGING_CATEGORY(irmSched, "irm.sched")

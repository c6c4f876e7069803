/*
 * Defines the five log categories declared in irmeterlogging.h, one per subsystem.
 */
#include "irmeterlogging.h"

Q_LOGGING_CATEGORY(irmHid, "irm.hid")
Q_LOGGING_CATEGORY(irmLink, "irm.link")
Q_LOGGING_CATEGORY(irmExport, "irm.export")
Q_LOGGING_CATEGORY(irmSettings, "irm.settings")
Q_LOGGING_CATEGORY(irmUi, "irm.ui")

/*
 * Points TZ at the system zone file unless TZ is already set, then reloads it.
 */
#include "localtimezone.h"

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

void LocalTimeZone::pinSystemZone()
{
    if (qEnvironmentVariableIsSet("TZ"))
        return;
    qputenv("TZ", QByteArrayLiteral(":/etc/localtime"));
    tzset();
}

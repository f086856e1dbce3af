/*
 * Points TZ at the system zone file, but only where that file exists.
 */
#include "support/platform/local_time_zone.h"

#include <QFile>
#include <QtGlobal>

void pinLocalTimeZone()
{
#if defined(Q_OS_LINUX)
    if (!qEnvironmentVariableIsSet("TZ") && QFile::exists(QStringLiteral("/etc/localtime")))
        qputenv("TZ", ":/etc/localtime");
#endif
}

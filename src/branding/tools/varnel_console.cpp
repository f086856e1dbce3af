/*
 * Writes straight to stdout and flushes after each message.
 */
#include "branding/tools/varnel_console.h"

#include <cstdio>

void varnelLog(const QString &message)
{
    std::fprintf(stdout, "[VARNEL SDK] %s\n", qPrintable(message));
    std::fflush(stdout);
}

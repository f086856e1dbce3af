#include "support/libs/traced_error.h"

#include "support/libs/logger/logger.h"
#include "support/libs/stack_trace.h"

QString stackFrameText(int index, const std::source_location &where)
{
    // The place of construction, then the addresses of the whole stack, read
    // into names only when the trace is reported or logged.
    return QStringLiteral("#%1 %2 (%3:%4)")
               .arg(QString::number(index), callerMark(where.function_name()), QString::fromUtf8(where.file_name()),
                    QString::number(where.line()))
        + QLatin1Char('\n') + capturedStackLines(1);
}

#include "support/libs/traced_error.h"

#include "support/libs/logger/logger.h"

QString stackFrameText(int index, const std::source_location &where)
{
    return QStringLiteral("#%1 %2 (%3:%4)")
        .arg(index)
        .arg(callerMark(where.function_name()), QString::fromUtf8(where.file_name()))
        .arg(where.line());
}

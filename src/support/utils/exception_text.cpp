/*
 * Rethrows a stored exception to find its type, since an exception_ptr cannot be inspected
 * directly; a null pointer is handled first because rethrowing it is undefined.
 */
#include "support/utils/exception_text.h"

QString exceptionText(const std::exception_ptr &error)
{
    if (!error)
        return QStringLiteral("null");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (const QString &text) {
        return text;
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

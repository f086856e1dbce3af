/*
 * Builds and raises an exception that carries a message, the text of its cause and a trace.
 * throwError unwraps a cause of the same type, so repeated raising keeps the first cause.
 */
#include "branding/app_builder_exception.h"

#include "support/utils/exception_text.h"

AppBuilderException::AppBuilderException(QString message_, QString exception_, QString stackTrace_)
    : message(std::move(message_)), exception(std::move(exception_)), stackTrace(std::move(stackTrace_))
{
    // what() returns a pointer into this string, so it is stored once here; later changes to the
    // public fields do not reach it.
    _what = toString().toStdString();
}

void AppBuilderException::throwError(const QString &message, const std::exception_ptr &error, const QString &stackTrace)
{
    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const AppBuilderException &inner) {
            // Only the message is new: the inner message and the stackTrace argument are dropped.
            // The handler below does not catch this throw, as it belongs to the same try.
            throw AppBuilderException(message, inner.exception, inner.stackTrace);
        } catch (...) {
        }
    }
    throw AppBuilderException(message, exceptionText(error), stackTrace);
}

QString AppBuilderException::toString() const
{
    const QString bang(62, QLatin1Char('!'));
    QString text;
    text += QStringLiteral("[VARNEL SDK]\n");
    text += bang + QLatin1Char('\n') + bang + QLatin1Char('\n');
    text += message + QLatin1Char('\n');
    text += QStringLiteral("Exception:\n");
    text += exception + QLatin1Char('\n');
    text += bang + QLatin1Char('\n') + bang + QLatin1Char('\n');
    return text;
}

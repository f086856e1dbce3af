/*
 * Flattens a caught exception into text, type name and stack trace, while keeping the exception
 * itself so that it can be thrown again with its own type. A plain value has text but no
 * exception.
 */
#include "support/libs/rest/any_error.h"

#include <boost/core/demangle.hpp>
#include <stdexcept>
#include <typeinfo>

#include "support/libs/traced_error.h"

AnyError AnyError::of(std::exception_ptr error)
{
    AnyError e;
    e.exception = error;
    try {
        // The pointer must not be null, so current() belongs inside a catch block.
        std::rethrow_exception(error);
    } catch (const std::exception &ex) {
        e.text = QString::fromUtf8(ex.what());
        e.typeName = QString::fromStdString(boost::core::demangle(typeid(ex).name()));
        if (const auto *traced = dynamic_cast<const StackTraced *>(&ex))
            e.stackTrace = traced->stackTrace();
    } catch (const QString &text) {
        e.text = text;
        e.typeName = QStringLiteral("QString");
    } catch (...) {
        e.text = QStringLiteral("unknown error");
        e.typeName = QStringLiteral("unknown");
    }
    return e;
}

AnyError AnyError::value(const QString &text)
{
    AnyError e;
    e.text = text;
    e.typeName = QStringLiteral("String");
    return e;
}

void AnyError::rethrow() const
{
    if (exception)
        std::rethrow_exception(exception);
    // A plain value has nothing to throw again, so its text travels in a runtime_error.
    throw std::runtime_error(text.toStdString());
}

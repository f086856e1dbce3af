/*
 * Holds the result of a run as a set of optionals plus an error flag, so one flag can be tested
 * before looking at the kind. The static functions set the value and the flag together; build
 * instances through them, because a default-constructed one has neither a value nor an error.
 */
#pragma once
// The outcome of one request run: exactly one of the four values is set.
#include <QString>
#include <optional>

#include "support/libs/rest/any_error.h"
#include "support/libs/rest/request_exception.h"

// The unhandled value of a run the user cancelled.
inline const QString wasSkipText = QStringLiteral("Was Skip");

template <class T> struct ResponseDetails {
    std::optional<T> response;
    std::optional<AnyError> networkError;
    std::optional<AnyError> unhandledError;
    std::optional<RequestException> apiError;
    bool hasError = false;

    static ResponseDetails success(T value)
    {
        ResponseDetails d;
        d.response = std::move(value);
        return d;
    }
    static ResponseDetails network(AnyError error)
    {
        ResponseDetails d;
        d.networkError = std::move(error);
        d.hasError = true;
        return d;
    }
    static ResponseDetails api(RequestException error)
    {
        ResponseDetails d;
        d.apiError = std::move(error);
        d.hasError = true;
        return d;
    }
    static ResponseDetails unhandled(AnyError error)
    {
        ResponseDetails d;
        d.unhandledError = std::move(error);
        d.hasError = true;
        return d;
    }

    // Checks isValue() as well as the text, so the text alone does not make an error count as a
    // cancel.
    bool isSkipped() const { return unhandledError && unhandledError->isValue() && unhandledError->text == wasSkipText; }

    QString toString() const
    {
        if (!hasError)
            return QStringLiteral("ResponseDetails hasError[false]");
        if (apiError)
            return QStringLiteral("ResponseDetails hasError[true] apiError[%1]").arg(apiError->toString());
        if (networkError)
            return QStringLiteral("ResponseDetails hasError[true] networkError[%1]").arg(networkError->text);
        // The empty text covers a struct whose flag was set by hand without any error value.
        return QStringLiteral("ResponseDetails hasError[true] unhandledError[%1]").arg(unhandledError ? unhandledError->text : QString());
    }
};

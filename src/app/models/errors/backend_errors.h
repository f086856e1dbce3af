#pragma once
// Error objects of the backend services.
#include <QString>
#include <optional>

#include "support/libs/traced_error.h"

// A failed run that carried no usable error.
class ApiUnknownError : public TracedError {
public:
    explicit ApiUnknownError(QString message, const std::source_location &where = std::source_location::current())
        : TracedError(QStringLiteral("Unknown error: \"%1\"").arg(message), where), _message(std::move(message))
    {
    }
    QString message() const { return _message; }

private:
    QString _message;
};

// A subscribe task answered with a status other than "completed".
class FailedSubscribeError : public TracedError {
public:
    explicit FailedSubscribeError(std::optional<QString> message, const std::source_location &where = std::source_location::current())
        : TracedError(message ? QStringLiteral("FailedSubscribeError: \"%1\"").arg(*message) : QStringLiteral("FailedSubscribeError"), where),
          _message(std::move(message))
    {
    }
    const std::optional<QString> &message() const { return _message; }

private:
    std::optional<QString> _message;
};

// The user cancelled the progress overlay of a call whose caller waits for it;
// the call ends with this instead of an answer.
class RequestCancelledError : public TracedError {
public:
    explicit RequestCancelledError(const std::source_location &where = std::source_location::current())
        : TracedError(QStringLiteral("cancelled"), where)
    {
    }
};

#pragma once
// Turns an error response of the backend into a RequestException: the error
// key from "error_code" (or the body's text form), the display text from
// "error" or "detail" (or the fallback error text).
#include <optional>

#include "support/libs/rest/request_exception.h"

class RequestExceptionMapper : public RequestExceptionMapperBase {
public:
    RequestException instanceException(const HttpResponse &response) const override;

    // A non-string, non-null "error_code" throws: the run becomes an internal failure.
    static std::optional<QString> _getErrorKey(const Json &body);
    static std::optional<QString> _getApiErrorMessages(const Json &body);
};

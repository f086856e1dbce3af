#pragma once
// Reports one failed HTTP request to the error reporter: without a response
// as a plain exception, with a response as a detailed event (request,
// response context, transaction, tags). Credentials are filtered out.
#include <QString>
#include <optional>

#include "support/libs/rest/http_client.h"

// How much of a body a report keeps: never, texts of at most 4000 or 10 000 characters, or any.
enum class MaxBodySize { never, small, medium, always };

class FailedRequestInterceptor {
public:
    FailedRequestInterceptor(MaxBodySize requestBodies, MaxBodySize responseBodies)
        : _requestBodies(requestBodies), _responseBodies(responseBodies)
    {
    }
    void onError(const HttpClientError &error) const;

    MaxBodySize requestBodies() const { return _requestBodies; }
    MaxBodySize responseBodies() const { return _responseBodies; }

    static QString failedText(const HttpClientError &error);
    // A text stays, an object becomes its JSON text, anything else its text form.
    static std::optional<QString> bodyText(const Json &body);
    static std::optional<QString> filtered(const std::optional<QString> &text, MaxBodySize policy);

private:
    MaxBodySize _requestBodies;
    MaxBodySize _responseBodies;
};

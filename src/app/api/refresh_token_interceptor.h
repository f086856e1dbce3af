#pragma once
// Renews the token when a request comes back with 401 and repeats the request
// once through a second client of the same service. Errors are handled one at
// a time, so concurrent 401s share one renewal: those queued behind it find
// their header outdated and are simply repeated with the new token.
#include <memory>

#include "app/api/failed_request_interceptor.h"
#include "support/async/async_serial_queue.h"
#include "support/libs/rest/http_client.h"

class RefreshTokenInterceptor : public HttpInterceptor {
public:
    explicit RefreshTokenInterceptor(std::shared_ptr<HttpClient> retryClient)
        : _retryClient(std::move(retryClient)), _reporter(MaxBodySize::never, MaxBodySize::always)
    {
    }
    QString name() const override { return QStringLiteral("RefreshTokenInterceptor"); }
    QCoro::Task<std::optional<HttpResponse>> onError(HttpClientError &error) override;
    HttpClient &retryClient() { return *_retryClient; }

private:
    QCoro::Task<std::optional<HttpResponse>> handle(HttpClientError &error);
    QCoro::Task<std::optional<HttpResponse>> repeat(RequestOptions options, HttpClientError &error);

    std::shared_ptr<HttpClient> _retryClient;
    FailedRequestInterceptor _reporter;
    AsyncSerialQueue _queue;
};

/*
 * Pairs a main HTTP client with the one its requests are repeated through, and offers a single
 * coroutine call on top.
 */
#pragma once
// The payloads service: the pairing payload by code.
#include <memory>
#include <qcoro/qcorotask.h>

#include "app/models/payload/payload_data.h"
#include "support/libs/rest/http_client.h"

class PayloadsRestClient {
public:
    explicit PayloadsRestClient(const QString &baseUrl, HttpTimeouts timeouts = {});
    QCoro::Task<RootPayload> getPayload(QString code);
    HttpClient &client() { return *_client; }
    HttpClient &retryClient() { return *_retryClient; }

private:
    // Also held by the main client's RefreshTokenInterceptor, hence the shared ownership.
    std::shared_ptr<HttpClient> _retryClient;
    std::shared_ptr<HttpClient> _client;
};

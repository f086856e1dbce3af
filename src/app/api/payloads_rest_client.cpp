/*
 * Fetches a pairing payload by its code through a main client that can renew an expired token. The
 * main client hands failed requests to RefreshTokenInterceptor, which repeats them through the
 * second client.
 */
#include "app/api/payloads_rest_client.h"

#include "app/api/configure_request.h"
#include "app/api/refresh_token_interceptor.h"
#include "app/services/error_reporter.h"
#include "support/libs/rest/compact_log_interceptor.h"

PayloadsRestClient::PayloadsRestClient(const QString &baseUrl, HttpTimeouts timeouts)
{
    // Built first, because the setup below captures it for the interceptor.
    _retryClient = makeRetryClient(baseUrl, timeouts);
    _client = HttpClientBuilder::instanceClient(
        baseUrl,
        [retry = _retryClient](HttpClient &c) {
            // Inserted at the front, ahead of the interceptors already in the list and of the
            // reporter appended next.
            c.interceptors().insert(c.interceptors().begin(), std::make_shared<RefreshTokenInterceptor>(retry));
            c.interceptors().push_back(std::make_shared<ErrorReporterHttpInterceptor>());
        },
        configureRequest, 2, timeouts);
}

QCoro::Task<RootPayload> PayloadsRestClient::getPayload(QString code)
{
    requireBaseUrl(*_client, "payloads_base_url");
    const HttpResponse response = co_await _client->fetch(_client->options(QStringLiteral("GET"), QStringLiteral("/api/v1/payload/") + urlPathSegment(code)));
    co_return RootPayload::fromJson(response.data);
}

/*
 * Sends the terminals service a PUT for connect and a POST for tasks, each checking the base URL
 * first, awaiting the answer and decoding its body into a model. Logging, token refresh and error
 * reporting are interceptors added once, in the constructor.
 */
#include "app/api/terminals_rest_client.h"

#include "app/api/configure_request.h"
#include "app/api/refresh_token_interceptor.h"
#include "app/services/error_reporter.h"
#include "support/libs/rest/compact_log_interceptor.h"

TerminalsRestClient::TerminalsRestClient(const QString &baseUrl, HttpTimeouts timeouts)
{
    // Must come before _client: the lambda below copies this pointer at once, and in the other
    // order would hand the refresh interceptor a null client.
    _retryClient = makeRetryClient(baseUrl, timeouts);
    _client = HttpClientBuilder::instanceClient(
        baseUrl,
        [retry = _retryClient](HttpClient &c) {
            c.interceptors().push_back(std::make_shared<CompactLogInterceptor>());
            c.interceptors().push_back(std::make_shared<RefreshTokenInterceptor>(retry));
            c.interceptors().push_back(std::make_shared<ErrorReporterHttpInterceptor>());
        },
        configureRequest, 1, timeouts);
}

QCoro::Task<ConnectResponse> TerminalsRestClient::sendConnect(QString componentKey, ConnectData connectData, QString terminalId)
{
    requireBaseUrl(*_client, "terminals_base_url");
    // One arg call fills both places in a single pass; chained calls would rescan the inserted id,
    // so a %2 in it, as in an escaped slash %2F, would be taken for the second placeholder.
    const HttpResponse response = co_await _client->fetch(_client->options(
        QStringLiteral("PUT"), QStringLiteral("/api/v1/terminals/%1/components/%2/connect").arg(urlPathSegment(terminalId), urlPathSegment(componentKey)), connectData.toJson()));
    co_return ConnectResponse::fromJson(response.data);
}

QCoro::Task<TaskResponse> TerminalsRestClient::sendTask(QString componentName, TaskData taskData, std::optional<bool> sync, QString terminalId)
{
    requireBaseUrl(*_client, "terminals_base_url");
    RequestOptions o = _client->options(QStringLiteral("POST"), QStringLiteral("/api/v1/terminals/%1/components/%2/tasks").arg(urlPathSegment(terminalId), urlPathSegment(componentName)),
                                        taskData.toJson());
    // All three states add an entry: true and false as text, none as a null value.
    o.queryParameters.emplace_back(QStringLiteral("sync"),
                                   sync ? std::optional<QString>(*sync ? QStringLiteral("true") : QStringLiteral("false")) : std::nullopt);
    const HttpResponse response = co_await _client->fetch(std::move(o));
    co_return TaskResponse::fromJson(response.data);
}

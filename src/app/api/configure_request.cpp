/*
 * Holds what the REST clients share: the hook that adds the stored token to a request, the check
 * for a missing base address, and the factory for the client that repeats requests.
 */
#include "app/api/configure_request.h"

#include "app/services/error_reporter.h"
#include "app/services/service_auth.h"
#include "support/di/service_registry.h"
#include "support/libs/configuration_error.h"
#include "support/libs/rest/compact_log_interceptor.h"

void configureRequest(RequestOptions &options)
{
    if (options.extra.contains(QStringLiteral("not_auth")))
        return;
    // The token is read from ServiceAuth at each call, so a renewed one is picked up without
    // rebuilding the client.
    const auto &auth = service<ServiceAuth>().authData();
    if (auth && !auth->accessToken.isEmpty())
        setHeader(options.headers, QStringLiteral("Authorization"), QStringLiteral("Bearer ") + auth->accessToken);
}

void requireBaseUrl(const HttpClient &client, const char *settingKey)
{
    if (client.baseUrl().isEmpty())
        throw ConfigurationError(QStringLiteral("Адрес сервиса не задан или неверен в настройках: %1").arg(QLatin1String(settingKey)));
}

std::shared_ptr<HttpClient> makeRetryClient(const QString &baseUrl, HttpTimeouts timeouts)
{
    return HttpClientBuilder::instanceClient(
        baseUrl,
        [](HttpClient &c) {
            // RefreshTokenInterceptor is left out on purpose: a repeat that fails with 401 again
            // must not start another renewal.
            c.interceptors().push_back(std::make_shared<CompactLogInterceptor>());
            c.interceptors().push_back(std::make_shared<ErrorReporterHttpInterceptor>());
        },
        configureRequest, 1, timeouts);
}

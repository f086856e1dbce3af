/*
 * Exchanges a user name and password for AuthData with one form-encoded POST to the realm's token
 * address. The client gets an error reporter but an empty request hook, so configureRequest never
 * adds a stored token here.
 */
#include "app/api/auth_rest_client.h"

#include "app/api/configure_request.h"
#include "app/services/error_reporter.h"
#include "support/libs/rest/compact_log_interceptor.h"

AuthRestClient::AuthRestClient(const QString &baseUrl, HttpTimeouts timeouts)
{
    _client = HttpClientBuilder::instanceClient(
        baseUrl, [](HttpClient &c) { c.interceptors().push_back(std::make_shared<ErrorReporterHttpInterceptor>()); },
        [](RequestOptions &) {}, 2, timeouts);
}

QCoro::Task<AuthData> AuthRestClient::getToken(QString password, QString realm, QString username)
{
    // Checked first, so an empty address ends as a ConfigurationError naming the setting and no
    // request is built.
    requireBaseUrl(*_client, "auth_base_url");
    RequestOptions o = _client->options(QStringLiteral("POST"), QStringLiteral("/realms/") + realm + QStringLiteral("/protocol/openid-connect/token"));
    o.formEncoded = true;
    o.data = Json{{"grant_type", "password"}, {"client_id", clientId.toStdString()}, {"username", username.toStdString()}, {"password", password.toStdString()}};
    const HttpResponse response = co_await _client->fetch(std::move(o));
    co_return AuthData::fromJson(response.data);
}

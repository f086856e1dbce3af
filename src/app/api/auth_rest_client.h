#pragma once
// The authentication service: the OAuth password grant. No Authorization
// header is ever sent to it.
#include <memory>
#include <qcoro/qcorotask.h>

#include "app/models/auth/auth_data.h"
#include "support/libs/rest/http_client.h"

class AuthRestClient {
public:
    static inline const QString clientId = QStringLiteral("services-cli");

    explicit AuthRestClient(const QString &baseUrl, HttpTimeouts timeouts = {});
    QCoro::Task<AuthData> getToken(QString password, QString realm, QString username);
    HttpClient &client() { return *_client; }

private:
    std::shared_ptr<HttpClient> _client;
};

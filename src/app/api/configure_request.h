#pragma once
#include "support/libs/rest/http_client.h"

// Puts the bearer token on payloads and terminals requests, unless the
// request's extra flags hold "not_auth" (whatever its value) or no token is held.
void configureRequest(RequestOptions &options);

// Fails with a ConfigurationError naming the setting when the client has no
// base address: the settings left it empty or rejected it.
void requireBaseUrl(const HttpClient &client, const char *settingKey);

// The client a renewed request is repeated through, for the payloads and
// terminals services: logged and reported, with no token renewal of its own.
std::shared_ptr<HttpClient> makeRetryClient(const QString &baseUrl, HttpTimeouts timeouts);

#pragma once
#include "support/libs/rest/http_client.h"

// Puts the bearer token on payloads and terminals requests, unless the
// request's extra flags hold "not_auth" (whatever its value) or no token is held.
void configureRequest(RequestOptions &options);

// The client a renewed request is repeated through, for the payloads and
// terminals services: logged and reported, with no token renewal of its own.
std::shared_ptr<HttpClient> makeRetryClient(const QString &baseUrl, HttpTimeouts timeouts);

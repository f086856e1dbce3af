#pragma once
#include "support/libs/rest/http_client.h"

// Puts the bearer token on payloads and terminals requests, unless the
// request's extra flags hold "not_auth" (whatever its value) or no token is held.
void configureRequest(RequestOptions &options);

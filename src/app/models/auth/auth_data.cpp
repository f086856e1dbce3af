/*
 * Generates AuthData's JSON reading and writing from one table that pairs each key with its
 * member.
 */
#include "app/models/auth/auth_data.h"

#include "support/libs/json_record.h"

// Key and member are listed separately because a key such as not-before-policy is no valid C++
// name.
#define DALVI_AUTH_DATA_SLOTS(X)                                                                         \
    X("access_token", accessToken, Required) X("expires_in", expiresIn, Required)                        \
    X("refresh_expires_in", refreshExpiresIn, Required) X("refresh_token", refreshToken, Required)       \
    X("token_type", tokenType, Required) X("not-before-policy", notBeforePolicy, Required)               \
    X("session_state", sessionState, Required) X("scope", scope, Required)

DALVI_JSON_RECORD(AuthData, std::string, DALVI_AUTH_DATA_SLOTS)

#include "app/models/auth/auth_data.h"

#include "support/libs/json_decode.h"

using namespace jsondecode;

AuthData AuthData::fromJson(const Json &json, const std::string &path)
{
    requireObject(json, path);
    AuthData r;
    r.accessToken = requireString(json, "access_token", path);
    r.expiresIn = requireInteger(json, "expires_in", path);
    r.refreshExpiresIn = requireInteger(json, "refresh_expires_in", path);
    r.refreshToken = requireString(json, "refresh_token", path);
    r.tokenType = requireString(json, "token_type", path);
    r.notBeforePolicy = requireInteger(json, "not-before-policy", path);
    r.sessionState = requireString(json, "session_state", path);
    r.scope = requireString(json, "scope", path);
    return r;
}

Json AuthData::toJson() const
{
    return Json{{"access_token", toStd(accessToken)}, {"expires_in", expiresIn},
                {"refresh_expires_in", refreshExpiresIn}, {"refresh_token", toStd(refreshToken)},
                {"token_type", toStd(tokenType)},     {"not-before-policy", notBeforePolicy},
                {"session_state", toStd(sessionState)}, {"scope", toStd(scope)}};
}

/*
 * Keeps the token record in memory and mirrors it in storage. init() loads the stored record;
 * later changes, whether from getNewToken() or clear(), go through setAuthData(), which updates
 * memory first and then storage.
 */
#include "app/services/service_auth.h"

#include "app/api/auth_rest_client.h"
#include "app/api/request.h"
#include "app/config/config.h"
#include "app/services/service_payloads.h"
#include "app/services/stored_record.h"
#include "support/di/service_registry.h"
#include "support/libs/logger/logger.h"
#include "support/tools/tools_storage.h"
#include "support/utils/log_value_text.h"
#include "support/utils/json_secrets.h"

void ServiceAuth::init()
{
    _authData = readStoredRecord(keyStorageAuthData, [](const Json &json) { return AuthData::fromJson(json); });
}

void ServiceAuth::setAuthData(const std::optional<AuthData> &data)
{
    // Both token fields are cut out before the record becomes log text; its other fields are
    // written.
    logI(QStringLiteral("Вызван ")
         + (data ? mapText(jsonsecrets::withoutKeys(data->toJson(), {QStringLiteral("access_token"), QStringLiteral("refresh_token")}))
                 : QStringLiteral("null")));
    _authData = data;
    auto &storage = service<ToolsStorage>();
    if (data)
        storage.putString(keyStorageAuthData, data->toJsonString());
    else
        storage.remove(keyStorageAuthData);
}

bool ServiceAuth::isContainsToken() const
{
    // A refresh token alone is enough, so true does not promise an access token.
    return _authData && (!_authData->accessToken.isEmpty() || !_authData->refreshToken.isEmpty());
}

QCoro::Task<AuthData> ServiceAuth::getNewToken(bool withProgressDialog)
{
    const auto config = registry().get<Config>();
    auto request = Request<AuthData>::create(
        service<AuthRestClient>().getToken(config->oauthPassword(), config->oauthRealm(), config->oauthUser()), false, false);
    if (withProgressDialog)
        request->withProgressDialog();
    const auto details = co_await request->send();
    // An answer without a response object counts as a failure too: it falls through to
    // throwRequestFailure, and the previous token stays in place.
    if (!details.hasError && details.response) {
        setAuthData(*details.response);
        co_return *details.response;
    }
    throwRequestFailure(details, QStringLiteral("Failed auth.getToken"));
}

void ServiceAuth::clearApp()
{
    clear();
    service<ServicePayloads>().clear();
}

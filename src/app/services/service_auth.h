#pragma once
// The OAuth token of the display's technical account: kept in memory and,
// sealed, in storage; fetched by the password grant when missing or refused.
#include <optional>
#include <qcoro/qcorotask.h>

#include "app/models/auth/auth_data.h"

class ServiceAuth {
public:
    static inline const QString keyStorageAuthData = QStringLiteral("ServiceAuth.keyStorageAuthData");

    void init();
    // Logs the record without its tokens, stores it, writes or removes the stored form.
    void setAuthData(const std::optional<AuthData> &data);
    const std::optional<AuthData> &authData() const { return _authData; }
    bool isContainsToken() const;
    // A new token by the password grant; fails with the request's failure.
    QCoro::Task<AuthData> getNewToken(bool withProgressDialog);
    void clear() { setAuthData(std::nullopt); }
    // Forgets the token and the pairing payload: the display is no longer paired.
    void clearApp();

private:
    std::optional<AuthData> _authData;
};

#pragma once
// The token endpoint's answer and the stored form of the token. Every key is
// required; only the access and refresh tokens are ever evaluated.
#include <QString>

#include "support/libs/json_serializable_model.h"

struct AuthData : JsonSerializableModel {
    QString accessToken;
    long long expiresIn = 0;
    long long refreshExpiresIn = 0;
    QString refreshToken;
    QString tokenType;
    long long notBeforePolicy = 0;
    QString sessionState;
    QString scope;
    static AuthData fromJson(const Json &json, const std::string &path = "");
    Json toJson() const override;
    QString typeName() const override { return QStringLiteral("AuthData"); }
};

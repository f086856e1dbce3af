/*
 * Answers the Config getters from memory, some from public fields and the rest from constants. A
 * getter reads its field at the moment of the call, so a test can change a field after handing the
 * object over and the next read returns the new value.
 */
#pragma once
// A Config whose values a test sets; base URLs point at local fakes.
#include "app/config/config.h"

class TestConfig : public Config {
public:
    // These start as null strings, so a test that contacts one of the services fills in its
    // address first, usually once the fake server's port is known.
    QString auth, payloads, terminals;
    QString password = QStringLiteral("fake-grant-password");
    QString dsn;
    QString settingsPin = QStringLiteral("0000");

    QString authBaseUrl() const override { return auth; }
    QString payloadsBaseUrl() const override { return payloads; }
    QString terminalsBaseUrl() const override { return terminals; }
    QString oauthRealm() const override { return QStringLiteral("master"); }
    QString oauthUser() const override { return QStringLiteral("dalvi-app"); }
    QString oauthPassword() const override { return password; }
    QString componentKey() const override { return QStringLiteral("dalvi-app"); }
    QString defaultLanguage() const override { return QStringLiteral("ru"); }
    QString sentryDsn() const override { return dsn; }
    QString logStoreUrl() const override { return {}; }
    QString logStoreCredential() const override { return {}; }
    QString defaultSettingsPin() const override { return settingsPin; }
    QString figmaToken() const override { return {}; }
    QString figmaApiUrl() const override { return {}; }
    QString configBackendUrl() const override { return {}; }
    QString configBackendKey() const override { return {}; }
    QString siteUrl() const override { return {}; }
};

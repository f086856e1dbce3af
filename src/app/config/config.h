#pragma once
// Per-installation values the rest of the program reads. Nothing secret has a
// built-in value; secrets come only from the settings file or the environment.
#include <QString>
#include <QStringList>

#include "support/images/image_cache.h"

class Config {
public:
    virtual ~Config() = default;

    virtual QString authBaseUrl() const = 0;
    virtual QString payloadsBaseUrl() const = 0;
    virtual QString terminalsBaseUrl() const = 0;
    virtual QString oauthRealm() const = 0;
    virtual QString oauthUser() const = 0;
    virtual QString oauthPassword() const = 0;
    virtual QString componentKey() const = 0;
    virtual QString defaultLanguage() const = 0;
    virtual QString sentryDsn() const = 0;
    virtual QString logStoreUrl() const = 0;
    virtual QString logStoreCredential() const = 0;
    virtual QString defaultSettingsPin() const = 0;
    virtual QString figmaToken() const = 0;
    virtual QString figmaApiUrl() const = 0;
    virtual QString configBackendUrl() const = 0;
    virtual QString configBackendKey() const = 0;
    virtual QString siteUrl() const = 0;

    // Bounds of the shared image cache; the defaults when the installation sets none.
    virtual ImageCacheSettings imageCacheSettings() const { return {}; }

    // What loading the settings found, to be logged once the logger exists.
    virtual QStringList loadReport() const { return {}; }
};

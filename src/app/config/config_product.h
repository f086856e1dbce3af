#pragma once
#include <QHash>
#include <optional>
#include <vector>

#include "app/config/config.h"

// The production configuration: a settings file (DALVI_SETTINGS, or settings.ini
// in the per-user configuration folder) with every value overridable by a
// DALVI_<KEY> environment variable.
class ConfigProduct : public Config {
public:
    struct Setting {
        const char *key;
        bool secret;
        bool optional = false; // has a default; not reported as missing
    };
    static const std::vector<Setting> &settings();
    static QString defaultSettingsPath();
    static QString environmentName(const char *key);

    // settingsPath empty: DALVI_SETTINGS or the default path.
    explicit ConfigProduct(const QString &settingsPath = QString());

    QString authBaseUrl() const override { return value("auth_base_url"); }
    QString payloadsBaseUrl() const override { return value("payloads_base_url"); }
    QString terminalsBaseUrl() const override { return value("terminals_base_url"); }
    QString oauthRealm() const override { return valueOr("oauth_realm", QStringLiteral("master")); }
    QString oauthUser() const override { return valueOr("oauth_user", QStringLiteral("dalvi-app")); }
    QString oauthPassword() const override { return value("oauth_password"); }
    QString componentKey() const override { return QStringLiteral("dalvi-app"); }
    QString defaultLanguage() const override { return QStringLiteral("ru"); }
    QString sentryDsn() const override { return value("sentry_dsn"); }
    QString logStoreUrl() const override { return value("log_store_url"); }
    QString logStoreCredential() const override { return value("log_store_credential"); }
    QString defaultSettingsPin() const override { return value("default_settings_pin"); }
    QString figmaToken() const override { return value("figma_token"); }
    QString figmaApiUrl() const override { return value("figma_api_url"); }
    QString configBackendUrl() const override { return value("config_backend_url"); }
    QString configBackendKey() const override { return value("config_backend_key"); }
    QString siteUrl() const override { return value("site_url"); }

    ImageCacheSettings imageCacheSettings() const override;

    QStringList loadReport() const override { return _report; }
    // An https origin (or a plain http one on this machine), without its trailing "/"; none otherwise.
    static std::optional<QString> normalizedBaseUrl(const QString &text);
    QString settingsPath() const { return _path; }

private:
    QString value(const char *key) const { return _values.value(QString::fromLatin1(key)); }
    QString valueOr(const char *key, const QString &fallback) const
    {
        const QString v = value(key);
        return v.isEmpty() ? fallback : v;
    }

    void validate();

    QString _path;
    QHash<QString, QString> _values;
    QStringList _report;
};

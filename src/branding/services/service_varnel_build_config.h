#pragma once
// Loads the build configuration once at start-up: the asset file, else the
// configuration backend (with the fonts it names), else the built-in test
// configuration. Every configuration set rebuilds the design.
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "branding/models/build_config.h"
#include "support/wrappers/wrapper_asset_bundle.h"

// Installation settings of the configuration backend.
struct BuildConfigSettings {
    // "https://" + host + "/api/v01/config-app/" + application id + "/"; empty: no backend.
    QString debugUrl;
    // The "Authorization" header value for that backend; never logged.
    QString debugSecret;
    // The site address the test configuration's localization names.
    QString siteUrl;
};

class ServiceVarnelBuildConfig {
public:
    static inline const QString assetPath = QStringLiteral("assets/build_config.json");

    explicit ServiceVarnelBuildConfig(BuildConfigSettings settings = {}, WrapperAssetBundle bundle = WrapperAssetBundle(),
                                      QString documentsDir = QString());

    QString debugUrl;
    QString debugSecret;
    // True while a configuration the debug screen loaded is in force; false at every start.
    bool isDebugBuildConfig = false;
    const BuildConfigSettings &settings() const { return _settings; }
    // Deep link "varnel://", "code_type" "qr", one localization with the site address and the brand "alpha".
    BuildConfig debugConfig() const;

    // Never fails: afterwards a configuration is always set.
    QCoro::Task<> init();
    const std::optional<BuildConfig> &getBuildConfig() const { return _buildConfig; }
    // Stores it, then rebuilds the design (whose reading error propagates).
    void setBuildConfig(BuildConfig config);
    // GET over https with the "Authorization" header; the answer must be a build configuration object.
    QCoro::Task<BuildConfig> fetchFromBackEnd(QString secret, QString url);
    // Downloads the fonts the configuration at url names into the documents folder.
    QCoro::Task<> setupFonts(QString secret, QString url);

    // Every "http://" becomes "https://"; anything but an https address is refused (std::invalid_argument).
    static QUrl secureUrl(const QString &url);

private:
    // The asset file is read synchronously: it is part of the application.
    bool initFromFile();
    QCoro::Task<> initDev();
    QCoro::Task<> _initFromBackEnd();
    QCoro::Task<QByteArray> _get(QString secret, QString url);

    BuildConfigSettings _settings;
    WrapperAssetBundle _bundle;
    QString _documentsDir;
    std::optional<BuildConfig> _buildConfig;
    QString _step; // the backend road's step in progress, for the fallback's log line
};

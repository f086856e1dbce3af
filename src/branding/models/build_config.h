#pragma once
// The branding package of one installation: general data with the design
// configuration, localizations with brands, and a table of branded texts.
// The display reads only the design configuration and the texts; the rest is carried.
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "branding/models/design_config.h"
#include "support/libs/json_serializable_model.h"

class FirebaseConfig : public JsonSerializableModel {
public:
    QString androidPackageName, iosAppId, iosBundleId;
    static FirebaseConfig fromJson(const Json &json, const std::string &path = {});
    Json toJson() const override;
    QString typeName() const override { return QStringLiteral("FirebaseConfig"); }
};

class GeneralConfig : public JsonSerializableModel {
public:
    QString title, slug, icon, iconBackgroundColor, appstoreAppId, googlePlayAppId, appGalleryAppId, intercomAppId,
        intercomIosApiKey, intercomAndroidApiKey, deepLinkSchema, vendorVersion, miniappAuthUrl;
    DesignConfig designConfig;
    std::optional<FirebaseConfig> firebaseConfig;
    std::optional<QString> googleServicesConfig, googleServiceInfo, agconnectServices;

    static GeneralConfig fromJson(const Json &json, const std::string &path = {});
    Json toJson() const override;
    QString typeName() const override { return QStringLiteral("GeneralConfig"); }
};

class Brand : public JsonSerializableModel {
public:
    QString name, companyName, slug;
    DesignConfig config;
    static Brand fromJson(const Json &json, const std::string &path = {});
    Json toJson() const override;
    QString typeName() const override { return QStringLiteral("Brand"); }
};

class Localization : public JsonSerializableModel {
public:
    QString name;
    QString serverUrl = QStringLiteral("/"); // always ends with "/"
    DesignConfig designConfig;
    std::vector<QString> associatedDomains;
    std::vector<Brand> brands;

    static Localization fromJson(const Json &json, const std::string &path = {});
    Json toJson() const override;
    QString typeName() const override { return QStringLiteral("Localization"); }
    Localization copyWith(std::optional<QString> name, std::optional<QString> serverUrl) const;
};

class BuildConfig : public JsonSerializableModel {
public:
    GeneralConfig generalConfig;
    std::vector<Localization> localizations;
    Json textsModel = Json::object();

    static BuildConfig fromJson(const Json &json, const std::string &path = {});
    Json toJson() const override;
    QString typeName() const override { return QStringLiteral("BuildConfig"); }

    // The branded text for a key: a text as it is, an object's "ru" entry; none when absent.
    // Throws JsonDecodeError when the entry (or its "ru") has another type.
    std::optional<QString> getTranslate(const QString &key) const;
};

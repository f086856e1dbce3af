/*
 * Converts the branding configuration between JSON and nested records, and looks up translated
 * texts in it. BuildConfig::fromJson reads the general settings and the localizations, which in
 * turn read their design settings and brands. Each fromJson takes the path of its record and hands
 * it to the field readers, so that a decoding error can name its place. The texts model stays raw
 * JSON, and its entries are checked only when getTranslate asks for them.
 */
#include "branding/models/build_config.h"

using namespace fieldjson;

namespace {
// Reads through an optional so that a field left unset by read becomes a default-constructed T.
// Such a record is T(), not the result of T::fromJson on an empty object, so defaults set in
// fromJson do not apply to it.
template <class T> T recordOrEmpty(const Json &json, const char *key, const std::string &path)
{
    std::optional<T> value;
    read(json, key, path, value);
    return value.value_or(T());
}

// The list counterpart of recordOrEmpty: an unset list becomes an empty one, so callers cannot
// tell the two apart.
template <class T> std::vector<T> listOrEmpty(const Json &json, const char *key, const std::string &path)
{
    std::optional<std::vector<T>> value;
    read(json, key, path, value);
    return value.value_or(std::vector<T>());
}

// Returns the list as a value, which lets toJson place it straight inside a braced object.
template <class T> Json listJson(const std::vector<T> &list) { return FieldCodec<std::vector<T>>::write(list); }
} // namespace

FirebaseConfig FirebaseConfig::fromJson(const Json &json, const std::string &path)
{
    jsondecode::requireObject(json, path);
    FirebaseConfig r;
    r.androidPackageName = text(json, "android_package_name", path);
    r.iosAppId = text(json, "ios_app_id", path);
    r.iosBundleId = text(json, "ios_bundle_id", path);
    return r;
}

Json FirebaseConfig::toJson() const
{
    return Json{{"android_package_name", androidPackageName.toStdString()},
                {"ios_app_id", iosAppId.toStdString()},
                {"ios_bundle_id", iosBundleId.toStdString()}};
}

// One list of JSON keys and fields drives both fromJson and toJson, so a pair added here is read
// and written alike; the field must also exist in GeneralConfig. Each user defines its own X: the
// pair for title becomes an assignment to r.title when reading and to j["title"] when writing.
#define DALVI_GENERAL_STRINGS(X)                                                                               \
    X("title", title) X("slug", slug) X("icon", icon) X("icon_background_color", iconBackgroundColor)          \
    X("appstore_app_id", appstoreAppId) X("google_play_app_id", googlePlayAppId)                               \
    X("app_gallery_app_id", appGalleryAppId) X("intercom_app_id", intercomAppId)                               \
    X("intercom_ios_api_key", intercomIosApiKey) X("intercom_android_api_key", intercomAndroidApiKey)          \
    X("deep_link_schema", deepLinkSchema) X("vendor_version", vendorVersion) X("miniapp_auth_url", miniappAuthUrl)

GeneralConfig GeneralConfig::fromJson(const Json &json, const std::string &path)
{
    jsondecode::requireObject(json, path);
    GeneralConfig r;
#define DALVI_READ_TEXT(key, field) r.field = text(json, key, path);
    DALVI_GENERAL_STRINGS(DALVI_READ_TEXT)
#undef DALVI_READ_TEXT
    r.designConfig = recordOrEmpty<DesignConfig>(json, "config", path);
    // These four go straight into their fields without recordOrEmpty, so no default record is put
    // in place of an unset one.
    read(json, "firebase_config", path, r.firebaseConfig);
    read(json, "google_services_config", path, r.googleServicesConfig);
    read(json, "google_service_info", path, r.googleServiceInfo);
    read(json, "agconnect_services", path, r.agconnectServices);
    return r;
}

Json GeneralConfig::toJson() const
{
    // Filled key by key, because the macro expands to separate assignments rather than to entries
    // of a braced list.
    Json j = Json::object();
#define DALVI_WRITE_TEXT(key, field) j[key] = field.toStdString();
    DALVI_GENERAL_STRINGS(DALVI_WRITE_TEXT)
#undef DALVI_WRITE_TEXT
    j["config"] = designConfig.toJson();
    write(j, "firebase_config", firebaseConfig);
    write(j, "google_services_config", googleServicesConfig);
    write(j, "google_service_info", googleServiceInfo);
    write(j, "agconnect_services", agconnectServices);
    return j;
}

Brand Brand::fromJson(const Json &json, const std::string &path)
{
    jsondecode::requireObject(json, path);
    Brand r;
    r.name = text(json, "name", path);
    r.companyName = text(json, "company_name", path);
    r.slug = text(json, "slug", path);
    r.config = recordOrEmpty<DesignConfig>(json, "config", path);
    return r;
}

Json Brand::toJson() const
{
    // Every inner pair starts with a string, which makes the JSON library build an object here and
    // not an array.
    return Json{{"name", name.toStdString()},
                {"company_name", companyName.toStdString()},
                {"slug", slug.toStdString()},
                {"config", config.toJson()}};
}

Localization Localization::fromJson(const Json &json, const std::string &path)
{
    jsondecode::requireObject(json, path);
    Localization r;
    r.name = text(json, "name", path);
    r.serverUrl = text(json, "server_url", path);
    // Guarantees a closing slash, so a path can be appended directly. An address that already ends
    // in one is unchanged, and an empty text becomes a lone slash.
    if (!r.serverUrl.endsWith(QLatin1Char('/')))
        r.serverUrl += QLatin1Char('/');
    r.designConfig = recordOrEmpty<DesignConfig>(json, "config", path);
    r.associatedDomains = listOrEmpty<QString>(json, "associated_domains", path);
    r.brands = listOrEmpty<Brand>(json, "brands", path);
    return r;
}

Json Localization::toJson() const
{
    return Json{{"name", name.toStdString()},
                {"server_url", serverUrl.toStdString()},
                {"config", designConfig.toJson()},
                {"associated_domains", listJson(associatedDomains)},
                {"brands", listJson(brands)}};
}

// Works on a copy and leaves this record untouched. An empty optional keeps the old value, while
// an optional holding an empty string replaces it. The new server address is stored as given; the
// closing slash is added only in fromJson.
Localization Localization::copyWith(std::optional<QString> newName, std::optional<QString> newServerUrl) const
{
    Localization r = *this;
    if (newName)
        r.name = *newName;
    if (newServerUrl)
        r.serverUrl = *newServerUrl;
    return r;
}

BuildConfig BuildConfig::fromJson(const Json &json, const std::string &path)
{
    jsondecode::requireObject(json, path);
    BuildConfig r;
    r.generalConfig = recordOrEmpty<GeneralConfig>(json, "general_config", path);
    r.localizations = listOrEmpty<Localization>(json, "localizations", path);
    auto texts = json.find("texts_model");
    // A missing or null texts_model leaves the field at its default. Any other type than an object
    // is refused here, because getTranslate looks keys up in it.
    if (texts != json.end() && !texts->is_null()) {
        if (!texts->is_object())
            throw JsonDecodeError(jsondecode::join(path, "texts_model"), std::string("expected an object, got ") + texts->type_name());
        r.textsModel = *texts;
    }
    return r;
}

Json BuildConfig::toJson() const
{
    return Json{{"general_config", generalConfig.toJson()},
                {"localizations", listJson(localizations)},
                {"texts_model", textsModel}};
}

// Accepts two shapes of entry: a plain text, returned as it is, or an object, from which the "ru"
// text is taken. An absent or null entry gives no value.
std::optional<QString> BuildConfig::getTranslate(const QString &key) const
{
    const std::string k = key.toStdString();
    // On a JSON value that is not an object, find returns end(), so a texts model that was never
    // filled also ends in no value.
    auto it = textsModel.find(k);
    if (it == textsModel.end() || it->is_null())
        return std::nullopt;
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    if (it->is_object())
        return jsondecode::optionalString(*it, "ru", jsondecode::join("texts_model", k));
    // Numbers, booleans and arrays end up here; the error names the key, so the faulty entry can
    // be found.
    throw JsonDecodeError(jsondecode::join("texts_model", k), std::string("expected a text or an object, got ") + it->type_name());
}

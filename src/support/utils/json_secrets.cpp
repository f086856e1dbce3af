#include "support/utils/json_secrets.h"

namespace jsonsecrets {

const QStringList &secretKeys()
{
    static const QStringList keys{QStringLiteral("password"), QStringLiteral("access_token"),
                                  QStringLiteral("refresh_token"), QStringLiteral("settings_pin"),
                                  QStringLiteral("client_secret"), QStringLiteral("authorization")};
    return keys;
}

bool isSecretKey(const QString &key) { return secretKeys().contains(key, Qt::CaseInsensitive); }

nlohmann::ordered_json withoutKeys(const nlohmann::ordered_json &json, const QStringList &keys)
{
    if (json.is_object()) {
        auto out = nlohmann::ordered_json::object();
        for (auto it = json.begin(); it != json.end(); ++it) {
            if (!keys.contains(QString::fromStdString(it.key())))
                out[it.key()] = withoutKeys(it.value(), keys);
        }
        return out;
    }
    if (json.is_array()) {
        auto out = nlohmann::ordered_json::array();
        for (const auto &v : json)
            out.push_back(withoutKeys(v, keys));
        return out;
    }
    return json;
}

nlohmann::ordered_json masked(const nlohmann::ordered_json &json)
{
    if (json.is_object()) {
        auto out = nlohmann::ordered_json::object();
        for (auto it = json.begin(); it != json.end(); ++it)
            out[it.key()] = isSecretKey(QString::fromStdString(it.key())) ? nlohmann::ordered_json(mask()) : masked(it.value());
        return out;
    }
    if (json.is_array()) {
        auto out = nlohmann::ordered_json::array();
        for (const auto &v : json)
            out.push_back(masked(v));
        return out;
    }
    return json;
}

} // namespace jsonsecrets

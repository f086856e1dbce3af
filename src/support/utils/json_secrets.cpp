/*
 * Builds filtered copies of JSON documents: withoutKeys() leaves fields out, while masked() keeps
 * them and replaces the values of credential keys. Both recurse through objects and arrays, and
 * neither changes its input.
 */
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
            // This match is case-sensitive, unlike isSecretKey(). A matching key takes its whole
            // subtree with it.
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
        // The whole value is replaced, whatever its type, so an object under a secret key shows as
        // the mask alone.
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
    if (json.is_string()) {
        // A JSON body served without a JSON content type arrives as text and
        // still carries its credential fields.
        const std::string &text = json.get_ref<const std::string &>();
        const auto first = text.find_first_not_of(" \t\r\n");
        // Only text that starts like an object or array is parsed; a text such as "123" is
        // returned as it is.
        if (first != std::string::npos && (text[first] == '{' || text[first] == '[')) {
            // The false turns parse exceptions off; malformed text gives a discarded value and
            // falls through to the final return.
            const auto parsed = nlohmann::ordered_json::parse(text, nullptr, false);
            if (!parsed.is_discarded())
                return masked(parsed).dump();
        }
    }
    return json;
}

} // namespace jsonsecrets

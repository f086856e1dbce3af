#include "branding/tools/config_log_mask.h"

#include <QRegularExpression>
#include <QSet>

#include "support/libs/json_decode.h"
#include "support/tools/tools_storage.h"

namespace {

const QSet<std::string> &secretKeys()
{
    static const QSet<std::string> keys{"click_house_password", "app_metrica_key",          "api_key",
                                        "yandex_web_api_key",   "intercom_ios_api_key", "intercom_android_api_key"};
    return keys;
}

// Replaces the value of every secret key, whatever its type, at any depth.
void maskInPlace(Json &json)
{
    if (json.is_object()) {
        for (auto it = json.begin(); it != json.end(); ++it) {
            if (secretKeys().contains(it.key()))
                it.value() = ToolsStorage::mask.toStdString();
            else
                maskInPlace(it.value());
        }
    } else if (json.is_array()) {
        for (Json &item : json)
            maskInPlace(item);
    }
}

} // namespace

QString maskConfigSecrets(const QString &jsonText)
{
    // Keys are matched once parsed, so escapes in a key ("api\u005fkey") and
    // object or list values cannot slip past.
    Json json = Json::parse(jsonText.toStdString(), nullptr, false);
    if (!json.is_discarded()) {
        maskInPlace(json);
        return QString::fromStdString(json.dump(-1, ' ', false, Json::error_handler_t::replace));
    }
    // Not JSON: a string, number or boolean value of one of the keys, wherever it stands in the text.
    static const QRegularExpression secret(QStringLiteral(
        R"re(("(?:click_house_password|app_metrica_key|api_key|yandex_web_api_key|intercom_ios_api_key|intercom_android_api_key)"\s*:\s*)(?:"(?:[^"\\]|\\.)*"|[-+0-9.eE]+|true|false))re"));
    QString text = jsonText;
    text.replace(secret, QStringLiteral("\\1\"") + ToolsStorage::mask + QLatin1Char('"'));
    return text;
}

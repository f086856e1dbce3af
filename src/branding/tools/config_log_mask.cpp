#include "branding/tools/config_log_mask.h"

#include <QRegularExpression>

#include "support/tools/tools_storage.h"

QString maskConfigSecrets(const QString &jsonText)
{
    // A string, number or boolean value of one of the keys, wherever it stands in the document.
    static const QRegularExpression secret(QStringLiteral(
        R"re(("(?:click_house_password|app_metrica_key|api_key|yandex_web_api_key|intercom_ios_api_key|intercom_android_api_key)"\s*:\s*)(?:"(?:[^"\\]|\\.)*"|[-+0-9.eE]+|true|false))re"));
    QString text = jsonText;
    text.replace(secret, QStringLiteral("\\1\"") + ToolsStorage::mask + QLatin1Char('"'));
    return text;
}

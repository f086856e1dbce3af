/*
 * Gathers the installation's settings as trimmed text keyed by name. The constructor reads the
 * settings file, lets environment variables replace what it found, notes which required keys are
 * still empty and then has validate normalise or remove unusable values. The getters read from the
 * same hash afterwards, and imageCacheSettings turns its entries into numbers when called. What
 * happened on the way is collected as report lines, to be logged later by the start-up code.
 */
#include "app/config/config_product.h"

#include <QFileInfo>
#include <QHostAddress>
#include <QRegularExpression>
#include <QUrl>
#include <QSettings>
#include <QStandardPaths>

// The one list of keys: file reading, environment overrides and the missing report all walk it, so
// a setting not entered here is never loaded. The third field keeps a key out of the missing
// report, as for the image limits, which have defaults.
const std::vector<ConfigProduct::Setting> &ConfigProduct::settings()
{
    static const std::vector<Setting> list{
        {"auth_base_url", false},       {"payloads_base_url", false},  {"terminals_base_url", false},
        {"oauth_realm", false},         {"oauth_user", false},         {"oauth_password", true},
        {"sentry_dsn", true},           {"log_store_url", false},      {"log_store_credential", true},
        {"default_settings_pin", true}, {"figma_token", true},         {"figma_api_url", false},
        {"config_backend_url", false},  {"config_backend_key", true},  {"site_url", false},
        {"image_cache_memory_mb", false, true}, {"image_cache_disk_mb", false, true},
        {"image_cache_max_age_days", false, true}, {"image_max_mb", false, true},
        {"image_timeout_s", false, true},
    };
    return list;
}

QString ConfigProduct::defaultSettingsPath()
{
    // Qt builds this folder from the organisation and application names, so they must be set
    // before the first call.
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/settings.ini");
}

// The key "auth_base_url" gives DALVI_AUTH_BASE_URL.
QString ConfigProduct::environmentName(const char *key) { return QStringLiteral("DALVI_") + QString::fromLatin1(key).toUpper(); }

ConfigProduct::ConfigProduct(const QString &settingsPath)
{
    _path = settingsPath;
    if (_path.isEmpty())
        _path = qEnvironmentVariable("DALVI_SETTINGS");
    if (_path.isEmpty())
        _path = defaultSettingsPath();

    const QFileInfo info(_path);
    if (!info.exists()) {
        _report << QStringLiteral("Файл настроек не найден, используются переменные окружения path[%1]").arg(_path);
    } else if (!info.isReadable()) {
        _report << QStringLiteral("Файл настроек не читается, используются переменные окружения path[%1]").arg(_path);
    } else {
        QSettings file(_path, QSettings::IniFormat);
        if (file.status() != QSettings::NoError)
            _report << QStringLiteral("Файл настроек содержит ошибки, прочитано что удалось path[%1]").arg(_path);
        else
            _report << QStringLiteral("Файл настроек прочитан path[%1]").arg(_path);
        for (const Setting &s : settings()) {
            const QVariant v = file.value(QString::fromLatin1(s.key));
            if (v.isValid())
                _values.insert(QString::fromLatin1(s.key), v.toString().trimmed());
        }
    }
    QStringList fromEnvironment;
    // Runs after the file so that insert replaces its value. A variable that is set but empty
    // counts too: it blanks the file's value, and a required key is then reported as missing.
    for (const Setting &s : settings()) {
        const QString name = environmentName(s.key);
        if (qEnvironmentVariableIsSet(name.toLatin1().constData())) {
            _values.insert(QString::fromLatin1(s.key), qEnvironmentVariable(name.toLatin1().constData()).trimmed());
            fromEnvironment << name;
        }
    }
    if (!fromEnvironment.isEmpty())
        _report << QStringLiteral("Настройки из окружения keys[%1]").arg(fromEnvironment.join(QStringLiteral(", ")));
    // Only names, never values: several of these are secrets.
    QStringList missing;
    for (const Setting &s : settings()) {
        if (!s.optional && _values.value(QString::fromLatin1(s.key)).isEmpty())
            missing << QString::fromLatin1(s.key);
    }
    if (!missing.isEmpty())
        _report << QStringLiteral("Не заданы настройки keys[%1]").arg(missing.join(QStringLiteral(", ")));
    // Last, so it sees the merged values, and after the missing report, so a rejected address gets
    // its own message instead of being listed as missing.
    validate();
}

std::optional<QString> ConfigProduct::normalizedBaseUrl(const QString &text)
{
    QString trimmed = text.trimmed();
    while (trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    // StrictMode makes bad characters invalidate the URL where the tolerant default would repair
    // them.
    const QUrl url(trimmed, QUrl::StrictMode);
    if (trimmed.isEmpty() || !url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery()
        || url.hasFragment())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return trimmed;
    // Plain http only where nothing leaves the machine (the simulator).
    if (scheme == QLatin1String("http")) {
        const QString host = url.host().toLower();
        // Text that is not an IP address gives a null QHostAddress, which is why localhost is
        // matched by name.
        const QHostAddress address(host);
        if (host == QLatin1String("localhost") || (!address.isNull() && address.isLoopback()))
            return trimmed;
    }
    return std::nullopt;
}

void ConfigProduct::validate()
{
    // Never the values: a URL may carry credentials, the PIN is a secret.
    for (const char *key : {"auth_base_url", "payloads_base_url", "terminals_base_url"}) {
        const QString name = QString::fromLatin1(key);
        const QString text = _values.value(name);
        if (text.isEmpty()) {
            _report << QStringLiteral("Не задан адрес сервиса %1: запросы к этому сервису не выполняются").arg(name);
            continue;
        }
        if (const auto url = normalizedBaseUrl(text)) {
            _values.insert(name, *url);
        } else {
            // With the entry gone the getter returns an empty string, the same as for an address
            // never set.
            _values.remove(name);
            _report << QStringLiteral("Неверный адрес сервиса %1: нужен https-адрес без параметров "
                                      "(http только для localhost и 127.0.0.1); запросы к этому сервису не выполняются")
                           .arg(name);
        }
    }
    const QString pin = _values.value(QStringLiteral("default_settings_pin"));
    // Anchored at both ends, so 123 and 12345 both fail.
    static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
    if (!pin.isEmpty() && !fourDigits.match(pin).hasMatch()) {
        _values.remove(QStringLiteral("default_settings_pin"));
        _report << QStringLiteral("Настройка default_settings_pin не из 4 цифр и не применена");
    }
}

ImageCacheSettings ConfigProduct::imageCacheSettings() const
{
    ImageCacheSettings settings;
    // A value that is missing, not a number or not positive keeps the default.
    auto positive = [this](const char *key) -> std::optional<double> {
        bool ok = false;
        const double v = value(key).toDouble(&ok);
        return ok && v > 0 ? std::optional<double>(v) : std::nullopt;
    };
    constexpr double mb = 1024.0 * 1024.0;
    if (auto v = positive("image_cache_memory_mb"))
        settings.memoryBytes = qint64(*v * mb);
    if (auto v = positive("image_cache_disk_mb"))
        settings.diskBytes = qint64(*v * mb);
    // Converted to seconds before the cast, so part days count: 1.5 gives 129600.
    if (auto v = positive("image_cache_max_age_days"))
        settings.maxAge = std::chrono::seconds(qint64(*v * 24 * 3600));
    if (auto v = positive("image_max_mb"))
        settings.maxFileBytes = qint64(*v * mb);
    if (auto v = positive("image_timeout_s"))
        settings.timeout = std::chrono::milliseconds(qint64(*v * 1000));
    return settings;
}

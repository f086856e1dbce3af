/*
 * Fills the secret and broker part of PosimSettings from the environment, an INI file and the
 * values already in the struct. loadSecrets asks a Source for each key, passing the current value
 * as the last resort, so defaults survive when nothing is configured. Problems are collected as
 * text rather than stopping the load, and the caller decides what to do with them.
 */
#include "posim_settings.h"

#include <QFileInfo>
#include <QSettings>

#include <optional>

namespace {
class Source {
public:
    explicit Source(const QString &file)
    {
        // Without a file, _file stays empty and lookups go straight from the environment to the
        // fallbacks.
        if (!file.isEmpty() && QFileInfo::exists(file))
            _file.emplace(file, QSettings::IniFormat);
    }

    // POSIM_<KEY> wins over the file; `fallbackEnv` (the private broker's
    // exported variables) is used when neither has the key.
    QString value(const char *key, const QString &current, const char *fallbackEnv = nullptr) const
    {
        // The key "broker_host" is looked up as POSIM_BROKER_HOST. A variable that is set but
        // empty still counts as set and hides the file's value.
        const QByteArray env = "POSIM_" + QByteArray(key).toUpper();
        if (qEnvironmentVariableIsSet(env.constData()))
            return qEnvironmentVariable(env.constData()).trimmed();
        if (_file) {
            const QVariant v = _file->value(QString::fromLatin1(key));
            if (v.isValid())
                return v.toString().trimmed();
        }
        if (fallbackEnv && qEnvironmentVariableIsSet(fallbackEnv))
            return qEnvironmentVariable(fallbackEnv).trimmed();
        return current;
    }

private:
    std::optional<QSettings> _file;
};
} // namespace

QStringList PosimSettings::loadSecrets(const QString &settingsFile)
{
    QStringList problems;
    if (!settingsFile.isEmpty() && !QFileInfo::exists(settingsFile))
        problems << QStringLiteral("settings file %1 not found").arg(settingsFile);
    const Source s(settingsFile);

    oauthRealm = s.value("oauth_realm", oauthRealm);
    oauthClientId = s.value("oauth_client_id", oauthClientId);
    oauthUser = s.value("oauth_user", oauthUser);
    oauthPassword = s.value("oauth_password", oauthPassword);
    if (oauthPassword.isEmpty())
        problems << QStringLiteral("oauth_password is not set");

    brokerAdmin.host = s.value("broker_host", brokerAdmin.host, "DALVI_BROKER_HOST");
    bool ok = false;
    const int port = s.value("broker_port", QString::number(brokerAdmin.port), "DALVI_BROKER_PORT").toInt(&ok);
    // Text that is no number, or a port of 0 or less, keeps the previous port and is reported.
    if (ok && port > 0)
        brokerAdmin.port = port;
    else
        problems << QStringLiteral("broker_port is not a port number");
    brokerAdmin.vhost = s.value("broker_vhost", brokerAdmin.vhost, "DALVI_BROKER_VHOST");
    brokerAdmin.user = s.value("broker_admin_user", brokerAdmin.user, "DALVI_BROKER_USER");
    brokerAdmin.password = s.value("broker_admin_password", brokerAdmin.password, "DALVI_BROKER_PASSWORD");
    if (brokerAdmin.user.isEmpty())
        problems << QStringLiteral("broker_admin_user is not set");

    // Starts as a copy, so the display shares the admin's port and vhost; host, user and password
    // can be overridden. The admin account must be complete before this line.
    brokerDisplay = brokerAdmin;
    brokerDisplay.host = s.value("display_broker_host", brokerAdmin.host);
    brokerDisplay.user = s.value("display_broker_user", brokerAdmin.user);
    brokerDisplay.password = s.value("display_broker_password", brokerAdmin.password);

    settingsPin = s.value("settings_pin", settingsPin);
    const int timeout = s.value("session_timeout_minutes", QString::number(sessionTimeoutMinutes)).toInt(&ok);
    // 0 is accepted. An unusable value keeps the previous timeout without adding a problem.
    if (ok && timeout >= 0)
        sessionTimeoutMinutes = timeout;
    logStoreCredential = s.value("log_store_credential", logStoreCredential);
    sentryKey = s.value("sentry_key", sentryKey);
    return problems;
}

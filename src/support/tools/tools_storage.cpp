#include "support/tools/tools_storage.h"

#include <QDir>
#include <QStandardPaths>
#include <stdexcept>

#include "support/libs/logger/logger.h"

namespace {
const QString sealedPrefix = QStringLiteral("sealed:");

void storageLog(const QString &message)
{
    if (Logger *logger = currentLogger())
        logger->info(QStringLiteral("ToolsStorage"), message);
}
} // namespace

const QStringList &ToolsStorage::secretKeys()
{
    static const QStringList keys{QStringLiteral("ServiceAuth.keyStorageAuthData"),
                                  QStringLiteral("ServiceTerminals.keyStorage"),
                                  QStringLiteral("ServiceVarnelAdapter.keyDebugSecret")};
    return keys;
}

ToolsStorage::ToolsStorage(QString folder) : _folder(std::move(folder)) {}

QCoro::Task<> ToolsStorage::init()
{
    if (_settings)
        co_return;
    if (_folder.isEmpty())
        _folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(_folder);
    _protected = std::make_unique<ProtectedData>(_folder);
    _settings = std::make_unique<QSettings>(_folder + QStringLiteral("/storage.ini"), QSettings::IniFormat);
    if (_settings->status() != QSettings::NoError)
        logE(QStringLiteral("Хранилище прочитано с ошибкой, нечитаемые строки пропущены file[%1]").arg(filePath()));
    co_return;
}

QString ToolsStorage::filePath() const { return _settings ? _settings->fileName() : QString(); }

QSettings &ToolsStorage::settings() const
{
    if (!_settings)
        throw std::logic_error("ToolsStorage used before init()");
    return *_settings;
}

bool ToolsStorage::isSecret(const QString &key) { return secretKeys().contains(key); }

QString ToolsStorage::shown(const QString &key, const std::optional<QString> &value)
{
    if (!value)
        return QStringLiteral("null");
    return isSecret(key) ? mask : *value;
}

std::optional<QString> ToolsStorage::getStringNullable(const QString &key)
{
    const QVariant raw = settings().value(key);
    std::optional<QString> value;
    if (raw.isValid()) {
        value = raw.toString();
        if (isSecret(key)) {
            const QString text = *value;
            value.reset();
            if (text.startsWith(sealedPrefix)) {
                if (auto plain = _protected->unprotect(QByteArray::fromBase64(text.mid(sealedPrefix.size()).toLatin1())))
                    value = QString::fromUtf8(*plain);
            }
            if (!value)
                logE(QStringLiteral("Защищённое значение не расшифровано и считается отсутствующим key[%1]").arg(key));
        }
    }
    storageLog(QStringLiteral("getString[%1][%2]").arg(key, shown(key, value)));
    return value;
}

QString ToolsStorage::getString(const QString &key) { return getStringNullable(key).value_or(QString()); }

void ToolsStorage::putString(const QString &key, const QString &value)
{
    storageLog(QStringLiteral("putString[%1][%2]").arg(key, shown(key, value)));
    if (!isSecret(key)) {
        settings().setValue(key, value);
        return;
    }
    const QByteArray sealed = _protected->protect(value.toUtf8());
    if (sealed.isEmpty()) {
        // Never fall back to the clear text: the secret is simply not kept.
        logE(QStringLiteral("Защита данных недоступна, значение не сохранено key[%1]").arg(key));
        settings().remove(key);
        return;
    }
    settings().setValue(key, sealedPrefix + QString::fromLatin1(sealed.toBase64()));
}

bool ToolsStorage::getBool(const QString &key, bool withLogs)
{
    const QVariant raw = settings().value(key);
    // Stored booleans read back from the INI file as texts.
    const bool value = raw.isValid() && raw.toString().compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
    if (withLogs)
        storageLog(QStringLiteral("getString[%1][%2]").arg(key, raw.isValid() ? (value ? "true" : "false") : "null"));
    return value;
}

void ToolsStorage::putBool(const QString &key, bool value)
{
    storageLog(QStringLiteral("putString[%1][%2]").arg(key, value ? "true" : "false"));
    settings().setValue(key, value);
}

void ToolsStorage::remove(const QString &key)
{
    settings().remove(key);
    storageLog(QStringLiteral("remove[%1]").arg(key));
}

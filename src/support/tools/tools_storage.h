#pragma once
// The persistent per-user key-value store. Keys are "Owner.keyName"; the
// credential entries are sealed with the platform's data protection at rest.
#include <QSettings>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "support/platform/protected_data.h"

class ToolsStorage {
public:
    // The entries that hold credentials: sealed at rest, masked in every log line.
    static const QStringList &secretKeys();
    static inline const QString mask = QStringLiteral("*****");

    // folder: where the store lives; empty means the per-user data folder.
    explicit ToolsStorage(QString folder = QString());

    QCoro::Task<> init();
    bool isReady() const { return _settings != nullptr; }
    QString filePath() const;

    std::optional<QString> getStringNullable(const QString &key);
    QString getString(const QString &key);
    void putString(const QString &key, const QString &value);
    bool getBool(const QString &key, bool withLogs = true);
    void putBool(const QString &key, bool value);
    void remove(const QString &key);

private:
    QSettings &settings() const;
    static bool isSecret(const QString &key);
    static QString shown(const QString &key, const std::optional<QString> &value);

    QString _folder;
    std::unique_ptr<QSettings> _settings;
    std::unique_ptr<ProtectedData> _protected;
};

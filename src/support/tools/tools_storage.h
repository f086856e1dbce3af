#pragma once
// The persistent per-user key-value store. Keys are "Owner.keyName"; the
// credential entries are sealed with the platform's data protection at rest.
//
// Reads come from memory; writes change memory at once and reach the file in
// order on one writer thread, because a settings write ends in a flush to disk
// that can take longer than a frame. A store opened later on the same folder
// sees every earlier write, and the destructor waits for the writer.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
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
    ~ToolsStorage();
    ToolsStorage(const ToolsStorage &) = delete;
    ToolsStorage &operator=(const ToolsStorage &) = delete;

    QCoro::Task<> init();
    bool isReady() const { return _ready; }
    QString filePath() const { return _ready ? _path : QString(); }

    std::optional<QString> getStringNullable(const QString &key);
    QString getString(const QString &key);
    void putString(const QString &key, const QString &value);
    bool getBool(const QString &key, bool withLogs = true);
    void putBool(const QString &key, bool value);
    void remove(const QString &key);

    // Blocks until every write made so far is on disk: for readers of the file itself.
    void flush();

private:
    const QVariant &raw(const QString &key) const;
    void write(const QString &key, const QVariant &value); // an invalid value removes the key
    static bool isSecret(const QString &key);
    static QString shown(const QString &key, const std::optional<QString> &value);

    QString _folder;
    QString _path;
    bool _ready = false;
    QHash<QString, QVariant> _values;
    std::unique_ptr<ProtectedData> _protected;
};

#pragma once
// The application's asset bundle: files packed as Qt resources under their
// asset paths ("assets/build_config.json"). A bundle can be rooted elsewhere,
// so a test can hand a service its own assets.
#include <QByteArray>
#include <QString>
#include <QStringList>

class WrapperAssetBundle {
public:
    explicit WrapperAssetBundle(QString root = QStringLiteral(":"));

    QString root() const { return _root; }
    QString filePath(const QString &assetPath) const;
    bool exists(const QString &assetPath) const;
    // Throws std::runtime_error naming the asset when it cannot be read.
    QByteArray load(const QString &assetPath) const;
    QString loadString(const QString &assetPath) const;
    // Every asset path under the folder (the manifest's view of it), sorted.
    QStringList list(const QString &folder) const;

private:
    QString _root;
};

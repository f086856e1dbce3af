/*
 * Reads files below a root folder or Qt resource prefix by relative asset path. Each lookup goes
 * through filePath(), and list() strips the root again, so its results can be passed back to
 * load().
 */
#include "support/wrappers/wrapper_asset_bundle.h"

#include <QDirIterator>
#include <QFile>
#include <stdexcept>

WrapperAssetBundle::WrapperAssetBundle(QString root) : _root(std::move(root))
{
    // filePath() adds one slash and list() counts on exactly one, so "/data//" is stored as
    // "/data".
    while (_root.endsWith(QLatin1Char('/')))
        _root.chop(1);
}

QString WrapperAssetBundle::filePath(const QString &assetPath) const { return _root + QLatin1Char('/') + assetPath; }

bool WrapperAssetBundle::exists(const QString &assetPath) const { return QFile::exists(filePath(assetPath)); }

QByteArray WrapperAssetBundle::load(const QString &assetPath) const
{
    QFile file(filePath(assetPath));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Unable to load asset: \"" + assetPath.toStdString() + "\".");
    return file.readAll();
}

QString WrapperAssetBundle::loadString(const QString &assetPath) const { return QString::fromUtf8(load(assetPath)); }

QStringList WrapperAssetBundle::list(const QString &folder) const
{
    QStringList paths;
    QDirIterator it(filePath(folder), QDir::Files, QDirIterator::Subdirectories);
    // Root plus slash: with the root ":" two characters go, and ":/assets/a.json" becomes
    // "assets/a.json".
    const qsizetype prefix = _root.size() + 1;
    while (it.hasNext())
        paths << it.next().mid(prefix);
    paths.sort();
    return paths;
}

/*
 * Indexes the module's QML files once at construction, so later lookups read only the hash.
 */
#include "ui/shell/screen_catalog.h"

#include <QDirIterator>
#include <QFileInfo>

ScreenCatalog::ScreenCatalog(QString moduleRoot, QObject *parent) : QObject(parent)
{
    QDirIterator it(moduleRoot, {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // ":/qt/qml/Dalvi/Main.qml" is stored under "Main" as "qrc:/qt/qml/Dalvi/Main.qml"; a
        // repeated base name replaces the earlier entry.
        _urls.insert(QFileInfo(path).completeBaseName(), QUrl(QStringLiteral("qrc") + path));
    }
}

QUrl ScreenCatalog::screenUrl(const QString &name) const { return _urls.value(name); }

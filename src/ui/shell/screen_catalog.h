#pragma once
// Finds a view's QML file by the view's name, wherever it sits in the module,
// so the navigator can push screens by their type name.
#include <QHash>
#include <QObject>
#include <QUrl>

class ScreenCatalog : public QObject {
    Q_OBJECT
public:
    explicit ScreenCatalog(QString moduleRoot = QStringLiteral(":/qt/qml/Dalvi"), QObject *parent = nullptr);
    // An empty URL when no view has that name.
    Q_INVOKABLE QUrl screenUrl(const QString &name) const;

private:
    QHash<QString, QUrl> _urls;
};

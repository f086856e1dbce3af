#pragma once
// The texts of the views, the singleton `Texts` in QML: every translation key
// (the AppTranslates names) resolved through the build configuration and the
// translation table. Texts.plain.orderTitle is the text as written,
// Texts.caps.orderTitle the same upper-cased unless the design says "caps" is
// false. Rebuilt on every design update, so bindings follow a change of caps.
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class ServiceVarnelDesign;
class QQmlEngine;
class QJSEngine;

class Texts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariantMap plain READ plain NOTIFY changed)
    Q_PROPERTY(QVariantMap caps READ caps NOTIFY changed)
public:
    explicit Texts(ServiceVarnelDesign *design, QObject *parent = nullptr);
    static Texts *create(QQmlEngine *qml, QJSEngine *js);

    QVariantMap plain() const { return _plain; }
    QVariantMap caps() const { return _caps; }
    // Any text (a name, a price) in capitals unless the design says "caps" is false.
    Q_INVOKABLE QString upper(const QString &text) const;

signals:
    void changed();

private:
    void rebuild();
    QVariantMap _plain, _caps;
};

#pragma once
// The scale factors of the display, the singleton `Units` in QML (QtQuick owns
// `Scale`). Lengths are written in design units: Units.w(n) for widths,
// Units.h(n) for heights, Units.f(n) for font sizes and lengths that keep their
// proportions (icons, squares, radii); Units.allDynamic(x) gives insets of x.w
// left and right and x.h top and bottom. w, h, f and allDynamic are properties
// holding functions, so a binding that calls one follows every resize.
#include <QJSValue>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class ServiceDisplayScale;
class QQmlEngine;
class QJSEngine;

class Units : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double widthFactor READ widthFactor NOTIFY changed)
    Q_PROPERTY(double heightFactor READ heightFactor NOTIFY changed)
    Q_PROPERTY(double fontFactor READ fontFactor NOTIFY changed)
    Q_PROPERTY(bool isWideScreen READ isWideScreen NOTIFY changed)
    Q_PROPERTY(QJSValue w READ wFunction NOTIFY changed)
    Q_PROPERTY(QJSValue h READ hFunction NOTIFY changed)
    Q_PROPERTY(QJSValue f READ fFunction NOTIFY changed)
    Q_PROPERTY(QJSValue allDynamic READ allDynamicFunction NOTIFY changed)
public:
    explicit Units(ServiceDisplayScale &scale, QObject *parent = nullptr);
    ~Units() override;
    // One per QML engine, over the registered scale service.
    static Units *create(QQmlEngine *qml, QJSEngine *js);

    // The root view's build: the window's logical size and pixel ratio.
    Q_INVOKABLE void updateFromWindow(double width, double height, double pixelRatio);

    double widthFactor() const;
    double heightFactor() const;
    double fontFactor() const;
    bool isWideScreen() const;
    // The same arithmetic for C++ view models.
    double w(double n) const { return n * widthFactor(); }
    double h(double n) const { return n * heightFactor(); }
    double f(double n) const { return n * fontFactor(); }

    QJSValue wFunction() const { return _w; }
    QJSValue hFunction() const { return _h; }
    QJSValue fFunction() const { return _f; }
    QJSValue allDynamicFunction() const { return _allDynamic; }

signals:
    void changed();

private:
    void rebuildFunctions();

    ServiceDisplayScale &_scale;
    int _listener;
    QJSEngine *_js = nullptr;
    QJSValue _factory, _w, _h, _f, _allDynamic;
};

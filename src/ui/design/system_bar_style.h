#pragma once
// The system bars' style a page frame asks for: dark status-bar icons on a
// light page, light ones on a dark page, a transparent status bar and the
// preset's navigation-bar colour. Desktops ignore it; it is still computed.
#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "ui/design/widget_app_scaffold.h"

class SystemBarStyle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor brightnessColor READ brightnessColor WRITE setBrightnessColor NOTIFY changed)
    Q_PROPERTY(bool darkIcons READ darkIcons NOTIFY changed)
public:
    explicit SystemBarStyle(QObject *parent = nullptr) : QObject(parent) {}
    QColor brightnessColor() const { return _color; }
    void setBrightnessColor(const QColor &color)
    {
        if (color == _color)
            return;
        _color = color;
        emit changed();
    }
    bool darkIcons() const { return WidgetAppScaffold::wantsDarkIcons(_color); }

signals:
    void changed();

private:
    QColor _color = Qt::white;
};

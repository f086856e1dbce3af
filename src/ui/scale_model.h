#pragma once
// The scale factors for QML; the Scale singleton's w/h/f read these properties
// so every binding that scales a length follows a resize.
#include <QObject>

class ServiceDisplayScale;

class ScaleModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(double widthFactor READ widthFactor NOTIFY changed)
    Q_PROPERTY(double heightFactor READ heightFactor NOTIFY changed)
    Q_PROPERTY(double fontFactor READ fontFactor NOTIFY changed)
    Q_PROPERTY(bool isWideScreen READ isWideScreen NOTIFY changed)
public:
    explicit ScaleModel(ServiceDisplayScale &scale, QObject *parent = nullptr);
    ~ScaleModel() override;

    // The root view's build: the window's logical size and pixel ratio.
    Q_INVOKABLE void updateFromWindow(double width, double height, double pixelRatio);

    double widthFactor() const;
    double heightFactor() const;
    double fontFactor() const;
    bool isWideScreen() const;

signals:
    void changed();

private:
    ServiceDisplayScale &_scale;
    int _listener;
};

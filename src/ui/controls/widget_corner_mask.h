#pragma once
// Rounded corners without a rounded clip (the software renderer clips to
// rectangles only): paints the four corners outside a rounded rectangle in
// the colour of what lies behind, over the content it rounds.
#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class WidgetCornerMask : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
public:
    explicit WidgetCornerMask(QQuickItem *parent = nullptr);

    double radius() const { return _radius; }
    void setRadius(double radius);
    QColor color() const { return _color; }
    void setColor(const QColor &color);

    void paint(QPainter *painter) override;

signals:
    void radiusChanged();
    void colorChanged();

private:
    double _radius = 0;
    QColor _color = Qt::transparent;
};

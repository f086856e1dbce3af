/*
 * Draws one corner shape and mirrors it into the other three corners, so the middle of the item is
 * never painted and the content below shows through.
 */
#include "ui/controls/widget_corner_mask.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <algorithm>

WidgetCornerMask::WidgetCornerMask(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    // Decoration only: taps go to what lies below.
    setAcceptedMouseButtons(Qt::NoButton);
}

void WidgetCornerMask::setRadius(double radius)
{
    if (radius == _radius)
        return;
    _radius = radius;
    emit radiusChanged();
    update();
}

void WidgetCornerMask::setColor(const QColor &color)
{
    if (color == _color)
        return;
    _color = color;
    emit colorChanged();
    update();
}

void WidgetCornerMask::paint(QPainter *painter)
{
    // Capped at half the shorter side so the corners cannot overlap: a radius of 30 on a 100 by 40
    // item becomes 20.
    const double r = std::min({_radius, width() / 2, height() / 2});
    if (r <= 0 || _color.alpha() == 0)
        return;
    // Only the four corners outside the arcs: the straight edges stay untouched (no hairline there).
    QPainterPath corner;
    corner.moveTo(0, 0);
    corner.lineTo(r, 0);
    // Starts at (r, 0), where the line ended, and turns counter-clockwise to (0, r).
    corner.arcTo(QRectF(0, 0, 2 * r, 2 * r), 90, 90);
    corner.closeSubpath();
    painter->setRenderHint(QPainter::Antialiasing);
    const double w = width(), h = height();
    for (const QTransform &t : {QTransform(), QTransform(-1, 0, 0, 1, w, 0), QTransform(1, 0, 0, -1, 0, h), QTransform(-1, 0, 0, -1, w, h)})
        painter->fillPath(t.map(corner), _color);
}

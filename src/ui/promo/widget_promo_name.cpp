#include "ui/promo/widget_promo_name.h"

#include <QPainter>

#include "branding/services/service_varnel_design.h"
#include "branding/translate/app_translates.h"
#include "ui/design/view_look.h"

WidgetPromoName::WidgetPromoName(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    _design = connect(&service<ServiceVarnelDesign>(), &ServiceVarnelDesign::designConfigChanged, this,
                      &WidgetPromoName::relayout);
}

void WidgetPromoName::setName(const QString &name)
{
    if (_name == name)
        return;
    _name = name;
    emit nameChanged();
    relayout();
}

void WidgetPromoName::setLineLimit(int limit)
{
    if (_lineLimit == limit)
        return;
    _lineLimit = limit;
    emit lineLimitChanged();
    relayout();
}

void WidgetPromoName::setTextScaleFactor(double scale)
{
    if (_scale == scale)
        return;
    _scale = scale;
    emit textScaleFactorChanged();
    relayout();
}

NameLayoutInput WidgetPromoName::inputFor(const QString &rawName, int lineLimit)
{
    NameLayoutInput in;
    in.items = ToolsRichText::nameTextItems(rawName, lineLimit);
    in.lineLimit = lineLimit;
    in.alignment = isBasic() ? Qt::AlignLeft : Qt::AlignHCenter;
    in.upperCase = service<ServiceVarnelDesign>().designConfig().isDefaultUpperCase();
    in.style = textSwitch([](const DesignConfigBasic &r) -> const TextStyle & { return r.styleBasic60(); },
                          [](const DesignConfigClassic &r) -> const TextStyle & { return r.styleTitle70(); },
                          [](const DesignConfigModern &r) -> const TextStyle & { return r.styleBasic60(); });
    // The modern name starts 2 smaller (before scaling) once the raw name, markup included, is longer than 8 characters.
    const ServiceVarnelDesign &design = service<ServiceVarnelDesign>();
    if (design.activePreset() == DesignPreset::modern && rawName.size() > 8)
        in.style = in.style.withSize(in.style.fontSize.value_or(14) - 2 * design.fontFactor());
    const bool dark = isDark();
    in.color = configSwitch([dark](const DesignConfigBasic &r) { return dark ? r.color101010() : r.colorPlainFFFFFF(); },
                            [dark](const DesignConfigClassic &r) { return dark ? r.colorBasicD8D8D8() : r.colorBasic080808(); },
                            [](const DesignConfigModern &r) { return r.colorSecondaryFFDC60(); });
    // Basic draws the name on the bare picture, and modern's tone fades out before the name ends, where a
    // picture as light or as red as the name swallows it: the glyphs get a rim, in the text tone that stands
    // out from the name under basic and in the tone's own black under modern. Classic's tone covers the card.
    if (isBasic())
        in.halo = ViewLook::readableOn(in.color, in.color);
    else if (isModern())
        in.halo = QColor(Qt::black);
    return in;
}

void WidgetPromoName::relayout()
{
    NameLayoutInput in = inputFor(_name, _lineLimit);
    in.space = QSizeF(std::max(0.0, width() - 2 * overhang), height());
    in.userScale = _scale;
    _layout.update(in);
    emit laidOut();
    update();
}

void WidgetPromoName::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        relayout();
}

void WidgetPromoName::paint(QPainter *painter)
{
    // Boxes reach past the text by the overhang on each side.
    _layout.draw(painter, QPointF(overhang, 0));
}

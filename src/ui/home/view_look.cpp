/*
 * Converts a designed text style into the map QML draws from, applying the display's font factor
 * to size, letter spacing and line height alike. Without a registered display scale the factor is
 * 1 and design units pass through unchanged.
 */
#include "ui/home/view_look.h"

#include "app/services/service_display_scale.h"
#include "support/di/service_registry.h"
#include "ui/design_model.h"

namespace ViewLook {
namespace {
// Looked up on each call, so a scale registered later is picked up.
const ServiceDisplayScale *scale()
{
    return registry().isRegistered<ServiceDisplayScale>() ? &service<ServiceDisplayScale>() : nullptr;
}
} // namespace

double fontFactor() { return scale() ? scale()->fontFactor() : 1.0; }
double scaleW(double n) { return scale() ? scale()->scaleW(n) : n; }
double scaleH(double n) { return scale() ? scale()->scaleH(n) : n; }

QVariantMap text(const TextStyle &style, const QColor &color, double size, std::optional<double> height)
{
    const double pixels = size * fontFactor();
    QVariantMap map;
    map.insert(QStringLiteral("font"),
               DesignModel::font(style.fontFamily, pixels, style.weight(), style.width(),
                                 style.letterSpacing() ? std::optional(*style.letterSpacing() * fontFactor()) : std::nullopt));
    map.insert(QStringLiteral("pixelSize"), pixels);
    map.insert(QStringLiteral("lineHeight"), height ? *height * pixels : 0.0);
    map.insert(QStringLiteral("color"), color);
    return map;
}

QVariantMap text(const TextStyle &style, const QColor &color)
{
    return text(style, color, style.fontSize.value_or(14), style.height);
}

QColor withAlpha(QColor color, int alpha)
{
    color.setAlpha(alpha);
    return color;
}
} // namespace ViewLook

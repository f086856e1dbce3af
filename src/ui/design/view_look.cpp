/*
 * Turns text styles into scaled maps for QML and picks text colours that stand out on their
 * background. Pixel size, letter spacing and line height share one font factor. Colours are
 * compared by contrast ratio, and one that falls short gives way to a tone of the preset. Without
 * a registered display scale, lengths stay unscaled.
 */
#include "ui/design/view_look.h"

#include <cmath>

#include "app/services/service_display_scale.h"
#include "branding/services/service_varnel_design.h"
#include "support/di/service_registry.h"
#include "ui/design/design_model.h"

namespace ViewLook {
namespace {
const ServiceDisplayScale *scale()
{
    return registry().isRegistered<ServiceDisplayScale>() ? &service<ServiceDisplayScale>() : nullptr;
}

double luminance(const QColor &c)
{
    // Undoes the sRGB gamma, since the weights below apply to linear light. They add up to 1, so
    // black gives 0 and white 1.
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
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
    // The height is a multiple of the scaled size: size 20, factor 1.5 and height 1.1 give 30
    // pixels and a line of 33.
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

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    // The lighter colour goes on top, so the argument order does not matter. Black and white give
    // 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor &text, const QColor &background)
{
    if (contrastRatio(text, background) >= minimumContrast)
        return text;
    const auto [light, dark] = configSwitch(
        [](const DesignConfigBasic &r) { return std::pair(r.colorBasicF8F8F8(), r.color101010()); },
        [](const DesignConfigClassic &r) { return std::pair(r.colorBasicF8F8F8(), r.colorBasic080808()); },
        [](const DesignConfigModern &r) { return std::pair(r.colorBasicF0F0F0(), r.colorBasic202020()); });
    // The better tone is returned even when it misses minimumContrast too; a tie goes to the light
    // one.
    return contrastRatio(light, background) >= contrastRatio(dark, background) ? light : dark;
}

QColor firstReadableOn(std::initializer_list<QColor> colors, const QColor &background)
{
    for (const QColor &color : colors)
        if (contrastRatio(color, background) >= minimumContrast)
            return color;
    // The list must hold at least one colour, as the first is read here.
    return readableOn(*colors.begin(), background);
}
} // namespace ViewLook

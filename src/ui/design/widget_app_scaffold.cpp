/*
 * Judges by WCAG relative luminance whether a colour counts as light.
 */
#include "ui/design/widget_app_scaffold.h"

#include <cmath>

namespace {
double linear(double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
} // namespace

double WidgetAppScaffold::relativeLuminance(const QColor &color)
{
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

bool WidgetAppScaffold::isLight(const QColor &color)
{
    const double l = relativeLuminance(color) + 0.05;
    // The limit lies at a luminance of about 0.179, as 0.229 squared is about 0.0525. Pure red, at
    // 0.2126, is still light.
    return l * l > 0.0525;
}

bool WidgetAppScaffold::wantsDarkIcons(const QColor &brightnessColor) { return isLight(brightnessColor); }

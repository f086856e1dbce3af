#pragma once
// The page frame's judgement of whether its colour is light, which decides the
// system bars' style (dark icons on light pages, light icons on dark pages).
#include <QColor>

namespace WidgetAppScaffold {
double relativeLuminance(const QColor &color);
bool isLight(const QColor &color);
// true: dark status-bar icons
bool wantsDarkIcons(const QColor &brightnessColor);
} // namespace WidgetAppScaffold

#pragma once
// What QML needs to draw a designed text: the font at the screen's scale, its
// pixel size, the line height in pixels (0: the font's own) and the colour.
// View models hand these maps out so no QML file names a family or a size.
#include <QColor>
#include <QVariantMap>
#include <initializer_list>

#include "branding/models/text_style.h"

namespace ViewLook {
// The current font factor of the display (1 before the first build).
double fontFactor();
double scaleW(double n);
double scaleH(double n);
// The style scaled by the font factor (size 14 when it has none).
QVariantMap text(const TextStyle &style, const QColor &color);
// The same with the size replaced (design units) and a line height multiple.
QVariantMap text(const TextStyle &style, const QColor &color, double size, std::optional<double> height);
QColor withAlpha(QColor color, int alpha);
// WCAG contrast ratio of two colours (1 to 21).
double contrastRatio(const QColor &a, const QColor &b);
// Texts on a card or panel need at least this contrast.
inline constexpr double minimumContrast = 3.0;
// The text colour as the design gives it when it stands out on the background, else the preset's light or
// dark text tone, whichever stands out more.
QColor readableOn(const QColor &text, const QColor &background);
// The first of the colours that stands out on the background (the design's own slot first, then the
// slots that take its part where it would vanish); when none does, readableOn of the first.
QColor firstReadableOn(std::initializer_list<QColor> colors, const QColor &background);
} // namespace ViewLook

#pragma once
// A scaled text style as the views' text items take it, shared by every card
// that hands styles to QML.
#include <QVariantMap>

#include "branding/models/text_style.h"

// font, pixelSize, lineHeight (pixels, 0: the font's own), letterSpacing.
QVariantMap qmlTextStyle(const TextStyle &scaled);

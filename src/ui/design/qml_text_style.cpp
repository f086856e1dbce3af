/*
 * Turns a text style into the same map as DesignModel::textStyle(), but applies no font factor:
 * the sizes must arrive already scaled.
 */
#include "ui/design/qml_text_style.h"

#include "ui/design/design_model.h"

QVariantMap qmlTextStyle(const TextStyle &scaled)
{
    const double size = scaled.fontSize.value_or(14);
    QVariantMap m;
    m.insert(QStringLiteral("font"),
             DesignModel::font(scaled.fontFamily, size, scaled.weight(), scaled.width(), scaled.letterSpacing()));
    m.insert(QStringLiteral("pixelSize"), size);
    // Height multiplies the size: 1.5 at 20 gives 30.
    m.insert(QStringLiteral("lineHeight"), scaled.height ? *scaled.height * size : 0.0);
    m.insert(QStringLiteral("letterSpacing"), scaled.letterSpacing().value_or(0));
    return m;
}

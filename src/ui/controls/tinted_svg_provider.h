#pragma once
// SVG assets tinted with one colour (source-in), drawn in C++ so icons look
// the same on the software renderer, which has no graphical effects.
// Address: image://tinted/<colour as rrggbb or aarrggbb>/<asset path>, e.g.
// image://tinted/ff101010/assets/icons/close.32.svg; the image's sourceSize
// is the size drawn.
#include <QQuickImageProvider>

class TintedSvgProvider : public QQuickImageProvider {
public:
    TintedSvgProvider();
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

    // The asset drawn at size and filled with color where it has paint; a null image when it cannot be read.
    static QImage render(const QString &assetPath, const QColor &color, QSize size);
};

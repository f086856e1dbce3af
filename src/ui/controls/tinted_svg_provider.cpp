/*
 * Draws a bundled SVG and recolours it. requestImage splits the id into colour and path and passes
 * them to render; if either is unusable or the drawing fails, it answers with a transparent
 * picture instead of a null one.
 */
#include "ui/controls/tinted_svg_provider.h"

#include <QPainter>
#include <QSvgRenderer>

TintedSvgProvider::TintedSvgProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage TintedSvgProvider::render(const QString &assetPath, const QColor &color, QSize size)
{
    // Only assets of the bundle: the path never leaves the resources.
    QSvgRenderer svg(QStringLiteral(":/") + assetPath);
    if (!svg.isValid())
        return {};
    if (!size.isValid() || size.isEmpty())
        size = svg.defaultSize().isValid() ? svg.defaultSize() : QSize(32, 32);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.render(&painter);
    // SourceIn keeps the alpha already drawn and replaces the colour, so smooth edges survive. It
    // has to follow the SVG: on a still empty image the fill would leave nothing.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    return image;
}

QImage TintedSvgProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    const qsizetype slash = id.indexOf(QLatin1Char('/'));
    QImage image;
    // An id with no slash, or starting with one, has no colour part and ends as the transparent
    // picture.
    if (slash > 0) {
        const QColor color(QLatin1Char('#') + id.left(slash));
        QString path = id.mid(slash + 1);
        if (!path.contains(QStringLiteral("..")) && color.isValid())
            image = render(path, color, requestedSize);
    }
    if (image.isNull()) {
        image = QImage(requestedSize.isValid() && !requestedSize.isEmpty() ? requestedSize : QSize(1, 1),
                       QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
    }
    if (size)
        *size = image.size();
    return image;
}

#include "ui/controls/widget_barcode.h"

#include <cmath>

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <exception>

#include "support/libs/logger/logger.h"
#include "ui/controls/barcode_generator.h"

WidgetBarcode::WidgetBarcode(QQuickItem *parent) : QQuickPaintedItem(parent) {}

void WidgetBarcode::setValue(const QString &value)
{
    if (_value == value)
        return;
    _value = value;
    emit valueChanged();
    remakeIfStarted();
}

void WidgetBarcode::setSymbology(const QString &symbology)
{
    if (_symbology == symbology)
        return;
    _symbology = symbology;
    emit symbologyChanged();
    remakeIfStarted();
}

void WidgetBarcode::remakeIfStarted()
{
    // Made once while it stays in place; new data in place is a new symbol, not the old one kept.
    if (!isComponentComplete())
        return;
    _svg = makeSymbol(_value, _symbology);
    emit svgChanged();
    update();
}

QString WidgetBarcode::makeSymbol(const QString &value, const QString &symbology)
{
    // No data, nothing to scan: the square stays empty without a complaint.
    if (value.isEmpty())
        return {};
    const QString name = BarcodeGenerator::normalize(symbology);
    if (name != u"qr" && BarcodeGenerator::isKnown(name)) {
        try {
            return BarcodeGenerator::makeSvg(value, name);
        } catch (const std::exception &e) {
            logE(QStringLiteral("Barcode error"), QString::fromUtf8(e.what()));
        }
    }
    try {
        return BarcodeGenerator::makeSvg(value, QStringLiteral("qr"));
    } catch (const std::exception &e) {
        // Even a QR code cannot hold it: the square stays empty.
        logE(QStringLiteral("QR-код не построен [%1 символов]").arg(value.size()), QString::fromUtf8(e.what()));
    }
    return {};
}

void WidgetBarcode::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    // Made once; the item keeps its symbol while it stays in place.
    _svg = makeSymbol(_value, _symbology);
    emit svgChanged();
    update();
}

QImage WidgetBarcode::render(const QString &svg, int size)
{
    QImage out(size, size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::white);
    if (svg.isEmpty() || size <= 0)
        return out;
    QSvgRenderer renderer(svg.toUtf8());
    if (!renderer.isValid())
        return out;
    // Keep the symbol's proportions inside the square.
    const QSizeF natural = renderer.viewBoxF().size();
    // Whole pixels per module where the square allows: bars and modules of one width each scan far
    // better than smeared fractional ones.
    double scale = std::min(size / natural.width(), size / natural.height());
    if (scale >= 1)
        scale = std::floor(scale);
    const QSizeF drawn = natural * scale;
    const QRectF target(std::floor((size - drawn.width()) / 2), std::floor((size - drawn.height()) / 2), drawn.width(), drawn.height());
    QImage symbol(size, size, QImage::Format_ARGB32_Premultiplied);
    symbol.fill(Qt::transparent);
    {
        QPainter p(&symbol);
        renderer.render(&p, target);
        // Whatever colours the symbol has, it is drawn in opaque black.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(symbol.rect(), Qt::black);
    }
    QPainter p(&out);
    p.drawImage(0, 0, symbol);
    return out;
}

void WidgetBarcode::paint(QPainter *painter)
{
    const int size = int(std::min(width(), height()));
    if (size <= 0)
        return;
    const QImage image = render(_svg, size);
    painter->drawImage(QPointF((width() - size) / 2, (height() - size) / 2), image);
}

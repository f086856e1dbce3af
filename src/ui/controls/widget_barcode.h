#pragma once
// The loyalty card's scannable symbol: made once when the item starts, in the
// requested symbology or, when that is not possible, as a QR code; drawn in
// opaque black on a white square of the given size, so it scans on any card.
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

class WidgetBarcode : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // "data" belongs to every Item in QML, hence value.
    Q_PROPERTY(QString value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(QString symbology READ symbology WRITE setSymbology NOTIFY symbologyChanged)
    Q_PROPERTY(QString svg READ svg NOTIFY svgChanged)
    Q_PROPERTY(bool hasSymbol READ hasSymbol NOTIFY svgChanged)
public:
    explicit WidgetBarcode(QQuickItem *parent = nullptr);

    QString value() const { return _value; }
    void setValue(const QString &value);
    QString symbology() const { return _symbology; }
    void setSymbology(const QString &symbology);
    QString svg() const { return _svg; }
    bool hasSymbol() const { return !_svg.isEmpty(); }

    // The symbol: the requested symbology, else a QR code ("Barcode error" logged), else nothing (logged).
    static QString makeSymbol(const QString &value, const QString &symbology);
    // The symbol drawn as the item draws it: a white square, the symbol in black inside it.
    static QImage render(const QString &svg, int size);

    void paint(QPainter *painter) override;

signals:
    void valueChanged();
    void symbologyChanged();
    void svgChanged();

protected:
    void componentComplete() override;

private:
    void remakeIfStarted();

    QString _value;
    QString _symbology;
    QString _svg;
};

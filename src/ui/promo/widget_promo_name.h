#pragma once
// The promotion card's name: parsed from its markup, fitted into the item's
// size (largest integer font size, never below half the preset's size), drawn
// with its highlight boxes behind the coloured segments. Lays out again on
// every size, name, limit or design change.
#include <QQuickPaintedItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "ui/promo/fitted_name_layout.h"

class WidgetPromoName : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(int lineLimit READ lineLimit WRITE setLineLimit NOTIFY lineLimitChanged)
    Q_PROPERTY(double textScaleFactor READ textScaleFactor WRITE setTextScaleFactor NOTIFY textScaleFactorChanged)
    Q_PROPERTY(double fittedPixelSize READ fittedPixelSize NOTIFY laidOut)
    Q_PROPERTY(double contentHeight READ contentHeight NOTIFY laidOut)
    Q_PROPERTY(double contentWidth READ contentWidth NOTIFY laidOut)
    // The room the item takes past the text on the left and on the right (for the highlight boxes).
    Q_PROPERTY(double overhang READ overhangValue CONSTANT)
public:
    explicit WidgetPromoName(QQuickItem *parent = nullptr);

    QString name() const { return _name; }
    void setName(const QString &name);
    int lineLimit() const { return _lineLimit; }
    void setLineLimit(int limit);
    double textScaleFactor() const { return _scale; }
    void setTextScaleFactor(double scale);

    double fittedPixelSize() const { return _layout.pixelSize(); }
    double contentHeight() const { return _layout.contentSize().height(); }
    double contentWidth() const { return _layout.contentSize().width(); }
    const FittedNameLayout &layout() const { return _layout; }

    // The preset's input for a raw name: items, base style and colour, alignment, capitals (space left empty).
    static NameLayoutInput inputFor(const QString &rawName, int lineLimit);
    // The highlight colour of an item in the active preset.
    static QColor getColor(const TextItem &item) { return ToolsRichText::highlightColor(item.type); }

    // Room on the left and right for the highlight boxes, which reach 6 past the text: the text
    // takes the width less twice this, and a view places the item this much wider on each side.
    static constexpr double overhang = 6;
    double overhangValue() const { return overhang; }

    // Lays out now with the item's current size.
    void relayout();
    void paint(QPainter *painter) override;

signals:
    void nameChanged();
    void lineLimitChanged();
    void textScaleFactorChanged();
    void laidOut();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    QString _name;
    int _lineLimit = 3;
    double _scale = 1.0;
    FittedNameLayout _layout;
    QMetaObject::Connection _design;
};

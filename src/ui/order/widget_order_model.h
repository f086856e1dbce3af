#pragma once
// The order panel: the title, the lines (a list model with stable rows), the
// shared price column, the promo cards and the summary, with every colour and
// text style of the active preset. The home screen hands it each context.
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

#include "app/models/context/app_context.h"
#include "ui/controls/animated_counter.h"
#include "ui/order/order_lines_model.h"
#include "ui/order/order_summary_view.h"
#include "ui/order/widget_order_item_price_width_controller.h"

class WidgetOrderModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the home screen")
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(OrderLinesModel *lines READ lines CONSTANT)
    Q_PROPERTY(WidgetOrderItemPriceWidthController *priceWidth READ priceWidth CONSTANT)
    Q_PROPERTY(QVariantMap promo READ promo NOTIFY promoChanged)
    Q_PROPERTY(QVariantMap summary READ summary NOTIFY summaryChanged)
    // Colours, text looks and sizes of the active preset (see buildLook).
    Q_PROPERTY(QVariantMap look READ look NOTIFY lookChanged)
    // The counting amounts: the summary's discount and total, the points card's points.
    Q_PROPERTY(AnimatedCounter *discountCounter READ discountCounter CONSTANT)
    Q_PROPERTY(AnimatedCounter *totalCounter READ totalCounter CONSTANT)
    Q_PROPERTY(AnimatedCounter *pointsCounter READ pointsCounter CONSTANT)
public:
    explicit WidgetOrderModel(QObject *parent = nullptr);

    // How a new parameter's amounts appear: counting from what the panel showed,
    // or at once because the panel was not on screen before (the first order
    // after start or after the idle slideshow) or is not on screen now.
    enum class Amounts { count, showAtOnce };
    // A new parameter: the context (none: an empty order).
    void update(const std::optional<AppContext> &context, Amounts amounts = Amounts::count);
    // The design changed: new looks and texts, then as rebuilt(). The scale changed: the same
    // without the scroll, the list keeps its place (a resize is not a new order to follow).
    enum class Scroll { toEnd, keep };
    void restyle(const std::optional<AppContext> &context, Scroll scrolls = Scroll::toEnd);
    // The home screen gave the panel a new parameter for the same order (the
    // service-buttons flag, the design, the scale): the price column is measured
    // afresh and the list scrolls to its end, as after a new context.
    void rebuilt();

    QString title() const { return _title; }
    OrderLinesModel *lines() { return &_lines; }
    WidgetOrderItemPriceWidthController *priceWidth() { return &_priceWidth; }
    QVariantMap promo() const { return _promo; }
    QVariantMap summary() const { return _summary; }
    QVariantMap look() const { return _look; }
    AnimatedCounter *discountCounter() { return &_discount; }
    AnimatedCounter *totalCounter() { return &_total; }
    AnimatedCounter *pointsCounter() { return &_points; }
    const OrderSummaryView &summaryView() const { return _summaryView; }
    const OrderPromoView &promoView() const { return _promoView; }

    static QString titleText(const Order &order);
    static QVariantMap buildLook();

signals:
    void titleChanged();
    void promoChanged();
    void summaryChanged();
    void lookChanged();
    // After the next frame the list scrolls to its last line.
    void scrollToEndRequested();

private:
    void apply(const std::optional<AppContext> &context, Amounts amounts);
    void setCounters(Amounts amounts);

    QString _title;
    OrderLinesModel _lines;
    WidgetOrderItemPriceWidthController _priceWidth;
    OrderSummaryView _summaryView;
    OrderPromoView _promoView;
    QVariantMap _promo, _summary, _look;
    AnimatedCounter _discount, _total, _points;
    bool _pointsShown = false; // the points card was on screen with the last parameter
};

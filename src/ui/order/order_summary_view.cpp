/*
 * Reduces an order to the values of the summary and the promo cards. The from() functions do the
 * formatting and set the flags, and toMap() hands the result to QML under fixed keys. Both views
 * can be compared, which lets the owner skip rebuilding a map. They differ in their labels: the
 * promo titles are part of the view, while the summary labels join only in the map.
 */
#include "ui/order/order_summary_view.h"

#include "app/tools/tools_mapper_decimal.h"
#include "branding/translate/app_translates.h"
#include "support/tools/tools_mapper.h"

OrderSummaryView OrderSummaryView::from(const Order &order, std::optional<RoundingRule> rule)
{
    OrderSummaryView v;
    v.amountText = ToolsMapperDecimal::roundPrice_optionalDot(order.getTotalPrice());
    const Decimal &d = order.discountAmount;
    v.discount = d.toDouble();
    // The number of decimals is taken from the Decimal, because the double beside it carries only
    // the value.
    v.discountDecimals = ToolsMapperDecimal::decimalPlaces(d);
    v.discountAccent = d.signum() > 0;
    // A discount of 0 gets neither the dash nor the accent.
    v.discountPrefix = v.discountAccent ? QStringLiteral("\u2014") : QString();
    const double spent = order.loyalty.orderPointsSpent;
    v.pointsText = ToolsMapper::roundPrice_optionalDot(spent);
    v.pointsAccent = spent > 0;
    // The rounding rule may be absent and is passed on as it is; it affects the total here, not
    // the amount or the discount.
    const Decimal total = ToolsMapperDecimal::payableTotal(order, rule);
    v.total = total.toDouble();
    v.totalDecimals = ToolsMapperDecimal::decimalPlaces(total);
    return v;
}

QVariantMap OrderSummaryView::toMap() const
{
    // The labels are looked up at this moment and are not fields, so two equal views can give
    // different maps once texts or capitals change. Whoever stores the map has to rebuild it then,
    // even though the view compares equal.
    return {{QStringLiteral("amountText"), amountText},
            {QStringLiteral("discount"), discount},
            {QStringLiteral("discountDecimals"), discountDecimals},
            {QStringLiteral("discountPrefix"), discountPrefix},
            {QStringLiteral("discountAccent"), discountAccent},
            {QStringLiteral("pointsText"), pointsText},
            {QStringLiteral("pointsAccent"), pointsAccent},
            {QStringLiteral("total"), total},
            {QStringLiteral("totalDecimals"), totalDecimals},
            {QStringLiteral("amountLabel"), toUpperCaseIfDefault(AppTranslates::orderSummaryName)},
            {QStringLiteral("discountLabel"), toUpperCaseIfDefault(AppTranslates::orderSummaryDiscount)},
            {QStringLiteral("pointsLabel"), toUpperCaseIfDefault(AppTranslates::orderSummaryPoints)},
            {QStringLiteral("totalLabel"), toUpperCaseIfDefault(AppTranslates::orderSummaryTotal)}};
}

OrderPromoView OrderPromoView::from(const Order &order)
{
    OrderPromoView v;
    const Loyalty &l = order.loyalty;
    v.visible = l.loyaltyEnabled;
    v.pointsCard = l.bonusEarnEnabled;
    v.promotionsTitle = toUpperCaseIfDefault(AppTranslates::orderPromotions);
    v.promotionsApplied = QString::number(l.promotionsApplied);
    v.promotionsActive = l.promotionsApplied > 0;
    // The title depends on whether the order has a client, not on the points.
    v.pointsTitle = toUpperCaseIfDefault(order.client ? AppTranslates::orderFutureBonuses : AppTranslates::orderFutureBonusesAnonym);
    v.pointsEarned = double(l.orderPointsEarned);
    // With 5 points the prefix is "+ " and the card is active; with 0 the prefix is empty and the
    // card idle.
    v.pointsPrefix = l.orderPointsEarned >= 1 ? QStringLiteral("+ ") : QString();
    v.pointsActive = l.orderPointsEarned > 0;
    return v;
}

QVariantMap OrderPromoView::toMap() const
{
    return {{QStringLiteral("visible"), visible},
            {QStringLiteral("pointsCard"), pointsCard},
            {QStringLiteral("promotionsTitle"), promotionsTitle},
            {QStringLiteral("promotionsApplied"), promotionsApplied},
            {QStringLiteral("promotionsActive"), promotionsActive},
            {QStringLiteral("pointsTitle"), pointsTitle},
            {QStringLiteral("pointsEarned"), pointsEarned},
            {QStringLiteral("pointsPrefix"), pointsPrefix},
            {QStringLiteral("pointsActive"), pointsActive}};
}

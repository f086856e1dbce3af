/*
 * Formats exact decimals as money texts and computes the amount to pay. The texts build on one
 * another: the two-decimal cut feeds the grouped form, which feeds the form without zero decimals.
 * The payable total subtracts exactly first and rounds once at the end.
 */
#include "app/tools/tools_mapper_decimal.h"

#include <charconv>
#include <cmath>

Decimal ToolsMapperDecimal::roundByRule(const Decimal &value, RoundingRule rule)
{
    switch (rule) {
    case RoundingRule::none:
        return value;
    case RoundingRule::up:
        return value.ceil(0);
    case RoundingRule::down:
        break;
    }
    return value.floor(0);
}

// 12.004 rounds to 12.00 and needs no decimals; 12.005 rounds to 12.01 and needs two.
int ToolsMapperDecimal::decimalPlaces(const Decimal &value) { return value.round(2).isWhole() ? 0 : 2; }

QString ToolsMapperDecimal::twoAfterDot(const Decimal &value)
{
    // toString drops trailing zeros, so they are put back below: "12" gets ".00" and "12.5" gets
    // "0".
    QString text = value.truncate(2).toString();
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot < 0)
        text += QStringLiteral(".00");
    else if (text.size() - dot - 1 == 1)
        text += QLatin1Char('0');
    return text;
}

QString ToolsMapperDecimal::roundPrice_twoAfterDot(const Decimal &value)
{
    const QString text = twoAfterDot(value);
    // twoAfterDot always leaves a point in its text, so dot is valid here.
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    return ToolsMapper::groupWholePart(text.left(dot)) + text.mid(dot);
}

QString ToolsMapperDecimal::roundPrice_optionalDot(const Decimal &value)
{
    const QString text = roundPrice_twoAfterDot(value);
    const qsizetype dot = text.lastIndexOf(QLatin1Char('.'));
    const QString decimals = text.mid(dot + 1);
    if (decimals == u"0" || decimals == u"00")
        return text.left(dot);
    return text;
}

Decimal ToolsMapperDecimal::pointsToMoney(double points)
{
    // NaN and infinities count as zero points, since parsing their text would throw.
    if (!std::isfinite(points))
        return Decimal();
    char buf[400]; // the fixed text of the largest double has 309 whole digits
    const auto res = std::to_chars(buf, buf + sizeof buf, points, std::chars_format::fixed, 2);
    return Decimal::parse(std::string_view(buf, size_t(res.ptr - buf)));
}

Decimal ToolsMapperDecimal::payableTotal(const Order &order, std::optional<RoundingRule> contextRule)
{
    const Decimal total = order.getTotalPrice() - order.discountAmount - pointsToMoney(order.loyalty.orderPointsSpent);
    return roundByRule(total, contextRule.value_or(RoundingRule::down));
}

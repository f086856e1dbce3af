#pragma once
// Money texts and rounding for exact decimals: digit groups of three separated
// by a blank, a point before the decimals, decimals only when not zero. The
// money texts of real numbers (points) are the same forms in ToolsMapper.
#include <QString>
#include <optional>

#include "app/models/context/app_context.h"
#include "app/models/context/rounding_rule.h"
#include "app/tools/decimal.h"
#include "support/tools/tools_mapper.h"

class ToolsMapperDecimal {
public:
    // Whole units by the rule: none unchanged, down toward minus infinity, up toward plus infinity.
    static Decimal roundByRule(const Decimal &value, RoundingRule rule);
    // 0 when the value rounded to two places has no fraction, otherwise 2.
    static int decimalPlaces(const Decimal &value);
    // Cut (never rounded) to exactly two decimals, no grouping: 12.349 -> "12.34".
    static QString twoAfterDot(const Decimal &value);
    // Grouped whole part and two decimals: 1234.5 -> "1 234.50".
    static QString roundPrice_twoAfterDot(const Decimal &value);
    // As roundPrice_twoAfterDot without zero decimals: 1234 -> "1 234".
    static QString roundPrice_optionalDot(const Decimal &value);

    // Points spent as money: through the real number's fixed two-decimal text.
    static Decimal pointsToMoney(double points);
    // What the guest pays: the order total minus the discount and the points
    // spent, rounded by the context's rule (down when there is no context).
    static Decimal payableTotal(const Order &order, std::optional<RoundingRule> contextRule);
    static Decimal payableTotal(const Order &order, const std::optional<AppContext> &context)
    {
        return payableTotal(order, context ? std::optional<RoundingRule>(context->roundingRule) : std::nullopt);
    }
};

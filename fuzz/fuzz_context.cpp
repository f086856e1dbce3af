// Any bytes given to the context decoder either decode or fail with a
// JsonDecodeError; nothing else may escape, crash or hang. A decoded context
// must survive encode -> decode unchanged, and its totals and texts must work.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/models/context/app_context.h"
#include "app/tools/tools_mapper_decimal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    AppContext context;
    try {
        context = AppContext::fromJsonText(text);
    } catch (const JsonDecodeError &) {
        return 0;
    }
    const AppContext again = AppContext::fromJson(context.toJson());
    if (!(again == context))
        std::abort();
    if (context.order) {
        const Order &order = *context.order;
        const Decimal total = order.getTotalPrice();
        const Decimal payable = ToolsMapperDecimal::payableTotal(order, std::optional<AppContext>(context));
        ToolsMapperDecimal::roundPrice_optionalDot(total);
        ToolsMapperDecimal::decimalPlaces(payable);
        ToolsMapper::animatedNumberText(payable.toDouble(), ToolsMapperDecimal::decimalPlaces(payable), ".");
        ToolsMapper::roundPrice_optionalDot(order.loyalty.orderPointsSpent);
        for (const OrderItem &item : order.orderItems)
            ToolsMapperDecimal::roundPrice_optionalDot(item.getTotalPrice());
    }
    return 0;
}

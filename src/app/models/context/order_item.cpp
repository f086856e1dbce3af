#include "app/models/context/order_item.h"

#include "support/libs/json_record.h"

// A line without a primary product reads as an empty one; "secondary" is written only when set.
#define DALVI_ORDER_ITEM_SLOTS(X)                                                                        \
    X("itemType", itemType, Defaulted) X("primary", primary, Defaulted) X("secondary", secondary, Optional) \
    X("modifiers", modifiers, Defaulted)

DALVI_JSON_RECORD(OrderItem, JsonPath, DALVI_ORDER_ITEM_SLOTS)

Decimal OrderItem::getTotalPrice() const
{
    Decimal total;
    addTotalTo(total);
    return total;
}

void OrderItem::addTotalTo(Decimal &total) const
{
    primary.addTotalTo(total);
    if (secondary)
        secondary->addTotalTo(total);
    for (const ModifierItem &m : modifiers)
        total += m.cost;
}

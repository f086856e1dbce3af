/*
 * Maps a product to and from JSON, recognises a placeholder and sums its amounts.
 */
#include "app/models/context/product_item.h"

#include "app/models/context/decimal_converter.h"

#define DALVI_PRODUCT_ITEM_SLOTS(X)                                                                      \
    X("name", name, Defaulted) X("quantity", quantity, Defaulted) X("price", price, Defaulted)           \
    X("cost", cost, Defaulted) X("modifiers", modifiers, Defaulted)

DALVI_JSON_RECORD(ProductItem, JsonPath, DALVI_PRODUCT_ITEM_SLOTS)

bool ProductItem::isEmpty() const
{
    // All the conditions must hold together; cost is not consulted.
    return name.isEmpty() && modifiers.isEmpty() && (quantity.isZero() || quantity == Decimal(1)) && price.isZero();
}

Decimal ProductItem::getTotalPrice() const
{
    Decimal total;
    addTotalTo(total);
    return total;
}

void ProductItem::addTotalTo(Decimal &total) const
{
    // cost already covers the quantity: 2 pieces at price 50 with cost 100 and one modifier
    // costing 10 add 110.
    total += cost;
    for (const ModifierItem &m : modifiers)
        total += m.cost;
}

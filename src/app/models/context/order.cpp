/*
 * Maps the order to and from JSON and sums its lines.
 */
#include "app/models/context/order.h"

#include "app/models/context/decimal_converter.h"

#define DALVI_ORDER_SLOTS(X)                                                                             \
    X("orderItems", orderItems, Defaulted) X("id", id, Defaulted) X("number", number, Optional)          \
    X("loyalty", loyalty, Defaulted) X("client", client, Optional)                                       \
    X("discountAmount", discountAmount, Defaulted) X("status", status, Defaulted)

DALVI_JSON_RECORD(Order, JsonPath, DALVI_ORDER_SLOTS)

Decimal Order::getTotalPrice() const
{
    // One running total is handed to each line, which adds to it in place: lines of 100 and 50
    // leave 150, and no lines leave 0.
    Decimal total;
    for (const OrderItem &item : orderItems)
        item.addTotalTo(total);
    return total;
}

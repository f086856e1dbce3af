#pragma once
// One line of the order: a primary product, maybe a secondary one shown
// beneath it, and modifiers of the whole line.
#include <optional>

#include "app/models/context/product_item.h"

struct OrderItem {
    long long itemType = 0;
    ProductItem primary;
    std::optional<ProductItem> secondary;
    QList<ModifierItem> modifiers;

    static OrderItem fromJson(const Json &json, const JsonPath &path = {});
    Json toJson() const;
    bool operator==(const OrderItem &) const = default;

    // Primary total, secondary total when there is one, and the line's modifiers.
    Decimal getTotalPrice() const;
    void addTotalTo(Decimal &total) const;
};

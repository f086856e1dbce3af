#pragma once
// A product of an order line: unit price, line amount and its own modifiers.
#include "app/models/context/modifier_item.h"

struct ProductItem {
    QString name;
    Decimal quantity;
    Decimal price; // unit price
    Decimal cost;  // line amount
    QList<ModifierItem> modifiers;

    static ProductItem fromJson(const Json &json, const JsonPath &path = {});
    Json toJson() const;
    bool operator==(const ProductItem &) const = default;

    // A placeholder line: no name, no modifiers, quantity 0 or 1 and price 0.
    bool isEmpty() const;
    // cost plus the costs of its modifiers.
    Decimal getTotalPrice() const;
    // Adds getTotalPrice() to total in place (order sums make no temporaries).
    void addTotalTo(Decimal &total) const;
};

#include "app/models/context/product_item.h"

#include "app/models/context/decimal_converter.h"

using namespace jsondecode;

ProductItem ProductItem::fromJson(const Json &json, const JsonPath &path)
{
    requireObject(json, path);
    ProductItem p;
    p.name = textOr(json, "name", path);
    p.quantity = DecimalConverter::fromJson(json, "quantity", path);
    p.price = DecimalConverter::fromJson(json, "price", path);
    p.cost = DecimalConverter::fromJson(json, "cost", path);
    p.modifiers = ModifierItem::listFromJson(json, "modifiers", path);
    return p;
}

Json ProductItem::toJson() const
{
    Json j = Json::object();
    j["name"] = name.toStdString();
    j["quantity"] = DecimalConverter::toJson(quantity);
    j["price"] = DecimalConverter::toJson(price);
    j["cost"] = DecimalConverter::toJson(cost);
    j["modifiers"] = ModifierItem::listToJson(modifiers);
    return j;
}

bool ProductItem::isEmpty() const
{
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
    total += cost;
    for (const ModifierItem &m : modifiers)
        total += m.cost;
}

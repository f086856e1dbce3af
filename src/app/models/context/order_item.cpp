#include "app/models/context/order_item.h"

using namespace jsondecode;

OrderItem OrderItem::fromJson(const Json &json, const JsonPath &path)
{
    requireObject(json, path);
    OrderItem o;
    o.itemType = integerOr(json, "itemType", path);
    if (const Json *v = find(json, "primary"))
        o.primary = ProductItem::fromJson(*v, path.key("primary"));
    if (const Json *v = find(json, "secondary"))
        o.secondary = ProductItem::fromJson(*v, path.key("secondary"));
    o.modifiers = ModifierItem::listFromJson(json, "modifiers", path);
    return o;
}

Json OrderItem::toJson() const
{
    Json j = Json::object();
    j["itemType"] = itemType;
    j["primary"] = primary.toJson();
    if (secondary)
        j["secondary"] = secondary->toJson();
    j["modifiers"] = ModifierItem::listToJson(modifiers);
    return j;
}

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

#include "app/models/context/modifier_item.h"

#include "app/models/context/decimal_converter.h"

using namespace jsondecode;

ModifierItem ModifierItem::fromJson(const Json &json, const JsonPath &path)
{
    requireObject(json, path);
    ModifierItem m;
    m.name = textOr(json, "name", path);
    m.quantity = DecimalConverter::fromJson(json, "quantity", path);
    m.price = DecimalConverter::fromJson(json, "price", path);
    m.cost = DecimalConverter::fromJson(json, "cost", path);
    return m;
}

Json ModifierItem::toJson() const
{
    Json j = Json::object();
    j["name"] = name.toStdString();
    j["quantity"] = DecimalConverter::toJson(quantity);
    j["price"] = DecimalConverter::toJson(price);
    j["cost"] = DecimalConverter::toJson(cost);
    return j;
}

Decimal ModifierItem::getTotalPrice(const QList<ModifierItem> &modifiers)
{
    Decimal total;
    for (const ModifierItem &m : modifiers)
        total += m.cost;
    return total;
}

QList<ModifierItem> ModifierItem::listFromJson(const Json &obj, const char *key, const JsonPath &path)
{
    return listOf<ModifierItem>(obj, key, path, [](const Json &e, const JsonPath &p) { return fromJson(e, p); });
}

Json ModifierItem::listToJson(const QList<ModifierItem> &modifiers)
{
    Json out = Json::array();
    for (const ModifierItem &m : modifiers)
        out.push_back(m.toJson());
    return out;
}

/*
 * Maps a modifier to and from JSON, sums modifier costs, and reads or writes a whole modifier list
 * under a key for code outside the record tables.
 */
#include "app/models/context/modifier_item.h"

#include "app/models/context/decimal_converter.h"

#define DALVI_MODIFIER_ITEM_SLOTS(X)                                                                     \
    X("name", name, Defaulted) X("quantity", quantity, Defaulted) X("price", price, Defaulted)           \
    X("cost", cost, Defaulted)

DALVI_JSON_RECORD(ModifierItem, JsonPath, DALVI_MODIFIER_ITEM_SLOTS)

Decimal ModifierItem::getTotalPrice(const QList<ModifierItem> &modifiers)
{
    Decimal total;
    // Only cost is added, as it already stands: quantity 2, price 10 and cost 20 contribute 20.
    for (const ModifierItem &m : modifiers)
        total += m.cost;
    return total;
}

QList<ModifierItem> ModifierItem::listFromJson(const Json &obj, const char *key, const JsonPath &path)
{
    QList<ModifierItem> out;
    jsonrecord::readSlot(jsonrecord::Defaulted{}, obj, key, path, out);
    return out;
}

Json ModifierItem::listToJson(const QList<ModifierItem> &modifiers) { return jsonrecord::toJsonValue(modifiers); }

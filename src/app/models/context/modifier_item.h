#pragma once
// A modifier of a product or of a whole order line.
#include <QList>
#include <QString>

#include "app/tools/decimal.h"
#include "support/libs/json_decode.h"

struct ModifierItem {
    QString name;
    Decimal quantity;
    Decimal price;
    Decimal cost;

    static ModifierItem fromJson(const Json &json, const JsonPath &path = {});
    Json toJson() const;
    bool operator==(const ModifierItem &) const = default;

    // The sum of the modifiers' costs; 0 for none.
    static Decimal getTotalPrice(const QList<ModifierItem> &modifiers);
    static QList<ModifierItem> listFromJson(const Json &obj, const char *key, const JsonPath &path);
    static Json listToJson(const QList<ModifierItem> &modifiers);
};

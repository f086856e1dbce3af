#pragma once
// The open order: its lines, discount, loyalty block and identified guest.
#include <QList>
#include <QString>
#include <optional>

#include "app/models/context/client.h"
#include "app/models/context/loyalty.h"
#include "app/models/context/order_item.h"

struct Order {
    QList<OrderItem> orderItems;
    QString id;
    std::optional<QString> number;
    Loyalty loyalty;
    std::optional<Client> client;
    Decimal discountAmount;
    QString status;

    static Order fromJson(const Json &json, const JsonPath &path = {});
    Json toJson() const;
    bool operator==(const Order &) const = default;

    bool isPayed() const { return status == u"Closed"; }
    // The sum of every line with its secondary product and all modifiers, before
    // discount and rounding.
    Decimal getTotalPrice() const;
};

#include "app/models/context/order.h"

#include "app/models/context/decimal_converter.h"

using namespace jsondecode;

Order Order::fromJson(const Json &json, const JsonPath &path)
{
    requireObject(json, path);
    Order o;
    o.orderItems = listOf<OrderItem>(json, "orderItems", path,
        [](const Json &e, const JsonPath &p) { return OrderItem::fromJson(e, p); });
    o.id = textOr(json, "id", path);
    o.number = textNullable(json, "number", path);
    if (const Json *v = find(json, "loyalty"))
        o.loyalty = Loyalty::fromJson(*v, path.key("loyalty"));
    if (const Json *v = find(json, "client"))
        o.client = Client::fromJson(*v, path.key("client"));
    o.discountAmount = DecimalConverter::fromJson(json, "discountAmount", path);
    o.status = textOr(json, "status", path);
    return o;
}

Json Order::toJson() const
{
    Json j = Json::object();
    Json items = Json::array();
    for (const OrderItem &item : orderItems)
        items.push_back(item.toJson());
    j["orderItems"] = std::move(items);
    j["id"] = id.toStdString();
    if (number)
        j["number"] = number->toStdString();
    j["loyalty"] = loyalty.toJson();
    if (client)
        j["client"] = client->toJson();
    j["discountAmount"] = DecimalConverter::toJson(discountAmount);
    j["status"] = status.toStdString();
    return j;
}

Decimal Order::getTotalPrice() const
{
    Decimal total;
    for (const OrderItem &item : orderItems)
        item.addTotalTo(total);
    return total;
}

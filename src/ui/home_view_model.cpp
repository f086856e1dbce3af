#include "ui/home_view_model.h"

#include "app/services/service_app_context.h"
#include "app/services/service_payloads.h"
#include "app/tools/tools_mapper_decimal.h"
#include "support/di/service_registry.h"

HomeViewModel::HomeViewModel(QObject *parent) : QObject(parent)
{
    if (registry().isRegistered<ToolsEventBus>()) {
        _bus = registry().get<ToolsEventBus>();
        _contextChanged = EventSubscription(
            _bus->subscribe<EventAppContextChanged>([this](const EventAppContextChanged &) { refresh(); }));
    }
    refresh();
}

// One plain line per order line (name, amount, total) and the payable total;
// placeholder lines are left out.
QStringList HomeViewModel::buildContextLines() const
{
    QStringList lines;
    if (!registry().isRegistered<ServiceAppContext>())
        return lines;
    const auto &context = service<ServiceAppContext>().payload();
    if (!context || !context->order)
        return lines;
    const Order &order = *context->order;
    for (const OrderItem &item : order.orderItems) {
        if (item.primary.isEmpty())
            continue;
        lines << QStringLiteral("%1 × %2 — %3 ₽")
                     .arg(item.primary.name, item.primary.quantity.toString(),
                         ToolsMapperDecimal::roundPrice_optionalDot(item.getTotalPrice()));
    }
    if (lines.isEmpty())
        return lines;
    lines << QStringLiteral("Итого: %1 ₽")
                 .arg(ToolsMapperDecimal::roundPrice_optionalDot(ToolsMapperDecimal::payableTotal(order, context)));
    return lines;
}

void HomeViewModel::refresh()
{
    const auto &payload = service<ServicePayloads>().rootPayload();
    _paired = payload.has_value();
    if (payload) {
        const auto &info = payload->payload.terminalInfo;
        _pairingText = QStringLiteral("Касса «%1», %2").arg(info.terminal.name, info.restaurant.name);
    } else {
        _pairingText = QStringLiteral("Дисплей не подключён к кассе");
    }
    _contextLines = buildContextLines();
    emit changed();
}

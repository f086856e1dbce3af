/*
 * Keeps the current context and the failed image addresses, and filters the context's lists on
 * each read, so a failure takes effect without a new context.
 */
#include "app/services/service_app_context.h"

#include "support/di/service_registry.h"
#include "support/tools/tools_event_bus.h"

void ServiceAppContext::setContext(AppContext context)
{
    _payload = std::move(context);
    // Posted after the payload is stored, so a subscriber that reads it back gets the new context.
    service<ToolsEventBus>().post(EventAppContextChanged{});
}

void ServiceAppContext::addFailedImageUrl(const QString &url)
{
    if (_failed.contains(url))
        return;
    // The set serves the lookups and the list keeps first-seen order, so both must change
    // together.
    _failed.insert(url);
    _failedImageUrls.append(url);
}

QStringList ServiceAppContext::getGreetingPromoImages() const
{
    QStringList out;
    if (!_payload)
        return out;
    for (const QString &url : _payload->greetingPromoImages) {
        if (!_failed.contains(url))
            out.append(url);
    }
    return out;
}

QList<Promotion> ServiceAppContext::getPromotions() const
{
    QList<Promotion> out;
    if (!_payload || !_payload->order)
        return out;
    for (const Promotion &p : _payload->order->loyalty.promotions) {
        if (!_failed.contains(p.imageUrl))
            out.append(p);
    }
    return out;
}

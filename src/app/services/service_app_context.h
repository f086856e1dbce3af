#pragma once
// Holder of the current order context. Every accepted context replaces the
// previous one whole and is announced with EventAppContextChanged.
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

#include "app/models/context/app_context.h"
#include "app/services/event_app_context_changed.h"

class ServiceAppContext {
public:
    // The current context; none until the first one arrives and after clear().
    const std::optional<AppContext> &payload() const { return _payload; }

    // Stores the context, then posts EventAppContextChanged; every subscriber
    // has run when this returns.
    void setContext(AppContext context);
    // Drops the context without posting (the caller rebuilds the screen itself).
    void clear() { _payload.reset(); }

    // Image addresses that failed to load; they stay left out for every later
    // context. A repeated address is kept once, so the list stays bounded by
    // the distinct addresses seen.
    void addFailedImageUrl(const QString &url);
    const QStringList &failedImageUrls() const { return _failedImageUrls; }
    bool isFailedImageUrl(const QString &url) const { return _failed.contains(url); }

    // The context's greeting promo images without the failed ones, in order.
    QStringList getGreetingPromoImages() const;
    // The order's promotions whose image has not failed, in order.
    QList<Promotion> getPromotions() const;

private:
    std::optional<AppContext> _payload;
    QStringList _failedImageUrls;
    QSet<QString> _failed;
};

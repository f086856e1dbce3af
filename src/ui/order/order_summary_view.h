#pragma once
// The order summary and the promo cards as texts, numbers and flags.
#include <QString>
#include <QVariantMap>
#include <optional>

#include "app/models/context/app_context.h"

struct OrderSummaryView {
    QString amountText;     // the undiscounted sum, blank-grouped
    double discount = 0;    // animated
    int discountDecimals = 0;
    QString discountPrefix; // the em dash when the discount is above 0
    bool discountAccent = false;
    QString pointsText;
    bool pointsAccent = false;
    double total = 0;       // the payable total, animated
    int totalDecimals = 0;

    static OrderSummaryView from(const Order &order, std::optional<RoundingRule> rule);
    bool operator==(const OrderSummaryView &) const = default;
    QVariantMap toMap() const;
};

struct OrderPromoView {
    bool visible = false;        // loyalty enabled
    bool pointsCard = false;     // points to earn are shown
    QString promotionsTitle;
    QString promotionsApplied;   // a plain integer
    bool promotionsActive = false;
    QString pointsTitle;         // with or without a client
    double pointsEarned = 0;
    QString pointsPrefix;        // "+ " from 1 point on
    bool pointsActive = false;

    static OrderPromoView from(const Order &order);
    bool operator==(const OrderPromoView &) const = default;
    QVariantMap toMap() const;
};

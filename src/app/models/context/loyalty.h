/*
 * Gathers the order's loyalty content in one value struct: two lists of cards, several texts,
 * point counts and two switches.
 */
#pragma once
// The loyalty block of the order: carousel content, greeting texts and points.
#include <QList>
#include <QString>

#include "app/models/context/promotion.h"
#include "app/models/context/recommendation.h"

struct Loyalty {
    QList<Recommendation> recommendations;
    QList<Promotion> promotions;
    QString anonymousGreetingText;
    QString anonymousLoyaltyText;
    QString anonymousQrData;
    QString clientGreetingMessage;
    // Numbers start at 0 and switches at false, so a default-built block holds no indeterminate
    // values when it is compared.
    long long clientPointsTotal = 0;
    long long clientPointsAvailable = 0;
    // The only fractional count; equality compares it exactly as a double, without a tolerance.
    double orderPointsSpent = 0;
    long long orderPointsEarned = 0;
    long long promotionsApplied = 0;
    bool bonusEarnEnabled = false;
    bool loyaltyEnabled = false;

    static Loyalty fromJson(const Json &json, const JsonPath &path = {});
    Json toJson() const;
    bool operator==(const Loyalty &) const = default;
};

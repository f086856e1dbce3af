#include "app/models/context/loyalty.h"

using namespace jsondecode;

Loyalty Loyalty::fromJson(const Json &json, const JsonPath &path)
{
    requireObject(json, path);
    Loyalty l;
    l.recommendations = listOf<Recommendation>(json, "recommendations", path,
        [](const Json &e, const JsonPath &p) { return Recommendation::fromJson(e, p); });
    l.promotions = listOf<Promotion>(json, "promotions", path,
        [](const Json &e, const JsonPath &p) { return Promotion::fromJson(e, p); });
    l.anonymousGreetingText = textOr(json, "anonymousGreetingText", path);
    l.anonymousLoyaltyText = textOr(json, "anonymousLoyaltyText", path);
    l.anonymousQrData = textOr(json, "anonymousQrData", path);
    l.clientGreetingMessage = textOr(json, "clientGreetingMessage", path);
    l.clientPointsTotal = integerOr(json, "clientPointsTotal", path);
    l.clientPointsAvailable = integerOr(json, "clientPointsAvailable", path);
    l.orderPointsSpent = realOr(json, "orderPointsSpent", path);
    l.orderPointsEarned = integerOr(json, "orderPointsEarned", path);
    l.promotionsApplied = integerOr(json, "promotionsApplied", path);
    l.bonusEarnEnabled = boolOr(json, "bonusEarnEnabled", path);
    l.loyaltyEnabled = boolOr(json, "loyaltyEnabled", path);
    return l;
}

Json Loyalty::toJson() const
{
    Json j = Json::object();
    Json recs = Json::array();
    for (const Recommendation &r : recommendations)
        recs.push_back(r.toJson());
    j["recommendations"] = std::move(recs);
    Json promos = Json::array();
    for (const Promotion &p : promotions)
        promos.push_back(p.toJson());
    j["promotions"] = std::move(promos);
    j["anonymousGreetingText"] = anonymousGreetingText.toStdString();
    j["anonymousLoyaltyText"] = anonymousLoyaltyText.toStdString();
    j["anonymousQrData"] = anonymousQrData.toStdString();
    j["clientGreetingMessage"] = clientGreetingMessage.toStdString();
    j["clientPointsTotal"] = clientPointsTotal;
    j["clientPointsAvailable"] = clientPointsAvailable;
    j["orderPointsSpent"] = orderPointsSpent;
    j["orderPointsEarned"] = orderPointsEarned;
    j["promotionsApplied"] = promotionsApplied;
    j["bonusEarnEnabled"] = bonusEarnEnabled;
    j["loyaltyEnabled"] = loyaltyEnabled;
    return j;
}

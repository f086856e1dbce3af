/*
 * Maps the loyalty block between JSON and its struct through one slot table, in which no key is
 * Required.
 */
#include "app/models/context/loyalty.h"

#include "support/libs/json_record.h"

// An entry gives the JSON key, the member and the reading mode. Key and member are spelled
// separately, so renaming a member must leave the quoted key alone or the JSON form changes.
#define DALVI_LOYALTY_SLOTS(X)                                                                           \
    X("recommendations", recommendations, Defaulted) X("promotions", promotions, Defaulted)              \
    X("anonymousGreetingText", anonymousGreetingText, Defaulted)                                         \
    X("anonymousLoyaltyText", anonymousLoyaltyText, Defaulted) X("anonymousQrData", anonymousQrData, Defaulted) \
    X("clientGreetingMessage", clientGreetingMessage, Defaulted)                                         \
    X("clientPointsTotal", clientPointsTotal, Defaulted)                                                 \
    X("clientPointsAvailable", clientPointsAvailable, Defaulted)                                         \
    X("orderPointsSpent", orderPointsSpent, Defaulted) X("orderPointsEarned", orderPointsEarned, Defaulted) \
    X("promotionsApplied", promotionsApplied, Defaulted) X("bonusEarnEnabled", bonusEarnEnabled, Defaulted) \
    X("loyaltyEnabled", loyaltyEnabled, Defaulted)

// JsonPath is the path type and must agree with the fromJson declaration in the header.
DALVI_JSON_RECORD(Loyalty, JsonPath, DALVI_LOYALTY_SLOTS)

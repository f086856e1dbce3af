/*
 * Binds the dish's JSON keys to its members; price and weight are Decimal slots, which need the
 * converter header and read absent or null as 0.
 */
#include "app/models/context/recommendation.h"

#include "app/models/context/decimal_converter.h"

#define DALVI_RECOMMENDATION_SLOTS(X)                                                                    \
    X("name", name, Defaulted) X("tags", tags, Defaulted) X("imageUrl", imageUrl, Defaulted)             \
    X("price", price, Defaulted) X("weight", weight, Defaulted) X("weightType", weightType, Defaulted)

DALVI_JSON_RECORD(Recommendation, JsonPath, DALVI_RECOMMENDATION_SLOTS)

/*
 * Binds the card's JSON keys to its members for reading and writing.
 */
#include "app/models/context/promotion.h"

#include "support/libs/json_record.h"

#define DALVI_PROMOTION_SLOTS(X) X("name", name, Defaulted) X("tags", tags, Defaulted) X("imageUrl", imageUrl, Defaulted)

DALVI_JSON_RECORD(Promotion, JsonPath, DALVI_PROMOTION_SLOTS)

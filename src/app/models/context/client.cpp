/*
 * Lists the guest's JSON keys in one table, from which the record macro supplies both the reading
 * and the writing.
 */
#include "app/models/context/client.h"

#include "support/libs/json_record.h"

#define DALVI_CLIENT_SLOTS(X)                                                                            \
    X("name", name, Defaulted) X("surname", surname, Defaulted) X("phoneNumber", phoneNumber, Defaulted) \
    X("cardNumber", cardNumber, Defaulted) X("imageUrl", imageUrl, Defaulted)

DALVI_JSON_RECORD(Client, JsonPath, DALVI_CLIENT_SLOTS)

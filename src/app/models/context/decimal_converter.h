#pragma once
// JSON form of money and quantities: integers exactly, reals through their
// shortest text, texts as written ("12.50" keeps its two places); null gives 0.
// Written back as the canonical text ("12.5", "120").
#include "app/tools/decimal.h"
#include "support/libs/json_decode.h"
#include "support/libs/json_record.h"

class DecimalConverter {
public:
    static Decimal fromJson(const Json &value, const JsonPath &path);
    static Decimal fromJson(const Json &obj, const char *key, const JsonPath &path);
    static Json toJson(const Decimal &value) { return value.toStdString(); }
};

// A money or quantity slot of a record: absent or null reads as 0.
inline void readSlot(jsonrecord::Defaulted, const Json &obj, const char *key, const JsonPath &path, Decimal &out)
{
    out = DecimalConverter::fromJson(obj, key, path);
}
inline Json toJsonValue(const Decimal &value) { return DecimalConverter::toJson(value); }

#pragma once
// JSON form of money and quantities: integers exactly, reals through their
// shortest text, texts as written ("12.50" keeps its two places); null gives 0.
// Written back as the canonical text ("12.5", "120").
#include "app/tools/decimal.h"
#include "support/libs/json_decode.h"

class DecimalConverter {
public:
    static Decimal fromJson(const Json &value, const JsonPath &path);
    static Decimal fromJson(const Json &obj, const char *key, const JsonPath &path);
    static Json toJson(const Decimal &value) { return value.toStdString(); }
};

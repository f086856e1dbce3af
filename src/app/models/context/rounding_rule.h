#pragma once
// How the payable total is rounded to whole units.
#include <QString>

#include "support/libs/json_decode.h"

enum class RoundingRule { none, down, up };

// "None", "Down" or "Up".
QString roundingRuleName(RoundingRule rule);
// Absent or null gives down; any other text fails naming the value and the supported names.
RoundingRule roundingRuleFromJson(const Json &obj, const char *key, const JsonPath &path);

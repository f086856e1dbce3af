#pragma once
// Texts of values in the forms the log lines use: maps as {key: value},
// lists as [a, b], reals always with a fractional part (1920.0, 1.875).
#include <QString>
#include <nlohmann/json.hpp>

QString realText(double value);
QString mapText(const nlohmann::ordered_json &value);

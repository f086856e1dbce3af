#pragma once
// Texts of values in the forms the log lines use: maps as {key: value},
// lists as [a, b], reals always with a fractional part (1920.0, 1.875).
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

QString realText(double value);
QString mapText(const nlohmann::ordered_json &value);
// The text, or "null" when there is none.
inline QString textOrNull(const std::optional<QString> &text) { return text ? *text : QStringLiteral("null"); }

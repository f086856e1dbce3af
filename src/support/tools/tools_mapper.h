#pragma once
// Value converters shared by the configuration and order records.
#include <QColor>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

class ToolsMapper {
public:
    // "#RRGGBB", "RRGGBB", "#AARRGGBB" or "AARRGGBB"; throws std::invalid_argument otherwise.
    static QColor asColor(const QString &text);
    // Numbers as they are; anything else through its text with every blank removed; none when it does not parse.
    static std::optional<double> asDoubleNullable(const nlohmann::ordered_json &value);
};

// none, a boolean, 1/0, or one of the texts true/1/yes/on and false/0/no/off (any case, untrimmed).
std::optional<bool> asBool(const nlohmann::ordered_json &value);

#pragma once
// Value converters shared by the configuration and order records.
#include <QColor>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

class ToolsMapper {
public:
    // "#RRGGBB", "RRGGBB", "#AARRGGBB" or "AARRGGBB"; throws std::invalid_argument otherwise.
    static QColor asColor(const QString &text);
    // Numbers as they are; anything else through its text with every blank removed; none when it does not parse.
    static std::optional<double> asDoubleNullable(const nlohmann::ordered_json &value);

    // Money texts of real numbers (points), the same forms as the money texts of
    // exact decimals (prices, totals) in ToolsMapperDecimal, app/tools/tools_mapper_decimal.h:
    // the shortest text of the number cut toward zero to two decimals
    // ("100.1" -> "100.10", "12.349" -> "12.34"), groups of three with a blank.
    static QString twoAfterDot(double value);
    static QString roundPrice_twoAfterDot(double value);
    static QString roundPrice_optionalDot(double value);

    // A separator before every character that follows a complete group of three
    // counted from the right. The minus sign counts as a character, so "-100"
    // becomes "- 100" and "-1000" becomes "-1 000".
    static QString groupWholePart(const QString &whole, const QString &separator = QStringLiteral(" "));

    // Text of an animated amount: `precision` decimals (point as decimal mark) and
    // the separator after every run of one to three digits that is followed by
    // whole groups of three digits before the point: (1234567.5, 1, ".") -> "1.234.567.5".
    static QString animatedNumberText(double value, int precision, const QString &separator);
};

// none, a boolean, 1/0, or one of the texts true/1/yes/on and false/0/no/off (any case, untrimmed).
std::optional<bool> asBool(const nlohmann::ordered_json &value);

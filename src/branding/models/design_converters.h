#pragma once
// The JSON converters of the design configuration: colours ("#aarrggbb"),
// lenient numbers and text styles. Stateless; reading null gives no value.
#include <QColor>
#include <optional>
#include <string>

#include "branding/models/text_style.h"
#include "support/libs/json_decode.h"

class ColorConverterNullable {
public:
    // A string of hexadecimal digits, with or without "#"; six digits are opaque. Anything else fails.
    static std::optional<QColor> fromJson(const Json &value, const std::string &path = {});
    // "#" and the 32-bit ARGB value in lower-case hexadecimal, 8 digits.
    static Json toJson(const std::optional<QColor> &color);
    static QString text(const QColor &color);
};

class DoubleNullableStringConverter {
public:
    // Numbers as they are; anything else through its text without blanks; none when it does not parse.
    static std::optional<double> fromJson(const Json &value);
    static Json toJson(const std::optional<double> &value);
};

class TextStyleConverter {
public:
    // "font_family" is required; a family written as a font file's path is reduced to the file's base name.
    static TextStyle fromJson(const Json &value, const std::string &path = {});
    // Always "size", "height", "font_family", "letter_spacing" (percent of the size); "weight"/"width" when set.
    static Json toJson(const TextStyle &style);
    static QString normalizeFamily(const QString &family);
};

class TextStyleConverterNullable {
public:
    static std::optional<TextStyle> fromJson(const Json &value, const std::string &path = {});
    static Json toJson(const std::optional<TextStyle> &style);
};

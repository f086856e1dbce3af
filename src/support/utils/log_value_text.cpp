/*
 * Turns doubles and JSON values into log text. realText() takes the shortest digits and the
 * exponent from std::to_chars and places the decimal point itself. mapText() recurses through
 * objects and arrays and passes floating-point numbers to realText().
 */
#include "support/utils/log_value_text.h"

#include <QLocale>
#include <QStringList>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

QString realText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // The shortest digits that read back as the same number, then placed as
    // a decimal from 1e-6 up to 1e21 (a whole number ends in ".0"), and in
    // exponent form outside it: 1000000.0, 0.000001, 1e-7, 1.5e+21.
    char buf[64];
    // Without a precision argument to_chars writes the shortest round-trip form, which fits the
    // buffer easily, so the error code is not read.
    const auto end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific).ptr;
    const std::string_view sci(buf, size_t(end - buf)); // [-]d[.ddd]e±xx
    const bool negative = sci.front() == '-';
    const size_t e = sci.find('e');
    std::string digits;
    // Collects the digits without sign and point: -1.25e+03 leaves "125", with the exponent 3 read
    // below.
    for (char c : sci.substr(negative ? 1 : 0, e - (negative ? 1 : 0))) {
        if (c != '.')
            digits += c;
    }
    const int exponent = std::stoi(std::string(sci.substr(e + 1)));
    std::string out = negative ? "-" : "";
    // Zero keeps its sign, so negative zero prints as "-0.0".
    if (digits == "0") {
        out += "0.0";
    } else if (exponent >= -6 && exponent < 21) {
        if (exponent >= 0) {
            // The whole part needs exponent + 1 digits. 1920 has the digits "192" and exponent 3,
            // so one zero is appended and the fraction is "0"; 1.875 has exponent 0 and splits
            // into "1" and "875".
            std::string whole = digits.substr(0, std::min(digits.size(), size_t(exponent) + 1));
            whole.append(size_t(exponent) + 1 - whole.size(), '0');
            const std::string fraction = digits.size() > size_t(exponent) + 1 ? digits.substr(size_t(exponent) + 1) : "0";
            out += whole + "." + fraction;
        } else {
            // 0.00025 has the digits "25" and exponent -4, so three zeros follow the point.
            out += "0." + std::string(size_t(-exponent - 1), '0') + digits;
        }
    } else {
        out += digits.substr(0, 1);
        if (digits.size() > 1)
            out += "." + digits.substr(1);
        // The exponent is written without padding: to_chars gives 1e-07, this gives 1e-7.
        out += exponent < 0 ? "e-" : "e+";
        out += std::to_string(std::abs(exponent));
    }
    return QString::fromStdString(out);
}

QString mapText(const nlohmann::ordered_json &value)
{
    switch (value.type()) {
    case nlohmann::ordered_json::value_t::object: {
        QStringList parts;
        for (auto it = value.begin(); it != value.end(); ++it)
            parts << QString::fromStdString(it.key()) + QStringLiteral(": ") + mapText(it.value());
        return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    case nlohmann::ordered_json::value_t::array: {
        QStringList parts;
        for (const auto &v : value)
            parts << mapText(v);
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    case nlohmann::ordered_json::value_t::string:
        return QString::fromStdString(value.get<std::string>());
    case nlohmann::ordered_json::value_t::number_float:
        return realText(value.get<double>());
    case nlohmann::ordered_json::value_t::null:
        return QStringLiteral("null");
    // Booleans and integers end here, where dump() gives their plain form.
    default:
        return QString::fromStdString(value.dump());
    }
}

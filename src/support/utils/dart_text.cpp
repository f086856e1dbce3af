/*
 * Turns doubles and JSON values into log text: mapText() recurses through objects and arrays and
 * hands floating-point numbers to realText().
 */
#include "support/utils/dart_text.h"

#include <QLocale>
#include <QStringList>
#include <cmath>

QString realText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // The shortest digits that read back as the same double, so 0.1 stays "0.1".
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // Only text that looks like an integer gets the suffix: 1920 becomes "1920.0", while 1.875 and
    // 1e+30 stay as they are.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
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
        // Strings are written without quotes or escapes, so the result cannot be parsed back as
        // JSON.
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

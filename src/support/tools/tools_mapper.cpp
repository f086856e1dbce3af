/*
 * Converts loose text and JSON values to colours, numbers and booleans, and formats amounts for
 * display. Unusable colour text throws, while the JSON converters return none. The money texts
 * build on one another: twoAfterDot cuts the digits, roundPrice_twoAfterDot groups them, and
 * roundPrice_optionalDot drops zero decimals.
 */
#include "support/tools/tools_mapper.h"

#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

QColor ToolsMapper::asColor(const QString &text)
{
    // Six digits, with or without the hash, carry no alpha, so full opacity goes in front:
    // "#3CB670" becomes "ff3CB670".
    QString hex = (text.size() == 6 || text.size() == 7) ? QStringLiteral("ff") : QString();
    const qsizetype hash = text.indexOf(QLatin1Char('#'));
    hex += hash < 0 ? text : QString(text).remove(hash, 1);
    // Hexadecimal digits only: the number parser would also take a "0x" prefix, a sign or blanks.
    const bool digitsOnly = !hex.isEmpty() && std::all_of(hex.cbegin(), hex.cend(), [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
    });
    bool ok = false;
    const qulonglong value = digitsOnly ? hex.toULongLong(&ok, 16) : 0;
    if (!ok)
        throw std::invalid_argument("Invalid colour text: " + text.toStdString());
    const auto argb = quint32(value & 0xffffffffULL);
    // fromRgba keeps the alpha byte; constructing the colour straight from the number would make
    // it opaque.
    return QColor::fromRgba(argb);
}

std::optional<double> ToolsMapper::asDoubleNullable(const nlohmann::ordered_json &value)
{
    if (value.is_null())
        return std::nullopt;
    if (value.is_number())
        return value.get<double>();
    // A string is taken by value because dump would add quotes. "1 234.5" parses as 1234.5, while
    // true, arrays and objects end as none.
    QString text = value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString::fromStdString(value.dump());
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    bool ok = false;
    const double d = text.toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

std::optional<bool> asBool(const nlohmann::ordered_json &value)
{
    if (value.is_null())
        return std::nullopt;
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number()) {
        // Only exactly 1 and 0 count; 2 or 0.5 gives none rather than true.
        const double d = value.get<double>();
        if (d == 1)
            return true;
        if (d == 0)
            return false;
        return std::nullopt;
    }
    if (!value.is_string())
        return std::nullopt;
    const QString text = QString::fromStdString(value.get<std::string>()).toLower();
    if (text == u"true" || text == u"1" || text == u"yes" || text == u"on")
        return true;
    if (text == u"false" || text == u"0" || text == u"no" || text == u"off")
        return false;
    return std::nullopt;
}

QString ToolsMapper::twoAfterDot(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    // Cut the shortest text of the number rather than value * 100: in binary
    // 100.1 * 100 is 10009.999..., which would show 100.09.
    char buf[400]; // the largest double has 309 whole digits
    // Without a precision this gives the shortest digits that read back as the same number. Tiny
    // values need more room than huge ones: 5e-324 takes 326 characters.
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    std::string text(buf, res.ptr);
    const size_t dot = text.find('.');
    if (dot == std::string::npos) {
        text += ".00";
    } else {
        // For 12.349 the dot is at 2, so five characters stay: "12.34". For 100.1 it is at 3 and
        // all five stay, one decimal short, so a zero is added.
        text.resize(std::min(text.size(), dot + 3));
        if (text.size() == dot + 2)
            text += '0';
    }
    if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos)
        text.erase(0, 1); // no "-0.00" for a small negative
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

QString ToolsMapper::roundPrice_twoAfterDot(double value)
{
    const QString text = twoAfterDot(value);
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    // Infinities and NaN have no point and pass through ungrouped.
    if (dot < 0)
        return text;
    return groupWholePart(text.left(dot)) + text.mid(dot);
}

QString ToolsMapper::roundPrice_optionalDot(double value)
{
    const QString text = roundPrice_twoAfterDot(value);
    const qsizetype dot = text.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return text;
    const QString decimals = text.mid(dot + 1);
    // 1234 arrives as "1 234.00" and leaves as "1 234"; 1234.5 keeps both decimals as "1 234.50".
    if (decimals == u"0" || decimals == u"00")
        return text.left(dot);
    return text;
}

QString ToolsMapper::groupWholePart(const QString &whole, const QString &separator)
{
    QString out;
    const qsizetype n = whole.size();
    out.reserve(n + n / 3 * separator.size());
    for (qsizetype i = 0; i < n; ++i) {
        // n - i is the number of characters left: for "1234567" a separator goes in at i = 1 and i
        // = 4, with 6 and 3 left.
        if (i > 0 && (n - i) % 3 == 0)
            out += separator;
        out += whole[i];
    }
    return out;
}

QString ToolsMapper::animatedNumberText(double value, int precision, const QString &separator)
{
    if (!std::isfinite(value))
        return QString::number(value);
    // Bounds the text for the buffer: sign, 309 whole digits, point and 20 decimals make 331
    // characters.
    precision = std::clamp(precision, 0, 20);
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, precision);
    const QString text = QString::fromLatin1(buf, res.ptr - buf);
    const qsizetype start = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    qsizetype dot = text.indexOf(QLatin1Char('.'));
    // Precision 0 leaves no point; the end of the text stands in for it, and the decimal part is
    // empty.
    if (dot < 0)
        dot = text.size();
    // Only digits are grouped here; a leading minus stays outside the groups.
    return text.left(start) + groupWholePart(text.mid(start, dot - start), separator) + text.mid(dot);
}

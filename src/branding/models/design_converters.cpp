/*
 * Translates colours, lenient numbers and text styles between JSON and C++ values. The nullable
 * forms answer null themselves and pass the rest on, so a text style goes from the nullable
 * converter to TextStyleConverter, which reads its numbers through DoubleNullableStringConverter.
 * A value that can't be accepted is reported as JsonDecodeError carrying the key path.
 */
#include "branding/models/design_converters.h"

#include "support/tools/tools_mapper.h"

using namespace jsondecode;

std::optional<QColor> ColorConverterNullable::fromJson(const Json &value, const std::string &path)
{
    if (value.is_null())
        return std::nullopt;
    if (!value.is_string())
        throw JsonDecodeError(path, std::string("expected a colour text, got ") + typeOf(value));
    // An invalid_argument from the mapper knows nothing of the key, so it is rethrown with the
    // path; other exception types pass through unchanged.
    try {
        return ToolsMapper::asColor(QString::fromStdString(value.get<std::string>()));
    } catch (const std::invalid_argument &e) {
        throw JsonDecodeError(path, std::string("FormatException: ") + e.what());
    }
}

QString ColorConverterNullable::text(const QColor &color)
{
    // The zero fill keeps eight digits when alpha is below 0x10: 0x0A102030 gives "#0a102030".
    return QStringLiteral("#%1").arg(color.rgba(), 8, 16, QLatin1Char('0'));
}

Json ColorConverterNullable::toJson(const std::optional<QColor> &color)
{
    if (!color)
        return nullptr;
    return text(*color).toStdString();
}

std::optional<double> DoubleNullableStringConverter::fromJson(const Json &value)
{
    return ToolsMapper::asDoubleNullable(value);
}

Json DoubleNullableStringConverter::toJson(const std::optional<double> &value)
{
    if (!value)
        return nullptr;
    return *value;
}

// The folder part goes first, so dots in folder names do no harm; the cut is then at the first
// dot: "a.b/Name.v2.ttf" becomes "Name". A plain family name stays as it is.
QString TextStyleConverter::normalizeFamily(const QString &family)
{
    QString name = family;
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0)
        name = name.mid(slash + 1);
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name = name.left(dot);
    return name;
}

TextStyle TextStyleConverter::fromJson(const Json &value, const std::string &path)
{
    requireObject(value, path);
    auto family = value.find("font_family");
    if (family == value.end() || !family->is_string())
        throw JsonDecodeError(join(path, "font_family"),
                              family == value.end() ? "required key is missing"
                                                    : std::string("expected a string, got ") + typeOf(*family));
    auto number = [&](const char *key) -> std::optional<double> {
        auto it = value.find(key);
        return it == value.end() ? std::nullopt : DoubleNullableStringConverter::fromJson(*it);
    };
    // Letter spacing is left out here because JSON gives it as a percentage, which needs the size.
    TextStyle style = TextStyle::make(normalizeFamily(QString::fromStdString(family->get<std::string>())), number("size"),
                                      number("height"), std::nullopt, number("weight"), number("width"));
    // Must follow make(), which sets the size: size 14 with 3 percent gives 0.42 units, and
    // without a size the spacing is dropped.
    style.setLetterSpacingPercent(number("letter_spacing"));
    return style;
}

Json TextStyleConverter::toJson(const TextStyle &style)
{
    Json j = Json::object();
    j["size"] = DoubleNullableStringConverter::toJson(style.fontSize);
    j["height"] = DoubleNullableStringConverter::toJson(style.height);
    j["font_family"] = style.fontFamily.toStdString();
    j["letter_spacing"] = DoubleNullableStringConverter::toJson(style.letterSpacingPercent());
    // Unlike the four keys above, which are written as null when unset, an unset axis leaves no
    // key.
    if (auto w = style.weight())
        j["weight"] = *w;
    if (auto w = style.width())
        j["width"] = *w;
    return j;
}

std::optional<TextStyle> TextStyleConverterNullable::fromJson(const Json &value, const std::string &path)
{
    if (value.is_null())
        return std::nullopt;
    return TextStyleConverter::fromJson(value, path);
}

Json TextStyleConverterNullable::toJson(const std::optional<TextStyle> &style)
{
    if (!style)
        return nullptr;
    return TextStyleConverter::toJson(*style);
}

/*
 * Builds text styles and converts letter spacing between design units, which are stored, and
 * percent of the size. The percent last read is remembered beside the units so that writing can
 * return it without rounding drift.
 */
#include "branding/models/text_style.h"

TextStyle TextStyle::make(const QString &family, std::optional<double> size, std::optional<double> height,
                          std::optional<double> letterSpacing, std::optional<double> weight, std::optional<double> width)
{
    TextStyle s;
    s.fontFamily = family;
    s.fontSize = size;
    s.height = height;
    s._letterSpacing = letterSpacing;
    // The axis order matters: operator== compares the variation lists in sequence.
    if (weight)
        s.fontVariations.append({QStringLiteral("wght"), *weight});
    if (width)
        s.fontVariations.append({QStringLiteral("wdth"), *width});
    return s;
}

void TextStyle::setLetterSpacing(std::optional<double> value)
{
    _letterSpacing = value;
    _percentRead.reset();
}

void TextStyle::setLetterSpacingPercent(std::optional<double> percent)
{
    if (fontSize && percent) {
        _letterSpacing = *fontSize * *percent / 100;
        _percentRead = percent;
    } else {
        _letterSpacing.reset();
        _percentRead.reset();
    }
}

std::optional<double> TextStyle::letterSpacingPercent() const
{
    if (!fontSize || !_letterSpacing)
        return std::nullopt;
    // Reading and writing again must give the same number, not one off in the last digit.
    if (_percentRead && *fontSize * *_percentRead / 100 == *_letterSpacing)
        return _percentRead;
    // The inverse of the setter: 0.42 units at size 14 give about 3 percent.
    return *_letterSpacing / *fontSize * 100;
}

std::optional<double> TextStyle::variation(const QString &axis) const
{
    std::optional<double> value;
    for (const FontVariation &v : fontVariations)
        if (v.axis == axis)
            value = v.value;
    return value;
}

TextStyle TextStyle::withSize(double size) const
{
    TextStyle copy = *this;
    copy.fontSize = size;
    // The units stay, so the percent must be worked out anew: 0.42 is 3 percent at size 14 but 1.5
    // at size 28.
    copy._percentRead.reset();
    return copy;
}

#pragma once
// A designed text style: family, size in design units, line height as a
// multiple of the size, letter spacing in design units and the variable-font
// axes "wght" and "wdth". Every style falls back to the family "Pragmatica".
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct FontVariation {
    QString axis; // "wght" or "wdth"
    double value = 0;
    bool operator==(const FontVariation &) const = default;
};

class TextStyle {
public:
    static inline const QString defaultFallback = QStringLiteral("Pragmatica");

    TextStyle() = default;
    // letterSpacing in design units; weight and width become the "wght" and "wdth" variations.
    static TextStyle make(const QString &family, std::optional<double> size, std::optional<double> height,
                          std::optional<double> letterSpacing, std::optional<double> weight = std::nullopt,
                          std::optional<double> width = std::nullopt);

    QString fontFamily;
    std::optional<double> fontSize;
    std::optional<double> height;
    QList<FontVariation> fontVariations;
    QStringList fontFamilyFallback{defaultFallback};

    std::optional<double> letterSpacing() const { return _letterSpacing; }
    void setLetterSpacing(std::optional<double> value);
    // Letter spacing given as percent of the size, as the JSON form carries it.
    void setLetterSpacingPercent(std::optional<double> percent);
    // The JSON form's percent: spacing / size * 100, none when either is missing.
    // A percent that was read is given back exactly while the size and spacing still agree with it.
    std::optional<double> letterSpacingPercent() const;

    // The value of the last variation on the axis.
    std::optional<double> variation(const QString &axis) const;
    std::optional<double> weight() const { return variation(QStringLiteral("wght")); }
    std::optional<double> width() const { return variation(QStringLiteral("wdth")); }

    // A copy whose size is the given one (the letter spacing stays as it is).
    TextStyle withSize(double size) const;

    bool operator==(const TextStyle &other) const
    {
        return fontFamily == other.fontFamily && fontSize == other.fontSize && height == other.height
            && _letterSpacing == other._letterSpacing && fontVariations == other.fontVariations
            && fontFamilyFallback == other.fontFamilyFallback;
    }

private:
    std::optional<double> _letterSpacing;
    std::optional<double> _percentRead;
};

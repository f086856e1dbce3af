#pragma once
// The small in-band markup of promotion names: a promo code between "!code!"
// markers, highlighted segments between colour tags ("@GENERAL@"), hidden
// parts between "!hide!" markers and escaped line breaks. Parsing gives a flat
// list of typed items; the span builder turns them into styled spans of one
// text block. Also glues prices in dish names so they never break.
#include <QColor>
#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

#include "branding/models/text_style.h"

enum class TextItemType {
    text,
    promocode,
    accent,
    url,
    email,
    plain_1,
    plain_2,
    basic_1,
    basic_2,
    basic_3,
    dark_1,
    dark_2,
    superdark,
    light,
    general,
    generalV2,
    secondary,
    secondaryV2,
    tertiary,
    green,
    error,
    success,
    hint,
};

namespace TextItemTypes {
// The 18 colour types in the order the colour passes run.
const QList<TextItemType> &colors();
bool isColor(TextItemType type);
// The colour tag of a colour type ("@GENERAL_V2@"); empty for the others.
QString colorTag(TextItemType type);
QString name(TextItemType type); // "generalV2"
} // namespace TextItemTypes

QString toString(TextItemType type); // "TextItemType.generalV2"

struct TextItem {
    QString text;
    TextItemType type = TextItemType::text;
    QString args; // link target of url and email items
    bool operator==(const TextItem &) const = default;
};

QString toString(const TextItem &item); // "TextItem(text[...] type[...] args[...])"

// One inline span of a text block.
struct TextSpan {
    QString text;
    TextStyle style;
    QColor color;
    bool tappable = false;
    QString link; // what a tap opens ("mailto:" already in front for email)
    bool operator==(const TextSpan &) const = default;
};

class ToolsRichText {
public:
    // One text item: hidden parts removed, escaped line breaks made real.
    static QList<TextItem> prepareText(const QString &text);
    static void splitByPromocode(QList<TextItem> &items);
    static void splitByColors(QList<TextItem> &items);
    // baseColor none: white.
    static QList<TextSpan> buildSpans(const QList<TextItem> &items, const TextStyle &baseStyle,
                                      std::optional<QColor> baseColor, bool upperCase);
    // Prices keep their digits and the rouble sign together: "1 500 ₽" -> "1\u00A0500\u00A0₽".
    static QString prepareDishName(const QString &name);

    // The whole road of a promotion's raw name: empty codes dropped, escapes made line breaks, a leading
    // promo code on its own line, at most lineLimit lines (when above 0), then the three parsing steps.
    static QList<TextItem> nameTextItems(const QString &rawName, int lineLimit);

    // What a tap on a link span may open: only http, https and mailto; anything else is an empty URL.
    static QUrl openableLink(const QString &link);

    // The preset's general colour (promo codes, accents, links).
    static QColor generalColor();
    // The highlight box colour of an item in the active preset; transparent where the preset has no slot.
    static QColor highlightColor(TextItemType type);

    static void _splitByDoubleTag(QList<TextItem> &items, const QString &tag, TextItemType type);
    // The items one text item splits into; odd parts lie between tags.
    static QList<TextItem> _parseTextItems(const TextItem &item, const QString &splitter, TextItemType type);
};

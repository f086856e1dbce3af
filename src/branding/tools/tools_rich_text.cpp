/*
 * Parses the markup of promotion names into typed items and turns such items into spans ready for
 * drawing. A raw name goes through nameTextItems: clean-up, line limit, hidden parts, then the
 * promo code pass and the colour passes. These passes rewrite one list in place and split only
 * items still typed as text, so whatever an earlier pass has claimed is closed to later ones.
 * buildSpans takes the finished list, while the boxes behind coloured segments get their colour
 * separately from highlightColor. Both colour lookups depend on the design preset in force.
 */
#include "branding/tools/tools_rich_text.h"

#include <QRegularExpression>

#include "branding/services/service_varnel_design.h"

namespace {
// One row serves the parser, the tag lookup and the printed name. A colour type without a row
// would not be split out, and its tag and name would be empty.
struct ColorEntry {
    TextItemType type;
    const char *tag;
    const char *name;
};

// The colour passes, in the order they run.
const ColorEntry colorTable[] = {
    {TextItemType::plain_1, "@PLAIN_1@", "plain_1"},
    {TextItemType::plain_2, "@PLAIN_2@", "plain_2"},
    {TextItemType::basic_1, "@BASIC_1@", "basic_1"},
    {TextItemType::basic_2, "@BASIC_2@", "basic_2"},
    {TextItemType::basic_3, "@BASIC_3@", "basic_3"},
    {TextItemType::dark_1, "@DARK_1@", "dark_1"},
    {TextItemType::dark_2, "@DARK_2@", "dark_2"},
    {TextItemType::superdark, "@SUPERDARK@", "superdark"},
    {TextItemType::light, "@LIGHT@", "light"},
    {TextItemType::general, "@GENERAL@", "general"},
    {TextItemType::generalV2, "@GENERAL_V2@", "generalV2"},
    {TextItemType::secondary, "@SECONDARY@", "secondary"},
    {TextItemType::secondaryV2, "@SECONDARY_V2@", "secondaryV2"},
    {TextItemType::tertiary, "@TERTIARY@", "tertiary"},
    {TextItemType::green, "@GREEN@", "green"},
    {TextItemType::error, "@ERROR@", "error"},
    {TextItemType::success, "@SUCCESS@", "success"},
    {TextItemType::hint, "@HINT@", "hint"},
};

// Two characters, a backslash and an "n", not a line break.
const QString escapedBreak = QStringLiteral("\\n");
const QString codeTag = QStringLiteral("!code!");
const QChar nbsp(0x00A0);

const QColor transparent(Qt::transparent);
} // namespace

const QList<TextItemType> &TextItemTypes::colors()
{
    // Built from the table on the first call and then kept, so its order follows the rows.
    static const QList<TextItemType> list = [] {
        QList<TextItemType> l;
        for (const ColorEntry &e : colorTable)
            l.append(e.type);
        return l;
    }();
    return list;
}

bool TextItemTypes::isColor(TextItemType type) { return colors().contains(type); }

QString TextItemTypes::colorTag(TextItemType type)
{
    for (const ColorEntry &e : colorTable) {
        if (e.type == type)
            return QString::fromLatin1(e.tag);
    }
    return {};
}

QString TextItemTypes::name(TextItemType type)
{
    // The five types without a table row are named here; the colour types fall through to the
    // table below.
    switch (type) {
    case TextItemType::text:
        return QStringLiteral("text");
    case TextItemType::promocode:
        return QStringLiteral("promocode");
    case TextItemType::accent:
        return QStringLiteral("accent");
    case TextItemType::url:
        return QStringLiteral("url");
    case TextItemType::email:
        return QStringLiteral("email");
    default:
        break;
    }
    for (const ColorEntry &e : colorTable) {
        if (e.type == type)
            return QString::fromLatin1(e.name);
    }
    return {};
}

QString toString(TextItemType type) { return QStringLiteral("TextItemType.") + TextItemTypes::name(type); }

QString toString(const TextItem &item)
{
    // The three values go in with one arg() call, so a "%1" inside the item's text is printed as
    // it stands and not taken for a placeholder.
    return QStringLiteral("TextItem(text[%1] type[%2] args[%3])").arg(item.text, toString(item.type), item.args);
}

QList<TextItem> ToolsRichText::prepareText(const QString &text)
{
    QString t = text;
    // The dot in the pattern below does not match a line break. Folding real breaks into the
    // escape first lets a hidden part that spans several lines be removed whole; afterwards both
    // kinds come back as real breaks.
    t.replace(QLatin1Char('\n'), escapedBreak);
    // Greedy on one line: from the first marker to the last one of the whole text.
    static const QRegularExpression hidden(QStringLiteral("!hide!.*!hide!"));
    // "a!hide!b!hide!c!hide!d!hide!e" becomes "ae": the "c" between the two pairs goes as well. A
    // single marker matches nothing and stays in the text.
    t.remove(hidden);
    t.replace(escapedBreak, QStringLiteral("\n"));
    return {TextItem{t, TextItemType::text, QString()}};
}

QList<TextItem> ToolsRichText::_parseTextItems(const TextItem &item, const QString &splitter, TextItemType type)
{
    // The tag is escaped so that it is matched literally, and case is ignored, so "@general@"
    // works like "@GENERAL@".
    const QRegularExpression re(QRegularExpression::escape(splitter), QRegularExpression::CaseInsensitiveOption);
    // "x@GENERAL@y@GENERAL@z" splits into x, y, z at indexes 0, 1, 2, and only y gets the type.
    // When the text starts with the tag, part 0 is empty, which keeps y at the odd index 1. A tag
    // that is never closed colours everything up to the end of the item.
    const QStringList parts = item.text.split(re);
    QList<TextItem> out;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        // Empty parts still count for which side of a tag the next part is on.
        if (parts[i].isEmpty())
            continue;
        out.append(TextItem{parts[i], i % 2 == 0 ? TextItemType::text : type, QString()});
    }
    return out;
}

void ToolsRichText::_splitByDoubleTag(QList<TextItem> &items, const QString &tag, TextItemType type)
{
    qsizetype i = 0;
    while (i < items.size()) {
        // Markup inside a code or an already coloured segment stays as written.
        if (items[i].type != TextItemType::text) {
            ++i;
            continue;
        }
        const QList<TextItem> parts = _parseTextItems(items[i], tag, type);
        // The number of parts alone is not enough: "@GENERAL@y@GENERAL@" yields a single part, yet
        // it must replace the item because its type is new and its tags are gone.
        const bool changes = parts.size() > 1 || (parts.size() == 1 && parts.first().type != TextItemType::text);
        if (!changes) {
            ++i;
            continue;
        }
        // The parts are copies, so the item can be removed before they go in at the same place and
        // in the same order. The index then jumps past them, so they are not scanned again for
        // this tag.
        items.removeAt(i);
        for (qsizetype k = 0; k < parts.size(); ++k)
            items.insert(i + k, parts[k]);
        i += parts.size();
    }
}

void ToolsRichText::splitByPromocode(QList<TextItem> &items) { _splitByDoubleTag(items, codeTag, TextItemType::promocode); }

void ToolsRichText::splitByColors(QList<TextItem> &items)
{
    // Each pass sees only what the earlier ones left as text. Where pairs of two colours are
    // nested, the colour higher in the table wins, whether it is the outer or the inner one.
    for (const ColorEntry &e : colorTable)
        _splitByDoubleTag(items, QString::fromLatin1(e.tag), e.type);
}

QList<TextItem> ToolsRichText::nameTextItems(const QString &rawName, int lineLimit)
{
    QString name = rawName;
    // Done before the trim so that the space after an empty code goes too: "!code!!code! Pizza"
    // ends up as "Pizza". The trim in turn lets the pattern below, anchored at the start, find a
    // code that had spaces before it.
    name.remove(codeTag + codeTag);
    // Trim at the start only.
    qsizetype start = 0;
    while (start < name.size() && name.at(start).isSpace())
        ++start;
    name = name.mid(start);
    // Both spellings of a break must be real ones by now: the leading-code pattern stops at the
    // first line's end, and the line limit counts real breaks only.
    name.replace(escapedBreak, QStringLiteral("\n"));
    name.replace(QStringLiteral("/n"), QStringLiteral("\n"));
    // A leading promo code stands on its own line; greedy up to the last "!code! " of the first line.
    static const QRegularExpression leadingCode(QStringLiteral("^(!code!.*!code! )"));
    const QRegularExpressionMatch m = leadingCode.match(name);
    // "!code!AB!code! Pizza" becomes "!code!AB!code! ", a break, then "Pizza". The space after the
    // closing marker is part of the match; without it the code stays on the name's line.
    if (m.hasMatch())
        name.replace(0, m.capturedLength(0), m.captured(1) + QLatin1Char('\n'));
    // Counted after the code got its own line, so a limit of 2 keeps the code and one line of the
    // name. Hidden parts are still in the text here, and their breaks count as well.
    if (lineLimit > 0)
        name = name.split(QLatin1Char('\n')).mid(0, lineLimit).join(QLatin1Char('\n'));
    QList<TextItem> items = prepareText(name);
    splitByPromocode(items);
    splitByColors(items);
    return items;
}

QColor ToolsRichText::generalColor()
{
    // Each branch reads the same slot that highlightColor uses for the general type, so the two
    // must be changed together.
    return configSwitch([](const DesignConfigBasic &r) { return r.colorGeneralFF1E1E(); },
                        [](const DesignConfigClassic &r) { return r.colorGeneralD1B155(); },
                        [](const DesignConfigModern &r) { return r.colorGeneralFF6060(); });
}

QList<TextSpan> ToolsRichText::buildSpans(const QList<TextItem> &items, const TextStyle &baseStyle,
                                          std::optional<QColor> baseColor, bool upperCase)
{
    const QColor base = baseColor.value_or(QColor(Qt::white));
    QList<TextSpan> spans;
    spans.reserve(items.size());
    for (const TextItem &item : items) {
        TextSpan span;
        // Only the shown text changes case; the link target in args is left as it is.
        span.text = upperCase ? item.text.toUpper() : item.text;
        span.style = baseStyle;
        span.color = base;
        switch (item.type) {
        case TextItemType::promocode:
        // nameTextItems never produces accent, url or email items; they occur only in lists built
        // in another way, with args filled in for the links.
        case TextItemType::accent:
            span.color = generalColor();
            break;
        case TextItemType::url:
            span.color = generalColor();
            span.tappable = true;
            span.link = item.args;
            break;
        case TextItemType::email:
            span.color = generalColor();
            span.tappable = true;
            // args holds the bare address. The prefix gives the link the scheme that openableLink
            // looks for.
            span.link = QStringLiteral("mailto:") + item.args;
            break;
        default:
            // Colour tags are drawn as boxes behind the text, not as a text colour.
            break;
        }
        spans.append(span);
    }
    return spans;
}

QUrl ToolsRichText::openableLink(const QString &link)
{
    // Strict mode rejects a malformed address instead of repairing it. Text without a scheme, such
    // as "example.com", can still be valid as a relative address, but ends at the empty result
    // below.
    const QUrl url(link.trimmed(), QUrl::StrictMode);
    if (!url.isValid())
        return {};
    const QString scheme = url.scheme().toLower();
    // A mailto address has no host; the recipient is its path, so a bare "mailto:" is refused.
    if (scheme == QStringLiteral("mailto"))
        return url.path().isEmpty() ? QUrl() : url;
    if ((scheme == QStringLiteral("http") || scheme == QStringLiteral("https")) && !url.host().isEmpty())
        return url;
    return {};
}

QString ToolsRichText::prepareDishName(const QString &name)
{
    static const QRegularExpression twoGroups(QStringLiteral("(\\d+) (\\d+) ₽"));
    static const QRegularExpression oneGroup(QStringLiteral("(\\d+) ₽"));
    QString out = name;
    // The longer pattern must run first. On "1 500 ₽" the shorter one would glue only "500 ₽", and
    // the longer one, which looks for plain spaces, would then no longer match.
    out.replace(twoGroups, QStringLiteral("\\1") + nbsp + QStringLiteral("\\2") + nbsp + QStringLiteral("₽"));
    out.replace(oneGroup, QStringLiteral("\\1") + nbsp + QStringLiteral("₽"));
    return out;
}

QColor ToolsRichText::highlightColor(TextItemType type)
{
    using T = TextItemType;
    // The presets offer different slots, hence one switch for each. A new colour type needs a case
    // in every preset that has a slot for it; the default branches make a forgotten one
    // transparent and keep the compiler from warning about it.
    return configSwitch(
        [type](const DesignConfigBasic &r) -> QColor {
            switch (type) {
            case T::plain_1: return r.colorPlainFFFFFF();
            case T::plain_2: return r.colorPlain000000();
            case T::basic_1: return r.colorBasicF8F8F8();
            case T::basic_2: return r.colorBasicD8D8D8();
            case T::basic_3: return r.color101010();
            case T::dark_1: return r.colorDark606060();
            case T::superdark: return r.colorSuperDark383838();
            case T::light: return r.colorLight202020();
            case T::general: return r.colorGeneralFF1E1E();
            case T::generalV2: return r.colorGeneral008D42();
            case T::secondary: return r.colorSecondaryFEC001();
            case T::secondaryV2: return r.colorSecondaryFE9901();
            case T::green: return r.colorGreen43AF00();
            case T::error: return r.colorErrorFF1E1E();
            case T::success: return r.colorSuccess42AF00();
            default: return transparent; // dark_2, tertiary, hint and the non-colour types
            }
        },
        [type](const DesignConfigClassic &r) -> QColor {
            switch (type) {
            // The same tag can mean opposite colours: plain_1 reads the FFFFFF slot in the basic
            // preset but the 000000 slot here and in the modern one.
            case T::plain_1: return r.colorPlain000000();
            case T::basic_1: return r.colorBasicF8F8F8();
            case T::basic_2: return r.colorBasicD8D8D8();
            case T::basic_3: return r.colorBasic080808();
            case T::dark_1: return r.colorDark808080();
            case T::dark_2: return r.colorDark686868();
            case T::superdark: return r.colorSuperDark303030();
            case T::general: return r.colorGeneralD1B155();
            case T::secondary: return r.colorSecondary625225();
            case T::tertiary: return r.colorTertiaryF4B500();
            case T::error: return r.colorErrorD15555();
            case T::success: return r.colorSuccess51CF5E();
            case T::hint: return r.colorHintFFF1DC();
            // Here plain_2, light, generalV2, secondaryV2 and green have no slot.
            default: return transparent;
            }
        },
        [type](const DesignConfigModern &r) -> QColor {
            switch (type) {
            case T::plain_1: return r.colorPlain000000();
            case T::basic_1: return r.colorBasicF0F0F0();
            case T::basic_2: return r.colorBasicD0D0D0();
            case T::basic_3: return r.colorBasic202020();
            case T::dark_1: return r.colorDark583030();
            case T::general: return r.colorGeneralFF6060();
            case T::secondary: return r.colorSecondaryFFDC60();
            case T::tertiary: return r.colorTertiaryFFEEB1();
            case T::green: return r.colorGreen00740C();
            case T::error: return r.colorError7F0000();
            case T::success: return r.colorSuccess027F00();
            // Here plain_2, dark_2, superdark, light, generalV2, secondaryV2 and hint have no
            // slot.
            default: return transparent;
            }
        });
}

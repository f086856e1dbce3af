/*
 * Turns one recommended dish into what a card draws: a name fitted and cut to its box, portion and
 * price texts, fonts, colours and picture sources. Setters store their input and, where the name's
 * size may depend on it, call refit(), which searches for the largest fitting size and shares it
 * with an optional size group. Signals then lead to updateShownName(), which cuts the name at the
 * size finally drawn. Colours and sources are not stored: getters work them out from the current
 * design on each call, so a change has to be announced with changed() to become visible.
 */
#include "ui/recommendation/recommendation_card_model.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "app/services/service_dish_images.h"
#include "app/tools/tools_mapper_decimal.h"
#include "branding/services/service_varnel_build_config.h"
#include "branding/services/service_varnel_design.h"
#include "branding/tools/tools_link.h"
#include "branding/tools/tools_rich_text.h"
#include "support/di/service_registry.h"
#include "ui/controls/cached_image_provider.h"
#include "ui/design/design_model.h"
#include "ui/controls/text_size_group.h"
#include "ui/controls/vector_image_provider.h"

namespace {
// Joins a number to its unit or currency, so that a line break cannot come between them.
const QChar nbsp(0x00A0);

// Fetched anew on each call, so a changed design is seen at once. It does not check that the
// service is registered; callers that may run without it have to check first.
const DesignConfig &design() { return service<ServiceVarnelDesign>().designConfig(); }

bool upperCase() { return design().isDefaultUpperCase(); }

} // namespace

// Chains the signals so that setters need not cut the name themselves: changed() raises
// nameFontChanged(), which runs updateShownName(). A nameFontChanged() from refit() just before
// changed() makes the cut run twice, and the second run ends early because the text is the same.
RecommendationCardModel::RecommendationCardModel(QObject *parent) : QObject(parent)
{
    // Whatever changes the card may change the name's drawn size.
    connect(this, &RecommendationCardModel::changed, this, &RecommendationCardModel::nameFontChanged);
    // The drawn lines follow the drawn size and the box.
    connect(this, &RecommendationCardModel::nameFontChanged, this, &RecommendationCardModel::updateShownName);
    connect(this, &RecommendationCardModel::nameBoxChanged, this, &RecommendationCardModel::updateShownName);
    if (registry().isRegistered<ToolsEventBus>()) {
        // Other dishes' pictures are ignored. For this card's own, changed() makes the view read
        // the getters again, among them backgroundColor(), which looks up a colour by this same
        // url.
        _imageLoaded = EventSubscription(service<ToolsEventBus>().subscribe<EventDishImageLoaded>([this](const EventDishImageLoaded &e) {
            if (!_r.imageUrl.isEmpty() && e.url == _r.imageUrl)
                emit changed();
        }));
    }
    if (registry().isRegistered<ServiceVarnelDesign>()) {
        // The refit comes before changed(), so whoever reads the card on that signal already gets
        // the new size.
        _designConnection = connect(&service<ServiceVarnelDesign>(), &ServiceVarnelDesign::designConfigChanged, this, [this] {
            refit();
            emit changed();
        });
        // The row's and the name's sizes follow the font factor, also when a resize leaves the card as wide.
        _scale = ScaleSubscription([this] {
            refit();
            emit changed();
        });
    }
}

// The group knows this card by the pointer passed in refit(), so the card takes itself out before
// that pointer goes stale.
RecommendationCardModel::~RecommendationCardModel()
{
    if (_group)
        _group->leave(this);
}

// A weight of zero or less gives no number, and an empty unit adds no trailing space.
QString RecommendationCardModel::sizeTextOf(const Recommendation &r)
{
    QString text = r.weight.signum() > 0 ? ToolsMapperDecimal::roundPrice_optionalDot(r.weight) : QString();
    if (!r.weightType.isEmpty())
        text += nbsp + r.weightType;
    return text;
}

QString RecommendationCardModel::priceTextOf(const Recommendation &r) { return ToolsMapperDecimal::roundPrice_optionalDot(r.price); }

// Tries whole pixel sizes downwards and returns the first at which the text keeps to the line
// limit, the height and the width. With a line height of 1.2 and a box 27 high, two lines at 12
// need 28.8 and are refused, while at 11 they need 26.4 and pass. The given font supplies
// everything but the size, which is replaced at each step.
int RecommendationCardModel::fitNameSize(const QString &text, const QFont &font, double startSize, double lineHeight,
                                         int maxLines, double width, double height)
{
    // Keeps the start between 10 and 40 and drops the fraction: 15.6 starts at 15, 8 at 10, 50 at
    // 40. With no text or no box yet, this start is the answer.
    const int start = int(std::floor(std::clamp(startSize, 10.0, 40.0)));
    if (text.isEmpty() || width <= 0 || height <= 0)
        return start;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (int size = start; size > 10; --size) {
        QFont f = font;
        f.setPixelSize(size);
        QTextLayout layout(text, f);
        layout.setTextOption(option);
        layout.beginLayout();
        int lines = 0;
        double widest = 0;
        // Lays out up to one line more than allowed. That extra line is enough to show that the
        // size is too large, so a long text is not laid out to its end.
        while (lines <= maxLines) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            ++lines;
            widest = std::max(widest, line.naturalTextWidth());
        }
        layout.endLayout();
        // The 0.01 absorbs floating-point rounding, so a text that fills the box exactly is not
        // pushed down a size.
        if (lines <= maxLines && lines * size * lineHeight <= height + 0.01 && widest <= width + 0.01)
            return size;
    }
    // The smallest size is returned without being measured, so the text may still be too long for
    // the box; cutToLines() then shortens it.
    return 10;
}

// Breaks the text as fitNameSize() does, with the same wrap mode, and returns the lines joined by
// newlines, so the result carries its own breaks. Text without a usable width or line limit comes
// back uncut.
QString RecommendationCardModel::cutToLines(const QString &text, const QFont &font, double width, int maxLines)
{
    if (text.isEmpty() || width <= 0 || maxLines < 1)
        return text;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QTextLayout layout(text, font);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    int lastStart = 0;
    bool more = false;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // Reached only when a further line exists after the allowed ones, so a text that ends
        // exactly on the last allowed line gets no ellipsis.
        if (int(lines.size()) == maxLines) {
            more = true;
            break;
        }
        // After the loop this is where the last kept line begins, the point from which the
        // remaining text is elided.
        lastStart = line.textStart();
        QString part = text.mid(line.textStart(), line.textLength());
        // The lines are joined with newlines below, so a newline left at the end of a part would
        // add an empty line.
        while (part.endsWith(QLatin1Char(' ')) || part.endsWith(QLatin1Char('\n')))
            part.chop(1);
        lines << part;
    }
    layout.endLayout();
    if (more) {
        // The last line holds what is left, cut to the width with the ellipsis.
        QString rest = text.mid(lastStart);
        rest.replace(QLatin1Char('\n'), QLatin1Char(' '));
        // Elides everything from the last line on, not just that line, so the ellipsis falls where
        // the width runs out. elidedText() leaves a string that fits as it is, hence the check
        // that adds the ellipsis afterwards.
        lines.last() = QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width);
        if (!lines.last().endsWith(QChar(0x2026)))
            lines.last() += QChar(0x2026);
    }
    return lines.join(QLatin1Char('\n'));
}

void RecommendationCardModel::updateShownName()
{
    // As many lines as the box holds at the drawn line height, one at least, two at most.
    int lines = nameMaxLines();
    // At a line height of 14.4, a box 30 high holds two lines and one 20 high holds one; a box 10
    // high still gets one. Until the height is known, the full line limit applies.
    if (_nameHeight > 0 && nameLineHeight() > 0)
        lines = std::clamp(int(std::floor((_nameHeight + 0.01) / nameLineHeight())), 1, nameMaxLines());
    const QString shown = registry().isRegistered<ServiceVarnelDesign>() ? cutToLines(nameText(), nameFont(), _nameWidth, lines)
                                                                         : nameText();
    if (shown == _shownName)
        return;
    _shownName = shown;
    emit shownNameChanged();
}

// Does not compare with the old dish: each call refits and emits changed(), even for equal data.
void RecommendationCardModel::setRecommendation(const Recommendation &r)
{
    // Has to be read before _r is overwritten, or the comparison would find the urls equal.
    const bool urlChanged = r.imageUrl != _r.imageUrl;
    _r = r;
    // Decimals are kept as text, under the same keys that setRecommendationMap() reads, so a map
    // can be passed back in.
    _map = QVariantMap{{QStringLiteral("name"), r.name},
                       {QStringLiteral("imageUrl"), r.imageUrl},
                       {QStringLiteral("price"), r.price.toString()},
                       {QStringLiteral("weight"), r.weight.toString()},
                       {QStringLiteral("weightType"), r.weightType}};
    // A failure belongs to its url: a new url clears it, the same url keeps it, and an empty url
    // counts as failed from the start.
    if (urlChanged || r.imageUrl.isEmpty())
        _imageFailed = r.imageUrl.isEmpty();
    refit();
    emit changed();
}

void RecommendationCardModel::setRecommendationMap(const QVariantMap &map)
{
    Recommendation r;
    r.name = map.value(QStringLiteral("name")).toString();
    r.imageUrl = map.value(QStringLiteral("imageUrl")).toString();
    // Text that does not parse becomes a default Decimal, so a bad price or weight does not stop
    // the rest of the dish from being shown.
    r.price = Decimal::tryParse(map.value(QStringLiteral("price")).toString().toStdString()).value_or(Decimal());
    r.weight = Decimal::tryParse(map.value(QStringLiteral("weight")).toString().toStdString()).value_or(Decimal());
    r.weightType = map.value(QStringLiteral("weightType")).toString();
    setRecommendation(r);
}

void RecommendationCardModel::setSingle(bool single)
{
    if (single == _single)
        return;
    _single = single;
    refit();
    emit changed();
}

// Null is accepted and takes the card out of its group; the name is then drawn at the card's own
// fitted size.
void RecommendationCardModel::setSizeGroup(TextSizeGroup *group)
{
    if (group == _group)
        return;
    if (_group) {
        _group->leave(this);
        // Without this the old group's size changes would go on raising nameFontChanged() here.
        disconnect(_group, nullptr, this, nullptr);
    }
    _group = group;
    if (_group)
        connect(_group, &TextSizeGroup::sizeChanged, this, &RecommendationCardModel::nameFontChanged);
    // Reports this card's size to the new group, which has not heard from it yet.
    refit();
    emit changed();
}

void RecommendationCardModel::setCardWidth(double width)
{
    if (width == _cardWidth)
        return;
    _cardWidth = width;
    refit();
    emit changed();
}

void RecommendationCardModel::setNameWidth(double width)
{
    if (width == _nameWidth)
        return;
    _nameWidth = width;
    // Emitted even if the size stays the same, because the cut depends on the width as well. If
    // refit() then finds another size, nameFontChanged() has the name cut again.
    emit nameBoxChanged();
    refit();
}

void RecommendationCardModel::setNameHeight(double height)
{
    if (height == _nameHeight)
        return;
    _nameHeight = height;
    emit nameBoxChanged();
    refit();
}

void RecommendationCardModel::setImageFailed(bool failed)
{
    if (failed == _imageFailed)
        return;
    _imageFailed = failed;
    emit changed();
}

// A colour known for the dish's picture wins over the preset's card colour.
QColor RecommendationCardModel::backgroundColor() const
{
    if (registry().isRegistered<ServiceDishImages>())
        if (std::optional<QColor> c = service<ServiceDishImages>().getColor(_r.imageUrl))
            return *c;
    return configSwitch([](const DesignConfigBasic &b) { return b.colorPlainFFFFFF(); },
                        [](const DesignConfigClassic &c) { return c.colorPlain000000(); },
                        [](const DesignConfigModern &m) { return m.colorPlain000000(); });
}

double RecommendationCardModel::radius() const { return design().roundedCard.value_or(15); }

QString RecommendationCardModel::imageSource() const
{
    return CachedImageProvider::source(CachedImageProvider::dishName, _r.imageUrl);
}

bool RecommendationCardModel::pictureCovers() const { return design().getProductImageShape() == ProductImageShape::square; }

// Picks from three sources: the built-in stub if the design names none, the debug host's picture
// if there is a base address, else the bundled asset with the same file name. For the last,
// "pictures/stub.png" gives "qrc:/assets/images/stub.png"; a value without a slash is used whole.
QString RecommendationCardModel::placeholderSource() const
{
    const std::optional<QString> &value = design().dishPlaceholder;
    if (!value)
        return QStringLiteral("qrc:/assets/images/dish_stub.svg");
    if (registry().isRegistered<ServiceVarnelBuildConfig>())
        if (const QString base = debugPictureBase(); !base.isEmpty()) {
            const QString url = useGlobalLinkIfNeed(*value, base);
            return url.toLower().endsWith(QStringLiteral(".svg")) ? VectorImageProvider::source(url)
                                                                 : CachedImageProvider::source(CachedImageProvider::cachedName, url);
        }
    return QStringLiteral("qrc:/assets/images/") + value->mid(value->lastIndexOf(QLatin1Char('/')) + 1);
}

bool RecommendationCardModel::placeholderFills() const { return design().dishPlaceholder.has_value(); }

// Both the fitting and the cutting take the name from here, so capitals are measured as they are
// drawn.
QString RecommendationCardModel::nameText() const
{
    const QString text = ToolsRichText::prepareDishName(_r.name);
    return upperCase() ? text.toUpper() : text;
}

// Takes only the family and letter spacing from the preset's style; weight and width are fixed.
// Fitting and drawing both use it, so the measured widths match the drawn ones.
QFont RecommendationCardModel::nameFontAt(double size) const
{
    const TextStyle style = textSwitch([](const DesignConfigBasic &b) -> const TextStyle & { return b.styleSmall12(); },
                                       [](const DesignConfigClassic &c) -> const TextStyle & { return c.styleSmall12(); },
                                       [](const DesignConfigModern &m) -> const TextStyle & { return m.styleSmall12(); });
    return DesignModel::font(style.fontFamily, size, 600, 80, style.letterSpacing());
}

void RecommendationCardModel::refit()
{
    if (!registry().isRegistered<ServiceVarnelDesign>())
        return;
    const double start = 12 * scale();
    // Compares the drawn size, not _fitted: in a group held at 10, this card going from 12 to 11
    // changes nothing on screen and raises no signal here. It has to be read before _fitted and
    // the report change it.
    const double before = nameFontSize();
    _fitted = fitNameSize(nameText(), nameFontAt(start), start, lineHeightFactor, nameMaxLines(), _nameWidth, _nameHeight);
    if (_group)
        _group->report(this, _fitted);
    if (nameFontSize() != before)
        emit nameFontChanged();
}

// The group's size takes precedence once it is above zero; until then, the card's own fit is used.
double RecommendationCardModel::nameFontSize() const
{
    return _group && _group->size() > 0 ? _group->size() : _fitted;
}

QFont RecommendationCardModel::nameFont() const { return nameFontAt(nameFontSize()); }

QColor RecommendationCardModel::nameColor() const
{
    return configSwitch([](const DesignConfigBasic &b) { return b.color101010(); },
                        [](const DesignConfigClassic &c) { return c.colorBasicD8D8D8(); },
                        // Modern's card turns light in the dark theme and its "basic_1" slot turns dark
                        // with it; switching slots by theme as well would put light text on the light card.
                        [](const DesignConfigModern &m) { return m.colorBasicF0F0F0(); });
}

// Not fitted to any box and not rounded: a scale of 1.25 and a font factor of 1.1 give 16.5.
double RecommendationCardModel::rowFontSize() const { return 12 * scale() * service<ServiceVarnelDesign>().fontFactor(); }

double RecommendationCardModel::rowLineHeight() const { return rowFontSize() * lineHeightFactor; }

QFont RecommendationCardModel::sizeFont() const { return priceFont(); }

QFont RecommendationCardModel::priceFont() const
{
    const TextStyle style = textSwitch([](const DesignConfigBasic &b) -> const TextStyle & { return b.styleSmall12(); },
                                       [](const DesignConfigClassic &c) -> const TextStyle & { return c.styleSmall12(); },
                                       [](const DesignConfigModern &m) -> const TextStyle & { return m.styleSmall12(); });
    // Basic draws the row semi-bold and narrow; the others keep the style's own axes.
    if (isBasic())
        return DesignModel::font(style.fontFamily, rowFontSize(), 600, 80, style.letterSpacing());
    return DesignModel::font(style.fontFamily, rowFontSize(), style.weight(), style.width(), style.letterSpacing());
}

namespace {
// Modern's light grey is for its black card; on the white card of the dark theme it
// would all but vanish, so the portion and the currency take the name's dark colour.
QColor modernMuted(const DesignConfigModern &m) { return isDark() ? m.colorBasicF0F0F0() : m.colorBasicD0D0D0(); }
} // namespace

QColor RecommendationCardModel::sizeColor() const
{
    return configSwitch([](const DesignConfigBasic &b) { return b.colorDark606060(); },
                        [](const DesignConfigClassic &c) { return c.colorDark808080(); },
                        [](const DesignConfigModern &m) { return modernMuted(m); });
}

QString RecommendationCardModel::currencyText() const
{
    const QString text = nbsp + QStringLiteral("₽");
    return upperCase() ? text.toUpper() : text;
}

QColor RecommendationCardModel::priceColor() const
{
    // Over a picture's colour the price takes the readable colours.
    if (design().backgroundDish.has_value())
        return configSwitch([](const DesignConfigBasic &b) { return b.color101010(); },
                            [](const DesignConfigClassic &c) { return c.colorGeneralD1B155(); },
                            [](const DesignConfigModern &m) { return m.colorSecondaryFFDC60(); });
    // Reached only without a dish background, so a configured price colour has no effect while
    // backgroundDish is set.
    if (const std::optional<QColor> &own = design().productListPriceTextColor)
        return *own;
    return configSwitch([](const DesignConfigBasic &b) { return b.colorGeneralFF1E1E(); },
                        [](const DesignConfigClassic &c) { return c.colorGeneralD1B155(); },
                        // The same double switch as the name's would hide the price on the light card.
                        [](const DesignConfigModern &m) { return m.colorSecondaryFFDC60(); });
}

// The configured price colour is not consulted here: it tints the number and leaves the currency
// sign in its muted tone.
QColor RecommendationCardModel::currencyColor() const
{
    if (design().backgroundDish.has_value())
        return configSwitch([](const DesignConfigBasic &b) { return b.color101010(); },
                            [](const DesignConfigClassic &c) { return c.colorDark808080(); },
                            [](const DesignConfigModern &m) { return modernMuted(m); });
    return configSwitch([](const DesignConfigBasic &b) { return b.colorDark606060(); },
                        [](const DesignConfigClassic &c) { return c.colorDark808080(); },
                        [](const DesignConfigModern &m) { return modernMuted(m); });
}

QString RecommendationCardModel::priceStyledText() const
{
    const auto span = [](const QString &text, const QColor &color) {
        // HexArgb puts alpha first, so an opaque 209, 177, 85 is written "#ffd1b155". Escaping
        // keeps any markup characters in the text from being read as tags, and the non-breaking
        // space passes through it unchanged.
        return QStringLiteral("<font color=\"%1\">%2</font>").arg(color.name(QColor::HexArgb), text.toHtmlEscaped());
    };
    return span(priceText(), priceColor()) + span(currencyText(), currencyColor());
}

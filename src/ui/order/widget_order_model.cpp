#include "ui/order/widget_order_model.h"

#include "branding/services/service_varnel_design.h"
#include "branding/translate/app_translates.h"
#include "support/di/service_registry.h"
#include "support/tools/tools_mapper.h"
#include "ui/design/design_preset.h"
#include "ui/design/view_look.h"

namespace {
// Returns a reference into the context, or to one shared empty order when the context or its order
// is absent. The context must therefore outlive the use of the result; the empty order is static
// so that its reference stays valid.
const Order &orderOf(const std::optional<AppContext> &context)
{
    static const Order empty;
    return context && context->order ? *context->order : empty;
}

template <class T> bool assign(T &target, const T &value)
{
    if (target == value)
        return false;
    target = value;
    return true;
}
} // namespace

WidgetOrderModel::WidgetOrderModel(QObject *parent) : QObject(parent) {}

QString WidgetOrderModel::titleText(const Order &order)
{
    QString title = toUpperCaseIfDefault(AppTranslates::orderTitle);
    // An order without a number shows the bare title, with no trailing blank.
    if (order.number)
        title += QLatin1Char(' ') + *order.number;
    return title;
}

void WidgetOrderModel::apply(const std::optional<AppContext> &context, Amounts amounts)
{
    const Order &order = orderOf(context);
    if (assign(_title, titleText(order)))
        emit titleChanged();

    QList<OrderLineView> lines;
    lines.reserve(order.orderItems.size());
    for (const OrderItem &item : order.orderItems)
        lines.append(OrderLineView::from(item));
    _lines.setLines(lines);

    if (assign(_promoView, OrderPromoView::from(order))) {
        _promo = _promoView.toMap();
        emit promoChanged();
    }
    const auto rule = context ? std::optional(context->roundingRule) : std::nullopt;
    if (assign(_summaryView, OrderSummaryView::from(order, rule)) || _summary.isEmpty()) {
        _summary = _summaryView.toMap();
        emit summaryChanged();
    }
    setCounters(amounts);
}

void WidgetOrderModel::setCounters(Amounts amounts)
{
    auto set = [](AnimatedCounter &counter, double value, bool atOnce) {
        if (atOnce)
            counter.showAtOnce(value);
        else
            counter.setValue(value);
    };
    const bool atOnce = amounts == Amounts::showAtOnce;
    _discount.setPrefix(_summaryView.discountPrefix);
    _discount.setPrecision(_summaryView.discountDecimals);
    set(_discount, _summaryView.discount, atOnce);
    _total.setSuffix(toUpperCaseIfDefault(QStringLiteral(" ₽")));
    _total.setSeparator(QStringLiteral("."));
    _total.setPrecision(_summaryView.totalDecimals);
    set(_total, _summaryView.total, atOnce);
    // A points card that appears shows its points at once, not counted up from what it held while hidden.
    const bool pointsShown = _promoView.visible && _promoView.pointsCard;
    _points.setPrefix(_promoView.pointsPrefix);
    set(_points, _promoView.pointsEarned, atOnce || !_pointsShown);
    _pointsShown = pointsShown;
}

void WidgetOrderModel::update(const std::optional<AppContext> &context, Amounts amounts)
{
    if (_look.isEmpty())
        restyle(context);
    apply(context, amounts);
    // Every new parameter measures the price column afresh.
    _priceWidth.reset();
    _priceWidth.setExpectedCount(expectedPriceCells(orderOf(context).orderItems));
    emit scrollToEndRequested();
}

void WidgetOrderModel::restyle(const std::optional<AppContext> &context, Scroll scrolls)
{
    // A model made before the design exists (a check run without views) styles itself at the first design update.
    const QVariantMap look = registry().isRegistered<ServiceVarnelDesign>() ? buildLook() : QVariantMap();
    if (assign(_look, look))
        emit lookChanged();
    // Capitals may have been switched: labels are rebuilt, unchanged ones emit nothing.
    _summary.clear();
    _promoView = {};
    apply(context, Amounts::count);
    if (scrolls == Scroll::toEnd) {
        rebuilt();
    } else {
        // Every text has a new width: the column is measured again where the list stands.
        _priceWidth.rescaled();
    }
}

void WidgetOrderModel::rebuilt()
{
    // Same lines, same number of cells: a new round with the expected count kept.
    _priceWidth.rescaled();
    emit scrollToEndRequested();
}

QVariantMap WidgetOrderModel::buildLook()
{
    using ViewLook::text;
    const bool dark = isDark();
    QVariantMap look;
    auto put = [&look](const char *key, const QVariant &value) { look.insert(QLatin1String(key), value); };

    put("title", DALVI_PRESET(text(b.styleName40(), b.color101010()), text(c.styleName50(), c.colorBasic080808()),
                              text(m.styleName42(), m.colorBasic202020())));
    const QColor bar = DALVI_PRESET(b.colorGeneralFF1E1E(), c.colorGeneralD1B155(), m.colorGeneralFF6060());
    const QColor page = DALVI_PRESET(b.colorPlainFFFFFF(), c.colorBasic080808(), m.colorGeneralFF6060());
    put("barColor", bar);
    // The service icons sit on the bar: "basic_1" turns dark in the dark themes, where classic's gold and
    // modern's deep red bar would swallow it, so they take the text tone that stands out there.
    put("iconColor", ViewLook::readableOn(DALVI_PRESET(b.colorBasicF8F8F8(), c.colorBasicF8F8F8(), m.colorBasicF0F0F0()), bar));
    put("name", DALVI_PRESET(text(b.styleSmall14(), b.color101010()), text(c.styleSmall14(), c.colorBasicF8F8F8()),
                             text(m.styleSmall14(), m.colorBasic202020())));
    put("quantity", DALVI_PRESET(text(b.styleGSmall2(), b.color101010()), text(c.styleSmall14(), c.colorBasicF8F8F8()),
                                 text(m.styleSmall14(), m.colorBasic202020())));
    put("modifiersTitle", DALVI_PRESET(text(b.styleGSmall2(), b.colorDark606060()), text(c.styleSmall12(), c.colorDark808080()),
                                       text(m.styleSmall12(), m.colorBasic202020())));
    put("modifiersTitleText", toString(AppTranslates::orderModifiersTitle));
    put("modifiersDividerColor", DALVI_PRESET(b.colorBasicD8D8D8(), c.colorSecondary625225(), m.colorBasic202020()));
    put("modifiersDividerThickness", DALVI_PRESET(1.0, 1.5, 1.0));
    // Classic's light page is nearly as light as its "tertiary": the accent takes the theme's gold "general" there.
    put("modifierPriceAccent", DALVI_PRESET(text(b.styleGSmall2(), b.colorDark606060()),
                                            text(c.styleSmall14(), ViewLook::firstReadableOn({c.colorTertiaryF4B500(), c.colorGeneralD1B155()}, page)),
                                            text(m.styleSmall14(), m.colorTertiaryFFEEB1())));
    put("modifierPrice", DALVI_PRESET(text(b.styleGSmall2(), b.colorDark606060()), text(c.styleSmall14(), c.colorDark808080()),
                                      text(m.styleSmall14(), m.colorDark583030())));
    put("currency", toUpperCaseIfDefault(QStringLiteral(" ₽")));
    put("dividerColor", DALVI_PRESET(b.colorBasicD8D8D8(), c.colorSecondary625225(), m.colorBasicD0D0D0()));
    put("dividerSize", dividerSize());

    // Promo cards: a title in the small style and a big number, active and idle colours.
    put("cardTitleStyle", DALVI_PRESET(text(b.styleSmall14(), {}), text(c.styleSmall14(), {}), text(m.styleSmall14(), {})));
    put("cardNumberStyle", DALVI_PRESET(text(b.styleBasic60(), {}), text(c.styleTitle70(), {}), text(m.styleBasic60(), {})));
    put("promotionsActiveColor", DALVI_PRESET(b.colorGeneralFF1E1E(), c.colorGeneralD1B155(), m.colorPlain000000()));
    put("promotionsActiveText", DALVI_PRESET(b.color101010(), c.colorBasic080808(), m.colorBasicF0F0F0()));
    put("promotionsIdleColor", DALVI_PRESET(b.colorBasicD8D8D8(), c.colorSuperDark303030(), m.colorDark583030()));
    put("promotionsIdleText", DALVI_PRESET(b.colorBasicF8F8F8(), c.colorBasicF8F8F8(), m.colorBasic202020()));
    // The points number must read on its card: modern's would be the card's own colour and
    // classic's grey all but vanishes on gold, so they take their presets' readable text colours.
    put("pointsActiveColor", DALVI_PRESET(b.colorSecondaryFEC001(), c.colorGeneralD1B155(), m.colorSecondaryFFDC60()));
    const auto &config = service<ServiceVarnelDesign>().designConfig();
    put("pointsActiveText", config.buttonSecondaryTextColor
                                ? *config.buttonSecondaryTextColor
                                : DALVI_PRESET(b.color101010(), c.colorBasic080808(), m.colorBasic202020()));
    put("pointsIdleColor", DALVI_PRESET(b.colorBasicD8D8D8(), c.colorSuperDark303030(), m.colorDark583030()));
    put("pointsIdleText", DALVI_PRESET(b.colorPlainFFFFFF(), c.colorPlain000000(), m.colorPlain000000()));

    // Summary. Two slots are mended so the summary stays readable on its page: classic's label and
    // muted colour ("basic_3") are the page colour itself, and modern's "basic_1" turns as dark as
    // the page in the dark theme; they take the colours the order lines use on the same page.
    const QColor label = DALVI_PRESET(b.colorPlain000000(), c.colorBasicF8F8F8(), dark ? m.colorBasic202020() : m.colorBasicF0F0F0());
    const QColor accent = DALVI_PRESET(b.colorGreen43AF00(), c.colorSecondary625225(),
                                       dark ? m.colorBasic202020() : m.colorSecondaryFFDC60());
    const QColor muted = DALVI_PRESET(b.colorBasicD8D8D8(), c.colorDark808080(),
                                      dark ? m.colorBasic202020() : m.colorDark583030());
    const TextStyle small = DALVI_PRESET(b.styleSmall14(), c.styleSmall14(), m.styleSmall14());
    put("summaryLabel", text(small, label));
    put("summaryAmount", text(small, DALVI_PRESET(b.color101010(), c.colorBasicF8F8F8(), dark ? m.colorBasic202020() : m.colorBasicF0F0F0())));
    put("summaryAccent", text(small, accent));
    put("summaryMuted", text(small, muted));
    put("summaryDividerColor", DALVI_PRESET(b.colorBasicD8D8D8(), c.colorSecondary625225(),
                                            dark ? m.colorBasic202020() : m.colorBasic202020()));
    put("totalLabel", DALVI_PRESET(text(b.styleMedium20(), label), text(c.styleMedium20(), label), text(m.styleMedium20(), label)));
    put("totalNumber", DALVI_PRESET(text(b.styleBasic60(), b.colorPlain000000()), text(c.styleBasic60(), c.colorSecondary625225()),
                                    text(m.styleBasic60(), dark ? m.colorBasic202020() : m.colorSecondaryFFDC60())));
    return look;
}

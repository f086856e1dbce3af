/*
 * Builds the payment panel's content from an order and its look from the active design, both
 * handed on as maps. An unpaid order gives the request to pay, a paid one the confirmation.
 * buildLook() needs no order, so content and look can be refreshed separately.
 */
#include "ui/home/dialog_payment_view.h"

#include "branding/services/service_varnel_design.h"
#include "branding/translate/app_translates.h"
#include "ui/design/design_preset.h"
#include "ui/design/view_look.h"

DialogPaymentView DialogPaymentView::from(const Order &order)
{
    DialogPaymentView v;
    v.isPayed = order.isPayed();
    v.title = toUpperCaseIfDefault(v.isPayed ? AppTranslates::dialogPaymentSuccessTitle : AppTranslates::dialogPaymentTitle);
    if (!v.isPayed) {
        v.message = toString(AppTranslates::dialogPaymentMessage);
    } else if (order.client && !order.client->name.isEmpty()) {
        v.message = toString(AppTranslates::dialogPaymentSuccessMessageClientName);
        // Only the first marker is replaced, by position, so a %s within the client's name stays
        // as it is. A translation without the marker is shown unchanged.
        const qsizetype at = v.message.indexOf(QStringLiteral("%s"));
        if (at >= 0)
            v.message.replace(at, 2, order.client->name);
    } else {
        v.message = toString(AppTranslates::dialogPaymentSuccessMessageAnonym);
    }
    const long long points = order.loyalty.orderPointsEarned;
    // A client without a name gets the anonymous message above but still sees the points.
    v.showPoints = v.isPayed && points >= 1 && order.client.has_value();
    if (v.showPoints) {
        v.pointsText = QStringLiteral("+") + QString::number(points);
        v.pointsWord = pluralBonus(points).toLower();
        // The points row changes the spacing: 18 and 26 replace the defaults of 10 and 40.
        v.gapAfterTitle = 18;
        v.gapAfterMessage = 26;
    }
    return v;
}

QVariantMap DialogPaymentView::toMap() const
{
    // HomeViewModel compares this map with the previous one before it signals, so a field missing
    // here would change unnoticed.
    return {{QStringLiteral("isPayed"), isPayed},
            {QStringLiteral("title"), title},
            {QStringLiteral("message"), message},
            {QStringLiteral("showPoints"), showPoints},
            {QStringLiteral("pointsText"), pointsText},
            {QStringLiteral("pointsWord"), pointsWord},
            {QStringLiteral("gapAfterTitle"), gapAfterTitle},
            {QStringLiteral("gapAfterMessage"), gapAfterMessage}};
}

QVariantMap DialogPaymentView::buildLook()
{
    using ViewLook::text;
    using ViewLook::withAlpha;
    using ViewLook::readableOn;
    const bool dark = isDark();
    QVariantMap look;
    auto put = [&look](const char *key, const QVariant &value) { look.insert(QLatin1String(key), value); };
    put("barrierColor", DALVI_PRESET(withAlpha(b.colorPlain000000(), 102), withAlpha(c.colorSuperDark303030(), 204),
                                     withAlpha(m.colorPlain000000(), 102)));
    // The points and Classic's paid mark are tested for contrast against this colour below, so
    // changing it can change theirs.
    const QColor panel = DALVI_PRESET(b.colorPlainFFFFFF(), c.colorBasic080808(), dark ? m.colorBasicF0F0F0() : m.colorBasic202020());
    put("panelColor", panel);
    TextStyle title = DALVI_PRESET(b.styleName40(), c.styleName50(), m.styleName42());
    // The title is a local copy, so the added axis stays out of the design's own record.
    if (isModern()) {
        title.fontVariations.append({QStringLiteral("wght"), 800});
    }
    const QColor titleColor = DALVI_PRESET(b.color101010(), c.colorBasicD8D8D8(), dark ? m.colorBasic202020() : m.colorBasicF0F0F0());
    // Basic sets the line height to exactly the font size; the other presets keep the height of
    // their style.
    put("title", isBasic() ? text(title, titleColor, title.fontSize.value_or(14), 1.0) : text(title, titleColor));
    TextStyle message = DALVI_PRESET(b.styleMedium20(), c.styleMedium20(), m.styleMedium20());
    if (isBasic()) {
        message.fontVariations.append({QStringLiteral("wdth"), 80});
        message.fontVariations.append({QStringLiteral("wght"), 500});
    }
    const QColor messageColor = DALVI_PRESET(b.color101010(), c.colorBasicD8D8D8(), dark ? m.colorBasic202020() : m.colorBasicF0F0F0());
    put("message", text(message, messageColor));
    const double messageSize = message.fontSize.value_or(20);
    // Modern's "general" is a deep red in its dark theme, lost on the dark panel: the points then take the
    // text tone that stands out, as the loyalty cards' texts do.
    const QColor general = DALVI_PRESET(b.colorGeneralFF1E1E(), c.colorGeneralD1B155(), m.colorGeneralFF6060());
    // The points are a fifth larger than the message: 20 gives 24. The arithmetic runs in double,
    // so 18 gives 21.6.
    put("points", text(message, readableOn(general, panel), messageSize * 24 / 20, 1.1));
    // Classic's light green "success" all but vanishes on its light-theme panel: the paid mark takes the text tone there.
    put("successColor", DALVI_PRESET(b.colorSuccess42AF00(), readableOn(c.colorSuccess51CF5E(), panel), m.colorSuccess027F00()));
    return look;
}

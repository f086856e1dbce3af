/*
 * Prepares the data for two loyalty cards, one for a known client and one for an anonymous guest,
 * from the current order and the active design. Context, design and scale changes all lead to
 * refresh, which recomputes every field and then emits changed once, so a reader sees a consistent
 * set. profilePicture and digitRuns supply the avatar and the coloured text pieces.
 * ServiceVarnelDesign must be registered before the model is constructed.
 */
#include "ui/loyalty/loyalty_cards_model.h"

#include <QRegularExpression>
#include <QUrl>

#include "app/services/service_app_context.h"
#include "app/tools/tools_mapper_decimal.h"
#include "branding/services/service_varnel_design.h"
#include "branding/tools/tools_link.h"
#include "branding/translate/app_translates.h"
#include "support/di/service_registry.h"
#include "ui/design/design_model.h"
#include "ui/design/qml_text_style.h"
#include "ui/design/view_look.h"
#include "ui/controls/vector_image_provider.h"

using ViewLook::readableOn;

namespace {
bool isHttp(const QString &url)
{
    const QUrl u(url);
    const QString scheme = u.scheme().toLower();
    return (scheme == u"http" || scheme == u"https") && !u.host().isEmpty();
}

// Null without the service or without a context. The pointer leads into the service's own payload,
// so use it at once and do not keep it across a context change.
const AppContext *currentContext()
{
    if (!registry().isRegistered<ServiceAppContext>())
        return nullptr;
    const auto &payload = service<ServiceAppContext>().payload();
    return payload ? &*payload : nullptr;
}

// Used both for the digits in the anonymous text and as the background of the built-in avatar.
QColor brandColor()
{
    return configSwitch([](const DesignConfigBasic &r) { return r.colorGeneralFF1E1E(); },
                        [](const DesignConfigClassic &r) { return r.colorGeneralD1B155(); },
                        [](const DesignConfigModern &r) { return r.colorGeneralFF6060(); });
}
} // namespace

// Picks the source by priority: the network vector picture, then nothing when there is no asset,
// then the tinted asset, then the plain one.
QString ProfilePicture::assetSource() const
{
    // The debug host's vector placeholder is drawn by the Image too, from that host.
    if (!placeholderNetworkUrl.isEmpty() && placeholderIsSvg)
        return VectorImageProvider::source(placeholderNetworkUrl);
    if (placeholderAsset.isEmpty())
        return {};
    if (placeholderTint.isValid())
        return QStringLiteral("image://tinted/") + placeholderTint.name(QColor::HexArgb).mid(1) + QLatin1Char('/') + placeholderAsset;
    return QStringLiteral("qrc:/") + placeholderAsset;
}

LoyaltyCardsModel::LoyaltyCardsModel(QObject *parent) : QObject(parent)
{
    if (registry().isRegistered<ToolsEventBus>()) {
        _bus = registry().get<ToolsEventBus>();
        _contextChanged = EventSubscription(
            _bus->subscribe<EventAppContextChanged>([this](const EventAppContextChanged &) { refresh(); }));
    }
    _design = connect(&service<ServiceVarnelDesign>(), &ServiceVarnelDesign::designConfigChanged, this,
                      &LoyaltyCardsModel::refresh);
    _scale = ScaleSubscription([this] { refresh(); });
    // The first fill, since the subscriptions above report later changes.
    refresh();
}

// Splits the text into alternating pieces: "Get 10 for 2" becomes "Get ", "10", " for ", "2".
// Joined again, the pieces give the original text. An empty text gives an empty list.
QVariantList LoyaltyCardsModel::digitRuns(const QString &text, const QColor &textColor, const QColor &digitColor)
{
    // Without the Unicode option \d matches the ASCII digits 0 to 9. Being static, the pattern is
    // compiled once.
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    QVariantList runs;
    auto add = [&](const QString &part, bool isDigits) {
        if (part.isEmpty())
            return;
        runs.append(QVariantMap{{QStringLiteral("text"), part},
                                {QStringLiteral("color"), isDigits ? digitColor : textColor},
                                {QStringLiteral("digits"), isDigits}});
    };
    qsizetype at = 0;
    for (auto it = digits.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        add(text.mid(at, m.capturedStart() - at), false);
        add(m.captured(), true);
        at = m.capturedEnd();
    }
    // The rest after the last number, or the whole text when it has no digits; add drops it when
    // empty.
    add(text.mid(at), false);
    return runs;
}

ProfilePicture LoyaltyCardsModel::profilePicture()
{
    ProfilePicture p;
    if (const AppContext *context = currentContext(); context && context->order && context->order->client) {
        const QString url = context->order->client->imageUrl.trimmed();
        // Pictures come over http(s) only; anything else shows the placeholder.
        if (isHttp(url))
            p.networkUrl = url;
    }
    p.placeholderBackground = configSwitch([](const DesignConfigBasic &r) { return r.colorBasicF8F8F8(); },
                                           [](const DesignConfigClassic &r) { return r.colorBasicF8F8F8(); },
                                           [](const DesignConfigModern &r) { return r.colorBasicF0F0F0(); });
    const DesignConfig &config = service<ServiceVarnelDesign>().designConfig();
    const QString neutral = config.avatarPlaceholderNeutral.value_or(QString());
    // The female and male settings count here alone. With just one of them set, neutral is empty
    // and the default picture is used below without a tint.
    const bool anySet = config.avatarPlaceholderFemale || config.avatarPlaceholderMale || config.avatarPlaceholderNeutral;
    if (!anySet) {
        // The built-in picture in the card's light tone on the brand colour.
        p.placeholderAsset = QStringLiteral("assets/images/profile_male.svg");
        // The tint takes the light tone before the next line overwrites the background with the
        // brand colour; swapped, picture and background would have the same colour.
        p.placeholderTint = p.placeholderBackground;
        p.placeholderBackground = brandColor();
        return p;
    }
    // Keeps the file name alone: "/media/avatars/n.png" gives "n.png". Without a slash lastIndexOf
    // returns -1, so mid(0) keeps the whole string; a trailing slash leaves an empty segment and
    // leads to the default picture.
    const QString segment = neutral.mid(neutral.lastIndexOf(QLatin1Char('/')) + 1);
    p.placeholderAsset = neutral.isEmpty() || segment.isEmpty() ? QStringLiteral("assets/images/profile_male.svg")
                                                                 : QStringLiteral("assets/images/") + segment;
    p.placeholderIsSvg = p.placeholderAsset.toLower().endsWith(QStringLiteral(".svg"));
    if (const QString base = debugPictureBase(); !base.isEmpty() && !neutral.isEmpty()) {
        const QString url = useGlobalLinkIfNeed(neutral, base);
        if (isHttp(url)) {
            p.placeholderNetworkUrl = url;
            // Judged again for the network address, whose ending can differ from that of the
            // fallback asset.
            p.placeholderIsSvg = url.toLower().endsWith(QStringLiteral(".svg"));
        }
    }
    return p;
}

void LoyaltyCardsModel::refresh()
{
    const AppContext *context = currentContext();
    const Order *order = context && context->order ? &*context->order : nullptr;
    // Stands in when there is no order. It has to be a named local, because l is a reference to it
    // and is read until the end of the method.
    const Loyalty defaults;
    const Loyalty &l = order ? order->loyalty : defaults;

    _cardColor = configSwitch([](const DesignConfigBasic &r) { return r.colorPlainFFFFFF(); },
                              [](const DesignConfigClassic &r) { return r.colorPlain000000(); },
                              [](const DesignConfigModern &r) { return r.colorPlain000000(); });
    _smallColor = configSwitch([](const DesignConfigBasic &r) { return r.color101010(); },
                               [](const DesignConfigClassic &r) { return r.colorBasicF8F8F8(); },
                               [](const DesignConfigModern &r) { return r.colorBasic202020(); });
    _messageColor = configSwitch([](const DesignConfigBasic &r) { return r.colorPlain000000(); },
                                 [](const DesignConfigClassic &r) { return r.colorPlain000000(); },
                                 [](const DesignConfigModern &r) { return r.colorPlain000000(); });
    // In classic and modern these slots can be the card's own colour: such a text is kept readable.
    _smallColor = readableOn(_smallColor, _cardColor);
    // Copied after the contrast correction, so the name gets the corrected colour too.
    _nameColor = _smallColor;
    _messageColor = readableOn(_messageColor, _cardColor);
    _smallStyle = qmlTextStyle(textSwitch([](const DesignConfigBasic &r) -> const TextStyle & { return r.styleSmall12(); },
                                          [](const DesignConfigClassic &r) -> const TextStyle & { return r.styleSmall12(); },
                                          [](const DesignConfigModern &r) -> const TextStyle & { return r.styleSmall12(); }));
    _nameStyle = qmlTextStyle(textSwitch([](const DesignConfigBasic &r) -> const TextStyle & { return r.styleName40(); },
                                         [](const DesignConfigClassic &r) -> const TextStyle & { return r.styleName50(); },
                                         [](const DesignConfigModern &r) -> const TextStyle & { return r.styleName42(); }));
    _messageStyle = qmlTextStyle(textSwitch([](const DesignConfigBasic &r) -> const TextStyle & { return r.styleMedium20(); },
                                            [](const DesignConfigClassic &r) -> const TextStyle & { return r.styleMedium20(); },
                                            [](const DesignConfigModern &r) -> const TextStyle & { return r.styleMedium20(); }));

    // Client card.
    _clientVisible = order && order->client.has_value();
    // True implies a non-null order, which the branch relies on when it reads the client's name.
    if (_clientVisible) {
        // Judged on the raw lists, before failed pictures are left out.
        const bool recommendationsMode = !l.recommendations.isEmpty() && l.promotions.isEmpty();
        const QString message = recommendationsMode ? toString(AppTranslates::recommendationsTitle) : l.clientGreetingMessage;
        _message = toUpperCaseIfDefault(message);
        // The tall card is for a message. A greeting gives 416; so do recommendations without
        // promotions. With no greeting and both lists filled, recommendationsMode is false and the
        // height is 200.
        _clientHeight = !l.clientGreetingMessage.isEmpty() || recommendationsMode ? 416 : 200;
        _showPoints = l.bonusEarnEnabled;
        _greeting = toString(AppTranslates::profileGreeting);
        _clientName = toUpperCaseIfDefault(order->client->name);
        _pointsLabel = toString(AppTranslates::pluralBonusZero);
        _points = ToolsMapperDecimal::roundPrice_optionalDot(Decimal(l.clientPointsTotal));
        _picture = profilePicture();
    } else {
        // Everything is reset, so the name, points and picture of the previous client do not
        // linger once the order has none.
        _clientHeight = 0;
        _showPoints = false;
        _message.clear();
        _greeting.clear();
        _clientName.clear();
        _pointsLabel.clear();
        _points.clear();
        _picture = ProfilePicture();
    }

    // Anonymous card: only with a context; the loyalty block of its order, or an all-default one.
    _anonymGreeting = context ? toUpperCaseIfDefault(l.anonymousGreetingText) : QString();
    _anonymText = context ? toUpperCaseIfDefault(l.anonymousLoyaltyText) : QString();
    // One non-empty text is enough. The flag does not look at _clientVisible, so both can be true
    // at the same time.
    _anonymVisible = context && (!_anonymGreeting.isEmpty() || !_anonymText.isEmpty());
    // The QR data follows the card: when both texts are empty it is cleared, even if the loyalty
    // block carries some.
    _qrData = _anonymVisible ? l.anonymousQrData : QString();
    _anonymRuns = digitRuns(_anonymText, _messageColor, brandColor());
    // The same pieces once more as one rich-text string, with a font tag per piece.
    QString styled;
    for (const QVariant &v : std::as_const(_anonymRuns)) {
        const QVariantMap run = v.toMap();
        // Escaped first, and line breaks replaced after that; the other way round the <br> tags
        // would be escaped and shown as text.
        QString text = run.value(QStringLiteral("text")).toString().toHtmlEscaped();
        text.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
        // Both values go into a single arg call, which fills the places in one pass, so a "%2"
        // inside the text itself is left as it is.
        styled += QStringLiteral("<font color=\"%1\">%2</font>")
                      .arg(run.value(QStringLiteral("color")).value<QColor>().name(QColor::HexArgb), text);
    }
    _anonymStyled = styled;
    emit changed();
}

#include "ui/promo/promo_card_model.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QTimer>
#include <cmath>

#include "app/services/event_app_context_changed.h"
#include "app/services/service_app_context.h"
#include "app/services/service_display_scale.h"
#include "branding/services/service_varnel_design.h"
#include "branding/tools/tools_link.h"
#include "branding/translate/app_translates.h"
#include "support/di/service_registry.h"
#include "support/libs/logger/logger.h"
#include "support/tools/tools_event_bus.h"
#include "ui/design/qml_text_style.h"
#include "ui/design/view_look.h"
#include "ui/controls/vector_image_provider.h"

namespace {
double scaleW(double n) { return registry().isRegistered<ServiceDisplayScale>() ? service<ServiceDisplayScale>().scaleW(n) : n; }
double scaleH(double n) { return registry().isRegistered<ServiceDisplayScale>() ? service<ServiceDisplayScale>().scaleH(n) : n; }

QVariantMap label(const QString &text, const QColor &fill, const QColor &border, const QColor &textColor, bool first)
{
    return {{QStringLiteral("text"), text},
            {QStringLiteral("fill"), fill},
            {QStringLiteral("border"), border},
            {QStringLiteral("textColor"), textColor},
            {QStringLiteral("first"), first}};
}
} // namespace

PromoCardModel::PromoCardModel(QObject *parent) : QObject(parent)
{
    _design = connect(&service<ServiceVarnelDesign>(), &ServiceVarnelDesign::designConfigChanged, this,
                      &PromoCardModel::refresh);
    // The label's style and its gaps are scaled: a resize restyles them too.
    _scale = ScaleSubscription([this] { refresh(); });
    refresh();
}

void PromoCardModel::setName(const QString &name)
{
    if (_name == name)
        return;
    _name = name;
    emit promotionChanged();
}

void PromoCardModel::setTags(const QStringList &tags)
{
    if (_tags == tags)
        return;
    _tags = tags;
    emit promotionChanged();
    refresh();
}

void PromoCardModel::setImageUrl(const QString &url)
{
    if (_imageUrl == url)
        return;
    _imageUrl = url;
    emit promotionChanged();
    emit changed();
}

void PromoCardModel::setSingle(bool single)
{
    if (_single == single)
        return;
    _single = single;
    emit promotionChanged();
    emit changed();
}

void PromoCardModel::refresh()
{
    const ServiceVarnelDesign &design = service<ServiceVarnelDesign>();
    const DesignConfig &config = design.designConfig();
    const DesignPreset preset = design.activePreset();
    _layout = preset == DesignPreset::classic ? QStringLiteral("classic")
        : preset == DesignPreset::modern      ? QStringLiteral("modern")
                                              : QStringLiteral("basic");

    _labels.clear();
    const QColor none(Qt::transparent);
    switch (preset) {
    case DesignPreset::basic: {
        const DesignConfigBasic &r = design.resolvedBasic();
        for (qsizetype i = 0; i < _tags.size(); ++i)
            _labels.append(label(_tags[i], i == 0 ? r.colorGeneralFF1E1E() : r.color101010(), none, r.colorBasicF8F8F8(), i == 0));
        _labelHeight = scaleH(20);
        _labelPadding = scaleW(5);
        _background = none;
        _frame = none;
        break;
    }
    case DesignPreset::classic: {
        const DesignConfigClassic &r = design.resolvedClassic();
        // "basic_2" is a light grey in the dark theme, lost on the first label's gold: unless the design
        // names the labels' colour, each label's text takes the tone that stands out on its own fill.
        for (qsizetype i = 0; i < _tags.size(); ++i) {
            const QColor fill = i == 0 ? r.colorGeneralD1B155() : r.colorBasic080808();
            const QColor text = config.bannerLabelTextColor.value_or(ViewLook::readableOn(r.colorBasicD8D8D8(), fill));
            _labels.append(label(_tags[i], fill, none, text, i == 0));
        }
        _labelHeight = 20;
        _labelPadding = 5;
        _background = r.colorPlain000000();
        _frame = r.colorSecondary625225();
        break;
    }
    case DesignPreset::modern: {
        const DesignConfigModern &r = design.resolvedModern();
        const bool upper = config.isDefaultUpperCase();
        // The labels lie below the reach of the card's dark tone, on the picture itself, where no colour
        // reads on every picture: each label is backed by the tone's black, and the dark theme's deep-red
        // "general" gives way there to the text tone that stands out on it.
        const QColor tone(Qt::black);
        for (qsizetype i = 0; i < _tags.size(); ++i) {
            const QString text = upper ? _tags[i].toUpper() : _tags[i];
            const QColor color = ViewLook::readableOn(i == 0 ? r.colorGeneralFF6060() : r.colorSecondaryFFDC60(), tone);
            _labels.append(label(text, tone, color, i == 0 ? color : config.bannerLabelTextColor.value_or(color), i == 0));
        }
        _labelHeight = 30;
        _labelPadding = 10;
        _background = none;
        _frame = r.colorBasicD0D0D0();
        break;
    }
    }
    _labelStyle = qmlTextStyle(textSwitch([](const DesignConfigBasic &r) -> const TextStyle & { return r.styleSmall12(); },
                                          [](const DesignConfigClassic &r) -> const TextStyle & { return r.styleSmall12(); },
                                          [](const DesignConfigModern &r) -> const TextStyle & { return r.styleSmall14(); }));
    // Modern's caption hangs from the top padding in a box of fixed height, while its font grows with
    // the screen: the line is as high as the font's ascent and descent, 6 below the top while it fits
    // inside the border, else centred in the box, so a large screen's caption does not run over the border.
    _labelCaptionTop = 0;
    if (preset == DesignPreset::modern) {
        const QFontMetricsF metrics(_labelStyle.value(QStringLiteral("font")).value<QFont>());
        const double line = std::ceil(metrics.ascent() + metrics.descent());
        _labelStyle.insert(QStringLiteral("lineHeight"), line);
        const double padding = 6;
        _labelCaptionTop = padding + line <= _labelHeight - labelBorder() ? padding : (_labelHeight - line) / 2;
    }

    // Classic tone: light theme in the card's light tone, otherwise black under a near-black gradient.
    const DesignConfigClassic &classic = design.resolvedClassic();
    _toneBase = isLight() ? classic.colorBasicF8F8F8() : classic.colorPlain000000();
    _toneGradient = isLight() ? classic.colorBasicF8F8F8() : classic.colorBasic080808();

    // The stub: the preset's own picture, the configured one from the debug host, or the configured asset.
    _stubNetworkUrl.clear();
    const QString placeholder = config.promotionBannerPlaceholder.value_or(QString());
    if (!config.promotionBannerPlaceholder) {
        _stubAsset = QStringLiteral("assets/%1/image_promo.png").arg(_layout);
        _stubIsSvg = false;
    } else {
        const QString segment = placeholder.mid(placeholder.lastIndexOf(QLatin1Char('/')) + 1);
        _stubAsset = QStringLiteral("assets/images/") + segment;
        _stubIsSvg = segment.toLower().endsWith(QStringLiteral(".svg"));
        if (const QString base = debugPictureBase(); !base.isEmpty()) {
            _stubNetworkUrl = useGlobalLinkIfNeed(placeholder, base);
            _stubIsSvg = _stubNetworkUrl.toLower().endsWith(QStringLiteral(".svg"));
        }
    }
    emit changed();
}

QString PromoCardModel::stubSource() const
{
    if (_stubNetworkUrl.isEmpty())
        return QStringLiteral("qrc:/") + _stubAsset;
    return _stubIsSvg ? VectorImageProvider::source(_stubNetworkUrl) : QString();
}

bool PromoCardModel::recordFailed() const
{
    if (!registry().isRegistered<ServiceAppContext>())
        return false;
    ServiceAppContext &holder = service<ServiceAppContext>();
    if (holder.isFailedImageUrl(_imageUrl))
        return false;
    holder.addFailedImageUrl(_imageUrl);
    return true;
}

void PromoCardModel::imageLoadFailed(const QString &error)
{
    logE(QStringLiteral("Failed show ") + _imageUrl, error);
    if (_imageUrl.isEmpty() || !recordFailed())
        return;
    service<ToolsEventBus>().post(EventAppContextChanged{});
}

void PromoCardModel::imageErrorShown(const QString &error)
{
    logE(QStringLiteral("errorWidget ") + _imageUrl, error);
    if (_imageUrl.isEmpty() || !recordFailed())
        return;
    // Never during a build: the screens rebuild on the next turn of the loop.
    QTimer::singleShot(0, qApp, [] {
        if (registry().isRegistered<ToolsEventBus>())
            service<ToolsEventBus>().post(EventAppContextChanged{});
    });
}

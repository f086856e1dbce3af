/*
 * Decides how a page position is indicated and builds the colours, sizes and text styles for
 * drawing it. The form and the text are computed on request by SliderIndicatorView::from out of
 * the three stored numbers, so the setters just store and signal. The look is cached instead:
 * restyle rebuilds it at construction, on a design change and on a scale change, and signals when
 * the result differs.
 */
#include "ui/home/widget_slider_indicator.h"

#include "app/services/service_display_scale.h"
#include "branding/services/service_varnel_design.h"
#include "ui/design/design_preset.h"
#include "ui/design/view_look.h"

SliderIndicatorView SliderIndicatorView::from(int count, int currentIndex, int textFrom)
{
    SliderIndicatorView v;
    if (count <= 1)
        return v;
    // With textFrom 6, a count of 5 gives dots and 6 gives text. The dots form leaves the text
    // empty.
    if (count < textFrom) {
        v.form = Form::dots;
        return v;
    }
    v.form = Form::text;
    // The index counts from 0 and the label from 1: index 2 of 12 reads "3 / 12".
    v.text = QStringLiteral("%1 / %2").arg(currentIndex + 1).arg(count);
    return v;
}

WidgetSliderIndicatorModel::WidgetSliderIndicatorModel(QObject *parent) : QObject(parent)
{
    if (registry().isRegistered<ServiceVarnelDesign>())
        connect(&service<ServiceVarnelDesign>(), &ServiceVarnelDesign::designConfigChanged, this,
                &WidgetSliderIndicatorModel::restyle);
    // The listener captures this, so the destructor has to remove it. An id of 0 means that none
    // was added.
    if (registry().isRegistered<ServiceDisplayScale>())
        _scaleListener = service<ServiceDisplayScale>().addListener([this] { restyle(); });
    restyle();
}

WidgetSliderIndicatorModel::~WidgetSliderIndicatorModel()
{
    if (_scaleListener && registry().isRegistered<ServiceDisplayScale>())
        service<ServiceDisplayScale>().removeListener(_scaleListener);
}

void WidgetSliderIndicatorModel::setCount(int count)
{
    if (_count == count)
        return;
    _count = count;
    // One signal covers the count, the form and the text, because the last two are derived from
    // the stored numbers at each read.
    emit changed();
}

void WidgetSliderIndicatorModel::setCurrentIndex(int index)
{
    if (_currentIndex == index)
        return;
    _currentIndex = index;
    emit changed();
}

void WidgetSliderIndicatorModel::setTextFrom(int from)
{
    if (_textFrom == from)
        return;
    _textFrom = from;
    emit changed();
}

QString WidgetSliderIndicatorModel::form() const
{
    switch (SliderIndicatorView::from(_count, _currentIndex, _textFrom).form) {
    case SliderIndicatorView::Form::dots:
        return QStringLiteral("dots");
    case SliderIndicatorView::Form::text:
        return QStringLiteral("text");
    case SliderIndicatorView::Form::none:
        break;
    }
    return QStringLiteral("none");
}

void WidgetSliderIndicatorModel::restyle()
{
    // Without the design service the look stays an empty map.
    if (!registry().isRegistered<ServiceVarnelDesign>())
        return;
    QVariantMap look = buildLook();
    if (look == _look)
        return;
    _look = look;
    emit lookChanged();
}

namespace {
// The radius of 20 is more than half of either dot size used below (10 and 6), enough for a full
// circle.
QVariantMap dot(double size, const QColor &color, double borderWidth, const QColor &borderColor)
{
    return {{QStringLiteral("size"), size},
            {QStringLiteral("radius"), 20.0},
            {QStringLiteral("color"), color},
            {QStringLiteral("borderWidth"), borderWidth},
            {QStringLiteral("borderColor"), borderColor}};
}
} // namespace

QVariantMap WidgetSliderIndicatorModel::buildLook()
{
    using ViewLook::text;
    const bool dark = isDark();
    const QColor none = Qt::transparent;
    QVariantMap look;
    // Shared by the box around the dots and the box behind the text, so both forms sit on the same
    // background.
    const QColor boxColor = DALVI_PRESET(dark ? b.colorBasicF8F8F8() : b.color101010(), c.colorBasic080808(),
                                         dark ? m.colorBasicF0F0F0() : m.colorPlain000000());
    look.insert(QStringLiteral("box"), QVariantMap{{QStringLiteral("color"), boxColor},
                                                   {QStringLiteral("radius"), DALVI_PRESET(12.0, 0.0, 0.0)},
                                                   {QStringLiteral("padding"), 5.0}});
    look.insert(QStringLiteral("dotSpacing"), 5.0);
    look.insert(QStringLiteral("current"),
                DALVI_PRESET(dot(10, b.colorSecondaryFEC001(), 0, none), dot(10, c.colorGeneralD1B155(), 0, none),
                             dot(10, m.colorSecondaryFFDC60(), 0, none)));
    // Two presets draw the other dots as transparent rings with a border; the remaining one fills
    // them with a translucent colour and has no border.
    look.insert(QStringLiteral("other"),
                DALVI_PRESET(dot(10, none, 1.5, dark ? b.colorLight202020() : b.colorSecondaryFEC001()),
                             dot(10, ViewLook::withAlpha(c.colorBasicD8D8D8(), 102), 0, none),
                             dot(6, none, 2, dark ? m.colorBasic202020() : m.colorBasicD0D0D0())));
    look.insert(QStringLiteral("textBox"), QVariantMap{{QStringLiteral("color"), boxColor},
                                                       {QStringLiteral("width"), 50.0},
                                                       {QStringLiteral("height"), 20.0},
                                                       {QStringLiteral("radius"), 12.0}});
    // A local copy, so the weight of 700 added next stays out of the preset's own style. The two
    // empty styles are fillers: the other presets take their text style directly below.
    TextStyle modernText = DALVI_PRESET(TextStyle(), TextStyle(), m.styleSmall14());
    modernText.fontVariations.append({QStringLiteral("wght"), 700});
    look.insert(QStringLiteral("text"),
                DALVI_PRESET(dark ? text(b.styleSmall14(), b.colorLight202020()) : text(b.styleSmall12(), b.colorPlainFFFFFF()),
                             text(c.styleSmall12(), c.colorBasicF8F8F8()),
                             text(modernText, dark ? m.colorBasic202020() : m.colorBasicF0F0F0(),
                                  modernText.fontSize.value_or(14), 1.0)));
    return look;
}

/*
 * Caches the design service's resolved state in members that QML reads, and builds the JavaScript
 * functions its bindings call. rebuild() runs in the constructor and on designConfigChanged: it
 * refills the cache, remakes the functions and only then emits changed, so listeners read a
 * finished state. A scale change takes a shorter path, because of the cached values only
 * textSwitch carries the font factor. Instances from create() have a JS engine; on others
 * rebuildFunctions() returns early and the functions stay undefined.
 */
#include "ui/design/design_model.h"

#include <QFontDatabase>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlEngine>
#include <cmath>

#include "app/services/service_display_scale.h"
#include "support/di/service_registry.h"

#include "branding/services/service_assets.h"
#include "branding/services/service_varnel_design.h"
#include "branding/tools/fonts_loader.h"
#include "branding/translate/app_translates.h"
#include "ui/design/view_look.h"

namespace {
// Overloads let one macro take every field type. A type without its own overload lands here, and
// rebuild() leaves the invalid result out of the config map. An int or bool would also match here
// rather than convert to double.
template <class T> QVariant variantOf(const T &) { return {}; } // records stay in C++
QVariant variantOf(const QString &v) { return v; }
QVariant variantOf(const QColor &v) { return v; }
QVariant variantOf(double v) { return v; }
QVariant variantOf(const Json &v)
{
    // A QJsonDocument holds an array or object at its top, so the value is wrapped in a
    // one-element array and taken out again; a bare number or string survives that way.
    return QJsonDocument::fromJson(QByteArray::fromStdString(Json::array({v}).dump())).array().first().toVariant();
}

std::optional<double> optionalNumber(const QVariant &v)
{
    // Keeps "not set" apart from 0: styleMap() stores unset attributes as invalid variants, and a
    // JavaScript null arrives as a null one.
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toDouble();
}

// Alpha runs from 0 to 255, so the 204 used below is 80 percent and 102 is 40 percent.
QColor withAlpha(QColor color, int alpha)
{
    color.setAlpha(alpha);
    return color;
}
} // namespace

DesignModel::DesignModel(ServiceVarnelDesign &design, ServiceDisplayScale *scale, QObject *parent)
    : QObject(parent), _design(design), _scale(scale)
{
    connect(&_design, &ServiceVarnelDesign::designConfigChanged, this, &DesignModel::rebuild);
    // The scale reports through a callback, not a Qt signal, so nothing disconnects it
    // automatically; the returned id is kept for the destructor.
    if (_scale)
        _scaleListener = _scale->addListener([this] {
            // The font factor is fixed inside the textSwitch closure, so the closure is remade
            // before changed makes bindings read it again.
            rebuildFunctions();
            emit changed();
        });
    rebuild();
}

DesignModel::~DesignModel()
{
    // The callback captures this and must not outlive the model. The scale service in turn has to
    // outlive the model, as it is called here.
    if (_scale && _scaleListener >= 0)
        _scale->removeListener(_scaleListener);
}

DesignModel *DesignModel::create(QQmlEngine *, QJSEngine *js)
{
    // The scale is optional: without it fontFactor() is 1. The design service is a precondition.
    ServiceDisplayScale *scale = registry().isRegistered<ServiceDisplayScale>() ? &service<ServiceDisplayScale>() : nullptr;
    auto *model = new DesignModel(service<ServiceVarnelDesign>(), scale);
    model->_js = js;
    // The closures below decide nothing: they pick the argument the C++ preset index names.
    model->_factory = js->evaluate(QStringLiteral(R"((function(model) { return {
        configSwitch: function(i) { return function(b, c, m) { return i === 1 ? c : i === 2 ? m : b } },
        textSwitch: function(i, ff) { return function(b, c, m) { return model.textStyle(i === 1 ? c : i === 2 ? m : b, ff) } },
        only: function(on) { return function(x) { return on ? x : null } }
    } }))"));
    // The script evaluates to a function; calling it with the model yields the object holding the
    // three makers.
    model->_factory = model->_factory.call({js->newQObject(model)});
    // The constructor's rebuild() ran before _js and _factory were set and skipped this step, so
    // it is made up here.
    model->rebuildFunctions();
    return model;
}

double DesignModel::fontFactor() const { return _scale ? _scale->fontFactor() : 1.0; }

void DesignModel::rebuildFunctions()
{
    if (!_js || !_factory.isObject())
        return;
    // Same order as the configSwitch template: classic is tested first. Index 0 is whatever
    // remains, without a look at _isBasic. With index 1, configSwitch(a, b, c) returns b, and
    // onlyBasic and onlyModern both give null.
    const int index = _isClassic ? 1 : _isModern ? 2 : 0;
    _configSwitchFn = _factory.property(QStringLiteral("configSwitch")).call({index});
    _textSwitchFn = _factory.property(QStringLiteral("textSwitch")).call({index, fontFactor()});
    _onlyBasicFn = _factory.property(QStringLiteral("only")).call({index == 0});
    _onlyModernFn = _factory.property(QStringLiteral("only")).call({index == 2});
}

QVariantMap DesignModel::styleMap(const TextStyle &style)
{
    // Every key is inserted even when its attribute is unset.
    QVariantMap map;
    map.insert(QStringLiteral("family"), style.fontFamily);
    map.insert(QStringLiteral("size"), style.fontSize ? QVariant(*style.fontSize) : QVariant());
    map.insert(QStringLiteral("height"), style.height ? QVariant(*style.height) : QVariant());
    map.insert(QStringLiteral("letterSpacing"), style.letterSpacing() ? QVariant(*style.letterSpacing()) : QVariant());
    map.insert(QStringLiteral("weight"), style.weight() ? QVariant(*style.weight()) : QVariant());
    map.insert(QStringLiteral("width"), style.width() ? QVariant(*style.width()) : QVariant());
    return map;
}

QFont DesignModel::font(const QString &family, double pixelSize, std::optional<double> weight, std::optional<double> width,
                        std::optional<double> letterSpacing)
{
    // A family registered from a font file is known to the database by the file's own name.
    const QString actual = FontsLoader::registeredFamilies().value(family, family);
    // Decided on the requested name, not the registered one. The limit is inclusive: width 87.5 is
    // narrow, 88 is not.
    const bool narrow = family == QStringLiteral("Helsa Display") || (width && *width <= 87.5);
    QFont f;
    f.setFamilies({actual, narrow ? QStringLiteral("Roboto Condensed") : QStringLiteral("Roboto"), QStringLiteral("Roboto")});
    // QFont takes whole pixels and rejects sizes below 1: 17.5 becomes 18, and 0.3 rounds to 0 and
    // is raised to 1.
    f.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    if (weight)
        f.setWeight(QFont::Weight(std::clamp(int(std::lround(*weight)), 1, 1000)));
    // "wdth" picks static faces of the family itself; the fallbacks have their own widths.
    if (width && QFontDatabase::hasFamily(actual))
        f.setStretch(std::clamp(int(std::lround(*width)), 1, 4000));
    if (letterSpacing)
        f.setLetterSpacing(QFont::AbsoluteSpacing, *letterSpacing);
    return f;
}

QVariantMap DesignModel::textStyle(const QVariantMap &style, double fontFactor) const
{
    // Size 16 at factor 1.25 gives 20, and a height of 1.5 then gives a line of 30 pixels. Without
    // a size, 14 gives 17.5: the font rounds it, pixelSize keeps the fraction. Letter spacing is
    // passed on unscaled.
    const double size = optionalNumber(style.value(QStringLiteral("size"))).value_or(14) * fontFactor;
    const auto height = optionalNumber(style.value(QStringLiteral("height")));
    const auto spacing = optionalNumber(style.value(QStringLiteral("letterSpacing")));
    QVariantMap result;
    result.insert(QStringLiteral("font"), font(style.value(QStringLiteral("family")).toString(), size,
                                              optionalNumber(style.value(QStringLiteral("weight"))),
                                              optionalNumber(style.value(QStringLiteral("width"))), spacing));
    result.insert(QStringLiteral("pixelSize"), size);
    result.insert(QStringLiteral("lineHeight"), height ? *height * size : 0.0);
    result.insert(QStringLiteral("letterSpacing"), spacing.value_or(0));
    return result;
}

void DesignModel::setPreset(const QString &preset)
{
    // An empty name clears the choice. The cache is not touched here; it follows when the service
    // emits designConfigChanged.
    _design.setDesignConfigType(preset.isEmpty() ? std::nullopt : std::optional(preset));
}

void DesignModel::setColorTheme(const QString &theme)
{
    _design.setDesignConfigColor(theme.isEmpty() ? std::nullopt : std::optional(theme));
}

// A method call is not tracked by QML: a binding that uses only this does not rerun on changed.
QString DesignModel::upper(const QString &text) const { return toUpperCaseIfDefault(text); }

void DesignModel::rebuild()
{
    const DesignConfig &config = _design.designConfig();
    _preset = config.preset.value_or(QString());
    _isBasic = config.isBasic();
    _isClassic = config.isClassic();
    _isModern = config.isModern();
    _upperCase = config.isDefaultUpperCase();
    const DesignPreset active = _design.activePreset();
    // The :: is needed: without it the member functions of the same names would be called and
    // return the old cached values.
    _isDark = ::isDark();
    _dividerSize = ::dividerSize();

    // All three records are copied whichever preset is active, so QML can read the slots of each.
    const DesignConfigBasic &b = _design.resolvedBasic();
    const DesignConfigClassic &c = _design.resolvedClassic();
    const DesignConfigModern &m = _design.resolvedModern();
    _basic.clear();
    _classic.clear();
    _modern.clear();
    // Each slot under its resolved name (colorGeneralFF1E1E) and its key ("general", "small_2").
#define DALVI_STYLE_ENTRY(key, field, resolved, ...)                                                \
    map.insert(QStringLiteral(#resolved), styleMap(record.resolved()));                             \
    map.insert(QStringLiteral(key), styleMap(record.resolved()));
#define DALVI_COLOR_ENTRY(key, field, resolved, ...)                                                \
    map.insert(QStringLiteral(#resolved), record.resolved());                                       \
    map.insert(QStringLiteral(key), record.resolved());
    {
        // The entry macros expand to code that uses the names map and record, so each block must
        // define both.
        QVariantMap &map = _basic;
        const auto &record = b;
        DALVI_BASIC_STYLES(DALVI_STYLE_ENTRY)
        DALVI_BASIC_COLORS(DALVI_COLOR_ENTRY)
    }
    {
        QVariantMap &map = _classic;
        const auto &record = c;
        DALVI_CLASSIC_STYLES(DALVI_STYLE_ENTRY)
        DALVI_CLASSIC_COLORS(DALVI_COLOR_ENTRY)
    }
    {
        QVariantMap &map = _modern;
        const auto &record = m;
        DALVI_MODERN_STYLES(DALVI_STYLE_ENTRY)
        DALVI_MODERN_COLORS(DALVI_COLOR_ENTRY)
    }
#undef DALVI_STYLE_ENTRY
#undef DALVI_COLOR_ENTRY

    // Without this, a field no longer set would keep its earlier value, since only set fields are
    // inserted.
    _config.clear();
#define DALVI_CONFIG_ENTRY(type, key, field)                                                        \
    if (config.field) {                                                                             \
        const QVariant v = variantOf(*config.field);                                                \
        if (v.isValid())                                                                            \
            _config.insert(QStringLiteral(#field), v);                                              \
    }
    // Entries go under the C++ field name; the key argument is not used.
    DALVI_DESIGN_CONFIG_FIELDS(DALVI_CONFIG_ENTRY)
#undef DALVI_CONFIG_ENTRY

    if (config.preloaderTone)
        _overlay = *config.preloaderTone;
    else if (active == DesignPreset::classic)
        _overlay = withAlpha(c.colorSuperDark303030(), 204);
    else if (active == DesignPreset::modern)
        _overlay = withAlpha(m.colorPlain000000(), 102);
    else
        _overlay = withAlpha(b.colorPlain000000(), 102);
    // The modal frame: barrier and panel by preset and theme.
    _barrier = active == DesignPreset::classic ? withAlpha(c.colorSuperDark303030(), 204)
               : active == DesignPreset::modern ? withAlpha(m.colorPlain000000(), 102)
                                                : withAlpha(b.colorPlain000000(), 102);
    // Must be set before _dialogMuted, whose candidates are tested against it.
    _panel = active == DesignPreset::classic ? c.colorBasic080808()
             : active == DesignPreset::modern ? (_isDark ? m.colorBasicF0F0F0() : m.colorBasic202020())
                                              : b.colorPlainFFFFFF();
    _modernInk = _isDark ? m.colorBasic202020() : m.colorBasicF0F0F0();
    // Modern's light theme lays a dark panel under slots meant for a light one: "dark_1" and "error" are
    // deep reds there, and basic's "basic_2" is nearly the white panel; they give way to slots that read.
    _dialogMuted = active == DesignPreset::classic ? ViewLook::firstReadableOn({c.colorDark808080(), c.colorDark686868()}, _panel)
                   : active == DesignPreset::modern ? ViewLook::firstReadableOn({m.colorDark583030(), m.colorBasicD0D0D0()}, _panel)
                                                    : ViewLook::firstReadableOn({b.colorBasicD8D8D8(), b.colorDark606060()}, _panel);
    // _panel is modern's panel only while modern is active, so it is worked out separately here;
    // _modernError then holds under every preset.
    const QColor modernPanel = _isDark ? m.colorBasicF0F0F0() : m.colorBasic202020();
    _modernError = ViewLook::firstReadableOn({m.colorError7F0000(), m.colorGeneralFF6060()}, modernPanel);
    _navigationBar = active == DesignPreset::classic ? (_isDark ? c.colorBasic080808() : c.colorSuperDark303030())
                     : active == DesignPreset::modern ? m.colorBasic202020()
                                                      : b.colorLight202020();
    // Tests whether a radius is set, not its value: a configured 0 under basic gives 0, not 4.
    _buttonRadius = config.buttonBorderRadius ? *config.buttonBorderRadius
                    : active == DesignPreset::basic ? 4.0
                                                    : 0.0;
    const auto [kind, path] = preloaderFor(config.preloaderFile);
    _preloaderKind = kind;
    _preloaderSource = path.isEmpty() ? QString() : QStringLiteral("qrc:/") + path;
    rebuildFunctions();
    emit changed();
}

std::pair<QString, QString> DesignModel::preloaderFor(const std::optional<QString> &file)
{
    const QString image = QStringLiteral("image"), empty = QStringLiteral("empty"), fallback = QStringLiteral("default");
    if (!file || file->isEmpty())
        return {fallback, {}};
    // Only the last path segment counts: "x/y/Logo.png" becomes "assets/images/Logo.png". The
    // lower-case copy serves the extension test alone; the lookup keeps the original case.
    const QString path = QStringLiteral("assets/images/") + file->section(QLatin1Char('/'), -1);
    const QString lower = path.toLower();
    const bool raster = lower.endsWith(QStringLiteral(".png")) || lower.endsWith(QStringLiteral(".jpg"));
    if (!raster && !lower.endsWith(QStringLiteral(".svg")))
        return {fallback, {}};
    // A supported name whose asset is absent, or with no asset service registered, gives "empty"
    // rather than "default".
    const bool exists = registry().isRegistered<ServiceAssets>() && service<ServiceAssets>().isAssetExists(path);
    return exists ? std::pair{image, path} : std::pair{empty, QString()};
}

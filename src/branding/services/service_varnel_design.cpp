/*
 * Builds the design in force by merging JSON layers, applying language overrides, filling gaps
 * from the colour theme and laying font and colour styles over the active preset.
 * onBuildConfigUpdate drives this: createDesignConfig computes the result, then setDesignConfig
 * stores it, resolves one record per preset and emits the signal. The view functions at the end
 * read that stored state through the registered service. The debug choices preset and colorTheme
 * are inputs to the merge, so they must be set before a rebuild.
 */
#include "branding/services/service_varnel_design.h"

#include "branding/services/event_design_update.h"
#include "branding/services/service_varnel_base_url.h"
#include "branding/services/service_varnel_build_config.h"
#include "branding/services/service_varnel_debug.h"
#include "branding/tools/config_log_mask.h"
#include "support/libs/logger/logger.h"
#include "support/tools/tools_event_bus.h"
#include "support/utils/log_value_text.h"

namespace {
const char *const sectionKeys[] = {"design_config_basic", "design_config_classic", "design_config_modern"};

template <class Resolved, class Section>
std::shared_ptr<const Resolved> resolvedOf(const std::optional<std::shared_ptr<const Section>> &section)
{
    // A missing section and a null pointer are treated alike: both give a default record, so the
    // resolved getters always have something to dereference.
    if (!section || !*section)
        return std::make_shared<const Resolved>();
    // Sections made by themed are already resolved records held through their base type, and such
    // a record is shared as it is. A section rebuilt by withOverrides is a plain one and takes the
    // conversion below.
    if (auto resolved = std::dynamic_pointer_cast<const Resolved>(*section))
        return resolved;
    return std::make_shared<const Resolved>(Resolved::fromOptional(**section, Resolved()));
}

template <class Resolved, class Section>
std::shared_ptr<const Section> themed(const std::optional<std::shared_ptr<const Section>> &section, const Section &theme)
{
    const Json own = section && *section ? (*section)->toJson() : Json::object();
    // The section's own keys come first and win; the theme fills only the gaps. Own {a: 1} with
    // theme {a: 2, b: 3} gives {a: 1, b: 3}.
    const Section merged = Section::fromJson(ServiceVarnelDesign::_mergeMaps({own, theme.toJson()}));
    return std::make_shared<const Resolved>(Resolved::fromOptional(merged, Resolved()));
}

// The active section after the cross-preset font and colour overrides; none when it is missing.
template <class Section>
std::optional<std::shared_ptr<const Section>> withOverrides(const std::optional<std::shared_ptr<const Section>> &section,
                                                            const DesignConfig &config)
{
    if (!section || !*section)
        return std::nullopt;
    // With neither kind of style set, the same pointer is passed on and no copy is made.
    if (!config.fontStyles && !config.colorStyles)
        return section;
    return std::make_shared<const Section>(
        (*section)->copyWithFontStyle(config.fontStyles).copyWithColorStyle(config.colorStyles));
}
} // namespace

// Starts from the built-in defaults, so the resolved records exist before any build configuration
// arrives.
ServiceVarnelDesign::ServiceVarnelDesign() { setDesignConfig(defaultDesignConfig()); }

const DesignConfig &ServiceVarnelDesign::defaultDesignConfig()
{
    static const DesignConfig config = [] {
        DesignConfig c;
        c.preset = QStringLiteral("basic");
        c.designConfigBasic = std::make_shared<const DesignConfigBasicOptional>();
        c.designConfigClassic = std::make_shared<const DesignConfigClassicOptional>();
        c.designConfigModern = std::make_shared<const DesignConfigModernOptional>();
        return c;
    }();
    return config;
}

Json ServiceVarnelDesign::_mergeMaps(const std::vector<Json> &maps)
{
    Json merged = Json::object();
    for (const Json &map : maps) {
        // Anything that is not an object, such as null, contributes nothing.
        if (!map.is_object())
            continue;
        // A key counts as present even when its value is null, so a null in an earlier map hides a
        // later value. Nested objects are taken whole: {a: {x: 1}} before {a: {y: 2}} gives {a:
        // {x: 1}}.
        for (auto it = map.begin(); it != map.end(); ++it)
            if (!merged.contains(it.key()))
                merged[it.key()] = it.value();
    }
    return merged;
}

void ServiceVarnelDesign::onBuildConfigUpdate()
{
    logI(QStringLiteral("вызван"));
    const Localization localization = service<ServiceVarnelBaseUrl>().getLocalization();
    std::optional<DesignConfig> brand;
    // A brand contributes only when it is the sole one; with none or several, the brand layer
    // stays empty.
    if (localization.brands.size() == 1)
        brand = localization.brands.front().config;
    setDesignConfig(createDesignConfig(brand));
    logI(QStringLiteral("результат ") + maskConfigSecrets(_designConfig.toJsonString()));
}

// Layers run from strongest to weakest: debug choices, brand, localization, general configuration,
// defaults. With a debug preset "classic" and a brand preset "modern", the result is "classic".
// The default-configuration switch leaves only the first and last layers.
DesignConfig ServiceVarnelDesign::createDesignConfig(const std::optional<DesignConfig> &brandConfig) const
{
    logI(QStringLiteral("вызван"));
    const Json defaults = defaultDesignConfig().toJson();
    const auto &buildConfig = service<ServiceVarnelBuildConfig>().getBuildConfig();
    const Json general = buildConfig ? buildConfig->generalConfig.designConfig.toJson() : Json::object();
    const Json localization = service<ServiceVarnelBaseUrl>().getLocalization().designConfig.toJson();
    const Json brand = brandConfig ? brandConfig->toJson() : Json::object();
    Json debug = Json::object();
    // The key is added only when a choice exists, because a key that is present, even with a null
    // value, would win over the layers below.
    if (colorTheme)
        debug["color_theme"] = colorTheme->toStdString();
    if (preset)
        debug["preset"] = preset->toStdString();

    // _mergeMaps copies every value, so later changes touch no source.
    Json merged = service<ServiceVarnelDebug>().isUseDefaultConfig()
        ? _mergeMaps({debug, defaults})
        : _mergeMaps({debug, Json::object(), brand, localization, general, defaults});

    logI(QStringLiteral("languageCode[") + languageCode + QLatin1Char(']'));
    const std::string language = languageCode.toStdString();
    for (const char *key : sectionKeys) {
        Json empty = Json::object();
        // Stays null when the section is missing or is not an object; the overrides are then empty
        // and the replacement loop, which dereferences it, does not run.
        Json *section = merged.contains(key) && merged[key].is_object() ? &merged[key] : nullptr;
        const Json *overrides = &empty;
        if (section && section->contains("languages") && (*section)["languages"].is_object()
            && (*section)["languages"].contains(language) && (*section)["languages"][language].is_object())
            overrides = &(*section)["languages"][language];
        const Json copy = *overrides; // the section is written below while its overrides are read
        logI(QStringLiteral("overrides[") + mapText(copy) + QLatin1Char(']'));
        // Each override replaces the section's whole value under that key, without merging nested
        // objects.
        for (auto it = copy.begin(); it != copy.end(); ++it) {
            const QString current = section->contains(it.key()) ? mapText((*section)[it.key()]) : QStringLiteral("null");
            logI(QStringLiteral("Замена key[") + QString::fromStdString(it.key()) + QStringLiteral("]     [") + current
                 + QStringLiteral("] -> [") + mapText(it.value()) + QLatin1Char(']'));
            (*section)[it.key()] = it.value();
        }
    }

    // The theme comes after the language overrides, so an overridden key counts as the section's
    // own value and the theme default does not replace it.
    const DesignConfig themedConfig = applyColorTheme(DesignConfig::fromJson(merged));

    // Only the active preset's section receives the cross-preset styles; the other two keep their
    // themed values.
    std::optional<BasicSectionPtr> basic = themedConfig.designConfigBasic;
    std::optional<ClassicSectionPtr> classic = themedConfig.designConfigClassic;
    std::optional<ModernSectionPtr> modern = themedConfig.designConfigModern;
    if (themedConfig.isBasic())
        basic = withOverrides(basic, themedConfig);
    else if (themedConfig.isClassic())
        classic = withOverrides(classic, themedConfig);
    else if (themedConfig.isModern())
        modern = withOverrides(modern, themedConfig);
    auto keep = [](auto section) { return section ? *section : nullptr; };
    const DesignConfig result = themedConfig.copyWith(keep(basic), keep(classic), keep(modern));
    logI(QStringLiteral("результат ") + maskConfigSecrets(result.toJsonString()));
    return result;
}

DesignConfig ServiceVarnelDesign::applyColorTheme(const DesignConfig &config)
{
    // Without a theme each preset takes its usual one: basic light, classic dark, modern light.
    const bool basicDark = config.colorTheme == ColorTheme::dark;
    // Compared with light rather than dark, so that classic is also dark when no theme is set; the
    // other two are dark only on request.
    const bool classicDark = config.colorTheme != ColorTheme::light;
    const bool modernDark = config.colorTheme == ColorTheme::dark;
    using B = DesignConfigBasicOptional;
    using C = DesignConfigClassicOptional;
    using M = DesignConfigModernOptional;
    // All three sections are filled, not just the active one, and a missing section becomes the
    // pure theme defaults.
    return config.copyWith(
        themed<DesignConfigBasic>(config.designConfigBasic, basicDark ? B::darkDefaults() : B::lightDefaults()),
        themed<DesignConfigClassic>(config.designConfigClassic, classicDark ? C::darkDefaults() : C::lightDefaults()),
        themed<DesignConfigModern>(config.designConfigModern, modernDark ? M::darkDefaults() : M::lightDefaults()));
}

void ServiceVarnelDesign::setDesignConfigType(std::optional<QString> value)
{
    // Stored first, because the rebuild reads it. An empty value withdraws the debug choice, and
    // the preset then comes from the configuration layers again.
    preset = std::move(value);
    onBuildConfigUpdate();
    service<ToolsEventBus>().post(EventDesignUpdate{});
}

void ServiceVarnelDesign::setDesignConfigColor(std::optional<QString> theme)
{
    colorTheme = std::move(theme);
    onBuildConfigUpdate();
    // Posted after the rebuild, so that the new design is already in place when the event goes
    // out.
    service<ToolsEventBus>().post(EventDesignUpdate{});
}

// The active preset and the three records are derived here and must change together with the
// configuration. The signal comes last because directly connected slots run inside the emit and
// may read them.
void ServiceVarnelDesign::setDesignConfig(DesignConfig config)
{
    _designConfig = std::move(config);
    _active = _designConfig.isClassic() ? DesignPreset::classic
        : _designConfig.isModern()      ? DesignPreset::modern
                                        : DesignPreset::basic;
    _basic = resolvedOf<DesignConfigBasic>(_designConfig.designConfigBasic);
    _classic = resolvedOf<DesignConfigClassic>(_designConfig.designConfigClassic);
    _modern = resolvedOf<DesignConfigModern>(_designConfig.designConfigModern);
    emit designConfigChanged();
}

// ---- what views ask ----

bool isBasic() { return service<ServiceVarnelDesign>().designConfig().isBasic(); }

bool isModern() { return service<ServiceVarnelDesign>().designConfig().isModern(); }

ColorTheme getColorTheme()
{
    const DesignConfig &config = service<ServiceVarnelDesign>().designConfig();
    if (config.colorTheme)
        return *config.colorTheme;
    // Without an explicit theme the answer follows the active preset. These values mirror the
    // defaults chosen in applyColorTheme, so both places have to change together.
    return configSwitch([](const DesignConfigBasic &) { return ColorTheme::light; },
                        [](const DesignConfigClassic &) { return ColorTheme::dark; },
                        [](const DesignConfigModern &) { return ColorTheme::light; });
}

bool isLight() { return getColorTheme() == ColorTheme::light; }

bool isDark() { return getColorTheme() == ColorTheme::dark; }

double dividerSize()
{
    // The result type is that of the basic function, so 1.0 has to stay a double: with a plain 1
    // the classic 1.5 would be cut to 1.
    return configSwitch([](const DesignConfigBasic &) { return 1.0; }, [](const DesignConfigClassic &) { return 1.5; },
                        [](const DesignConfigModern &) { return 2.0; });
}

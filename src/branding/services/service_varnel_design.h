#pragma once
// The design in force and how it is built: the design configurations of the
// build configuration merged (first wins), the "ru" language overrides, every
// preset section filled with its theme's defaults, and the cross-preset colour
// and font overrides laid over the active preset. Next to it, the functions
// every view asks: configSwitch, textSwitch, isBasic, isModern, getColorTheme,
// isLight, isDark, dividerSize, onlyBasic, onlyModern.
#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include "branding/models/design_config.h"
#include "support/di/service_registry.h"

enum class DesignPreset { basic, classic, modern };

class ServiceVarnelDesign : public QObject {
    Q_OBJECT
public:
    static inline const QString languageCode = QStringLiteral("ru");

    ServiceVarnelDesign();

    // "preset" basic and three empty sections; created once.
    static const DesignConfig &defaultDesignConfig();

    const DesignConfig &designConfig() const { return _designConfig; }

    // Debug choices; none at start, not persisted.
    std::optional<QString> preset;
    std::optional<QString> colorTheme;

    // Rebuilds the design from the build configuration. A reading error propagates; the design then stays.
    void onBuildConfigUpdate();
    DesignConfig createDesignConfig(const std::optional<DesignConfig> &brandConfig) const;
    static DesignConfig applyColorTheme(const DesignConfig &config);
    void setDesignConfigType(std::optional<QString> preset);
    void setDesignConfigColor(std::optional<QString> theme);

    // First map that has a key wins; shallow.
    static Json _mergeMaps(const std::vector<Json> &maps);

    // The preset the views follow: classic, else modern, else basic (any other preset included).
    DesignPreset activePreset() const { return _active; }
    // The resolved records of the configuration in force, made once per configuration.
    const DesignConfigBasic &resolvedBasic() const { return *_basic; }
    const DesignConfigClassic &resolvedClassic() const { return *_classic; }
    const DesignConfigModern &resolvedModern() const { return *_modern; }

    // The display's font factor, handed in by the application (1 until then).
    void setFontFactorSource(std::function<double()> source) { _fontFactor = std::move(source); }
    double fontFactor() const { return _fontFactor ? _fontFactor() : 1.0; }

signals:
    // The design in force was replaced (build configuration set, debug choice changed).
    void designConfigChanged();

private:
    void setDesignConfig(DesignConfig config);

    DesignConfig _designConfig;
    DesignPreset _active = DesignPreset::basic;
    std::shared_ptr<const DesignConfigBasic> _basic;
    std::shared_ptr<const DesignConfigClassic> _classic;
    std::shared_ptr<const DesignConfigModern> _modern;
    std::function<double()> _fontFactor;
};

// ---- what views ask ----

// Calls the function of the active preset with its resolved record and returns what it returns.
// A function returning a reference gets that reference (valid while this design is in force).
template <class B, class C, class M>
auto configSwitch(B &&basic, C &&classic, M &&modern) -> std::invoke_result_t<B, const DesignConfigBasic &>
{
    const ServiceVarnelDesign &design = service<ServiceVarnelDesign>();
    using Result = std::invoke_result_t<B, const DesignConfigBasic &>;
    switch (design.activePreset()) {
    case DesignPreset::classic:
        return Result(classic(design.resolvedClassic()));
    case DesignPreset::modern:
        return Result(modern(design.resolvedModern()));
    case DesignPreset::basic:
        break;
    }
    return Result(basic(design.resolvedBasic()));
}

// The chosen text style with its size (14 when it has none) scaled by the font factor.
template <class B, class C, class M> TextStyle textSwitch(B &&basic, C &&classic, M &&modern)
{
    const TextStyle &style = configSwitch(
        [&](const DesignConfigBasic &r) -> const TextStyle & { return basic(r); },
        [&](const DesignConfigClassic &r) -> const TextStyle & { return classic(r); },
        [&](const DesignConfigModern &r) -> const TextStyle & { return modern(r); });
    return style.withSize(style.fontSize.value_or(14) * service<ServiceVarnelDesign>().fontFactor());
}

bool isBasic();
bool isModern();
ColorTheme getColorTheme();
bool isLight();
bool isDark();
// Designed divider thickness in design units (not scaled).
double dividerSize();

// The builder's result under basic (and any unrecognised preset); an empty value otherwise.
template <class F> auto onlyBasic(F &&builder) -> std::invoke_result_t<F>
{
    if (service<ServiceVarnelDesign>().activePreset() == DesignPreset::basic)
        return builder();
    return {};
}

template <class F> auto onlyModern(F &&builder) -> std::invoke_result_t<F>
{
    if (service<ServiceVarnelDesign>().activePreset() == DesignPreset::modern)
        return builder();
    return {};
}

/*
 * Implements the three preset sections once, as templates driven by a table of slots for each
 * section. A row ties a JSON key to a member pointer and its defaults, so reading, writing,
 * filling with defaults and merging are loops over the same rows. Overrides go through the JSON
 * form, where slots are matched by key, while resolving works directly on the members. The macros
 * at the end bind these templates to the classes declared in the header.
 */
#include "branding/models/design_config_sections.h"

#include <vector>

namespace {

// "none" in the preset tables: the style has no such value.
constexpr std::nullopt_t none = std::nullopt;

// The member pointer names a field without an object; s.*slot.field applies it to a given section.
template <class S> struct StyleSlot {
    const char *key;
    std::optional<TextStyle> S::*field;
    TextStyle style;
};

// Three defaults for one colour, as ARGB values; sectionDefaults picks among them.
template <class S> struct ColorSlot {
    const char *key;
    std::optional<QColor> S::*field;
    QRgb light, dark, own;
};

template <class S> struct SectionTable {
    std::vector<StyleSlot<S>> styles;
    std::vector<ColorSlot<S>> colors;
};

// Declared without a general body, so a new section needs its own specialisation. That must appear
// before the templates below are instantiated for the section.
template <class S> const SectionTable<S> &table();

// The rows refer to the section as S, so each table function must define that alias. The resolved
// name serves only the getters in the header and is dropped here.
#define DALVI_STYLE_ROW(key, field, resolved, family, size, height, spacing, wght, wdth) \
    {key, &S::field, TextStyle::make(QStringLiteral(family), size, height, spacing, wght, wdth)},
#define DALVI_COLOR_ROW(key, field, resolved, light, dark, own) {key, &S::field, light, dark, own},

template <> const SectionTable<DesignConfigBasicOptional> &table()
{
    using S = DesignConfigBasicOptional;
    // Built on the first call and shared afterwards; initialisation of a local static is
    // thread-safe.
    static const SectionTable<S> t{{DALVI_BASIC_STYLES(DALVI_STYLE_ROW)}, {DALVI_BASIC_COLORS(DALVI_COLOR_ROW)}};
    return t;
}

template <> const SectionTable<DesignConfigClassicOptional> &table()
{
    using S = DesignConfigClassicOptional;
    static const SectionTable<S> t{{DALVI_CLASSIC_STYLES(DALVI_STYLE_ROW)}, {DALVI_CLASSIC_COLORS(DALVI_COLOR_ROW)}};
    return t;
}

template <> const SectionTable<DesignConfigModernOptional> &table()
{
    using S = DesignConfigModernOptional;
    static const SectionTable<S> t{{DALVI_MODERN_STYLES(DALVI_STYLE_ROW)}, {DALVI_MODERN_COLORS(DALVI_COLOR_ROW)}};
    return t;
}

template <class S> S sectionFromJson(const Json &json, const std::string &path)
{
    jsondecode::requireObject(json, path);
    S s;
    for (const auto &slot : table<S>().styles)
        fieldjson::read(json, slot.key, path, s.*slot.field);
    // Languages sit between styles and colours, as in the class, and are handled by hand because
    // they are not a slot of the table.
    fieldjson::read(json, "languages", path, s.languages);
    for (const auto &slot : table<S>().colors)
        fieldjson::read(json, slot.key, path, s.*slot.field);
    return s;
}

template <class S> Json sectionToJson(const S &s)
{
    Json j = Json::object();
    for (const auto &slot : table<S>().styles)
        fieldjson::write(j, slot.key, s.*slot.field);
    fieldjson::write(j, "languages", s.languages);
    for (const auto &slot : table<S>().colors)
        fieldjson::write(j, slot.key, s.*slot.field);
    return j;
}

template <class S> S sectionDefaults(PresetDefaults which)
{
    S s;
    for (const auto &slot : table<S>().styles)
        s.*slot.field = slot.style;
    for (const auto &slot : table<S>().colors) {
        // Anything other than light or dark takes the slot's own colour. Styles have a single
        // default and do not depend on the choice.
        const QRgb argb = which == PresetDefaults::light ? slot.light : which == PresetDefaults::dark ? slot.dark : slot.own;
        // fromRgba keeps the alpha byte; constructing QColor from the QRgb directly would make the
        // colour opaque.
        s.*slot.field = QColor::fromRgba(argb);
    }
    return s;
}

template <class S> S overwrite(const S &section, const Json &overrides)
{
    // Set overrides replace or add keys, and fromJson then picks up only the keys in the table of
    // S. If general is set in both, the override wins; a key that S lacks is written into j and
    // ignored on reading.
    Json j = section.toJson();
    for (auto it = overrides.begin(); it != overrides.end(); ++it)
        j[it.key()] = it.value();
    return S::fromJson(j);
}

// Starts from a copy of base and replaces only the slots the section sets. With a base whose slots
// are all set, the result has them all set too, which the getters of the resolved record rely on
// when they dereference.
template <class S, class R> R resolve(const S &optional, const R &base)
{
    R r = base;
    S &target = r;
    for (const auto &slot : table<S>().styles)
        if (optional.*slot.field)
            target.*slot.field = optional.*slot.field;
    for (const auto &slot : table<S>().colors)
        if (optional.*slot.field)
            target.*slot.field = optional.*slot.field;
    // Languages are not merged: those of base are discarded, and a section without any gives an
    // empty table. The field is thus always set, as languageTable() requires.
    r.languages = optional.languages.value_or(Languages());
    return r;
}

} // namespace

// The override methods return a plain copy when no override record is given, which skips the trip
// through JSON.
#define DALVI_DEFINE_SECTION(Section)                                                                     \
    Section Section::fromJson(const Json &json, const std::string &path) { return sectionFromJson<Section>(json, path); } \
    Json Section::toJson() const { return sectionToJson(*this); }                                          \
    Section Section::defaults(PresetDefaults which) { return sectionDefaults<Section>(which); }             \
    Section Section::lightDefaults() { return defaults(PresetDefaults::light); }                           \
    Section Section::darkDefaults() { return defaults(PresetDefaults::dark); }                             \
    Section Section::copyWithColorStyle(const std::optional<ColorStyles> &colorStyles) const               \
    {                                                                                                      \
        return colorStyles ? overwrite(*this, colorStyles->toJson()) : *this;                              \
    }                                                                                                      \
    Section Section::copyWithFontStyle(const std::optional<FontStyles> &fontStyles) const                  \
    {                                                                                                      \
        return fontStyles ? overwrite(*this, fontStyles->toJson()) : *this;                                \
    }

// The constructor sets every slot from the own defaults, then sets languages, which defaults()
// leaves unset. Both steps are needed before any getter may be called.
#define DALVI_DEFINE_RESOLVED(Resolved, Section)                                                          \
    Resolved::Resolved() : Section(Section::defaults(PresetDefaults::own)) { languages = Languages(); }     \
    Resolved Resolved::fromOptional(const Section &optional, const Resolved &base) { return resolve(optional, base); }

// The definitions come last so that all three table specialisations are already declared when the
// templates are instantiated.
DALVI_DEFINE_SECTION(DesignConfigBasicOptional)
DALVI_DEFINE_SECTION(DesignConfigClassicOptional)
DALVI_DEFINE_SECTION(DesignConfigModernOptional)
DALVI_DEFINE_RESOLVED(DesignConfigBasic, DesignConfigBasicOptional)
DALVI_DEFINE_RESOLVED(DesignConfigClassic, DesignConfigClassicOptional)
DALVI_DEFINE_RESOLVED(DesignConfigModern, DesignConfigModernOptional)

#pragma once
// The three preset sections of a design configuration and their resolved
// records. A section (…Optional) may leave any slot out; the resolved record
// answers every slot and stands wherever a section is expected (it is one).
// The slots and defaults come from the tables in design_presets.h.
#include <QColor>
#include <optional>

#include "branding/models/design_config_records.h"
#include "branding/models/design_presets.h"
#include "branding/models/ordered_map.h"
#include "branding/models/text_style.h"
#include "support/libs/json_serializable_model.h"

// Language code -> slot key -> text style (which may be null).
using LanguageStyles = OrderedMap<std::optional<TextStyle>>;
using Languages = OrderedMap<LanguageStyles>;

enum class PresetDefaults { light, dark, own };

#define DALVI_SECTION_STYLE_FIELD(key, field, ...) std::optional<TextStyle> field;
#define DALVI_SECTION_COLOR_FIELD(key, field, ...) std::optional<QColor> field;
#define DALVI_RESOLVED_STYLE_GETTER(key, field, resolved, ...) const TextStyle &resolved() const { return *field; }
#define DALVI_RESOLVED_COLOR_GETTER(key, field, resolved, ...) const QColor &resolved() const { return *field; }

// The theme defaults are lightDefaults()/darkDefaults() rather than light()/dark():
// the basic section has a colour slot named "light".
#define DALVI_DECLARE_SECTION(Section, STYLES, COLORS)                                        \
    class Section : public JsonSerializableModel {                                            \
    public:                                                                                   \
        STYLES(DALVI_SECTION_STYLE_FIELD)                                                     \
        std::optional<Languages> languages;                                                   \
        COLORS(DALVI_SECTION_COLOR_FIELD)                                                     \
                                                                                              \
        static Section fromJson(const Json &json, const std::string &path = {});              \
        Json toJson() const override;                                                         \
        QString typeName() const override { return QStringLiteral(#Section); }                \
        static Section lightDefaults();                                                       \
        static Section darkDefaults();                                                        \
        static Section defaults(PresetDefaults which);                                        \
        /* The section overwritten key by key with the set colours; keys it lacks drop. */    \
        Section copyWithColorStyle(const std::optional<ColorStyles> &colorStyles) const;      \
        Section copyWithFontStyle(const std::optional<FontStyles> &fontStyles) const;         \
    };

#define DALVI_DECLARE_RESOLVED(Resolved, Section, STYLES, COLORS)                             \
    class Resolved : public Section {                                                         \
    public:                                                                                   \
        /* Every slot at its own default, an empty language table. */                        \
        Resolved();                                                                           \
        /* Each slot from the section when given, else from base; the section's languages. */ \
        static Resolved fromOptional(const Section &optional, const Resolved &base);          \
        QString typeName() const override { return QStringLiteral(#Resolved); }               \
        STYLES(DALVI_RESOLVED_STYLE_GETTER)                                                   \
        COLORS(DALVI_RESOLVED_COLOR_GETTER)                                                   \
        const Languages &languageTable() const { return *languages; }                         \
    };

DALVI_DECLARE_SECTION(DesignConfigBasicOptional, DALVI_BASIC_STYLES, DALVI_BASIC_COLORS)
DALVI_DECLARE_SECTION(DesignConfigClassicOptional, DALVI_CLASSIC_STYLES, DALVI_CLASSIC_COLORS)
DALVI_DECLARE_SECTION(DesignConfigModernOptional, DALVI_MODERN_STYLES, DALVI_MODERN_COLORS)
DALVI_DECLARE_RESOLVED(DesignConfigBasic, DesignConfigBasicOptional, DALVI_BASIC_STYLES, DALVI_BASIC_COLORS)
DALVI_DECLARE_RESOLVED(DesignConfigClassic, DesignConfigClassicOptional, DALVI_CLASSIC_STYLES, DALVI_CLASSIC_COLORS)
DALVI_DECLARE_RESOLVED(DesignConfigModern, DesignConfigModernOptional, DALVI_MODERN_STYLES, DALVI_MODERN_COLORS)

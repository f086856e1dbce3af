/*
 * Declares the small records that a design configuration nests, and the enumerations it uses.
 * Colour and text-style overrides are generated from slot tables, so their fields, reads and
 * writes stay in step; the other records list their fields by hand. Optional members keep "not
 * given" apart from a value, whereas plain members fall back to an empty string or 0. The theme
 * reaches the generic field reading through a codec specialisation at the end.
 */
#pragma once
// The nested records of a design configuration: the cross-preset colour and
// text-style overrides, maps, questionnaire, button bar, schedule and tap bar
// entries, and the two enumerations.
#include <QColor>
#include <QString>
#include <optional>

#include "branding/models/field_codec.h"
#include "branding/models/text_style.h"
#include "support/libs/json_serializable_model.h"

// Keys of the cross-preset colour override, in order. Only the keys the active preset also has take effect.
#define DALVI_COLOR_STYLE_SLOTS(X)                                                                          \
    X("plain_1", plain1) X("plain_2", plain2) X("basic_1", basic1) X("basic_2", basic2) X("basic_3", basic3) \
    X("dark_1", dark1) X("dark_2", dark2) X("general", general) X("secondary", secondary)                  \
    X("tertiary", tertiary) X("superdark", superdark) X("light", light) X("hint", hint) X("error", error)   \
    X("success", success) X("active_order_color", activeOrderColor) X("order_complite", orderComplite)     \
    X("order_error", orderError) X("bottombar_background", bottombarBackground)                           \
    X("bottombar_icon", bottombarIcon) X("flex_background", flexBackground)

// Keys of the cross-preset text-style override. They are matched by key against the slots of a
// preset section, so a key renamed here no longer reaches the slot it used to replace.
#define DALVI_FONT_STYLE_SLOTS(X)                                                                           \
    X("small", small) X("small_2", small2) X("medium", medium) X("name", name) X("basic", basic)           \
    X("big", big) X("title", title)

// The key is unused in the declaration; it matters only when the same table is expanded for
// reading and writing.
#define DALVI_RECORD_FIELD_COLOR(key, field) std::optional<QColor> field;
#define DALVI_RECORD_FIELD_STYLE(key, field) std::optional<TextStyle> field;

class ColorStyles : public JsonSerializableModel {
public:
    DALVI_COLOR_STYLE_SLOTS(DALVI_RECORD_FIELD_COLOR)
    static ColorStyles fromJson(const Json &json, const std::string &path = {});
    // Only the colours that are set.
    Json toJson() const override;
    QString typeName() const override { return QStringLiteral("ColorStyles"); }
};

// Each style is optional as a whole: a set one replaces the complete style of the matching section
// slot, and an unset one leaves that slot alone.
class FontStyles : public JsonSerializableModel {
public:
    DALVI_FONT_STYLE_SLOTS(DALVI_RECORD_FIELD_STYLE)
    static FontStyles fromJson(const Json &json, const std::string &path = {});
    Json toJson() const override;
    QString typeName() const override { return QStringLiteral("FontStyles"); }
};

class MapsConfig : public JsonSerializableModel {
public:
    // Plain strings: once read, a missing value can no longer be told from an empty one by type,
    // and toJson writes every key.
    QString mapService, homescreenMap, mapStyle, apiKey, yandexWebApiKey;
    static MapsConfig fromJson(const Json &json, const std::string &path = {});
    Json toJson() const override;
    QString typeName() const override { return QStringLiteral("MapsConfig"); }
};

class DesignConfigQuestionnaire : public JsonSerializableModel {
public:
    // Raw JSON values, which this record stores without giving them a meaning. An unset entry is
    // left out when writing.
    std::optional<Json> sex, email, lastName, birthDate, firstName;
    static DesignConfigQuestionnaire fromJson(const Json &json, const std::string &path = {});
    Json toJson() const override;
    QString typeName() const override { return QStringLiteral("DesignConfigQuestionnaire"); }
};

class ButtonBarSetting : public JsonSerializableModel {
public:
    QString link;
    // Kept as raw JSON, so code that uses the labels must check their form itself.
    std::optional<Json> labels;
    static ButtonBarSetting fromJson(const Json &json, const std::string &path = {});
    Json toJson() const override;
    QString typeName() const override { return QStringLiteral("ButtonBarSetting"); }
};

class TimeInterval : public JsonSerializableModel {
public:
    QString from, to;
    static TimeInterval fromJson(const Json &json, const std::string &path = {});
    Json toJson() const override;
    QString typeName() const override { return QStringLiteral("TimeInterval"); }
};

class TapBarSetting : public JsonSerializableModel {
public:
    QString deeplink, icon, iconActive;
    // Stays 0 when the entry has no order, so several entries may share the same value.
    int order = 0;
    static TapBarSetting fromJson(const Json &json, const std::string &path = {});
    Json toJson() const override;
    QString typeName() const override { return QStringLiteral("TapBarSetting"); }
};

// The order of the values carries no meaning in JSON, where the theme is stored by name.
enum class ColorTheme { light, dark };
QString toString(ColorTheme theme);       // "ColorTheme.light"
QString colorThemeName(ColorTheme theme); // "light"
// "light" or "dark"; anything else is no theme, never an error.
std::optional<ColorTheme> colorThemeFromJson(const Json &value);

// No codec is declared for this one: the configuration keeps the shape as text and derives the
// value on request.
enum class ProductImageShape { rectangle, square };
QString toString(ProductImageShape shape); // "ProductImageShape.rectangle"

// Lets the theme be read and written like any other field. The path is unnamed because no error is
// raised: an unknown theme yields none, and the reading goes on. The specialisation must be
// visible before code that instantiates the codec for ColorTheme.
template <> struct FieldCodec<ColorTheme> {
    static std::optional<ColorTheme> read(const Json &v, const std::string &) { return colorThemeFromJson(v); }
    static Json write(ColorTheme t) { return colorThemeName(t).toStdString(); }
};

/*
 * Converts the nested branding records to and from JSON. Each fromJson demands an object first,
 * then fills a fresh record key by key, passing the path along with the key. Writing takes two
 * forms: optional fields are added to an object one at a time when set, while plain strings and
 * numbers are written whatever they hold. The enumeration helpers at the end give the names used
 * in JSON and in text output.
 */
#include "branding/models/design_config_records.h"

using namespace fieldjson;

// These macros depend on local names where they are expanded: json, path and r for reading, j for
// writing. Renaming one of them in a fromJson or toJson breaks the expansion.
#define DALVI_RECORD_READ(key, field) read(json, key, path, r.field);
#define DALVI_RECORD_WRITE(key, field) write(j, key, field);

ColorStyles ColorStyles::fromJson(const Json &json, const std::string &path)
{
    jsondecode::requireObject(json, path);
    ColorStyles r;
    DALVI_COLOR_STYLE_SLOTS(DALVI_RECORD_READ)
    return r;
}

Json ColorStyles::toJson() const
{
    Json j = Json::object();
    DALVI_COLOR_STYLE_SLOTS(DALVI_RECORD_WRITE)
    return j;
}

FontStyles FontStyles::fromJson(const Json &json, const std::string &path)
{
    jsondecode::requireObject(json, path);
    FontStyles r;
    DALVI_FONT_STYLE_SLOTS(DALVI_RECORD_READ)
    return r;
}

Json FontStyles::toJson() const
{
    Json j = Json::object();
    DALVI_FONT_STYLE_SLOTS(DALVI_RECORD_WRITE)
    return j;
}

MapsConfig MapsConfig::fromJson(const Json &json, const std::string &path)
{
    jsondecode::requireObject(json, path);
    MapsConfig r;
    r.mapService = text(json, "map_service", path);
    r.homescreenMap = text(json, "homescreen_map", path);
    r.mapStyle = text(json, "map_style", path);
    r.apiKey = text(json, "api_key", path);
    r.yandexWebApiKey = text(json, "yandex_web_api_key", path);
    return r;
}

Json MapsConfig::toJson() const
{
    // Plain strings cannot be unset, so all five keys are written. A default record gives five
    // empty strings, not an empty object.
    return Json{{"map_service", mapService.toStdString()},
                {"homescreen_map", homescreenMap.toStdString()},
                {"map_style", mapStyle.toStdString()},
                {"api_key", apiKey.toStdString()},
                {"yandex_web_api_key", yandexWebApiKey.toStdString()}};
}

DesignConfigQuestionnaire DesignConfigQuestionnaire::fromJson(const Json &json, const std::string &path)
{
    jsondecode::requireObject(json, path);
    DesignConfigQuestionnaire r;
    read(json, "sex", path, r.sex);
    read(json, "email", path, r.email);
    read(json, "last_name", path, r.lastName);
    read(json, "birth_date", path, r.birthDate);
    read(json, "first_name", path, r.firstName);
    return r;
}

Json DesignConfigQuestionnaire::toJson() const
{
    Json j = Json::object();
    write(j, "sex", sex);
    write(j, "email", email);
    write(j, "last_name", lastName);
    write(j, "birth_date", birthDate);
    write(j, "first_name", firstName);
    return j;
}

ButtonBarSetting ButtonBarSetting::fromJson(const Json &json, const std::string &path)
{
    jsondecode::requireObject(json, path);
    ButtonBarSetting r;
    r.link = text(json, "link", path);
    read(json, "labels", path, r.labels);
    return r;
}

Json ButtonBarSetting::toJson() const
{
    // The link is written even when empty; labels join it only when set.
    Json j{{"link", link.toStdString()}};
    write(j, "labels", labels);
    return j;
}

TimeInterval TimeInterval::fromJson(const Json &json, const std::string &path)
{
    jsondecode::requireObject(json, path);
    TimeInterval r;
    r.from = text(json, "from", path);
    r.to = text(json, "to", path);
    return r;
}

Json TimeInterval::toJson() const { return Json{{"from", from.toStdString()}, {"to", to.toStdString()}}; }

TapBarSetting TapBarSetting::fromJson(const Json &json, const std::string &path)
{
    jsondecode::requireObject(json, path);
    TapBarSetting r;
    r.deeplink = text(json, "deeplink", path);
    r.icon = text(json, "icon", path);
    r.iconActive = text(json, "icon_active", path);
    // A missing key and a JSON null both leave order at its initial 0. The test against end() must
    // come first, because the end iterator cannot be dereferenced.
    auto order = json.find("order");
    if (order != json.end() && !order->is_null())
        r.order = int(jsondecode::asInteger(*order, jsondecode::join(path, "order")));
    return r;
}

Json TapBarSetting::toJson() const
{
    // order has no unset state, so an entry read without one is written with 0.
    return Json{{"deeplink", deeplink.toStdString()},
                {"icon", icon.toStdString()},
                {"icon_active", iconActive.toStdString()},
                {"order", order}};
}

// The theme codec writes this name and reads it back through colorThemeFromJson, so the spellings
// must agree. A third theme would be named "dark" here until it gets its own branch.
QString colorThemeName(ColorTheme theme) { return theme == ColorTheme::light ? QStringLiteral("light") : QStringLiteral("dark"); }

QString toString(ColorTheme theme) { return QStringLiteral("ColorTheme.") + colorThemeName(theme); }

std::optional<ColorTheme> colorThemeFromJson(const Json &value)
{
    // Comparing a Json value with text is simply false for another type, so a number, null or
    // object falls through without an exception. The match is exact: "Light" gives no theme.
    if (value == "light")
        return ColorTheme::light;
    if (value == "dark")
        return ColorTheme::dark;
    return std::nullopt;
}

QString toString(ProductImageShape shape)
{
    return shape == ProductImageShape::rectangle ? QStringLiteral("ProductImageShape.rectangle")
                                                 : QStringLiteral("ProductImageShape.square");
}

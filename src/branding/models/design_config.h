/*
 * Holds the branding record as optional fields generated from one table, which also drives the
 * reads and writes in the source; a row added there is declared, read and written together.
 * Control runs from fromJson, which fills a record with nothing set, to the accessors, which
 * interpret a few raw values with a fallback, and to toJson, which returns to the same keys. The
 * sections are held by shared pointers to const, so copies of a configuration share them and
 * cannot alter each other's section through these fields. copyWith swaps sections on a copy and
 * leaves the source as it was.
 */
#pragma once
// The branding record: preset, colour theme, the three preset sections, the
// cross-preset overrides and the brand's images, colours and switches. Keys
// the display never reads are carried, so a configuration passes through
// without loss. Every field is optional; the JSON form writes only the set ones.
#include <QColor>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "branding/models/design_config_records.h"
#include "branding/models/design_config_sections.h"
#include "support/libs/json_serializable_model.h"

using BasicSectionPtr = std::shared_ptr<const DesignConfigBasicOptional>;
using ClassicSectionPtr = std::shared_ptr<const DesignConfigClassicOptional>;
using ModernSectionPtr = std::shared_ptr<const DesignConfigModernOptional>;

// Field type, JSON key, field; in the order the fields are declared and written.
// Json holds switch-like values exactly as they came.
#define DALVI_DESIGN_CONFIG_FIELDS(X)                                                        \
    X(QString, "active_order", activeOrder)                                                  \
    X(QString, "alarm_efood", alarmEfood)                                                    \
    X(QString, "android_notification_icon", androidNotificationIcon)                         \
    X(QString, "app_metrica_app_id", appMetricaAppId)                                        \
    X(QString, "app_metrica_key", appMetricaKey)                                             \
    X(Json, "apple_tracking", appleTracking)                                                 \
    X(QString, "avatar_placeholder_female", avatarPlaceholderFemale)                         \
    X(QString, "avatar_placeholder_male", avatarPlaceholderMale)                             \
    X(QString, "avatar_placeholder_neutral", avatarPlaceholderNeutral)                       \
    X(QString, "background_dish", backgroundDish)                                            \
    X(QString, "background_image", backgroundImage)                                          \
    X(QColor, "banner_label_text_color", bannerLabelTextColor)                               \
    X(QString, "brand_cover_placeholder", brandCoverPlaceholder)                             \
    X(std::vector<ButtonBarSetting>, "button_bar_settings", buttonBarSettings)               \
    X(double, "button_border_radius", buttonBorderRadius)                                    \
    X(QColor, "button_primary_text_color", buttonPrimaryTextColor)                           \
    X(QColor, "button_secondary_text_color", buttonSecondaryTextColor)                       \
    X(Json, "caps", caps)                                                                    \
    X(Json, "catalog_cart_button_enabled", catalogCartButtonEnabled)                         \
    X(OrderedMap<TimeInterval>, "category_schedule", categorySchedule)                       \
    X(QString, "click_house_user_name", clickHouseUserName)                                  \
    X(QString, "click_house_password", clickHousePassword)                                   \
    X(QString, "code_type", codeType)                                                        \
    X(Json, "collapse_modifier_list", collapseModifierList)                                  \
    X(ColorStyles, "color_styles", colorStyles)                                              \
    X(ColorTheme, "color_theme", colorTheme)                                                 \
    X(Json, "confirmation_loyalty_status", confirmationLoyaltyStatus)                        \
    X(BasicSectionPtr, "design_config_basic", designConfigBasic)                             \
    X(ClassicSectionPtr, "design_config_classic", designConfigClassic)                       \
    X(ModernSectionPtr, "design_config_modern", designConfigModern)                          \
    X(QString, "dish_placeholder", dishPlaceholder)                                          \
    X(QString, "display_mode", displayMode)                                                  \
    X(Json, "email_visibility", emailVisibility)                                             \
    X(QString, "favorite_icon_active", favoriteIconActive)                                   \
    X(QString, "favorite_icon_disable", favoriteIconDisable)                                 \
    X(FontStyles, "font_styles", fontStyles)                                                 \
    X(QString, "header_logo", headerLogo)                                                    \
    X(QColor, "heart_icon_color", heartIconColor)                                            \
    X(Json, "hide_add_button_in_product_card", hideAddButtonInProductCard)                   \
    X(QString, "homescreen_map", homescreenMap)                                              \
    X(QString, "ipad_ios", ipadIos)                                                          \
    X(QString, "itc_team_id", itcTeamId)                                                     \
    X(QColor, "level_1", level1)                                                             \
    X(QColor, "level_2", level2)                                                             \
    X(QColor, "level_3", level3)                                                             \
    X(QColor, "level_4", level4)                                                             \
    X(QString, "loyalty_system", loyaltySystem)                                              \
    X(Json, "nearest_time", nearestTime)                                                     \
    X(QString, "map_style", mapStyle)                                                        \
    X(MapsConfig, "maps", maps)                                                              \
    X(Json, "menu_price_product_only", menuPriceProductOnly)                                 \
    X(QString, "multibrand_start_screen", multibrandStartScreen)                             \
    X(Json, "mychoice", mychoice)                                                            \
    X(OrderedMap<std::vector<QString>>, "onboarding", onboarding)                            \
    X(QString, "preloader_file", preloaderFile)                                              \
    X(QColor, "preloader_tone", preloaderTone)                                               \
    X(QString, "preset", preset)                                                             \
    X(QString, "product_card_borders", productCardBorders)                                   \
    X(QString, "product_image_shape", productImageShape)                                     \
    X(QColor, "product_list_price_text_color", productListPriceTextColor)                    \
    X(QString, "promotion_banner_placeholder", promotionBannerPlaceholder)                   \
    X(DesignConfigQuestionnaire, "questionnaire", questionnaire)                             \
    X(Json, "restaurant_for_delivery_show", restaurantForDeliveryShow)                       \
    X(double, "rounded_card", roundedCard)                                                   \
    X(double, "rounded_card_margin", roundedCardMargin)                                      \
    X(std::vector<QString>, "service_products", serviceProducts)                             \
    X(QString, "spent_points_type", spentPointsType)                                         \
    X(QString, "spices_dish_image", spicesDishImage)                                         \
    X(QString, "splash_screen_background", splashScreenBackground)                           \
    X(QString, "splash_screen_background_video", splashScreenBackgroundVideo)                \
    X(QString, "splash_screen_logo", splashScreenLogo)                                       \
    X(Json, "splash_screen_preloader", splashScreenPreloader)                                \
    X(QString, "splash_screen_surface_color", splashScreenSurfaceColor)                      \
    X(QString, "stamps_done_icon", stampsDoneIcon)                                           \
    X(QString, "stop-list", stopList)                                                        \
    X(std::vector<TapBarSetting>, "tapbar_settings", tapbarSettings)                         \
    X(QColor, "tab_active_text_color", tabActiveTextColor)                                   \
    X(QColor, "tab_bar_icon_active_color", tabBarIconActiveColor)                            \
    X(QString, "team_id", teamId)                                                            \
    X(QString, "time_changing_control", timeChangingControl)

// Turns a table row into an optional member and ignores the key: the "rounded_card" row becomes
// std::optional<double> roundedCard. Key and field are separate arguments because a key need not
// be a valid C++ name, as "stop-list" with field stopList shows. A type with a comma between its
// angle brackets would be split into two macro arguments, so such a type needs an alias before it
// can stand in the table.
#define DALVI_DESIGN_CONFIG_FIELD(type, key, field) std::optional<type> field;

// A plain value with public fields and no checks between them. The preset may say "modern" while
// designConfigModern is unset, and a section may be present for a preset that is not chosen, so
// test the section itself before following its pointer. The top-level homescreenMap and mapStyle
// are likewise independent of the fields of the same names inside maps: each pair is read from its
// own place, and neither value is copied to the other.
class DesignConfig : public JsonSerializableModel {
public:
    // Unset differs from empty or zero: a buttonBorderRadius of 0 is a given radius and is written
    // back, while an unset one leaves its key out. Test a field, or use value_or, before taking
    // its value, because dereferencing an unset optional is undefined behaviour. Moving a row
    // changes the order of declaration, reading and writing alike, and so also which of two wrong
    // keys is met first.
    DALVI_DESIGN_CONFIG_FIELDS(DALVI_DESIGN_CONFIG_FIELD)

    // Key by key; the first type or format error fails the whole reading.
    static DesignConfig fromJson(const Json &json, const std::string &path = {});
    // Starts from an empty object and follows the table, so a configuration with only the preset
    // set to "basic" gives an object with that single key. A key outside the table is not stored
    // by fromJson and so cannot come back here; to carry a new key through, add a row for it.
    Json toJson() const override;
    QString typeName() const override { return QStringLiteral("DesignConfig"); }

    // An unset optional compares unequal to any text, so these three tests need no check of their
    // own. At most one of them is true, and all three are false when the preset is unset or
    // spelled differently, such as "Basic", since the comparison is case-sensitive. Callers that
    // branch on them need a path for that last case.
    bool isBasic() const { return preset == QStringLiteral("basic"); }
    bool isClassic() const { return preset == QStringLiteral("classic"); }
    bool isModern() const { return preset == QStringLiteral("modern"); }
    // "caps" read leniently; missing or unrecognisable counts as true.
    bool isDefaultUpperCase() const;
    // Only the exact text "rectangle" gives a rectangle; an unset field, "square" and "Rectangle"
    // all give a square. The reading never fails, and the stored text is not changed, so toJson
    // still writes the value that came in rather than the shape chosen here.
    ProductImageShape getProductImageShape() const;

    // A section left out (none) keeps the source's; a given one replaces it.
    DesignConfig copyWith(std::optional<BasicSectionPtr> designConfigBasic = std::nullopt,
                          std::optional<ClassicSectionPtr> designConfigClassic = std::nullopt,
                          std::optional<ModernSectionPtr> designConfigModern = std::nullopt) const;
};

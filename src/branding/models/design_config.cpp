/*
 * Fills and writes the configuration through the field table, so both directions cover the same
 * keys in the same order. The accessors turn raw values into usable ones only when asked and leave
 * the stored fields as they came.
 */
#include "branding/models/design_config.h"

#include "support/tools/tools_mapper.h"

DesignConfig DesignConfig::fromJson(const Json &json, const std::string &path)
{
    jsondecode::requireObject(json, path);
    DesignConfig c;
#define DALVI_READ(type, key, field) fieldjson::read(json, key, path, c.field);
    DALVI_DESIGN_CONFIG_FIELDS(DALVI_READ)
#undef DALVI_READ
    return c;
}

Json DesignConfig::toJson() const
{
    Json j = Json::object();
#define DALVI_WRITE(type, key, field) fieldjson::write(j, key, field);
    DALVI_DESIGN_CONFIG_FIELDS(DALVI_WRITE)
#undef DALVI_WRITE
    return j;
}

bool DesignConfig::isDefaultUpperCase() const
{
    if (!caps)
        return true;
    return asBool(*caps).value_or(true);
}

ProductImageShape DesignConfig::getProductImageShape() const
{
    return productImageShape == QStringLiteral("rectangle") ? ProductImageShape::rectangle : ProductImageShape::square;
}

DesignConfig DesignConfig::copyWith(std::optional<BasicSectionPtr> basic, std::optional<ClassicSectionPtr> classic,
                                    std::optional<ModernSectionPtr> modern) const
{
    DesignConfig c = *this;
    // The argument has three states: none keeps the section, a pointer replaces it, and a null
    // pointer clears the field. A set field therefore never receives a null pointer from here.
    if (basic)
        c.designConfigBasic = *basic ? std::optional(*basic) : std::nullopt;
    if (classic)
        c.designConfigClassic = *classic ? std::optional(*classic) : std::nullopt;
    if (modern)
        c.designConfigModern = *modern ? std::optional(*modern) : std::nullopt;
    return c;
}

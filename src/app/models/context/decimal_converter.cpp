/*
 * Turns a JSON value into a Decimal by its JSON type. The keyed overload looks the member up first
 * and passes it on with the path extended by the key, so a failure names the exact place.
 */
#include "app/models/context/decimal_converter.h"

#include <cmath>

Decimal DecimalConverter::fromJson(const Json &value, const JsonPath &path)
{
    switch (value.type()) {
    case Json::value_t::null:
        return Decimal();
    case Json::value_t::number_integer:
        return Decimal(value.get<long long>());
    case Json::value_t::number_unsigned:
        // Goes through BigInt because an unsigned value above 9223372036854775807 would not fit
        // the long long used for signed integers.
        return Decimal(Decimal::BigInt(value.get<unsigned long long>()), 0);
    case Json::value_t::number_float: {
        const double d = value.get<double>();
        if (!std::isfinite(d)) // the parser turns 1e400 into infinity
            path.fail("number out of range");
        return Decimal::fromDouble(d);
    }
    case Json::value_t::string: {
        const std::string &text = value.get_ref<const std::string &>();
        if (auto d = Decimal::tryParse(text))
            return std::move(*d);
        path.fail("`" + text + "` is not a decimal number");
    }
    default:
        path.fail(std::string("expected a number or a decimal text, got ") + value.type_name());
    }
}

Decimal DecimalConverter::fromJson(const Json &obj, const char *key, const JsonPath &path)
{
    auto it = obj.find(key);
    if (it == obj.end())
        return Decimal();
    return fromJson(*it, path.key(key));
}

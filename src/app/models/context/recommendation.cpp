#include "app/models/context/recommendation.h"

#include "app/models/context/decimal_converter.h"

using namespace jsondecode;

Recommendation Recommendation::fromJson(const Json &json, const JsonPath &path)
{
    requireObject(json, path);
    Recommendation r;
    r.name = textOr(json, "name", path);
    r.tags = textList(json, "tags", path);
    r.imageUrl = textOr(json, "imageUrl", path);
    r.price = DecimalConverter::fromJson(json, "price", path);
    r.weight = DecimalConverter::fromJson(json, "weight", path);
    r.weightType = textOr(json, "weightType", path);
    return r;
}

Json Recommendation::toJson() const
{
    Json j = Json::object();
    j["name"] = name.toStdString();
    j["tags"] = textListToJson(tags);
    j["imageUrl"] = imageUrl.toStdString();
    j["price"] = DecimalConverter::toJson(price);
    j["weight"] = DecimalConverter::toJson(weight);
    j["weightType"] = weightType.toStdString();
    return j;
}

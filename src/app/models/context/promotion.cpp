#include "app/models/context/promotion.h"

using namespace jsondecode;

Promotion Promotion::fromJson(const Json &json, const JsonPath &path)
{
    requireObject(json, path);
    Promotion p;
    p.name = textOr(json, "name", path);
    p.tags = textList(json, "tags", path);
    p.imageUrl = textOr(json, "imageUrl", path);
    return p;
}

Json Promotion::toJson() const
{
    Json j = Json::object();
    j["name"] = name.toStdString();
    j["tags"] = textListToJson(tags);
    j["imageUrl"] = imageUrl.toStdString();
    return j;
}

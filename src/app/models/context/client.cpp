#include "app/models/context/client.h"

using namespace jsondecode;

Client Client::fromJson(const Json &json, const JsonPath &path)
{
    requireObject(json, path);
    Client c;
    c.name = textOr(json, "name", path);
    c.surname = textOr(json, "surname", path);
    c.phoneNumber = textOr(json, "phoneNumber", path);
    c.cardNumber = textOr(json, "cardNumber", path);
    c.imageUrl = textOr(json, "imageUrl", path);
    return c;
}

Json Client::toJson() const
{
    Json j = Json::object();
    j["name"] = name.toStdString();
    j["surname"] = surname.toStdString();
    j["phoneNumber"] = phoneNumber.toStdString();
    j["cardNumber"] = cardNumber.toStdString();
    j["imageUrl"] = imageUrl.toStdString();
    return j;
}

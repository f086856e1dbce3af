#include "app/models/context/app_context.h"

#include "support/libs/json_parse.h"

using namespace jsondecode;

AppContext AppContext::fromJson(const Json &json, const JsonPath &path)
{
    requireObject(json, path);
    AppContext c;
    c.terminalId = textNullable(json, "terminalId", path);
    c.greetingText = textNullable(json, "greetingText", path);
    c.greetingLogoImage = textNullable(json, "greetingLogoImage", path);
    c.roundingRule = roundingRuleFromJson(json, "roundingRule", path);
    c.greetingPromoImages = textList(json, "greetingPromoImages", path);
    c.currentIikoScreen = textNullable(json, "currentIikoScreen", path);
    c.orderOpened = boolNullable(json, "orderOpened", path);
    if (const Json *v = find(json, "order"))
        c.order = Order::fromJson(*v, path.key("order"));
    return c;
}

AppContext AppContext::fromJsonText(std::string_view text)
{
    Json json;
    try {
        json = parseJson(text);
    } catch (const Json::exception &e) {
        throw JsonDecodeError("", std::string("malformed JSON: ") + e.what());
    }
    return fromJson(json);
}

Json AppContext::toJson() const
{
    Json j = Json::object();
    if (terminalId)
        j["terminalId"] = terminalId->toStdString();
    if (greetingText)
        j["greetingText"] = greetingText->toStdString();
    if (greetingLogoImage)
        j["greetingLogoImage"] = greetingLogoImage->toStdString();
    j["roundingRule"] = roundingRuleName(roundingRule).toStdString();
    j["greetingPromoImages"] = textListToJson(greetingPromoImages);
    if (currentIikoScreen)
        j["currentIikoScreen"] = currentIikoScreen->toStdString();
    if (orderOpened)
        j["orderOpened"] = *orderOpened;
    if (order)
        j["order"] = order->toJson();
    return j;
}

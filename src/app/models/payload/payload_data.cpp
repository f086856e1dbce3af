#include "app/models/payload/payload_data.h"

#include "support/libs/json_decode.h"

using namespace jsondecode;

IikoTerminal IikoTerminal::fromJson(const Json &json, const std::string &path)
{
    requireObject(json, path);
    IikoTerminal r;
    r.id = requireString(json, "id", path);
    r.name = requireString(json, "name", path);
    return r;
}

Json IikoTerminal::toJson() const { return Json{{"id", id.toStdString()}, {"name", name.toStdString()}}; }

IikoTerminalGroup IikoTerminalGroup::fromJson(const Json &json, const std::string &path)
{
    requireObject(json, path);
    IikoTerminalGroup r;
    r.id = requireString(json, "id", path);
    r.name = requireString(json, "name", path);
    return r;
}

Json IikoTerminalGroup::toJson() const { return Json{{"id", id.toStdString()}, {"name", name.toStdString()}}; }

IikoRestaurant IikoRestaurant::fromJson(const Json &json, const std::string &path)
{
    requireObject(json, path);
    IikoRestaurant r;
    r.name = requireString(json, "name", path);
    r.companyName = requireString(json, "company_name", path);
    r.address = requireString(json, "address", path);
    return r;
}

Json IikoRestaurant::toJson() const
{
    return Json{{"name", name.toStdString()}, {"company_name", companyName.toStdString()}, {"address", address.toStdString()}};
}

Connection Connection::fromJson(const Json &json, const std::string &path)
{
    requireObject(json, path);
    Connection r;
    r.terminalId = requireString(json, "terminal_id", path);
    r.componentName = requireString(json, "component_name", path);
    return r;
}

Json Connection::toJson() const
{
    return Json{{"terminal_id", terminalId.toStdString()}, {"component_name", componentName.toStdString()}};
}

TerminalInfo TerminalInfo::fromJson(const Json &json, const std::string &path)
{
    requireObject(json, path);
    TerminalInfo r;
    r.terminal = IikoTerminal::fromJson(require(json, "terminal", path), join(path, "terminal"));
    r.terminalGroup = IikoTerminalGroup::fromJson(require(json, "terminal_group", path), join(path, "terminal_group"));
    r.restaurant = IikoRestaurant::fromJson(require(json, "restaurant", path), join(path, "restaurant"));
    return r;
}

Json TerminalInfo::toJson() const
{
    return Json{{"terminal", terminal.toJson()}, {"terminal_group", terminalGroup.toJson()}, {"restaurant", restaurant.toJson()}};
}

PayloadData PayloadData::fromJson(const Json &json, const std::string &path)
{
    requireObject(json, path);
    PayloadData r;
    r.connection = Connection::fromJson(require(json, "connection", path), join(path, "connection"));
    r.terminalInfo = TerminalInfo::fromJson(require(json, "terminal_info", path), join(path, "terminal_info"));
    return r;
}

Json PayloadData::toJson() const { return Json{{"connection", connection.toJson()}, {"terminal_info", terminalInfo.toJson()}}; }

RootPayload RootPayload::fromJson(const Json &json, const std::string &path)
{
    requireObject(json, path);
    RootPayload r;
    r.secondsLeft = requireInteger(json, "seconds_left", path);
    r.payload = PayloadData::fromJson(require(json, "payload", path), join(path, "payload"));
    return r;
}

Json RootPayload::toJson() const { return Json{{"seconds_left", secondsLeft}, {"payload", payload.toJson()}}; }

#include "app/models/connect/connect_response.h"

#include "support/libs/json_decode.h"

using namespace jsondecode;

namespace {
const Json &requireArray(const Json &obj, const char *key, const std::string &path)
{
    const Json &v = require(obj, key, path);
    if (!v.is_array())
        throw JsonDecodeError(join(path, key), std::string("expected a list, got ") + typeOf(v));
    return v;
}

std::optional<long long> optionalInteger(const Json &obj, const char *key, const std::string &path)
{
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null())
        return std::nullopt;
    return asInteger(*it, join(path, key));
}
} // namespace

RabbitMQConfig RabbitMQConfig::fromJson(const Json &json, const std::string &path)
{
    requireObject(json, path);
    RabbitMQConfig r;
    r.user = requireString(json, "user", path);
    r.password = requireString(json, "password", path);
    r.vhost = requireString(json, "vhost", path);
    r.host = requireString(json, "host", path);
    r.port = requireString(json, "port", path);
    return r;
}

Json RabbitMQConfig::toJson() const
{
    return Json{{"user", toStd(user)}, {"password", toStd(password)}, {"vhost", toStd(vhost)},
                {"host", toStd(host)}, {"port", toStd(port)}};
}

TerminalConfigData TerminalConfigData::fromJson(const Json &json, const std::string &path)
{
    requireObject(json, path);
    TerminalConfigData r;
    r.sessionTimeoutMinutes = optionalInteger(json, "session_timeout_minutes", path);
    r.settingsPin = optionalString(json, "settings_pin", path);
    return r;
}

Json TerminalConfigData::toJson() const
{
    Json j = Json::object();
    if (sessionTimeoutMinutes)
        j["session_timeout_minutes"] = *sessionTimeoutMinutes;
    if (settingsPin)
        j["settings_pin"] = toStd(*settingsPin);
    return j;
}

TerminalConfig TerminalConfig::fromJson(const Json &json, const std::string &path)
{
    requireObject(json, path);
    TerminalConfig r;
    auto it = json.find("data");
    if (it != json.end() && !it->is_null())
        r.data = TerminalConfigData::fromJson(*it, join(path, "data"));
    return r;
}

Json TerminalConfig::toJson() const
{
    Json j = Json::object();
    if (data)
        j["data"] = data->toJson();
    return j;
}

ConnectResponse ConnectResponse::fromJson(const Json &json, const std::string &path)
{
    requireObject(json, path);
    ConnectResponse r;
    r.id = requireString(json, "id", path);
    r.number = requireInteger(json, "number", path);
    r.rabbitMqConfig = RabbitMQConfig::fromJson(require(json, "rabbit_mq_config", path), join(path, "rabbit_mq_config"));
    r.config = TerminalConfig::fromJson(require(json, "config", path), join(path, "config"));
    r.attributes = requireArray(json, "attributes", path);
    r.tasks = requireArray(json, "tasks", path);
    return r;
}

Json ConnectResponse::toJson() const
{
    return Json{{"id", toStd(id)},         {"number", number},          {"rabbit_mq_config", rabbitMqConfig.toJson()},
                {"config", config.toJson()}, {"attributes", attributes}, {"tasks", tasks}};
}

Attribute Attribute::fromJson(const Json &json, const std::string &path)
{
    requireObject(json, path);
    return Attribute(requireString(json, "key", path), requireString(json, "value", path));
}

Json Attribute::toJson() const { return Json{{"key", toStd(key)}, {"value", toStd(value)}}; }

ConnectData ConnectData::fromJson(const Json &json, const std::string &path)
{
    requireObject(json, path);
    ConnectData r;
    const Json &list = requireArray(json, "attributes", path);
    for (size_t i = 0; i < list.size(); ++i)
        r.attributes.push_back(Attribute::fromJson(list[i], index(join(path, "attributes"), i)));
    return r;
}

Json ConnectData::toJson() const
{
    Json list = Json::array();
    for (const Attribute &a : attributes)
        list.push_back(a.toJson());
    return Json{{"attributes", list}};
}

#include "app/models/rabbit/rabbit_message.h"

#include "support/libs/json_decode.h"
#include "support/utils/date_time_text.h"

using namespace jsondecode;

namespace {

QString textOrEmpty(const Json &obj, const char *key, const std::string &path)
{
    return optionalString(obj, key, path).value_or(QString());
}

} // namespace

CreateTaskData CreateTaskData::fromJson(const Json &json, const std::string &path)
{
    requireObject(json, path);
    CreateTaskData r;
    r.id = textOrEmpty(json, "id", path);
    r.terminalId = textOrEmpty(json, "terminal_id", path);
    r.componentKey = textOrEmpty(json, "component_key", path);
    auto expiration = json.find("relative_expiration");
    if (expiration != json.end() && !expiration->is_null())
        r.relativeExpiration = asInteger(*expiration, join(path, "relative_expiration"));
    r.method = textOrEmpty(json, "method", path);
    const std::string payloadPath = join(path, "payload");
    r.payload = AppContext::fromJson(require(json, "payload", path), JsonPath(payloadPath));
    if (auto created = optionalString(json, "created_at", path)) {
        r.createdAt = parseIsoDateTime(*created);
        if (!r.createdAt)
            throw JsonDecodeError(join(path, "created_at"), "not an ISO 8601 date-time: " + created->toStdString());
    }
    return r;
}

Json CreateTaskData::toJson() const
{
    Json j{{"id", toStd(id)},
           {"terminal_id", toStd(terminalId)},
           {"component_key", toStd(componentKey)},
           {"relative_expiration", relativeExpiration},
           {"method", toStd(method)},
           {"payload", payload.toJson()}};
    if (createdAt)
        j["created_at"] = toStd(isoDateTimeText(*createdAt));
    return j;
}

UpdateConfigData UpdateConfigData::fromJson(const Json &json, const std::string &path)
{
    requireObject(json, path);
    UpdateConfigData r;
    r.terminalId = requireString(json, "terminal_id", path);
    r.key = requireString(json, "key", path);
    r.data = TerminalConfigData::fromJson(require(json, "data", path), join(path, "data"));
    return r;
}

Json UpdateConfigData::toJson() const
{
    return Json{{"terminal_id", toStd(terminalId)}, {"key", toStd(key)}, {"data", data.toJson()}};
}

bool RabbitMessage::isDvUpdateContext() const
{
    const auto *task = std::get_if<CreateTaskData>(&data);
    return task && task->method == CreateTaskData::methodUpdateContext;
}

QString RabbitMessage::terminalId() const
{
    if (const auto *task = std::get_if<CreateTaskData>(&data))
        return task->terminalId;
    if (const auto *config = std::get_if<UpdateConfigData>(&data))
        return config->terminalId;
    return QString();
}

QString RabbitMessage::componentKey() const
{
    if (const auto *task = std::get_if<CreateTaskData>(&data))
        return task->componentKey;
    if (const auto *config = std::get_if<UpdateConfigData>(&data))
        return config->key;
    return QString();
}

RabbitMessage RabbitMessage::fromJson(const Json &json)
{
    requireObject(json, "");
    RabbitMessage r;
    r.method = requireString(json, "method", "");
    const Json &data = require(json, "data", "");
    requireObject(data, "data");
    if (r.method == methodUpdateConfig)
        r.data = UpdateConfigData::fromJson(data, "data");
    else if (r.method == methodCreateTask)
        r.data = CreateTaskData::fromJson(data, "data");
    else
        r.data = data;
    return r;
}

Json RabbitMessage::toJson() const
{
    Json j{{"method", toStd(method)}};
    std::visit(
        [&j](const auto &d) {
            if constexpr (std::is_same_v<std::decay_t<decltype(d)>, Json>)
                j["data"] = d;
            else
                j["data"] = d.toJson();
        },
        data);
    return j;
}

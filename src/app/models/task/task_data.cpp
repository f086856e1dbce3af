#include "app/models/task/task_data.h"

#include "support/libs/json_decode.h"

using namespace jsondecode;

TaskPayload TaskPayload::fromJson(const Json &json, const std::string &path)
{
    requireObject(json, path);
    TaskPayload r;
    r.terminalId = requireString(json, "terminal_id", path);
    r.deviceName = requireString(json, "device_name", path);
    r.componentKey = requireString(json, "component_key", path);
    return r;
}

Json TaskPayload::toJson() const
{
    return Json{{"terminal_id", toStd(terminalId)}, {"device_name", toStd(deviceName)}, {"component_key", toStd(componentKey)}};
}

TaskData TaskData::fromJson(const Json &json, const std::string &path)
{
    requireObject(json, path);
    TaskData r;
    r.method = requireString(json, "method", path);
    r.relativeExpiration = requireInteger(json, "relative_expiration", path);
    r.payload = TaskPayload::fromJson(require(json, "payload", path), join(path, "payload"));
    return r;
}

Json TaskData::toJson() const
{
    return Json{{"method", toStd(method)}, {"relative_expiration", relativeExpiration}, {"payload", payload.toJson()}};
}

TaskResponse TaskResponse::fromJson(const Json &json, const std::string &path)
{
    requireObject(json, path);
    TaskResponse r;
    r.id = requireString(json, "id", path);
    r.terminalId = requireString(json, "terminal_id", path);
    r.componentKey = requireString(json, "component_key", path);
    r.relativeExpiration = requireInteger(json, "relative_expiration", path);
    r.method = requireString(json, "method", path);
    if (auto it = json.find("payload"); it != json.end() && !it->is_null()) {
        if (!it->is_object())
            throw JsonDecodeError(join(path, "payload"), std::string("expected an object, got ") + typeOf(*it));
        r.payload = *it;
    }
    r.status = requireInteger(json, "status", path);
    if (auto it = json.find("result"); it != json.end())
        r.result = *it;
    r.updatedAt = requireString(json, "updated_at", path);
    r.createdAt = requireString(json, "created_at", path);
    return r;
}

Json TaskResponse::toJson() const
{
    Json j{{"id", toStd(id)}, {"terminal_id", toStd(terminalId)}, {"component_key", toStd(componentKey)},
           {"relative_expiration", relativeExpiration}, {"method", toStd(method)}};
    if (payload)
        j["payload"] = *payload;
    j["status"] = status;
    if (result)
        j["result"] = *result;
    j["updated_at"] = toStd(updatedAt);
    j["created_at"] = toStd(createdAt);
    return j;
}

/*
 * Decodes and encodes broker messages. The envelope's method decides which alternative of the
 * variant the data becomes, and the accessors later look at the alternative held, not at the
 * method text. Writing visits the same variant, so a message of an unknown method keeps its data.
 */
#include "app/models/rabbit/rabbit_message.h"

#include "support/libs/json_decode.h"
#include "support/libs/json_record.h"
#include "support/utils/date_time_text.h"

using namespace jsondecode;

// "created_at": an ISO 8601 text, written back in the same form.
static void readSlot(jsonrecord::Optional, const Json &obj, const char *key, const std::string &path,
                     std::optional<PreciseDateTime> &out)
{
    // Without a text, out is left as it is, so the caller's empty optional stays empty.
    if (auto text = optionalString(obj, key, path)) {
        out = parseIsoDateTime(*text);
        // A text that is present but does not parse is an error, not a missing date.
        if (!out)
            throw JsonDecodeError(join(path, key), "not an ISO 8601 date-time: " + text->toStdString());
    }
}

static Json toJsonValue(const PreciseDateTime &value) { return toStd(isoDateTimeText(value)); }

// Texts and the expiration read absent or null as empty and 0.
#define DALVI_CREATE_TASK_DATA_SLOTS(X)                                                                  \
    X("id", id, Defaulted) X("terminal_id", terminalId, Defaulted) X("component_key", componentKey, Defaulted) \
    X("relative_expiration", relativeExpiration, Defaulted) X("method", method, Defaulted)               \
    X("payload", payload, Required) X("created_at", createdAt, Optional)

#define DALVI_UPDATE_CONFIG_DATA_SLOTS(X)                                                                \
    X("terminal_id", terminalId, Required) X("key", key, Required) X("data", data, Required)

DALVI_JSON_RECORD(CreateTaskData, std::string, DALVI_CREATE_TASK_DATA_SLOTS)
DALVI_JSON_RECORD(UpdateConfigData, std::string, DALVI_UPDATE_CONFIG_DATA_SLOTS)

bool RabbitMessage::isDvUpdateContext() const
{
    const auto *task = std::get_if<CreateTaskData>(&data);
    // Compares the task's own method, not the envelope's; data of another kind gives false.
    return task && task->method == CreateTaskData::methodUpdateContext;
}

namespace {

// A text of the data, read by its kind: a task's or a settings update's member ("" for other kinds).
QString byKind(const decltype(RabbitMessage::data) &data, QString CreateTaskData::*ofTask, QString UpdateConfigData::*ofConfig)
{
    if (const auto *task = std::get_if<CreateTaskData>(&data))
        return task->*ofTask;
    if (const auto *config = std::get_if<UpdateConfigData>(&data))
        return config->*ofConfig;
    return QString();
}

} // namespace

QString RabbitMessage::terminalId() const { return byKind(data, &CreateTaskData::terminalId, &UpdateConfigData::terminalId); }

// The same value is called componentKey in a task and key in a settings update.
QString RabbitMessage::componentKey() const { return byKind(data, &CreateTaskData::componentKey, &UpdateConfigData::key); }

RabbitMessage RabbitMessage::fromJson(const Json &json)
{
    requireObject(json, "");
    // Starts with an empty CreateTaskData, the variant's first alternative, until a branch below
    // replaces it.
    RabbitMessage r;
    // Read before the data, because it chooses the decoder.
    r.method = requireString(json, "method", "");
    const Json &data = require(json, "data", "");
    requireObject(data, "data");
    // A method such as "ping" matches neither name and keeps its data as raw Json instead of
    // failing, but the data must still be an object.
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
            // Chosen at compile time because the lambda is instantiated for each alternative, and
            // raw Json has no toJson member to call.
            if constexpr (std::is_same_v<std::decay_t<decltype(d)>, Json>)
                j["data"] = d;
            else
                j["data"] = d.toJson();
        },
        data);
    return j;
}

/*
 * Holds the pairing payload in memory and mirrors each change to storage, so init() at the next
 * start can restore it.
 */
#include "app/services/service_payloads.h"

#include "app/services/stored_record.h"
#include "support/di/service_registry.h"
#include "support/libs/logger/logger.h"
#include "support/tools/tools_storage.h"
#include "support/utils/log_value_text.h"

// One process-wide slot, empty until a caller assigns through the returned reference.
std::optional<PayloadData> &ServicePayloads::startPayloadData()
{
    static std::optional<PayloadData> payload;
    return payload;
}

void ServicePayloads::init()
{
    _rootPayload = readStoredRecord(keyPayload, [](const Json &json) { return RootPayload::fromJson(json); });
}

void ServicePayloads::setData(const std::optional<RootPayload> &payload)
{
    logI(QStringLiteral("Вызван ") + (payload ? mapText(payload->toJson()) : QStringLiteral("null")));
    _rootPayload = payload;
    auto &storage = service<ToolsStorage>();
    // Null removes the key, so the next init() reads the payload as absent.
    if (payload)
        storage.putString(keyPayload, payload->toJsonString());
    else
        storage.remove(keyPayload);
}

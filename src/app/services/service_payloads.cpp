#include "app/services/service_payloads.h"

#include "support/di/service_registry.h"
#include "support/libs/logger/logger.h"
#include "support/tools/tools_storage.h"
#include "support/utils/dart_text.h"

void ServicePayloads::init()
{
    const auto stored = service<ToolsStorage>().getStringNullable(keyPayload);
    if (!stored)
        return;
    _rootPayload = RootPayload::fromJson(Json::parse(stored->toStdString()));
}

void ServicePayloads::setData(const std::optional<RootPayload> &payload)
{
    logI(QStringLiteral("Вызван ") + (payload ? mapText(payload->toJson()) : QStringLiteral("null")));
    _rootPayload = payload;
    auto &storage = service<ToolsStorage>();
    if (payload)
        storage.putString(keyPayload, payload->toJsonString());
    else
        storage.remove(keyPayload);
}

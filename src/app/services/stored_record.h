#pragma once
// Records the services keep in storage as JSON text. A damaged or older-format
// record must not stop every later start: it is logged by its key, removed and
// read as absent.
#include <QString>
#include <exception>
#include <optional>
#include <source_location>

#include "support/di/service_registry.h"
#include "support/libs/json_decode.h"
#include "support/libs/logger/logger.h"
#include "support/tools/tools_storage.h"

// What went wrong, without the error's own text: that may quote the stored
// value, and some records hold tokens.
QString storedRecordProblem(const std::exception_ptr &error);

// decode: const Json & -> T.
template <class Decode>
auto readStoredRecord(const QString &key, Decode decode, const std::source_location &where = std::source_location::current())
    -> std::optional<decltype(decode(std::declval<const Json &>()))>
{
    auto &storage = service<ToolsStorage>();
    const std::optional<QString> stored = storage.getStringNullable(key);
    if (!stored)
        return std::nullopt;
    try {
        return decode(Json::parse(stored->toStdString()));
    } catch (...) {
        logE(QStringLiteral("Повреждённая запись хранилища удалена key[%1]").arg(key), storedRecordProblem(std::current_exception()),
             where);
        storage.remove(key);
        return std::nullopt;
    }
}

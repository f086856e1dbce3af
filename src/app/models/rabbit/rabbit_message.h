#pragma once
// Messages on the display's broker queue: an envelope with a method and its
// data; "create_task" carries an order context, "update_config" terminal settings.
#include <QDateTime>
#include <QString>
#include <optional>
#include <string>
#include <variant>

#include "app/models/connect/connect_response.h"
#include "app/models/context/app_context.h"
#include "support/libs/json_serializable_model.h"
#include "support/utils/date_time_text.h"

// The data of "create_task". Absent or null texts read as "".
struct CreateTaskData : JsonSerializableModel {
    static inline const QString methodUpdateContext = QStringLiteral("dv_update_context");

    QString id;
    QString terminalId; // the addressee: the display's own terminal id
    QString componentKey;
    long long relativeExpiration = 0; // carried, never evaluated
    QString method; // the task method
    AppContext payload;
    // With a zone designator the text denotes UTC, without one local time.
    std::optional<PreciseDateTime> createdAt;

    static CreateTaskData fromJson(const Json &json, const std::string &path = "data");
    Json toJson() const override;
    QString typeName() const override { return QStringLiteral("CreateTaskData"); }
};

// The data of "update_config"; every key is required.
struct UpdateConfigData : JsonSerializableModel {
    QString terminalId;
    QString key; // the component key
    TerminalConfigData data;

    static UpdateConfigData fromJson(const Json &json, const std::string &path = "data");
    Json toJson() const override;
    QString typeName() const override { return QStringLiteral("UpdateConfigData"); }
};

struct RabbitMessage : JsonSerializableModel {
    static inline const QString methodCreateTask = QStringLiteral("create_task");
    static inline const QString methodUpdateConfig = QStringLiteral("update_config");

    QString method;
    // Other methods keep their data as the raw object.
    std::variant<CreateTaskData, UpdateConfigData, Json> data;

    bool isConfigUpdate() const { return method == methodUpdateConfig; }
    bool isDvUpdateContext() const;
    // The addressee and the component, read by the kind of the data ("" for other kinds).
    QString terminalId() const;
    QString componentKey() const;

    static RabbitMessage fromJson(const Json &json);
    Json toJson() const override;
    QString typeName() const override { return QStringLiteral("RabbitMessage"); }
};

/*
 * Models both sides of the subscribe exchange: TaskData with its TaskPayload is the request,
 * TaskResponse the answer.
 */
#pragma once
// The subscribe task: its request body and the terminals service's answer.
#include <QString>
#include <optional>

#include "support/libs/json_serializable_model.h"

struct TaskPayload : JsonSerializableModel {
    QString terminalId;
    QString deviceName;
    QString componentKey;
    static TaskPayload fromJson(const Json &json, const std::string &path = "");
    Json toJson() const override;
    QString typeName() const override { return QStringLiteral("TaskPayload"); }
};

struct TaskData : JsonSerializableModel {
    // Together with the expiration below this is preset, so code building a request has only the
    // payload to fill in.
    QString method = QStringLiteral("dalvi_subscribe");
    long long relativeExpiration = 60;
    TaskPayload payload;
    static TaskData fromJson(const Json &json, const std::string &path = "");
    Json toJson() const override;
    QString typeName() const override { return QStringLiteral("TaskData"); }
};

struct TaskResponse : JsonSerializableModel {
    // status is kept as a plain number, so an answer with another value still decodes and the
    // caller must compare it with this constant.
    static constexpr long long statusCompleted = 3;

    QString id;
    QString terminalId;
    QString componentKey;
    long long relativeExpiration = 0;
    QString method;
    std::optional<Json> payload; // an object, or none for null or absent
    long long status = 0;
    // Test for presence before reading: an empty optional means the key was absent, while a held
    // JSON null means it was sent as null.
    std::optional<Json> result;  // any JSON value; none when absent
    QString updatedAt;
    QString createdAt;
    static TaskResponse fromJson(const Json &json, const std::string &path = "");
    Json toJson() const override;
    QString typeName() const override { return QStringLiteral("TaskResponse"); }
};

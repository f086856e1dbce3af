#pragma once
// The terminals service's answer to "connect": broker credentials of the
// display's queue and the terminal settings. Also the request body of connect.
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "support/libs/json_serializable_model.h"

// Broker credentials; every key is a required string ("port" is decimal text).
struct RabbitMQConfig : JsonSerializableModel {
    QString user;
    QString password;
    QString vhost;
    QString host;
    QString port;
    static RabbitMQConfig fromJson(const Json &json, const std::string &path = "");
    Json toJson() const override;
    QString typeName() const override { return QStringLiteral("RabbitMQConfig"); }
};

// Terminal settings; also the body of "update_config" broker messages.
// Both keys are optional and written only when present.
struct TerminalConfigData : JsonSerializableModel {
    std::optional<long long> sessionTimeoutMinutes;
    std::optional<QString> settingsPin;
    static TerminalConfigData fromJson(const Json &json, const std::string &path = "");
    Json toJson() const override;
    QString typeName() const override { return QStringLiteral("TerminalConfigData"); }
};

struct TerminalConfig : JsonSerializableModel {
    std::optional<TerminalConfigData> data;
    static TerminalConfig fromJson(const Json &json, const std::string &path = "");
    Json toJson() const override;
    QString typeName() const override { return QStringLiteral("TerminalConfig"); }
};

struct ConnectResponse : JsonSerializableModel {
    QString id;
    long long number = 0;
    RabbitMQConfig rabbitMqConfig;
    TerminalConfig config;
    Json attributes = Json::array(); // carried, not evaluated
    Json tasks = Json::array();      // carried, not evaluated
    static ConnectResponse fromJson(const Json &json, const std::string &path = "");
    Json toJson() const override;
    QString typeName() const override { return QStringLiteral("ConnectResponse"); }
};

struct Attribute : JsonSerializableModel {
    QString key;
    QString value;
    Attribute() = default;
    Attribute(QString k, QString v) : key(std::move(k)), value(std::move(v)) {}
    static Attribute fromJson(const Json &json, const std::string &path = "");
    Json toJson() const override;
    QString typeName() const override { return QStringLiteral("Attribute"); }
};

// The body of connect.
struct ConnectData : JsonSerializableModel {
    std::vector<Attribute> attributes;
    static ConnectData fromJson(const Json &json, const std::string &path = "");
    Json toJson() const override;
    QString typeName() const override { return QStringLiteral("ConnectData"); }
};


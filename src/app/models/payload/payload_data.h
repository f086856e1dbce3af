/*
 * Models the pairing payload as nested value structs, with RootPayload outermost and the
 * identifiers and names innermost. Decoding goes through a static fromJson on the concrete type,
 * while toJson and typeName override the common base, so code holding only a base reference can
 * write and name a model but not read one.
 */
#pragma once
// The pairing payload: which POS terminal and plugin component this display
// belongs to, and the terminal, group and restaurant shown when confirming.
// Every key is required and every value a string unless noted.
#include <QString>
#include <string>

#include "support/libs/json_serializable_model.h"

struct IikoTerminal : JsonSerializableModel {
    QString id;
    QString name;
    // The empty default path suits a value at the top of a document; a nested value needs the path
    // of its own key for errors to locate it.
    static IikoTerminal fromJson(const Json &json, const std::string &path = "");
    Json toJson() const override;
    // The name is a literal, so renaming the struct does not change it.
    QString typeName() const override { return QStringLiteral("IikoTerminal"); }
};

// Has the same members as IikoTerminal but is a type of its own, so the compiler rejects a group
// where a terminal is expected.
struct IikoTerminalGroup : JsonSerializableModel {
    QString id;
    QString name;
    static IikoTerminalGroup fromJson(const Json &json, const std::string &path = "");
    Json toJson() const override;
    QString typeName() const override { return QStringLiteral("IikoTerminalGroup"); }
};

struct IikoRestaurant : JsonSerializableModel {
    QString name;
    QString companyName;
    QString address;
    static IikoRestaurant fromJson(const Json &json, const std::string &path = "");
    Json toJson() const override;
    QString typeName() const override { return QStringLiteral("IikoRestaurant"); }
};

struct Connection : JsonSerializableModel {
    QString terminalId;
    QString componentName;
    static Connection fromJson(const Json &json, const std::string &path = "");
    Json toJson() const override;
    QString typeName() const override { return QStringLiteral("Connection"); }
};

// Holds its parts by value, so a copy is independent of the payload it was taken from.
struct TerminalInfo : JsonSerializableModel {
    IikoTerminal terminal;
    IikoTerminalGroup terminalGroup;
    IikoRestaurant restaurant;
    static TerminalInfo fromJson(const Json &json, const std::string &path = "");
    Json toJson() const override;
    QString typeName() const override { return QStringLiteral("TerminalInfo"); }
};

struct PayloadData : JsonSerializableModel {
    Connection connection;
    TerminalInfo terminalInfo;
    static PayloadData fromJson(const Json &json, const std::string &path = "");
    Json toJson() const override;
    QString typeName() const override { return QStringLiteral("PayloadData"); }
};

struct RootPayload : JsonSerializableModel {
    long long secondsLeft = 0; // carried, never evaluated
    PayloadData payload;
    static RootPayload fromJson(const Json &json, const std::string &path = "");
    Json toJson() const override;
    QString typeName() const override { return QStringLiteral("RootPayload"); }
};

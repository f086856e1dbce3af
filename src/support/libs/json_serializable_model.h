#pragma once
// Base of the configuration and pairing records: the compact JSON text is the
// record's identity and its printed form.
#include <QString>
#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

class JsonSerializableModel {
public:
    virtual ~JsonSerializableModel() = default;
    virtual Json toJson() const = 0;
    virtual QString typeName() const = 0;

    QString toJsonString() const { return QString::fromStdString(toJson().dump()); }
    QString toString() const { return typeName() + QStringLiteral(": ") + toJsonString(); }
    bool operator==(const JsonSerializableModel &other) const { return toJsonString() == other.toJsonString(); }
};

#pragma once
// Credential fields of JSON documents, kept out of log lines and reports.
#include <QStringList>
#include <nlohmann/json.hpp>

namespace jsonsecrets {
// The keys whose values are credentials wherever they occur.
const QStringList &secretKeys();
bool isSecretKey(const QString &key);
// A copy without the given keys, at any depth.
nlohmann::ordered_json withoutKeys(const nlohmann::ordered_json &json, const QStringList &keys);
// A copy whose secret values (secretKeys) are replaced by the mask, at any depth.
nlohmann::ordered_json masked(const nlohmann::ordered_json &json);
inline const char *mask() { return "*****"; }
} // namespace jsonsecrets

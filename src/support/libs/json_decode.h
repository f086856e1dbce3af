#pragma once
// Strict JSON decoding: a missing required key or a wrong type fails the whole
// document, and the error names the path of the offending key.
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>

using Json = nlohmann::ordered_json;

class JsonDecodeError : public std::runtime_error {
public:
    JsonDecodeError(const std::string &path, const std::string &problem)
        : std::runtime_error(path.empty() ? problem : path + ": " + problem), _path(path)
    {
    }
    const std::string &path() const { return _path; }

private:
    std::string _path;
};

namespace jsondecode {

inline std::string join(const std::string &path, const std::string &key) { return path.empty() ? key : path + "." + key; }
inline std::string index(const std::string &path, size_t i) { return path + "[" + std::to_string(i) + "]"; }

inline const char *typeOf(const Json &j) { return j.type_name(); }

inline const Json &requireObject(const Json &j, const std::string &path)
{
    if (!j.is_object())
        throw JsonDecodeError(path, std::string("expected an object, got ") + typeOf(j));
    return j;
}

// The value under key; absent and null alike fail.
inline const Json &require(const Json &obj, const char *key, const std::string &path)
{
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null())
        throw JsonDecodeError(join(path, key), "required key is missing");
    return *it;
}

inline QString requireString(const Json &obj, const char *key, const std::string &path)
{
    const Json &v = require(obj, key, path);
    if (!v.is_string())
        throw JsonDecodeError(join(path, key), std::string("expected a string, got ") + typeOf(v));
    return QString::fromStdString(v.get<std::string>());
}

// Any JSON number, truncated toward zero.
inline long long asInteger(const Json &v, const std::string &path)
{
    if (v.is_number_integer())
        return v.get<long long>();
    if (v.is_number_float())
        return static_cast<long long>(v.get<double>());
    throw JsonDecodeError(path, std::string("expected a number, got ") + typeOf(v));
}

inline long long requireInteger(const Json &obj, const char *key, const std::string &path)
{
    return asInteger(require(obj, key, path), join(path, key));
}

inline std::optional<QString> optionalString(const Json &obj, const char *key, const std::string &path)
{
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw JsonDecodeError(join(path, key), std::string("expected a string, got ") + typeOf(*it));
    return QString::fromStdString(it->get<std::string>());
}

inline std::string toStd(const QString &s) { return s.toStdString(); }

} // namespace jsondecode

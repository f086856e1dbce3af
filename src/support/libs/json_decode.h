#pragma once
// Strict JSON decoding: a missing required key or a wrong type fails the whole
// document, and the error names the path of the offending key.
#include <QList>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <climits>
#include <optional>
#include <stdexcept>
#include <string>

using Json = nlohmann::ordered_json;

class JsonDecodeError : public std::runtime_error {
public:
    // The message is the path, ": " and the problem.
    JsonDecodeError(const std::string &path, const std::string &problem)
        : JsonDecodeError(path, problem, path.empty() ? problem : path + ": " + problem)
    {
    }
    // For a problem whose text is given word for word: the message is the problem
    // alone and the path stays beside it, for whoever reports the error.
    static JsonDecodeError pathAside(const std::string &path, const std::string &problem)
    {
        return JsonDecodeError(path, problem, problem);
    }
    const std::string &path() const { return _path; }
    // The message without the path.
    const std::string &problem() const { return _problem; }

private:
    JsonDecodeError(const std::string &path, const std::string &problem, const std::string &message)
        : std::runtime_error(message), _path(path), _problem(problem)
    {
    }
    std::string _path;
    std::string _problem;
};

// Where a decoder stands in the document, as a chain of stack frames: the text
// ("order.orderItems[3].primary.price") is only built when an error is raised,
// so decoding a valid document allocates nothing for paths. A JsonPath refers
// to its parent and must not outlive it; only a root carries a text of its own.
class JsonPath {
public:
    JsonPath() = default;
    explicit JsonPath(std::string root) : _root(std::move(root)) {}

    JsonPath key(const char *k) const
    {
        JsonPath p;
        p._parent = this;
        p._key = k;
        return p;
    }
    JsonPath at(size_t i) const
    {
        JsonPath p;
        p._parent = this;
        p._index = i;
        p._isIndex = true;
        return p;
    }
    std::string str() const
    {
        std::string s = _parent ? _parent->str() : _root;
        if (_isIndex)
            s += "[" + std::to_string(_index) + "]";
        else if (_key)
            s += s.empty() ? std::string(_key) : "." + std::string(_key);
        return s;
    }
    [[noreturn]] void fail(const std::string &problem) const { throw JsonDecodeError(str(), problem); }
    [[noreturn]] void failWithPathAside(const std::string &problem) const { throw JsonDecodeError::pathAside(str(), problem); }

private:
    const JsonPath *_parent = nullptr;
    std::string _root;
    const char *_key = nullptr;
    size_t _index = 0;
    bool _isIndex = false;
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

// A decoding failure at a path of either form; a JsonPath builds its text only here.
[[noreturn]] inline void failAt(const std::string &path, const std::string &problem) { throw JsonDecodeError(path, problem); }
[[noreturn]] inline void failAt(const JsonPath &path, const std::string &problem) { path.fail(problem); }

// Any JSON number, truncated toward zero. A number outside the 64-bit range is
// an error rather than a silently wrapped value.
template <class Path> long long asInteger(const Json &v, const Path &path)
{
    if (v.is_number_unsigned()) {
        const auto u = v.get<unsigned long long>();
        if (u > static_cast<unsigned long long>(LLONG_MAX))
            failAt(path, "number out of range: " + v.dump());
        return static_cast<long long>(u);
    }
    if (v.is_number_integer())
        return v.get<long long>();
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // [-2^63, 2^63): the range a truncated real can take without overflow.
        if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0))
            failAt(path, "number out of range: " + v.dump());
        return static_cast<long long>(d);
    }
    failAt(path, std::string("expected a number, got ") + typeOf(v));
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

// --- Lenient-presence decoding: an absent key and a null value alike give the
// default; a present value of the wrong type fails with its path.

// The value under key, or nullptr when absent or null.
inline const Json *find(const Json &obj, const char *key)
{
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null())
        return nullptr;
    return &*it;
}

inline const Json &requireObject(const Json &j, const JsonPath &path)
{
    if (!j.is_object())
        path.fail(std::string("expected an object, got ") + typeOf(j));
    return j;
}

inline QString asText(const Json &v, const JsonPath &path)
{
    if (!v.is_string())
        path.fail(std::string("expected a string, got ") + typeOf(v));
    const std::string &s = v.get_ref<const std::string &>();
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

inline QString textOr(const Json &obj, const char *key, const JsonPath &path, const QString &fallback = {})
{
    const Json *v = find(obj, key);
    return v ? asText(*v, path.key(key)) : fallback;
}

inline std::optional<QString> textNullable(const Json &obj, const char *key, const JsonPath &path)
{
    const Json *v = find(obj, key);
    if (!v)
        return std::nullopt;
    return asText(*v, path.key(key));
}

inline bool asBoolStrict(const Json &v, const JsonPath &path)
{
    if (!v.is_boolean())
        path.fail(std::string("expected a boolean, got ") + typeOf(v));
    return v.get<bool>();
}

inline bool boolOr(const Json &obj, const char *key, const JsonPath &path, bool fallback = false)
{
    const Json *v = find(obj, key);
    return v ? asBoolStrict(*v, path.key(key)) : fallback;
}

inline std::optional<bool> boolNullable(const Json &obj, const char *key, const JsonPath &path)
{
    const Json *v = find(obj, key);
    if (!v)
        return std::nullopt;
    return asBoolStrict(*v, path.key(key));
}

// Any JSON number, truncated toward zero (12.9 gives 12).
inline long long integerOr(const Json &obj, const char *key, const JsonPath &path, long long fallback = 0)
{
    const Json *v = find(obj, key);
    if (!v)
        return fallback;
    return asInteger(*v, path.key(key));
}

// Any JSON number as a real number.
inline double realOr(const Json &obj, const char *key, const JsonPath &path, double fallback = 0)
{
    const Json *v = find(obj, key);
    if (!v)
        return fallback;
    if (!v->is_number())
        path.key(key).fail(std::string("expected a number, got ") + typeOf(*v));
    return v->get<double>();
}

// The list under key (empty when absent or null); each element through decode(element, elementPath).
template <class T, class F> QList<T> listOf(const Json &obj, const char *key, const JsonPath &path, F &&decode)
{
    QList<T> out;
    const Json *v = find(obj, key);
    if (!v)
        return out;
    const JsonPath listPath = path.key(key);
    if (!v->is_array())
        listPath.fail(std::string("expected a list, got ") + typeOf(*v));
    out.reserve(qsizetype(v->size()));
    size_t i = 0;
    for (const Json &element : *v) {
        out.push_back(decode(element, listPath.at(i)));
        ++i;
    }
    return out;
}

inline QStringList textList(const Json &obj, const char *key, const JsonPath &path)
{
    return listOf<QString>(obj, key, path, [](const Json &e, const JsonPath &p) { return asText(e, p); });
}

inline Json textListToJson(const QStringList &list)
{
    Json out = Json::array();
    for (const QString &s : list)
        out.push_back(s.toStdString());
    return out;
}

} // namespace jsondecode

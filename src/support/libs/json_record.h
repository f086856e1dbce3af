#pragma once
// One field list per JSON record: a record's keys are listed once, as slots
// X(key, member, Presence), and DALVI_JSON_RECORD defines both fromJson and
// toJson from that list, so the two directions cannot drift apart. Keys are
// read and written in the order of the list.
//
// Presence of a slot:
//   Required    absent or null fails ("required key is missing");
//   Defaulted   absent or null gives the member's type default; always written;
//   Optional    absent or null gives none; written only when set;
//   RequiredList  a required JSON list: carried as it is (a Json member) or
//               decoded element by element (a std::vector of records);
//   OptionalObject  an object or none (absent or null); written only when set;
//   AnyValue    any JSON value, null included, kept when the key is present.
// The member's C++ type picks how a value is read and written: text, whole
// number, real, boolean, list of texts, nested record (T::fromJson and
// t.toJson()), list of records. Other types take part by overloading readSlot
// and toJsonValue beside their own converters (money, rounding rule, time).
//
// A record's path is either a text ("data.payload", the strict records) or a
// JsonPath (the order context, which builds no path text unless it fails); the
// error texts are the same either way.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

#include "support/libs/json_decode.h"

namespace jsonrecord {

struct Required {};
struct Defaulted {};
struct Optional {};
struct RequiredList {};
struct OptionalObject {};
struct AnyValue {};

inline std::string keyPath(const std::string &path, const char *key) { return jsondecode::join(path, key); }
inline JsonPath keyPath(const JsonPath &path, const char *key) { return path.key(key); }

// A nested record at path, whichever form of path its fromJson takes.
template <class T, class P> T decodeRecord(const Json &value, const P &path)
{
    if constexpr (requires { T::fromJson(value, path); })
        return T::fromJson(value, path);
    else
        return T::fromJson(value, JsonPath(path));
}

// --- Writing: a member's JSON value.

inline Json toJsonValue(const QString &s) { return s.toStdString(); }
inline Json toJsonValue(long long n) { return n; }
inline Json toJsonValue(double d) { return d; }
inline Json toJsonValue(bool b) { return b; }
inline Json toJsonValue(const Json &v) { return v; }
inline Json toJsonValue(const QStringList &list) { return jsondecode::textListToJson(list); }
template <class T> Json toJsonValue(const T &record) { return record.toJson(); }

template <class List> Json listToJson(const List &list)
{
    Json out = Json::array();
    for (const auto &element : list)
        out.push_back(toJsonValue(element));
    return out;
}
template <class T> Json toJsonValue(const QList<T> &list) { return listToJson(list); }
template <class T> Json toJsonValue(const std::vector<T> &list) { return listToJson(list); }

template <class Presence, class T> void writeSlot(Presence, Json &obj, const char *key, const T &value)
{
    obj[key] = toJsonValue(value);
}
template <class T> void writeSlot(Optional, Json &obj, const char *key, const std::optional<T> &value)
{
    if (value)
        obj[key] = toJsonValue(*value);
}
inline void writeSlot(OptionalObject, Json &obj, const char *key, const std::optional<Json> &value)
{
    if (value)
        obj[key] = *value;
}
inline void writeSlot(AnyValue, Json &obj, const char *key, const std::optional<Json> &value)
{
    if (value)
        obj[key] = *value;
}

// --- Required: absent and null alike fail.

inline void readSlot(Required, const Json &obj, const char *key, const std::string &path, QString &out)
{
    out = jsondecode::requireString(obj, key, path);
}
inline void readSlot(Required, const Json &obj, const char *key, const std::string &path, long long &out)
{
    out = jsondecode::requireInteger(obj, key, path);
}
template <class T> void readSlot(Required, const Json &obj, const char *key, const std::string &path, T &out)
{
    out = decodeRecord<T>(jsondecode::require(obj, key, path), keyPath(path, key));
}

inline const Json &requireList(const Json &obj, const char *key, const std::string &path)
{
    const Json &v = jsondecode::require(obj, key, path);
    if (!v.is_array())
        throw JsonDecodeError(keyPath(path, key), std::string("expected a list, got ") + jsondecode::typeOf(v));
    return v;
}
inline void readSlot(RequiredList, const Json &obj, const char *key, const std::string &path, Json &out)
{
    out = requireList(obj, key, path);
}
template <class T> void readSlot(RequiredList, const Json &obj, const char *key, const std::string &path, std::vector<T> &out)
{
    const Json &list = requireList(obj, key, path);
    const std::string listPath = keyPath(path, key);
    for (size_t i = 0; i < list.size(); ++i)
        out.push_back(decodeRecord<T>(list[i], jsondecode::index(listPath, i)));
}

// --- Defaulted: absent and null alike leave the default.

inline void readSlot(Defaulted, const Json &obj, const char *key, const JsonPath &path, QString &out)
{
    out = jsondecode::textOr(obj, key, path);
}
inline void readSlot(Defaulted, const Json &obj, const char *key, const std::string &path, QString &out)
{
    out = jsondecode::optionalString(obj, key, path).value_or(QString());
}
inline void readSlot(Defaulted, const Json &obj, const char *key, const JsonPath &path, long long &out)
{
    out = jsondecode::integerOr(obj, key, path);
}
inline void readSlot(Defaulted, const Json &obj, const char *key, const std::string &path, long long &out)
{
    if (const Json *v = jsondecode::find(obj, key))
        out = jsondecode::asInteger(*v, keyPath(path, key));
}
inline void readSlot(Defaulted, const Json &obj, const char *key, const JsonPath &path, double &out)
{
    out = jsondecode::realOr(obj, key, path);
}
inline void readSlot(Defaulted, const Json &obj, const char *key, const JsonPath &path, bool &out)
{
    out = jsondecode::boolOr(obj, key, path);
}
inline void readSlot(Defaulted, const Json &obj, const char *key, const JsonPath &path, QStringList &out)
{
    out = jsondecode::textList(obj, key, path);
}
template <class T> void readSlot(Defaulted, const Json &obj, const char *key, const JsonPath &path, QList<T> &out)
{
    out = jsondecode::listOf<T>(obj, key, path, [](const Json &e, const JsonPath &p) { return T::fromJson(e, p); });
}
template <class T> void readSlot(Defaulted, const Json &obj, const char *key, const JsonPath &path, T &out)
{
    if (const Json *v = jsondecode::find(obj, key))
        out = T::fromJson(*v, path.key(key));
}

// --- Optional: absent and null alike give none.

inline void readSlot(Optional, const Json &obj, const char *key, const JsonPath &path, std::optional<QString> &out)
{
    out = jsondecode::textNullable(obj, key, path);
}
inline void readSlot(Optional, const Json &obj, const char *key, const std::string &path, std::optional<QString> &out)
{
    out = jsondecode::optionalString(obj, key, path);
}
inline void readSlot(Optional, const Json &obj, const char *key, const JsonPath &path, std::optional<bool> &out)
{
    out = jsondecode::boolNullable(obj, key, path);
}
inline void readSlot(Optional, const Json &obj, const char *key, const std::string &path, std::optional<long long> &out)
{
    if (const Json *v = jsondecode::find(obj, key))
        out = jsondecode::asInteger(*v, keyPath(path, key));
}
template <class P, class T> void readSlot(Optional, const Json &obj, const char *key, const P &path, std::optional<T> &out)
{
    if (const Json *v = jsondecode::find(obj, key))
        out = decodeRecord<T>(*v, keyPath(path, key));
}

inline void readSlot(OptionalObject, const Json &obj, const char *key, const std::string &path, std::optional<Json> &out)
{
    if (const Json *v = jsondecode::find(obj, key)) {
        if (!v->is_object())
            throw JsonDecodeError(keyPath(path, key), std::string("expected an object, got ") + jsondecode::typeOf(*v));
        out = *v;
    }
}
inline void readSlot(AnyValue, const Json &obj, const char *key, const std::string &, std::optional<Json> &out)
{
    if (auto it = obj.find(key); it != obj.end())
        out = *it;
}

} // namespace jsonrecord

#define DALVI_JSON_SLOT_READ(key, member, presence) readSlot(jsonrecord::presence{}, json, key, path, r.member);
#define DALVI_JSON_SLOT_WRITE(key, member, presence) writeSlot(jsonrecord::presence{}, j, key, member);

// Defines Type::fromJson(json, path) and Type::toJson() from SLOTS, a list of
// X(key, member, Presence); PathType is std::string or JsonPath, as declared.
// The reader checks that the value is an object and starts from a
// default-constructed record.
#define DALVI_JSON_RECORD(Type, PathType, SLOTS)                  \
    Type Type::fromJson(const Json &json, const PathType &path)   \
    {                                                             \
        using jsonrecord::readSlot;                               \
        jsondecode::requireObject(json, path);                    \
        Type r;                                                   \
        SLOTS(DALVI_JSON_SLOT_READ)                               \
        return r;                                                 \
    }                                                             \
    Json Type::toJson() const                                     \
    {                                                             \
        using jsonrecord::writeSlot;                              \
        Json j = Json::object();                                  \
        SLOTS(DALVI_JSON_SLOT_WRITE)                              \
        return j;                                                 \
    }

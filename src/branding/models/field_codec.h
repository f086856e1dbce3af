#pragma once
// How one field of a configuration record is read from and written to JSON,
// chosen by the field's C++ type: text, any JSON value, colour, number, text
// style, lists, ordered maps and nested records. Absent and null read as none;
// a value of the wrong JSON type fails the whole reading with its key path.
#include <QColor>
#include <QString>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include "branding/models/design_converters.h"
#include "branding/models/ordered_map.h"
#include "support/libs/json_decode.h"

template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};

// Records: T::fromJson(json, path) and t.toJson().
template <class T> struct FieldCodec {
    static std::optional<T> read(const Json &v, const std::string &path) { return T::fromJson(v, path); }
    static Json write(const T &t) { return t.toJson(); }
};

template <> struct FieldCodec<QString> {
    static std::optional<QString> read(const Json &v, const std::string &path)
    {
        if (!v.is_string())
            throw JsonDecodeError(path, std::string("expected a string, got ") + v.type_name());
        return QString::fromStdString(v.get<std::string>());
    }
    static Json write(const QString &s) { return s.toStdString(); }
};

// Switch-like values are kept exactly as they came.
template <> struct FieldCodec<Json> {
    static std::optional<Json> read(const Json &v, const std::string &) { return v; }
    static Json write(const Json &v) { return v; }
};

template <> struct FieldCodec<QColor> {
    static std::optional<QColor> read(const Json &v, const std::string &path) { return ColorConverterNullable::fromJson(v, path); }
    static Json write(const QColor &c) { return ColorConverterNullable::toJson(c); }
};

template <> struct FieldCodec<double> {
    static std::optional<double> read(const Json &v, const std::string &) { return DoubleNullableStringConverter::fromJson(v); }
    static Json write(double d) { return d; }
};

template <> struct FieldCodec<TextStyle> {
    static std::optional<TextStyle> read(const Json &v, const std::string &path) { return TextStyleConverter::fromJson(v, path); }
    static Json write(const TextStyle &s) { return TextStyleConverter::toJson(s); }
};

template <class T> struct FieldCodec<std::vector<T>> {
    static std::optional<std::vector<T>> read(const Json &v, const std::string &path)
    {
        if (!v.is_array())
            throw JsonDecodeError(path, std::string("expected a list, got ") + v.type_name());
        std::vector<T> out;
        for (size_t i = 0; i < v.size(); ++i) {
            const std::string p = jsondecode::index(path, i);
            if (v[i].is_null())
                throw JsonDecodeError(p, "unexpected null in a list");
            out.push_back(*FieldCodec<T>::read(v[i], p));
        }
        return out;
    }
    static Json write(const std::vector<T> &list)
    {
        Json j = Json::array();
        for (const T &t : list)
            j.push_back(FieldCodec<T>::write(t));
        return j;
    }
};

// Map values may be null where the value type is optional (a null text style in a language table).
template <class T> struct FieldCodec<std::optional<T>> {
    static std::optional<std::optional<T>> read(const Json &v, const std::string &path)
    {
        if (v.is_null())
            return std::optional<T>();
        return FieldCodec<T>::read(v, path);
    }
    static Json write(const std::optional<T> &t) { return t ? FieldCodec<T>::write(*t) : Json(nullptr); }
};

template <class T> struct FieldCodec<OrderedMap<T>> {
    static std::optional<OrderedMap<T>> read(const Json &v, const std::string &path)
    {
        if (!v.is_object())
            throw JsonDecodeError(path, std::string("expected an object, got ") + v.type_name());
        OrderedMap<T> out;
        for (auto it = v.begin(); it != v.end(); ++it) {
            const std::string p = jsondecode::join(path, it.key());
            if constexpr (!IsOptional<T>::value) {
                if (it->is_null())
                    throw JsonDecodeError(p, "unexpected null in a map");
            }
            out.insert(QString::fromStdString(it.key()), *FieldCodec<T>::read(*it, p));
        }
        return out;
    }
    static Json write(const OrderedMap<T> &map)
    {
        Json j = Json::object();
        for (const auto &[k, t] : map)
            j[k.toStdString()] = FieldCodec<T>::write(t);
        return j;
    }
};

// Records held by pointer: the preset sections, where a resolved record may stand in for a section.
template <class T> struct FieldCodec<std::shared_ptr<const T>> {
    static std::optional<std::shared_ptr<const T>> read(const Json &v, const std::string &path)
    {
        return std::make_shared<const T>(T::fromJson(v, path));
    }
    static Json write(const std::shared_ptr<const T> &t) { return t->toJson(); }
};

namespace fieldjson {

template <class T> void read(const Json &obj, const char *key, const std::string &path, std::optional<T> &out)
{
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) {
        out.reset();
        return;
    }
    out = FieldCodec<T>::read(*it, jsondecode::join(path, key));
}

template <class T> void write(Json &obj, const char *key, const std::optional<T> &value)
{
    if (value)
        obj[key] = FieldCodec<T>::write(*value);
}

// Plain text that reads as "" when absent or null.
inline QString text(const Json &obj, const char *key, const std::string &path)
{
    std::optional<QString> s;
    read(obj, key, path, s);
    return s.value_or(QString());
}

} // namespace fieldjson

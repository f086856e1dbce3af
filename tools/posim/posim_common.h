/*
 * Gives the handlers small conversions that spare them repeated checks. qstr() and parseObject()
 * turn missing or unfit JSON into a fallback or an empty optional, while the others make ids,
 * random hex, UTC times and error answers.
 */
#pragma once
// What the backend's request handlers share: JSON and text helpers and the
// shapes of their answers. Internal to the simulator.
#include <QByteArray>
#include <QDateTime>
#include <QRandomGenerator>
#include <QString>
#include <QUrlQuery>
#include <QUuid>

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "posim_http_server.h"

namespace posim {
using Json = nlohmann::ordered_json;

inline QString uuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// Gives two digits per byte, so 32 bytes make 64 characters. The buffer may start uninitialised
// because generate() overwrites all of it.
inline QString randomHex(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(raw.begin(), raw.end());
    return QString::fromLatin1(raw.toHex());
}

inline QString nowIso() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs); }

inline std::string str(const QString &s) { return s.toStdString(); }

// A present but empty string is returned as it is, not replaced by the fallback.
inline QString qstr(const Json &j, const char *key, const QString &fallback = {})
{
    if (!j.is_object())
        return fallback;
    const auto it = j.find(key);
    return it != j.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : fallback;
}

// Valid JSON that is not an object, such as [1], yields nothing too, just like a syntax error.
inline std::optional<Json> parseObject(const QByteArray &body)
{
    try {
        Json j = Json::parse(body.toStdString());
        if (j.is_object())
            return j;
    } catch (const Json::exception &) {
    }
    return std::nullopt;
}

inline PosimReply detail(int status, const QString &text) { return PosimReply::json(status, Json{{"detail", str(text)}}); }
} // namespace posim

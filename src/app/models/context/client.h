/*
 * Holds the guest as plain text values; equality compares member by member, so two guests match
 * only when all texts do.
 */
#pragma once
// The identified loyalty guest of the order.
#include <QString>

#include "support/libs/json_decode.h"

struct Client {
    QString name;
    QString surname;
    QString phoneNumber;
    QString cardNumber;
    QString imageUrl;

    static Client fromJson(const Json &json, const JsonPath &path = {});
    Json toJson() const;
    bool operator==(const Client &) const = default;
};

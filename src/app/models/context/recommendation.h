/*
 * Carries a dish as plain values, with price and weight as Decimal instead of double and
 * weightType as a separate text beside the number.
 */
#pragma once
// A recommended dish of the carousel.
#include <QString>
#include <QStringList>

#include "app/tools/decimal.h"
#include "support/libs/json_decode.h"

struct Recommendation {
    QString name;
    QStringList tags;
    QString imageUrl;
    Decimal price;
    Decimal weight;
    QString weightType;

    static Recommendation fromJson(const Json &json, const JsonPath &path = {});
    Json toJson() const;
    bool operator==(const Recommendation &) const = default;
};

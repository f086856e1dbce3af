/*
 * Carries a card as plain texts and a tag list; equality also depends on the order of the tags.
 */
#pragma once
// A promotion card of the carousel.
#include <QString>
#include <QStringList>

#include "support/libs/json_decode.h"

struct Promotion {
    QString name;
    QStringList tags;
    QString imageUrl;

    static Promotion fromJson(const Json &json, const JsonPath &path = {});
    Json toJson() const;
    bool operator==(const Promotion &) const = default;
};

#pragma once
// What the display must show, as the POS side describes it: the terminal, the
// idle greeting, the rounding rule, the cashier's screen and the open order.
#include <QString>
#include <QStringList>
#include <optional>
#include <string_view>

#include "app/models/context/order.h"
#include "app/models/context/rounding_rule.h"

struct AppContext {
    std::optional<QString> terminalId;
    std::optional<QString> greetingText;
    std::optional<QString> greetingLogoImage;
    RoundingRule roundingRule = RoundingRule::down;
    QStringList greetingPromoImages;
    std::optional<QString> currentIikoScreen;
    std::optional<bool> orderOpened;
    std::optional<Order> order;

    // Throws JsonDecodeError naming the path of the first offending key; no
    // partial context is ever produced.
    static AppContext fromJson(const Json &json, const JsonPath &path = {});
    // Parses and decodes a JSON text; malformed JSON is a JsonDecodeError too.
    static AppContext fromJsonText(std::string_view text);
    Json toJson() const;
    bool operator==(const AppContext &) const = default;

    bool isPaymentScreen() const { return currentIikoScreen && *currentIikoScreen == u"OrderPayScreen"; }
};

#pragma once
// What one order line shows, as texts and flags: the rows of the primary and
// secondary products, the modifier rows and the gap below the line. Colours
// and styles are the panel's; a line only says which of them a text takes.
#include <QList>
#include <QString>
#include <QVariantMap>

#include "app/models/context/order_item.h"

struct ProductRowView {
    QString name;
    QString quantity; // empty when the quantity is exactly 1
    QString price;    // the amount without the currency sign
    bool operator==(const ProductRowView &) const = default;
    QVariantMap toMap() const;
};

struct ModifierRowView {
    QString name;
    bool showPrice = false; // quantity above 0: quantity and price are shown
    QString quantity;
    QString price;          // "+ 50" when the cost is above 0, "0" otherwise
    bool accent = false;    // cost above 0
    bool operator==(const ModifierRowView &) const = default;
    QVariantMap toMap() const;
};

struct OrderLineView {
    bool compound = false;
    ProductRowView head; // name only on a compound line
    QList<ModifierRowView> modifiers;
    ProductRowView primary;
    QList<ModifierRowView> primaryModifiers;
    ProductRowView secondary;
    QList<ModifierRowView> secondaryModifiers;
    int gapAfter = 24; // design units; the view leaves it out below the last line

    static OrderLineView from(const OrderItem &item);
    bool operator==(const OrderLineView &) const = default;

    // A product or modifier name without its bracketed parts, in capitals when the design asks.
    static QString productName(const QString &name);
    static QString quantityText(const Decimal &quantity);
    static QList<ModifierRowView> modifierRows(const QList<ModifierItem> &modifiers);
};

// Price cells of the line for the shared column: the line itself and its own modifiers.
int expectedPriceCells(const QList<OrderItem> &items);

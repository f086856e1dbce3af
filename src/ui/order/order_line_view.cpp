/*
 * Turns an order item into the texts and flags of one order line. from() first decides whether the
 * item is compound, meaning it has a secondary product that is not empty; that answer settles
 * where the primary product's modifiers go and which rows are filled. The formatting happens here,
 * so finished lines can be compared and turned into maps without the order. The price cells are
 * counted from the items, not from the built rows.
 */
#include "ui/order/order_line_view.h"

#include <QRegularExpression>

#include "app/tools/tools_mapper_decimal.h"
#include "branding/translate/app_translates.h"

QVariantMap ProductRowView::toMap() const
{
    return {{QStringLiteral("name"), name}, {QStringLiteral("quantity"), quantity}, {QStringLiteral("price"), price}};
}

QVariantMap ModifierRowView::toMap() const
{
    return {{QStringLiteral("name"), name},
            {QStringLiteral("showPrice"), showPrice},
            {QStringLiteral("quantity"), quantity},
            {QStringLiteral("price"), price},
            {QStringLiteral("accent"), accent}};
}

QString OrderLineView::productName(const QString &name)
{
    // A bracketed part goes with the blanks around it; one blank stays in its
    // place so the words on either side are not glued together.
    static const QRegularExpression brackets(QStringLiteral("\\s*\\[[^\\]]*\\]\\s*"));
    QString text = name;
    text.replace(brackets, QStringLiteral(" "));
    // Trimming drops the blank that a bracket at either end leaves: "Tea [hot]" becomes "Tea " and
    // then "Tea".
    return toUpperCaseIfDefault(text.trimmed());
}

QString OrderLineView::quantityText(const Decimal &quantity)
{
    if (quantity == Decimal(1))
        return {};
    return ToolsMapperDecimal::roundPrice_optionalDot(quantity);
}

QList<ModifierRowView> OrderLineView::modifierRows(const QList<ModifierItem> &modifiers)
{
    QList<ModifierRowView> rows;
    rows.reserve(modifiers.size());
    for (const ModifierItem &m : modifiers) {
        ModifierRowView row;
        row.name = toUpperCaseIfDefault(m.name);
        // A quantity of 0 or below still yields a row, but with the name alone: quantity and price
        // stay empty.
        row.showPrice = m.quantity.signum() > 0;
        if (row.showPrice) {
            row.quantity = ToolsMapperDecimal::roundPrice_optionalDot(m.quantity);
            row.accent = m.cost.signum() > 0;
            row.price = (row.accent ? QStringLiteral("+ ") : QString()) + ToolsMapperDecimal::roundPrice_optionalDot(m.cost);
        }
        rows.append(row);
    }
    return rows;
}

namespace {
ProductRowView productRow(const ProductItem &p)
{
    return {OrderLineView::productName(p.name), OrderLineView::quantityText(p.quantity),
            ToolsMapperDecimal::roundPrice_optionalDot(p.cost)};
}
} // namespace

OrderLineView OrderLineView::from(const OrderItem &item)
{
    OrderLineView line;
    line.compound = item.secondary && !item.secondary->isEmpty();
    QList<ModifierItem> shown = item.modifiers;
    // A plain line fills no separate primary rows, so the product's modifiers join the item's own,
    // after them.
    if (!line.compound)
        shown += item.primary.modifiers;
    line.modifiers = modifierRows(shown);
    if (line.compound) {
        line.head.name = productName(item.primary.name);
        line.primary = productRow(item.primary);
        line.primaryModifiers = modifierRows(item.primary.modifiers);
        line.secondary = productRow(*item.secondary);
        line.secondaryModifiers = modifierRows(item.secondary->modifiers);
    } else {
        line.head = productRow(item.primary);
    }
    // Only the line's own list counts here: a compound line whose products alone have modifiers
    // keeps 24.
    line.gapAfter = line.modifiers.isEmpty() ? 24 : 34;
    return line;
}

int expectedPriceCells(const QList<OrderItem> &items)
{
    // Two items with 2 and 0 modifiers of their own give 3 + 1 = 4.
    int count = 0;
    for (const OrderItem &item : items)
        count += 1 + int(item.modifiers.size());
    return count;
}

/*
 * Serves the order lines to QML as a flat list and turns each new list into the smallest block of
 * row changes. setLines() sets aside the equal rows at both ends, overwrites the rows both middles
 * share, then inserts or removes the difference in length. data() builds its maps on each call
 * from the stored lines, so nothing but _lines has to be kept in step.
 */
#include "ui/order/order_lines_model.h"

#include <algorithm>

namespace {
QVariantList rowsOf(const QList<ModifierRowView> &rows)
{
    QVariantList list;
    list.reserve(rows.size());
    for (const ModifierRowView &r : rows)
        list.append(r.toMap());
    return list;
}
} // namespace

OrderLinesModel::OrderLinesModel(QObject *parent) : QAbstractListModel(parent) {}

// A valid parent means a row is asked for children; a flat list has none.
int OrderLinesModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(_lines.size()); }

QVariant OrderLinesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= _lines.size())
        return {};
    const OrderLineView &line = _lines.at(index.row());
    switch (role) {
    case CompoundRole:
        return line.compound;
    case HeadRole:
        return line.head.toMap();
    case ModifiersRole:
        return rowsOf(line.modifiers);
    case PrimaryRole:
        return line.primary.toMap();
    case PrimaryModifiersRole:
        return rowsOf(line.primaryModifiers);
    case SecondaryRole:
        return line.secondary.toMap();
    case SecondaryModifiersRole:
        return rowsOf(line.secondaryModifiers);
    case GapAfterRole:
        return line.gapAfter;
    default:
        return {};
    }
}

QHash<int, QByteArray> OrderLinesModel::roleNames() const
{
    return {{CompoundRole, "compound"},
            {HeadRole, "head"},
            {ModifiersRole, "modifiers"},
            {PrimaryRole, "primary"},
            {PrimaryModifiersRole, "primaryModifiers"},
            {SecondaryRole, "secondary"},
            {SecondaryModifiersRole, "secondaryModifiers"},
            {GapAfterRole, "gapAfter"}};
}

void OrderLinesModel::setLines(const QList<OrderLineView> &lines)
{
    // Lines carry no identity of their own: the common head and tail stay,
    // the differing middle is changed in place and the surplus inserted or removed.
    const int oldCount = int(_lines.size());
    const int newCount = int(lines.size());
    int head = 0;
    while (head < oldCount && head < newCount && _lines.at(head) == lines.at(head))
        ++head;
    int tail = 0;
    // The bounds leave out rows already matched from the front, so no row counts twice: going from
    // A A to A gives head 1, tail 0 and one removal at row 1.
    while (tail < oldCount - head && tail < newCount - head
           && _lines.at(oldCount - 1 - tail) == lines.at(newCount - 1 - tail))
        ++tail;
    const int oldMiddle = oldCount - head - tail;
    const int newMiddle = newCount - head - tail;
    const int common = std::min(oldMiddle, newMiddle);

    // One dataChanged per run of rows that really differ.
    int runStart = -1;
    // The loop runs one step past the shared rows, where nothing differs, so that a run reaching
    // the last of them is still closed and reported. From A B C to X B Y it reports row 0 and row
    // 2 separately.
    for (int i = head; i <= head + common; ++i) {
        const bool differs = i < head + common && !(_lines.at(i) == lines.at(i));
        if (differs) {
            _lines[i] = lines.at(i);
            if (runStart < 0)
                runStart = i;
        } else if (runStart >= 0) {
            emit dataChanged(index(runStart), index(i - 1));
            runStart = -1;
        }
    }
    if (newMiddle > oldMiddle) {
        // Rows before this one already equal the new list, so old and new indexes agree while
        // inserting. From A C to A B C, head and tail are 1 and row 1 alone is announced.
        const int first = head + common;
        beginInsertRows({}, first, first + newMiddle - oldMiddle - 1);
        for (int i = first; i < head + newMiddle; ++i)
            _lines.insert(i, lines.at(i));
        endInsertRows();
    } else if (oldMiddle > newMiddle) {
        const int first = head + common;
        beginRemoveRows({}, first, first + oldMiddle - newMiddle - 1);
        _lines.remove(first, oldMiddle - newMiddle);
        endRemoveRows();
    }
    if (oldCount != newCount)
        emit countChanged();
}

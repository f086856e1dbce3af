#pragma once
// The order lines the guest watches, with stable rows: a new context changes
// the rows that differ (dataChanged), inserts or removes the rows that came or
// went, and never resets the model. Nothing visible changed: no signal at all.
#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

#include "ui/order/order_line_view.h"

class OrderLinesModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the order panel")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role {
        CompoundRole = Qt::UserRole + 1,
        HeadRole,
        ModifiersRole,
        PrimaryRole,
        PrimaryModifiersRole,
        SecondaryRole,
        SecondaryModifiersRole,
        GapAfterRole,
    };

    explicit OrderLinesModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setLines(const QList<OrderLineView> &lines);
    const QList<OrderLineView> &lines() const { return _lines; }

signals:
    void countChanged();

private:
    QList<OrderLineView> _lines;
};

#pragma once
// The payment panel laid over the home screen: the request to pay with a
// progress indicator, then the confirmation with a check mark and, for an
// identified loyalty client, the points the order earned.
#include <QString>
#include <QVariantMap>

#include "app/models/context/order.h"

struct DialogPaymentView {
    bool isPayed = false;
    QString title;
    QString message;
    bool showPoints = false;
    QString pointsText; // "+25"
    QString pointsWord; // the plural in lower case
    int gapAfterTitle = 10;   // design units (h)
    int gapAfterMessage = 40; // design units (h)

    static DialogPaymentView from(const Order &order);
    bool operator==(const DialogPaymentView &) const = default;
    QVariantMap toMap() const;
    // Colours and text looks of the active preset and theme.
    static QVariantMap buildLook();
};

import QtQuick
import Dalvi

// The amount before discounts, the promotion discount, the points spent and
// the payable total.
Column {
    id: summary
    property var model: ({})
    property var look: ({})
    property AnimatedCounter discountCounter
    property AnimatedCounter totalCounter
    readonly property real rowWidth: width - Units.w(5)

    Item {
        objectName: "amountRow"
        width: summary.rowWidth
        height: Units.h(20)
        LookText { look: summary.look.summaryLabel; text: summary.model.amountLabel || ""; anchors.verticalCenter: parent.verticalCenter }
        Row {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            LookText { objectName: "amountText"; look: summary.look.summaryAmount; text: summary.model.amountText || "" }
            LookText { look: summary.look.summaryLabel; text: summary.look.currency || "" }
        }
    }
    Item { width: 1; height: Units.h(18) }
    Rectangle { width: summary.rowWidth; height: summary.look.dividerSize || 1; color: summary.look.summaryDividerColor || "transparent" }
    Item { width: 1; height: Units.h(18) }
    Item {
        width: summary.rowWidth
        height: Units.h(20)
        LookText { look: summary.look.summaryLabel; text: summary.model.discountLabel || ""; anchors.verticalCenter: parent.verticalCenter }
        Row {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            OrderAnimatedNumber {
                objectName: "discountNumber"
                look: summary.model.discountAccent ? summary.look.summaryAccent : summary.look.summaryMuted
                counter: summary.discountCounter
            }
            LookText {
                look: summary.model.discountAccent ? summary.look.summaryLabel : summary.look.summaryMuted
                text: summary.look.currency || ""
            }
        }
    }
    Item { width: 1; height: Units.h(10) }
    Rectangle { width: summary.rowWidth; height: summary.look.dividerSize || 1; color: summary.look.summaryDividerColor || "transparent" }
    Item { width: 1; height: Units.h(10) }
    Item {
        width: summary.rowWidth
        height: Units.h(20)
        LookText { look: summary.look.summaryLabel; text: summary.model.pointsLabel || ""; anchors.verticalCenter: parent.verticalCenter }
        LookText {
            objectName: "pointsText"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            look: summary.model.pointsAccent ? summary.look.summaryAccent : summary.look.summaryMuted
            text: summary.model.pointsText || ""
        }
    }
    Item { width: 1; height: Units.h(18) }
    Rectangle { width: summary.rowWidth; height: summary.look.dividerSize || 1; color: summary.look.summaryDividerColor || "transparent" }
    Item { width: 1; height: Units.h(18) }
    Item {
        // The total alone is not indented: it runs to the panel's edge.
        objectName: "totalRow"
        width: summary.width
        height: Math.max(totalLabel.implicitHeight, totalNumber.implicitHeight)
        LookText { id: totalLabel; look: summary.look.totalLabel; text: summary.model.totalLabel || "" }
        OrderAnimatedNumber {
            id: totalNumber
            objectName: "totalNumber"
            anchors.right: parent.right
            look: summary.look.totalNumber
            counter: summary.totalCounter
        }
    }
}

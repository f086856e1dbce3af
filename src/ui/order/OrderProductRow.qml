import QtQuick
import Dalvi

// One product of an order line: its name, and unless only the name is wanted,
// the quantity and the price.
Item {
    id: row
    objectName: "productRow"
    property var product: ({})
    property bool nameOnly: false
    property bool first: false
    property var look: ({})
    property var controller

    implicitHeight: (first ? 0 : Units.h(12)) + Math.max(name.implicitHeight, price.implicitHeight)

    LookText {
        id: name
        objectName: "productName"
        y: row.first ? 0 : Units.h(12)
        anchors.left: parent.left
        anchors.right: row.nameOnly ? parent.right : quantity.left
        anchors.rightMargin: row.nameOnly ? 0 : Units.w(10)
        look: row.look.name
        text: row.product.name || ""
        wrapMode: Text.Wrap
    }
    LookText {
        id: quantity
        y: name.y
        visible: !row.nameOnly
        anchors.right: price.left
        anchors.rightMargin: row.nameOnly ? 0 : Units.w(10)
        look: row.look.quantity
        text: row.product.quantity || ""
    }
    OrderPriceCell {
        id: price
        y: name.y
        visible: !row.nameOnly
        anchors.right: parent.right
        width: implicitWidth
        amount: row.product.price || ""
        look: row.look.quantity
        currency: row.look.currency
        controller: row.nameOnly ? null : row.controller
    }
}

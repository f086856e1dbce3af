import QtQuick
import Dalvi

// One order line: the product row, its modifiers, on a compound line the
// primary and secondary products indented below; a gap unless it is the last.
Column {
    id: orderItem
    property bool first: false
    property bool last: false
    property bool compound: false
    property var head: ({})
    property var modifiers: []
    property var primary: ({})
    property var primaryModifiers: []
    property var secondary: ({})
    property var secondaryModifiers: []
    property int gapAfter: 24
    property var look: ({})
    property var controller

    OrderProductRow {
        width: orderItem.width
        product: orderItem.head
        nameOnly: orderItem.compound
        first: orderItem.first
        look: orderItem.look
        controller: orderItem.controller
    }
    OrderModifiersBlock {
        visible: orderItem.modifiers.length > 0
        width: orderItem.width
        modifiers: orderItem.modifiers
        look: orderItem.look
        controller: orderItem.controller
    }
    Loader {
        active: orderItem.compound
        visible: active
        x: Units.w(20)
        width: orderItem.width - Units.w(20)
        sourceComponent: Column {
            Item { width: 1; height: Units.h(20) }
            // A line being removed may lose its item before this block.
            // ("item" inside a loaded component would name the loader's own item.)
            Rectangle { width: parent.width; height: orderItem ? orderItem.look.dividerSize : 0; color: orderItem ? orderItem.look.dividerColor : "transparent" }
            Item { width: 1; height: Units.h(20) }
            OrderProductRow { width: parent.width; product: orderItem.primary; first: orderItem.first; look: orderItem.look; controller: orderItem.controller }
            OrderModifiersBlock {
                visible: orderItem.primaryModifiers.length > 0
                width: parent.width
                modifiers: orderItem.primaryModifiers
                look: orderItem.look
                controller: orderItem.controller
            }
            Item { width: 1; height: Units.h(20) }
            Rectangle { width: parent.width; height: orderItem ? orderItem.look.dividerSize : 0; color: orderItem ? orderItem.look.dividerColor : "transparent" }
            Item { width: 1; height: Units.h(20) }
            OrderProductRow { width: parent.width; product: orderItem.secondary; first: orderItem.first; look: orderItem.look; controller: orderItem.controller }
            OrderModifiersBlock {
                visible: orderItem.secondaryModifiers.length > 0
                width: parent.width
                modifiers: orderItem.secondaryModifiers
                look: orderItem.look
                controller: orderItem.controller
            }
        }
    }
    Item { width: 1; height: orderItem.last ? 0 : Units.h(orderItem.gapAfter) }
}

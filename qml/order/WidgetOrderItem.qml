import QtQuick
import Dalvi

// One order line: the product row, its modifiers, on a compound line the
// primary and secondary products indented below; a gap unless it is the last.
Column {
    id: item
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
        width: item.width
        product: item.head
        nameOnly: item.compound
        first: item.first
        look: item.look
        controller: item.controller
    }
    OrderModifiersBlock {
        visible: item.modifiers.length > 0
        width: item.width
        modifiers: item.modifiers
        look: item.look
        controller: item.controller
    }
    Loader {
        active: item.compound
        visible: active
        x: Units.w(20)
        width: item.width - Units.w(20)
        sourceComponent: Column {
            Item { width: 1; height: Units.h(20) }
            // A line being removed may lose its item before this block.
            Rectangle { width: parent.width; height: item ? item.look.dividerSize : 0; color: item ? item.look.dividerColor : "transparent" }
            Item { width: 1; height: Units.h(20) }
            OrderProductRow { width: parent.width; product: item.primary; first: true; look: item.look; controller: item.controller }
            OrderModifiersBlock {
                visible: item.primaryModifiers.length > 0
                width: parent.width
                modifiers: item.primaryModifiers
                look: item.look
                controller: item.controller
            }
            Item { width: 1; height: Units.h(20) }
            Rectangle { width: parent.width; height: item ? item.look.dividerSize : 0; color: item ? item.look.dividerColor : "transparent" }
            Item { width: 1; height: Units.h(20) }
            OrderProductRow { width: parent.width; product: item.secondary; first: true; look: item.look; controller: item.controller }
            OrderModifiersBlock {
                visible: item.secondaryModifiers.length > 0
                width: parent.width
                modifiers: item.secondaryModifiers
                look: item.look
                controller: item.controller
            }
        }
    }
    Item { width: 1; height: item.last ? 0 : Units.h(item.gapAfter) }
}

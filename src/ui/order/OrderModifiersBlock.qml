import QtQuick
import Dalvi

// The modifiers of a line or product: a header with a rule, then one row per modifier.
Column {
    id: block
    property var modifiers: []
    property var look: ({})
    property var controller

    leftPadding: Units.w(20)
    topPadding: Units.h(10)
    spacing: 0

    Item {
        width: block.width - block.leftPadding
        height: header.implicitHeight
        LookText { id: header; look: block.look.modifiersTitle; text: block.look.modifiersTitleText }
        Rectangle {
            anchors.left: header.right
            anchors.leftMargin: Units.w(30)
            anchors.right: parent.right
            anchors.bottom: header.baseline
            height: block.look.modifiersDividerThickness
            color: block.look.modifiersDividerColor
        }
    }
    Item { width: 1; height: Units.h(15) }
    Column {
        width: block.width - block.leftPadding
        spacing: Units.h(12)
        Repeater {
            model: block.modifiers
            delegate: Item {
                id: mod
                required property var modelData
                width: parent.width
                implicitHeight: Math.max(modName.implicitHeight, modPrice.implicitHeight)
                LookText {
                    id: modName
                    anchors.left: parent.left
                    anchors.right: mod.modelData.showPrice ? modQuantity.left : parent.right
                    anchors.rightMargin: mod.modelData.showPrice ? Units.w(10) : 0
                    look: block.look.name
                    text: mod.modelData.name
                    wrapMode: Text.Wrap
                }
                LookText {
                    id: modQuantity
                    visible: mod.modelData.showPrice
                    anchors.right: modPrice.left
                    anchors.rightMargin: Units.w(10)
                    look: block.look.quantity
                    text: mod.modelData.quantity
                }
                OrderPriceCell {
                    id: modPrice
                    visible: mod.modelData.showPrice
                    anchors.right: parent.right
                    width: visible ? implicitWidth : 0
                    amount: mod.modelData.price
                    look: mod.modelData.accent ? block.look.modifierPriceAccent : block.look.modifierPrice
                    currencyLook: block.look.quantity
                    currency: block.look.currency
                    controller: mod.modelData.showPrice ? block.controller : null
                }
            }
        }
    }
}

import QtQuick
import Dalvi

// A loyalty card of the order panel: a title at the top left, a big number at the bottom right.
Rectangle {
    id: card
    property string title
    property var look: ({})
    property color textColor
    default property alias number: numberBox.data

    height: Units.h(90)
    radius: 10
    LookText {
        id: titleText
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: Units.w(15)
        anchors.rightMargin: Units.w(15)
        anchors.topMargin: Units.h(10)
        look: card.look.cardTitleStyle
        color: card.textColor
        text: card.title
        wrapMode: Text.Wrap
    }
    Item {
        id: numberBox
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: Units.w(15)
        width: childrenRect.width
        height: childrenRect.height
        // On a narrow card the title wraps or runs under the number: the number then
        // shrinks into the room left below the title rather than covering it.
        readonly property bool clearOfTitle: titleText.x + titleText.contentWidth + Units.w(10) <= x
        readonly property real roomBelowTitle: card.height - titleText.y - titleText.contentHeight
        transformOrigin: Item.BottomRight
        scale: clearOfTitle || height <= 0 ? 1 : Math.max(0.5, Math.min(1, roomBelowTitle / height))
    }
}

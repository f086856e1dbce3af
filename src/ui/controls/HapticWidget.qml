import QtQuick

// Press feedback around a child: it shrinks to 0.95 and springs back over
// 100 ms each way; tap() is called as soon as the run back starts.
Item {
    id: haptic
    default property alias content: holder.data
    signal tap()
    signal tapDown()
    signal tapUp()
    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Item {
        id: holder
        anchors.fill: parent
        transformOrigin: Item.Center
        scale: 1
    }

    SequentialAnimation {
        id: press
        NumberAnimation { target: holder; property: "scale"; to: 0.95; duration: 100 }
        ScriptAction { script: haptic.tap() }
        NumberAnimation { target: holder; property: "scale"; to: 1.0; duration: 100 }
    }

    MouseArea {
        anchors.fill: parent
        enabled: haptic.enabled
        onPressed: haptic.tapDown()
        onReleased: haptic.tapUp()
        onClicked: press.restart()
    }
}

import QtQuick

// A pill with a white label; its fill says whether it is chosen.
Rectangle {
    id: chip
    property string label
    property color fill: "transparent"
    property bool bordered: false
    signal tapped()
    signal longPressed()
    implicitWidth: caption.implicitWidth + 16
    implicitHeight: caption.implicitHeight + 8
    radius: height / 2
    color: fill
    border.width: bordered ? 2 : 0
    border.color: "white"
    Behavior on color { ColorAnimation { duration: 200 } }

    DebugText {
        id: caption
        anchors.centerIn: parent
        text: chip.label
        wrapMode: Text.NoWrap
    }
    MouseArea {
        anchors.fill: parent
        onClicked: chip.tapped()
        onPressAndHold: chip.longPressed()
    }
}

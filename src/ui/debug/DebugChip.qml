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
    // The debug screen's chips get a faint outline so an unchosen one still reads as a button.
    border.width: bordered ? 2 : 1
    border.color: bordered ? "white" : Qt.rgba(1, 1, 1, 0.24)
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

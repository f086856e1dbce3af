import QtQuick

// A flat text button of the debug screen: red text.
Item {
    id: button
    property string text
    property color textColor: "#F44336"
    property int textSize: 18
    signal clicked()
    implicitWidth: caption.implicitWidth + 16
    implicitHeight: Math.max(36, caption.implicitHeight + 12)

    DebugText {
        id: caption
        anchors.verticalCenter: parent.verticalCenter
        x: 8
        text: button.text
        color: button.textColor
        font.pixelSize: button.textSize
        font.weight: Font.Medium
        wrapMode: Text.NoWrap
    }
    MouseArea {
        anchors.fill: parent
        onClicked: button.clicked()
    }
}

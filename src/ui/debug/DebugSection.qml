import QtQuick
import QtQuick.Layouts

// A titled block of the debug screen: the title, a divider, the content on a
// faint white, another divider.
ColumnLayout {
    id: section
    property string title
    default property alias content: body.data
    spacing: 0
    Layout.fillWidth: true

    DebugText {
        text: section.title
        font.pixelSize: 18
        Layout.leftMargin: 20
        Layout.rightMargin: 20
        Layout.bottomMargin: 6
    }
    Rectangle { Layout.fillWidth: true; height: 1; color: "#3DFFFFFF" }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: body.implicitHeight + 12
        color: Qt.rgba(1, 1, 1, 0.04)
        ColumnLayout {
            id: body
            anchors.fill: parent
            anchors.leftMargin: 20
            anchors.rightMargin: 20
            anchors.topMargin: 6
            anchors.bottomMargin: 6
            spacing: 6
        }
    }
    Rectangle { Layout.fillWidth: true; height: 1; color: "#3DFFFFFF" }
}

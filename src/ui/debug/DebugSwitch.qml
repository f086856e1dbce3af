import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts

// A labelled switch, red when on.
RowLayout {
    id: row
    property string label
    property bool checked: false
    signal toggled(bool value)
    Layout.fillWidth: true
    spacing: 12

    DebugText {
        text: row.label
        font.pixelSize: 14
        Layout.fillWidth: true
    }
    Switch {
        id: control
        objectName: "switch"
        checked: row.checked
        onToggled: {
            row.toggled(checked)
            checked = Qt.binding(() => row.checked) // the model decides
        }
        indicator: Rectangle {
            implicitWidth: 40
            implicitHeight: 20
            x: control.leftPadding
            y: parent.height / 2 - height / 2
            radius: 10
            color: control.checked ? "#80F44336" : "#61FFFFFF"
            Rectangle {
                x: control.checked ? parent.width - width : 0
                width: 20
                height: 20
                radius: 10
                color: control.checked ? "#F44336" : "#FAFAFA"
                Behavior on x { NumberAnimation { duration: 120 } }
            }
        }
    }
}

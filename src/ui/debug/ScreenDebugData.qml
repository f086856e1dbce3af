import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Dalvi

// The debug data viewer: the payload's title, share and search, the tree.
Rectangle {
    id: screen
    objectName: "ScreenDebugData"
    color: "black"
    property DebugDataModel model

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 12
            DebugBackButton { onClicked: Navigator.pop() }
            DebugText {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignRight
                text: screen.model ? screen.model.title : ""
                font.pixelSize: 20
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            DebugFlatButton {
                text: "Поделиться"
                textColor: "white"
                textSize: 16
                onClicked: if (screen.model) screen.model.share()
            }
            DebugSearchField {
                Layout.fillWidth: true
                onSearchEdited: (text) => { if (screen.model) screen.model.search = text }
            }
        }
        WidgetDebugData {
            Layout.fillWidth: true
            Layout.fillHeight: true
            dataModel: screen.model
            itemTextSize: 20
            valueTextSize: 16
        }
    }
}
